/*
 * Reads an Oracle-dialect SQL script and runs it through the engine one statement at a time.
 * splitStatements makes one pass over the text and copies quoted literals, quoted names and
 * comments whole, so a `;` inside them never ends a statement. The two helpers below decide
 * whether a piece holds only comments and which keyword opens it, which is how a PL/SQL block is
 * held together until its closing END;. runScript then gives each statement only the binds it
 * mentions and wraps any failure with the file name and the statement's 1-based number.
 */
#include "hostdb/script.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace hostdb {

QString readScript(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw core::Exception(QString("Não foi possível ler %1: %2").arg(path, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

namespace {
bool onlyComments(const QString& piece) {
    QString s = piece;
    static const QRegularExpression lineComments("--[^\n]*");
    static const QRegularExpression blockComments("/\\*.*?\\*/", QRegularExpression::DotMatchesEverythingOption);
    s.remove(blockComments);
    s.remove(lineComments);
    return s.trimmed().isEmpty();
}

// The first word of a statement, after comments.
QString firstWord(const QString& piece) {
    static const QRegularExpression word("^(?:\\s|--[^\n]*\n|/\\*.*?\\*/)*([A-Za-z]+)",
                                         QRegularExpression::DotMatchesEverythingOption);
    const auto m = word.match(piece);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}
}  // namespace

QStringList splitStatements(const QString& script) {
    QStringList out;
    QString current;
    const int n = static_cast<int>(script.size());
    bool block = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = script[i];
        if (c == '\'' || c == '"') {
            const int start = i;
            // A doubled quote stays inside the literal, so 'it''s' is copied as one piece. An
            // unterminated literal runs to the end of the script, and mid() clamps the copy there.
            for (++i; i < n; ++i) {
                if (script[i] == c) {
                    if (i + 1 < n && script[i + 1] == c) { ++i; continue; }
                    break;
                }
            }
            current += script.mid(start, i - start + 1);
            continue;
        }
        if (c == '-' && i + 1 < n && script[i + 1] == '-') {
            // The comment is copied up to its newline but not including it. Setting i to stop - 1
            // lets the loop's ++i land on the newline, which is then added as an ordinary
            // character; with no newline the comment runs to the end.
            const int end = script.indexOf('\n', i);
            const int stop = end < 0 ? n : end;
            current += script.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == '/' && i + 1 < n && script[i + 1] == '*') {
            // An unterminated block comment takes the rest of the script.
            const int end = script.indexOf("*/", i + 2);
            const int stop = end < 0 ? n : end + 2;
            current += script.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == ';') {
            // Empty pieces and pieces holding only comments are dropped, so ";;" produces no
            // statement.
            if (current.trimmed().isEmpty() || onlyComments(current)) { current.clear(); continue; }
            const QString first = firstWord(current);
            // The block test runs only at a `;`. In "BEGIN x := 1; END;" the first `;` turns block
            // on, and "BEGIN x := 1;" does not match the END pattern, so the text keeps growing
            // until " END;" completes it and it is emitted whole.
            if (!block && (first == "BEGIN" || first == "DECLARE")) block = true;
            if (block) {
                // a block ends with END; at its top level
                current += c;
                static const QRegularExpression end("\\bEND\\s*;\\s*$", QRegularExpression::CaseInsensitiveOption);
                if (!end.match(current).hasMatch()) continue;
                block = false;
                out << current.trimmed();
                current.clear();
                continue;
            }
            out << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // A last statement without a closing `;` is still returned.
    if (!current.trimmed().isEmpty() && !onlyComments(current)) out << current.trimmed();
    return out;
}

void runScript(data::sqlite::Engine& engine, const QString& path, const std::vector<data::sqlite::Bind>& binds) {
    const QStringList statements = splitStatements(readScript(path));
    for (int i = 0; i < statements.size(); ++i) {
        // only the values a statement names
        std::vector<data::sqlite::Bind> used;
        // A bind is passed when the statement's text contains a colon followed by its name, in any
        // case.
        for (const auto& b : binds)
            if (statements[i].contains(":" + b.name, Qt::CaseInsensitive)) used.push_back(b);
        try {
            engine.execute(statements[i], used);
        } catch (const std::exception& e) {
            // The error carries only the file's base name, the 1-based statement number and the
            // first 300 characters of the statement.
            throw data::sqlite::DatabaseError(QString("%1, comando %2: %3\n%4")
                                                  .arg(QFileInfo(path).fileName())
                                                  .arg(i + 1)
                                                  .arg(QString::fromUtf8(e.what()), statements[i].left(300)));
        }
    }
}

}  // namespace hostdb
