#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The command line of the stand-in host:
//   zelta-host tracepoint --db FILE [--user NAME] [--company N] [--modal]
//              [--screenshot PNG] [--quit-after MS] [--library PATH]
//              [--fake-service PORT]
struct HostOptions {
    QString library;        // "tracepoint"
    QString libraryPath;    // --library, else the build tree's
    QString database;
    QString user = "ZELTA";
    QString company = "1";
    bool modal = false;
    QString screenshot;
    int quitAfterMs = -1;
    int fakeServicePort = 0;  // --fake-service: the test double of the traceability service on 127.0.0.1
};

// Parses the arguments after the program name; an error text when they are wrong.
std::optional<HostOptions> parseHostOptions(const QStringList& args, QString* error);

// The connection text the host hands to DBSyncXE, in the workstation's code page.
// The password comes from the environment, never from the command line.
QByteArray connectionText(const HostOptions& options, const QString& password);
