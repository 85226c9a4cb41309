#pragma once

// The Oracle dialect of the host's statements, turned into what the engine
// runs: plain SQLite statements, or one of the statements the engine answers
// itself (the role, sequences, global temporary tables, PL/SQL blocks).

#include <QSet>
#include <QString>
#include <vector>

namespace data::sqlite {

// One piece of a PL/SQL block.
struct BlockStep {
    enum Kind { Dml, Call, Commit, Rollback, Null };
    struct Argument {
        QString name;   // upper case, for `name => value`; empty when positional
        QString param;  // the bind name when the argument is just `:param`
        QString sql;    // otherwise `SELECT <expression>`, rewritten
    };
    Kind kind = Null;
    QString sql;      // Dml: the rewritten statement
    QString routine;  // Call: "SCHEMA.PKG.NAME", upper case
    std::vector<Argument> args;
};

struct Step {
    enum Kind { Sql, Empty, SetRole, CreateSequence, CreateTempTable, Block };
    Kind kind = Sql;
    QString sql;     // Sql: the rewritten statement; CreateTempTable: its TEMP form
    QString name;    // the role, the sequence ("SCHEMA.NAME") or the temporary table
    QString secret;  // SetRole: the password, never logged
    long long start = 1;
    long long increment = 1;
    std::vector<BlockStep> block;
};

struct Rewritten {
    std::vector<Step> steps;
    QSet<QString> quotedNames;  // double-quoted identifiers, without the quotes
    // Oracle's names of the leading result columns that are expressions without
    // an alias (SYSDATE, not what it became); empty where SQLite's name is Oracle's.
    std::vector<QString> headings;
    bool secret = false;        // holds a password: never cached
};

// Raises DatabaseError when a construct is not supported.
Rewritten rewriteStatement(const QString& oracleSql);

// The text with the password of a role masked, for logs and errors: in a
// statement everything after IDENTIFIED BY, so a password with blanks, quotes or
// ";" goes whole; in an error's "[statement: ...]" up to its closing bracket.
// Every other character stays.
QString maskSecrets(const QString& text);
// The message with `secret` masked wherever it stands on its own, not inside a longer word.
QString withoutSecret(QString message, const QString& secret);
// Whether a text may hold such a password at all (a cheap scan for the keyword).
bool mayHoldSecret(const QString& text);

}  // namespace data::sqlite
