/*
 * Turns the host's command line into HostOptions and then uses them against the database. The
 * options must parse first; connectionText refuses any value holding a line break before it builds
 * the CR LF text a library reads. Opening a session sets the role, the NLS parameters and the
 * company on a fresh engine. A separate pass repoints loopback API integrations in one
 * transaction, and the session parameters are written as numbered rows of zelta_session.
 */
#include "host/host_options.h"

#include "hostdb/hostdb.h"
#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/station.h"
#include "platform/data/engine.h"
#include "tools/fakeservice/fake_trace_service.h"

// The first argument names the library; the options follow in any order, a repeated one overwrites
// the earlier value, and "--language" is accepted only for tracedlots. *error is written only on
// failure.
std::optional<HostOptions> parseHostOptions(const QStringList& args, QString* error) {
    HostOptions o;
    auto fail = [&](const QString& text) {
        *error = text;
        return std::nullopt;
    };
    if (args.isEmpty()) return fail("which library? (tracepoint, tracedlots)");
    o.library = args.first();
    if (o.library != "tracepoint" && o.library != "tracedlots") return fail("unknown library: " + o.library);
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument as the value whatever it is, so "--db --modal" makes "--modal"
        // the database path.
        auto next = [&](QString* into) {
            if (i + 1 >= args.size()) return false;
            *into = args[++i];
            return true;
        };
        QString value;
        if (a == "--modal") {
            o.modal = true;
        } else if (a == "--db" || a == "--user" || a == "--company" || a == "--screenshot" ||
                   a == "--quit-after" || a == "--library" || a == "--fake-service" ||
                   (a == "--language" && o.library == "tracedlots")) {
            if (!next(&value)) return fail(a + " needs a value");
            if (a == "--db") o.database = value;
            else if (a == "--user") o.user = value;
            else if (a == "--company") o.company = value;
            else if (a == "--screenshot") o.screenshot = value;
            else if (a == "--library") o.libraryPath = value;
            else if (a == "--language") o.language = value;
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
    // Checked after the loop, so an unknown option is reported before a missing database.
    if (o.database.isEmpty()) return fail("--db FILE is required");
    return o;
}

QString lineBreakRefusal(const HostOptions& options, const QString& password) {
    // each goes to a library as a line of a text: a line break would start a line of
    // its own (another SERVER NAME, say)
    const std::pair<const QString&, const char*> values[] = {
        {options.user, "O nome do usuário (--user)"},
        {password, "A senha do usuário (ZELTA_USER_PASSWORD)"},
        {options.company, "A empresa (--company)"},
        {options.database, "O caminho do banco (--db)"},
    };
    // The first value with a CR or LF wins, checked in the order user, password, company,
    // database; empty when none has one.
    for (const auto& [value, what] : values)
        if (value.contains('\r') || value.contains('\n'))
            return QString::fromUtf8(what) + QString::fromUtf8(" não pode ter quebra de linha.");
    return {};
}

QByteArray connectionText(const HostOptions& options, const QString& password) {
    const QString refusal = lineBreakRefusal(options, password);
    if (!refusal.isEmpty()) throw core::Exception(refusal);
    const QString text = "SERVER NAME=" + options.database + "\r\n" +
                         "USER NAME=" + options.user + "\r\n" +
                         "PASSWORD=" + password + "\r\n" +
                         "DEFAULT COMPANY=" + options.company + "\r\n";
    return core::toAnsi(text);
}

std::unique_ptr<data::Engine> openHostSession(const HostOptions& options, const QString& password) {
    hostdb::install();
    auto engine = data::openEngine(options.database, options.user, password);
    // The role's password comes from the station settings and is pasted into the statement.
    engine->execute("SET ROLE ZELTA_USER IDENTIFIED BY " + core::StationSettings::current().checkedRolePassword());
    engine->execute("BEGIN ZELTA.SET_NLS_PARAMETERS; END;");
    bool ok = false;
    // A company that is not a number, the empty one included, becomes company 1: "12" gives 12.0
    // and "" gives 1.0.
    const double company = options.company.toDouble(&ok);
    engine->execute("BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;", {{"empresa", ok ? company : 1.0}});
    return engine;
}

int pointLocalServiceAt(const HostOptions& options, const QString& password, const QString& baseUrl) {
    hostdb::install();
    const auto engine = data::openEngine(options.database, options.user, password);
    const auto apis = engine->execute(
        "SELECT ID_INTEGRACAO_API FROM ZELTA_MAT.INTEGRACAO_API "
        " WHERE URL LIKE 'http://127.0.0.1:%'");
    engine->begin();
    for (const auto& row : apis.rows)
        for (const QString& sql :
             fakeservice::FakeTraceService::pointConfigurationAt(baseUrl, int(row.at(0).toInt64())))
            engine->execute(sql);
    engine->commit();
    return int(apis.rows.size());
}

std::vector<std::pair<QString, QString>> sessionParameters(const HostOptions& options) {
    return {{"SERVER NAME", options.database},
            {"USER NAME", options.user},
            {"DEFAULT COMPANY", options.company},
            {"LANGUAGE", options.language}};
}

// n_value numbers the rows from 1 in the order given, so sessionParameters' list yields SERVER
// NAME 1 through LANGUAGE 4; each name is stored with the "*BDE*" prefix.
void writeSessionParameters(data::Engine& engine, const std::vector<std::pair<QString, QString>>& parameters) {
    int n = 0;
    for (const auto& [name, value] : parameters)
        engine.execute("insert into zelta.zelta_session (name, c_value, n_value) values (:name, :c_value, :n_value)",
                       {{"name", "*BDE*" + name}, {"c_value", value}, {"n_value", ++n}});
}
