/*
 * Implements the hostdb console. runCommand picks create or sql from the first argument; a
 * UsageError gives exit code 2 and the usage text, any other exception gives 1 and its text. For
 * sql, parseSqlRequest collects the file, the user, the company, the bound values and the
 * statements. runSqlRequest opens the engine, sets the company and runs every statement, in one
 * transaction unless all only read. printResults then writes tab-separated rows or row counts.
 */
#include "hostdb/console.h"

#include "hostdb/hostdb.h"
#include "hostdb/script.h"
#include "hostdb/session_state.h"

#include "platform/core/format.h"
#include "platform/data/sqlite/engine.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace hostdb {

using data::sqlite::Bind;

namespace {

// Shown after every usage error and for help, in Portuguese like the other messages.
const char* kUsage =
    "uso:\n"
    "  hostdb create ARQUIVO [--seed demo]\n"
    "  hostdb create ARQUIVO --seed volume [--years N]   (a demo e N anos de abate antes dela; N=1, 0.02 = 5 dias)\n"
    "  hostdb sql ARQUIVO [--user NOME] [--company N] [--param NOME=TEXTO] [--float NOME=N] [--int NOME=N]\n"
    "             [--date NOME=AAAA-MM-DD[ HH:MM:SS]] [--null NOME] COMANDO...\n"
    "  A senha do usuário, quando o banco a confere, vem da variável HOSTDB_PASSWORD.\n";

// A type of its own, so that runCommand can tell wrong arguments (exit 2 with usage) from failures
// while running (exit 1).
struct UsageError : core::Exception {
    using core::Exception::Exception;
};

std::pair<QString, QString> nameValue(const QString& option, const QString& text) {
    const int eq = text.indexOf('=');
    // eq <= 0 refuses both a missing "=" and an empty name, such as "=5".
    if (eq <= 0) throw UsageError(QString("%1 espera NOME=VALOR: %2").arg(option, text));
    // The name is trimmed and loses one leading ':', so ":LOTE=5" and "LOTE=5" bind the same. The
    // value keeps its blanks and any further '=': "A=b=c" gives A and "b=c".
    return {text.left(eq).trimmed().remove(QRegularExpression("^:")), text.mid(eq + 1)};
}

core::Variant parseDate(const QString& text) {
    // The full form is tried first. A time without seconds, like "10:30", matches neither format
    // and is refused.
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(text.trimmed(), format);
        if (dt.isValid())
            return core::Variant::dateTime(core::encodeDateTime(dt.date().year(), dt.date().month(), dt.date().day(),
                                                                dt.time().hour(), dt.time().minute(), dt.time().second()));
    }
    throw UsageError(QString("data inválida: %1 (AAAA-MM-DD ou AAAA-MM-DD HH:MM:SS)").arg(text));
}

// One value as the console prints it: Null empty, numbers with a point, and
// the line breaks and tabs of a text escaped so a row stays on one line.
QString printable(const core::Variant& v) {
    // Integers are printed from int64 so long codes keep every digit. Other numbers use 15
    // significant digits, so 0.1 prints "0.1".
    if (v.isNullOrEmpty()) return {};
    if (v.isInteger()) return QString::number(v.toInt64());
    if (v.isNumeric()) return QString::number(v.toDouble(), 'g', 15);
    QString s = v.toString();
    // The backslash is escaped first: otherwise the backslashes added for tabs and breaks would be
    // doubled. A real tab and a typed backslash followed by t then print differently.
    s.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n").replace('\r', "\\r");
    return s;
}

int create(const QStringList& args, QTextStream& out) {
    QString file, seed;
    std::optional<double> years;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--seed") {
            if (++i >= args.size()) throw UsageError("--seed espera o nome da carga (demo ou volume)");
            seed = args[i];
        } else if (args[i] == "--years") {
            bool ok = false;
            // A missing value leaves ok false, so the check throws before *years is read. !(*years
            // > 0) also refuses NaN, and the range is (0, 50].
            if (++i < args.size()) years = args[i].toDouble(&ok);
            if (!ok || !(*years > 0) || *years > 50)
                throw UsageError("--years espera um número de anos maior que 0 e até 50 (0.02 = 5 dias de abate)");
        } else if (args[i].startsWith("--")) {
            throw UsageError("opção desconhecida: " + args[i]);
        } else if (file.isEmpty()) {
            file = args[i];
        } else {
            throw UsageError("argumento a mais: " + args[i]);
        }
    }
    if (file.isEmpty()) throw UsageError("falta o ARQUIVO do banco");
    if (years && seed != "volume") throw UsageError("--years vale só com --seed volume");
    SeedOptions options;
    if (years) options.years = *years;
    const CreatedDatabase db = createDatabase(file, seed, options);
    // The last two lines can be pasted as they stand into the station settings file.
    out << "Banco criado: " << db.databasePath << "\n"
        << "Log de integração: " << db.integrationLogPath << "\n"
        << "Senha do papel ZELTA_USER (só o dono lê): " << db.rolePasswordFile << "\n"
        << "Nas configurações da estação:\n"
        << "[Security]\n"
        << "RolePasswordFile=" << db.rolePasswordFile << "\n";
    return 0;
}

// What `hostdb sql` was asked: the file, who runs the statements and the values they name.
struct SqlRequest {
    QString file;
    // The default user when --user is not given; the option value is trimmed and upper-cased.
    QString user = "HOSTDB";
    // Set only by --company, so the session company is left alone otherwise.
    std::optional<QString> company;
    // Kept in the order of the options; each statement takes the ones it names.
    std::vector<Bind> binds;
    QStringList statements;
};

SqlRequest parseSqlRequest(const QStringList& args) {
    SqlRequest request;
    bool optionsEnded = false;
    // Advances i past the option's value, and throws when the option is the last argument.
    auto value = [&](int& i) -> QString {
        if (i + 1 >= args.size()) throw UsageError(args[i] + " espera um valor");
        return args[++i];
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // After "--" every argument is positional, so a statement that begins with "--" can still
        // be given.
        if (!optionsEnded && a == "--") { optionsEnded = true; continue; }
        if (!optionsEnded && a.startsWith("--")) {
            if (a == "--user") {
                request.user = value(i).trimmed().toUpper();
            } else if (a == "--company") {
                request.company = value(i);
            } else if (a == "--param") {
                const auto [n, v] = nameValue(a, value(i));
                request.binds.push_back({n, core::Variant(v)});
            } else if (a == "--float") {
                const auto [n, v] = nameValue(a, value(i));
                bool ok = false;
                const double d = v.trimmed().toDouble(&ok);
                if (!ok) throw UsageError(QString("%1: número inválido: %2").arg(a, v));
                request.binds.push_back({n, core::Variant(d)});
            } else if (a == "--int") {
                const auto [n, v] = nameValue(a, value(i));
                bool ok = false;
                const qlonglong k = v.trimmed().toLongLong(&ok);
                if (!ok) throw UsageError(QString("%1: inteiro inválido: %2").arg(a, v));
                request.binds.push_back({n, core::Variant(static_cast<std::int64_t>(k))});
            } else if (a == "--date") {
                const auto [n, v] = nameValue(a, value(i));
                request.binds.push_back({n, parseDate(v)});
            } else if (a == "--null") {
                // Like nameValue, the name is trimmed and loses a leading ':'.
                request.binds.push_back({value(i).trimmed().remove(QRegularExpression("^:")), core::Variant::Null()});
            } else {
                throw UsageError("opção desconhecida: " + a);
            }
            continue;
        }
        // The first positional argument is the file, and each later one is a statement.
        if (request.file.isEmpty())
            request.file = a;
        else
            request.statements << a;
    }
    if (request.file.isEmpty()) throw UsageError("falta o ARQUIVO do banco");
    if (request.statements.isEmpty()) throw UsageError("falta o COMANDO");
    return request;
}

// Every statement in one transaction: a failure leaves nothing half done. Reads
// alone take none, so they do not wait for a station's turn to write.
std::vector<data::sqlite::Result> runSqlRequest(const SqlRequest& request) {
    // A missing file is refused here, before the engine is given the path.
    if (!QFileInfo::exists(request.file)) throw core::Exception(QString("O banco %1 não existe.").arg(request.file));
    install();
    // The password is checked only when the database keeps one; an unset variable gives an empty
    // text.
    data::sqlite::Engine engine(request.file, request.user, QString::fromLocal8Bit(qgetenv("HOSTDB_PASSWORD")));
    if (request.company) {
        bool ok = false;
        // The company must be numeric: " 2 " becomes 2.0, while "X" is a usage error.
        const double code = request.company->trimmed().toDouble(&ok);
        if (!ok) throw UsageError("--company espera um número: " + *request.company);
        setCompany(engine.session(), core::Variant(code));
    }
    // one ";" may end a statement typed here; two statements in one argument are refused as one text
    QStringList texts;
    for (const QString& argument : request.statements) {
        const QStringList pieces = splitStatements(argument);
        // Exactly one piece drops its own ';'. With more pieces the whole argument is passed as it
        // is, so the engine refuses it as one text.
        texts << (pieces.size() == 1 ? pieces.front() : argument);
    }
    // Two SELECTs take no transaction; a SELECT and an UPDATE share one.
    if (!std::all_of(texts.begin(), texts.end(), [&](const QString& t) { return engine.readsOnly(t); })) engine.begin();
    std::vector<data::sqlite::Result> results;
    try {
        for (const QString& statement : texts) {
            std::vector<Bind> used;
            for (const auto& b : request.binds)
                if (statement.contains(":" + b.name, Qt::CaseInsensitive)) used.push_back(b);
            results.push_back(engine.execute(statement, used));
        }
        if (engine.inTransaction()) engine.commit();
    } catch (...) {
        // Rolls back everything done so far, then rethrows so runCommand reports it with exit code
        // 1.
        if (engine.inTransaction()) engine.rollback();
        throw;
    }
    return results;
}

// A result set as a heading line and a line a row, tab-separated; otherwise the rows affected.
void printResults(const std::vector<data::sqlite::Result>& results, QTextStream& out) {
    // One block per statement, in the order given. A query that finds nothing still prints its
    // heading line.
    for (const data::sqlite::Result& r : results) {
        if (r.hasResultSet) {
            QStringList header;
            for (const auto& c : r.columns) header << c.name;
            out << header.join('\t') << "\n";
            for (const auto& row : r.rows) {
                QStringList cells;
                for (const auto& v : row) cells << printable(v);
                out << cells.join('\t') << "\n";
            }
        } else {
            out << r.rowsAffected << " linha(s) afetada(s)\n";
        }
    }
}

int sqlCommand(const QStringList& args, QTextStream& out) {
    const SqlRequest request = parseSqlRequest(args);
    printResults(runSqlRequest(request), out);
    return 0;
}

}  // namespace

int runCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    try {
        if (args.isEmpty()) throw UsageError("falta o comando (create ou sql)");
        const QString command = args.front();
        const QStringList rest = args.mid(1);
        if (command == "create") return create(rest, out);
        if (command == "sql") return sqlCommand(rest, out);
        if (command == "--help" || command == "-h" || command == "help") {
            out << kUsage;
            return 0;
        }
        throw UsageError("comando desconhecido: " + command);
    } catch (const UsageError& e) {
        err << "hostdb: " << e.message() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        // Any failure other than a usage error, whether from the database or the file, ends here.
        err << core::exceptionText(e) << "\n";
        return 1;
    }
}

}  // namespace hostdb
