#include "host/host_options.h"

#include "platform/core/codepage.h"

std::optional<HostOptions> parseHostOptions(const QStringList& args, QString* error) {
    HostOptions o;
    auto fail = [&](const QString& text) {
        *error = text;
        return std::nullopt;
    };
    if (args.isEmpty()) return fail("which library? (tracepoint)");
    o.library = args.first();
    if (o.library != "tracepoint") return fail("unknown library: " + o.library);
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto next = [&](QString* into) {
            if (i + 1 >= args.size()) return false;
            *into = args[++i];
            return true;
        };
        QString value;
        if (a == "--modal") {
            o.modal = true;
        } else if (a == "--db" || a == "--user" || a == "--company" || a == "--screenshot" ||
                   a == "--quit-after" || a == "--library" || a == "--fake-service") {
            if (!next(&value)) return fail(a + " needs a value");
            if (a == "--db") o.database = value;
            else if (a == "--user") o.user = value;
            else if (a == "--company") o.company = value;
            else if (a == "--screenshot") o.screenshot = value;
            else if (a == "--library") o.libraryPath = value;
            else if (a == "--fake-service") {
                bool ok = false;
                o.fakeServicePort = value.toInt(&ok);
                if (!ok || o.fakeServicePort < 1 || o.fakeServicePort > 65535)
                    return fail("--fake-service takes a port number");
            } else {
                bool ok = false;
                o.quitAfterMs = value.toInt(&ok);
                if (!ok || o.quitAfterMs < 0) return fail("--quit-after takes milliseconds");
            }
        } else {
            return fail("unknown option: " + a);
        }
    }
    if (o.database.isEmpty()) return fail("--db FILE is required");
    return o;
}

QByteArray connectionText(const HostOptions& options, const QString& password) {
    const QString text = "SERVER NAME=" + options.database + "\r\n" +
                         "USER NAME=" + options.user + "\r\n" +
                         "PASSWORD=" + password + "\r\n" +
                         "DEFAULT COMPANY=" + options.company + "\r\n";
    return core::toAnsi(text);
}
