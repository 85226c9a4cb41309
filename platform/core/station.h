#pragma once

#include "platform/core/ini_file.h"

#include <QString>

namespace core {

// What a user is told of a role password that is not set, malformed or refused by the database.
inline constexpr char kRolePasswordAdvice[] =
    "A senha do papel ZELTA_USER não está configurada ou é inválida "
    "(configurações da estação, [Security] RolePasswordFile).";

// What a plant sets per workstation: one INI file, named by ZELTA_STATION_INI,
// else $XDG_CONFIG_HOME/zelta/station.ini. A missing file means the defaults.
class StationSettings {
public:
    // The settings of this process, read once; reload() reads them again.
    static const StationSettings& current();
    static void reload();
    static QString defaultPath();

    explicit StationSettings(const QString& path);

    // "COM1" or "lpt2" to the device path of this station.
    QString devicePath(const QString& portName) const;
    // The command that receives a default-printer job on its standard input.
    QString defaultPrinterCommand() const;
    // The role password: ZELTA_ROLE_PASSWORD when set, else [Security] RolePasswordFile.
    // Empty when neither is set; raises when the file is readable by others.
    QString rolePassword() const;
    // The same, checked to be 29 capital letters and digits, as it is pasted into
    // the role statement; raises without the password in the text, naming the
    // settings file when it is not there.
    QString checkedRolePassword() const;
    // [Log] StatementLog, empty when off. Read once: the data layer asks on every statement.
    const QString& statementLogPath() const { return statementLog_; }

    const IniFile& ini() const { return ini_; }

private:
    IniFile ini_;
    QString statementLog_;
};

// Refuses, naming it, what is not a regular file and a file that others than its owner can read.
void requireOwnerOnly(const QString& path);

// The Terminal Services client name ("ClientName") and this computer's name.
QString clientName();
QString computerName();

}  // namespace core
