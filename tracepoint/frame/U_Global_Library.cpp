/*
 * Holds the library's connection, prepares each session it opens, and keeps a daily notification
 * log. The constructor installs the host database routines and hooks DBXConnectionAfterConnect
 * onto the connection, so every open sets the role, NLS parameters and company before other
 * queries run. SetEmpresa changes the company later on the same session. SaveLog appends to a
 * per-day file in an owner-only LogPDV folder, and AnotaNotificacao wraps it so a logging failure
 * never reaches its caller.
 */
#include "tracepoint/frame/U_Global_Library.h"

#include "hostdb/hostdb.h"
#include "platform/core/clock.h"
#include "platform/core/codepage.h"
#include "platform/core/owner_only.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/core/station.h"
#include "platform/data/query.h"

#include <QCoreApplication>
#include <QFile>

// Set by InicializaBiblioteca; cleared by the destructor, and again by FinalizaBiblioteca after
// the delete.
TGlobal_Library* Global_Library = nullptr;

namespace {
// A function-local static, empty until setSaveLogFolder is called; SaveLog treats empty as the
// executable's folder.
QString& saveLogFolder() {
    static QString folder;
    return folder;
}
}  // namespace

void setSaveLogFolder(const QString& folder) { saveLogFolder() = folder; }

QString RolePasswordSetting() { return core::StationSettings::current().checkedRolePassword(); }

TGlobal_Library::TGlobal_Library(QObject* owner) : QObject(owner) {
    setObjectName("Global_Library");
    // On this platform the host's database is the substitute, whose routines
    // live in this process.
    hostdb::install();
    DBXConnection.AfterConnect = [this](data::Connection&) { DBXConnectionAfterConnect(); };
}

TGlobal_Library::~TGlobal_Library() {
    // Clears the global only when it points at this instance, so destroying any other instance
    // leaves it untouched.
    if (Global_Library == this) Global_Library = nullptr;
}

void TGlobal_Library::DBXConnectionAfterConnect() {
    data::Query q(DBXConnection);
    // Order matters: the role is set first, then the NLS parameters, then the company.
    q.SQL = {"SET ROLE ZELTA_USER IDENTIFIED BY " + RolePasswordSetting()};
    q.ExecSQL();
    q.SQL = {"BEGIN ZELTA.SET_NLS_PARAMETERS; END;"};
    q.ExecSQL();
    q.SQL = {"BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;"};
    // Reads back the value ConectaBiblioteca stored in the params. A missing or unparsable value
    // binds 0; "12" binds 12.0.
    const auto empresa = core::tryStrToFloat(DBXConnection.Params.Values("DEFAULT COMPANY"));
    q.ParamByName("empresa").SetAsFloat(empresa.value_or(0));
    q.ExecSQL();
}

void TGlobal_Library::SetEmpresa(double empresa) {
    data::Query q(DBXConnection);
    q.SQL = {"BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;"};
    q.ParamByName("empresa").SetAsFloat(empresa);
    q.ExecSQL();
}

void AnotaNotificacao(const QString& mensagem) noexcept {
    try {
        if (Global_Library) Global_Library->SaveLog(mensagem);
    } catch (...) {
        // nowhere left to say it; the caller's work must not fail for it
    }
}

void TGlobal_Library::SaveLog(const QString& mensagem, const QString& prefixo) {
    QString folder = saveLogFolder();
    if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath();
    folder += "/LogPDV";
    // The folder is made owner-only before the file inside it is opened.
    core::makeOwnerOnlyPath(folder);
    const core::TDateTime agora = core::now();
    // One file per day: an empty prefix gives "Notificacoes_" followed by the two-digit year,
    // month and day, plus ".txt".
    const QString nome = (prefixo.isEmpty() ? QString("Notificacoes_") : prefixo) +
                         core::formatDateTime("yymmdd", agora) + ".txt";
    QFile f(folder + "/" + nome);
    // Append keeps the day's earlier lines. A failure throws with the file name and the reason.
    if (!f.open(QIODevice::Append | QIODevice::WriteOnly, core::kOwnerOnly))
        throw core::Exception("Não foi possível gravar " + f.fileName() + ": " + f.errorString());
    QString linha;
    // The INICIO check comes first. A message containing INICIO is written bare; one containing
    // FIM gets a blank line after it; any other message gets a timestamp and " - " prefix.
    if (mensagem.contains("INICIO")) {
        linha = mensagem + "\r\n";
    } else if (mensagem.contains("FIM")) {
        linha = mensagem + "\r\n\r\n";
    } else {
        linha = core::formatDateTime("dd/mm/yyyy hh:nn:ss", agora) + " - " + mensagem + "\r\n";
    }
    // Written in the ANSI code page, like the line breaks, as CRLF.
    f.write(core::toAnsi(linha));
}
