/*
 * Holds the workstation's settings as one StationSettings per process. It is built from the INI
 * file at defaultPath on the first current() and replaced by reload(). The constructor refuses a
 * settings file others can read and loads it refusing repeats, so a bad file raises from
 * current(). The instance then stays empty, and the next call tries again. The role password is
 * read fresh on each call, and checkedRolePassword adds the format check and the missing-file
 * message.
 */
#include "platform/core/station.h"

#include "platform/core/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <memory>
#include <sys/stat.h>

namespace core {

namespace {
std::unique_ptr<StationSettings>& instance() {
    static std::unique_ptr<StationSettings> s;
    return s;
}
}  // namespace

QString StationSettings::defaultPath() {
    // An empty variable counts as unset.
    const QByteArray env = qgetenv("ZELTA_STATION_INI");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (config.isEmpty()) config = QDir::homePath() + "/.config";
    return config + "/zelta/station.ini";
}

const StationSettings& StationSettings::current() {
    if (!instance()) instance() = std::make_unique<StationSettings>(defaultPath());
    return *instance();
}

void StationSettings::reload() { instance() = std::make_unique<StationSettings>(defaultPath()); }

StationSettings::StationSettings(const QString& path) : ini_(path) {
    if (QFileInfo::exists(path)) requireOwnerOnly(path);
    ini_.load(IniFile::Repeats::Refused);
    statementLog_ = ini_.value("Log", "StatementLog");
}

QString StationSettings::devicePath(const QString& portName) const {
    const QString name = portName.trimmed();
    // A [Devices] entry for the trimmed name wins over the rules below.
    const QString mapped = ini_.value("Devices", name);
    if (!mapped.isEmpty()) return mapped;
    const QString upper = name.toUpper();
    bool ok = false;
    // The number after the first three characters, counted from 1: com1 maps to /dev/ttyS0 and
    // LPT2 to /dev/usb/lp1. COM0, a name with no number, or any other prefix comes back trimmed
    // but unchanged.
    const int n = upper.mid(3).toInt(&ok);
    if (ok && n >= 1) {
        if (upper.startsWith("COM")) return QString("/dev/ttyS%1").arg(n - 1);
        if (upper.startsWith("LPT")) return QString("/dev/usb/lp%1").arg(n - 1);
    }
    return name;
}

QString StationSettings::defaultPrinterCommand() const {
    return ini_.value("Printing", "DefaultPrinterCommand", "lp -o raw");
}

QString StationSettings::rolePassword() const {
    const QByteArray env = qgetenv("ZELTA_ROLE_PASSWORD");
    // The environment wins over the file, and the file is checked and read on every call, not
    // cached.
    if (!env.isEmpty()) return QString::fromLocal8Bit(env).trimmed();
    const QString file = ini_.value("Security", "RolePasswordFile");
    if (file.isEmpty()) return {};
    requireOwnerOnly(file);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QString("Não foi possível ler o arquivo de senha %1: %2").arg(file, f.errorString()));
    return QString::fromUtf8(f.readAll()).trimmed();
}

QString StationSettings::checkedRolePassword() const {
    const QString password = rolePassword();
    // a settings file named in vain is the fault to tell, not the setting it would hold
    if (password.isEmpty() && !QFileInfo::exists(ini_.path())) {
        const bool named = QString::fromLocal8Bit(qgetenv("ZELTA_STATION_INI")) == ini_.path();
        throw Exception(QString("O arquivo de configurações da estação %1 não existe (%2).")
                            .arg(ini_.path(), named ? QString("indicado por ZELTA_STATION_INI")
                                                    : QString("o local padrão; ZELTA_STATION_INI não está definida")));
    }
    static const QRegularExpression re("^[A-Z0-9]{29}$");
    // The message carries no part of the password.
    if (!re.match(password).hasMatch()) throw Exception(QString::fromUtf8(kRolePasswordAdvice));
    return password;
}

void requireOwnerOnly(const QString& path) {
    // a FIFO would block the host on reading it for ever; a folder is not a settings file
    struct stat st {};
    // Only a path that stat reads and finds not regular is refused here; one it cannot read goes
    // on to the permission check.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        throw Exception(QString("%1 não é um arquivo comum; indique um arquivo (não uma pasta, FIFO ou dispositivo).")
                            .arg(path));
    const QFileDevice::Permissions p = QFileInfo(path).permissions();
    // Any group or other read or write bit refuses the file; execute bits are not checked.
    if (p & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther))
        throw Exception(QString("O arquivo %1 pode ser lido por outros usuários; "
                                "deixe-o legível apenas pelo dono (chmod 600).").arg(path));
}

QString clientName() { return QString::fromLocal8Bit(qgetenv("ClientName")); }

QString computerName() { return QSysInfo::machineHostName(); }

}  // namespace core
