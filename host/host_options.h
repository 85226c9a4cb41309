#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace data {
class Engine;
}

// The command line of the stand-in host:
//   zelta-host tracepoint --db FILE [--user NAME] [--company N] [--modal]
//              [--screenshot PNG] [--quit-after MS] [--library PATH]
//              [--fake-service PORT]
//   zelta-host tracedlots --db FILE [--user NAME] [--company N] [--language N]
//              [--modal] [--screenshot PNG] [--quit-after MS] [--library PATH]
struct HostOptions {
    QString library;        // "tracepoint" or "tracedlots"
    QString libraryPath;    // --library, else the installed one, else the build tree's
    QString database;
    QString user = "ZELTA";
    QString company = "1";
    QString language = "1";  // tracedlots: 1 Portuguese, 2 Spanish, 3 English
    bool modal = false;
    QString screenshot;
    int quitAfterMs = -1;
    int fakeServicePort = 0;  // --fake-service: the test double of the traceability service on 127.0.0.1
};

// Parses the arguments after the program name; an error text when they are wrong.
std::optional<HostOptions> parseHostOptions(const QStringList& args, QString* error);

// Why the values the host hands on cannot be used: a line break in the user name,
// the password, the company or the database path, in Portuguese; empty when none.
QString lineBreakRefusal(const HostOptions& options, const QString& password);

// The connection text the host hands to DBSyncXE, in the workstation's code page.
// The password comes from the environment, never from the command line. Raises
// the line-break refusal when there is one.
QByteArray connectionText(const HostOptions& options, const QString& password);

// --fake-service: points the service rows of the database that address 127.0.0.1
// (the demo plant's) at the fake service; how many integration APIs it changed.
int pointLocalServiceAt(const HostOptions& options, const QString& password, const QString& baseUrl);

// tracedlots works on the host's own connection. The host opens it as its
// session is prepared (role, formats, company) and hands it to DBSync.
std::unique_ptr<data::Engine> openHostSession(const HostOptions& options, const QString& password);
// The parameters the host leaves for the library, in order (no password among them).
std::vector<std::pair<QString, QString>> sessionParameters(const HostOptions& options);
// Writes them into zelta.zelta_session as "*BDE*" rows numbered from 1 in n_value.
void writeSessionParameters(data::Engine& engine, const std::vector<std::pair<QString, QString>>& parameters);
