/*
 * Runs one command from the arguments after the program name and returns its exit code.
 */
#include "hostdb/console.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int rc = hostdb::runCommand(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return rc;
}
