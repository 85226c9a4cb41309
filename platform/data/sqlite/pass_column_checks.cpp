// CREATE TABLE: the declared Oracle types become CHECK constraints, so a write
// the host's database refuses is refused here too. SQLite takes any text into
// any column; Oracle checks the width of a text, the precision of a number and
// the form of a date. Each constraint is named by the error it raises (the
// engine turns "CHECK constraint failed: <name>" into that error), and a
// primary key's columns are NOT NULL, as on Oracle.

#include "platform/data/sqlite/passes.h"

#include <QSet>
#include <optional>

namespace data::sqlite::passes {

namespace {

// A column's declared type, as far as the checks need it.
struct Declared {
    enum Kind { Other, Text, Number, Date } kind = Other;
    int length = 0;     // Text: the width; Number: the precision (0 when not given)
    int scale = 0;
    QString spelled;    // "NUMBER(5,2)", for the precision error
};

Declared declared(const Tokens& t, size_t type, size_t end) {
    Declared d;
    if (type == npos || type > end || t[type].kind != Token::Ident) return d;
    const QString name = t[type].upper();
    static const QSet<QString> texts = {"VARCHAR2", "VARCHAR", "CHAR", "NVARCHAR2", "NCHAR"};
    static const QSet<QString> numbers = {"NUMBER", "NUMERIC", "DECIMAL", "INTEGER", "INT", "SMALLINT", "FLOAT"};
    if (texts.contains(name)) d.kind = Declared::Text;
    else if (numbers.contains(name)) d.kind = Declared::Number;
    else if (name == "DATE") d.kind = Declared::Date;
    else return d;
    d.spelled = name;
    const size_t open = nextSig(t, type + 1);
    if (open == npos || open > end || !t[open].isOp("(")) return d;
    const size_t close = closingParen(t, open);
    if (close == npos) return d;
    d.spelled = join(t, type, close + 1).simplified().remove(' ').toUpper();
    const size_t first = nextSig(t, open + 1);
    if (first != npos && t[first].kind == Token::Number) d.length = t[first].text.toInt();
    const size_t comma = nextSig(t, first + 1);
    if (comma != npos && t[comma].isOp(",")) {
        const size_t scale = nextSig(t, comma + 1);
        if (scale != npos && t[scale].kind == Token::Number) d.scale = t[scale].text.toInt();
    }
    if (name != "NUMBER" && name != "NUMERIC" && name != "DECIMAL" && d.kind == Declared::Number) d.length = 0;
    return d;
}

QString quoted(QString name) { return '"' + name.replace('"', "\"\"") + '"'; }

// `CONSTRAINT "<error>" CHECK (<condition>)`
QString check(const QString& error, const QString& condition) {
    return QStringLiteral(" CONSTRAINT %1 CHECK (%2)").arg(quoted(error), condition);
}

// The largest magnitude a NUMBER(p,s) takes, as the bound it must stay under
// once rounded to s decimals: 99999.5 for NUMBER(5), 999.995 for NUMBER(5,2).
QString precisionBound(int precision, int scale) {
    const QString whole = precision > scale ? QString(precision - scale, '9') : QStringLiteral("0");
    return whole + "." + QString(scale > 0 ? scale : 0, '9') + "5";
}

QString checksFor(const QString& column, const QString& where, const Declared& d, bool notNull) {
    const QString c = quoted(column);
    QString out;
    // Oracle holds '' as NULL: a literal '' is a NULL to it
    if (notNull) out += check("ORA-01400: cannot insert NULL into (" + where + ")", c + " <> ''");
    switch (d.kind) {
    case Declared::Text:
        if (d.length > 0)
            out += check(QStringLiteral("ORA-12899: value too large for column %1 (maximum: %2)").arg(where).arg(d.length),
                         QStringLiteral("length(%1) <= %2").arg(c).arg(d.length));
        break;
    case Declared::Number:
        // the column's affinity has already made a numeric text a number
        out += check("ORA-01722: invalid number for column " + where,
                     QStringLiteral("typeof(%1) <> 'text' OR %1 = ''").arg(c));
        if (d.length > 0 && d.length < 19) {
            const QString bound = precisionBound(d.length, d.scale);
            out += check(QStringLiteral("ORA-01438: value larger than specified precision allowed for this column %1 %2")
                             .arg(where, d.spelled),
                         QStringLiteral("typeof(%1) = 'text' OR (%1 > -%2 AND %1 < %2)").arg(c, bound));
        }
        break;
    case Declared::Date:
        out += check("ORA-00932: inconsistent datatypes: expected DATE got NUMBER for column " + where,
                     QStringLiteral("typeof(%1) <> 'integer' AND typeof(%1) <> 'real'").arg(c));
        // a date is the stored text YYYY-MM-DD HH:MM:SS of a real day and time
        out += check("ORA-01861: literal does not match format string for column " + where,
                     QStringLiteral("%1 = '' OR datetime(%1, '+0 seconds') IS %1").arg(c));
        break;
    case Declared::Other: break;
    }
    return out;
}

struct ColumnDef {
    size_t first = npos, last = npos;  // significant tokens of the definition, inclusive
    QString name;
    bool notNull = false;
    bool primaryKey = false;
};

QString nameOf(const Token& tok) {
    return tok.kind == Token::QuotedIdent ? tok.text.mid(1, tok.text.size() - 2) : tok.upper();
}

struct TableHead {
    QString schema, table;
    size_t open = npos;  // the parenthesis of the definitions
};

// CREATE [TEMP|TEMPORARY] TABLE [IF NOT EXISTS] [schema.]name ( ... ); nothing for any other statement
std::optional<TableHead> tableHead(const Tokens& t) {
    size_t i = nextSig(t, 0);
    if (i == npos || !t[i].is("CREATE")) return std::nullopt;
    i = nextSig(t, i + 1);
    if (i != npos && (t[i].is("TEMP") || t[i].is("TEMPORARY"))) i = nextSig(t, i + 1);
    if (i == npos || !t[i].is("TABLE")) return std::nullopt;
    i = nextSig(t, i + 1);
    if (i != npos && t[i].is("IF")) i = nextSig(t, nextSig(t, nextSig(t, i + 1) + 1) + 1);
    if (i == npos) return std::nullopt;
    TableHead h;
    h.table = nameOf(t[i]);
    h.open = nextSig(t, i + 1);
    if (h.open != npos && t[h.open].isOp(".")) {
        const size_t name = nextSig(t, h.open + 1);
        if (name == npos) return std::nullopt;
        h.schema = h.table;
        h.table = t[name].upper();
        h.open = nextSig(t, name + 1);
    }
    if (h.open == npos || !t[h.open].isOp("(")) return std::nullopt;  // CREATE TABLE ... AS SELECT
    return h;
}

// PRIMARY KEY (a, b) in a table constraint: its columns take no NULL.
void addKeyColumns(const Tokens& t, size_t first, size_t last, QSet<QString>& keyColumns) {
    for (size_t p = first; p < last; ++p) {
        if (!t[p].is("PRIMARY")) continue;
        const size_t lp = nextSig(t, nextSig(t, p + 1) + 1);
        if (lp == npos || !t[lp].isOp("(")) return;
        for (size_t q = lp + 1; q < closingParen(t, lp); ++q)
            if (t[q].kind == Token::Ident || t[q].kind == Token::QuotedIdent) keyColumns.insert(nameOf(t[q]));
        return;
    }
}

// The column definitions between the parentheses, split at top-level commas;
// the table constraints only add their key columns.
std::vector<ColumnDef> columnDefs(const Tokens& t, size_t open, size_t close, QSet<QString>& keyColumns) {
    std::vector<ColumnDef> columns;
    for (const auto& [start, end] : argumentSpans(t, open, close)) {
        const size_t first = nextSig(t, start);
        const size_t last = prevSig(t, end);
        if (first == npos || first >= end) continue;
        const Token& head = t[first];
        if (head.is("CONSTRAINT") || head.is("PRIMARY") || head.is("UNIQUE") || head.is("CHECK") || head.is("FOREIGN")) {
            addKeyColumns(t, first, last, keyColumns);
            continue;
        }
        ColumnDef c{first, last, nameOf(head)};
        for (size_t p = first + 1; p <= last; ++p) {
            if (t[p].is("NULL") && prevSig(t, p) != npos && t[prevSig(t, p)].is("NOT")) c.notNull = true;
            if (t[p].is("PRIMARY")) c.primaryKey = true;
        }
        columns.push_back(c);
    }
    return columns;
}

}  // namespace

void columnChecks(Tokens& t) {
    const std::optional<TableHead> head = tableHead(t);
    if (!head) return;
    const size_t close = closingParen(t, head->open);
    if (close == npos) unsupported("unbalanced parentheses", t, head->open);
    QSet<QString> keyColumns;
    const std::vector<ColumnDef> columns = columnDefs(t, head->open, close, keyColumns);
    // from the last column back, so the earlier positions stay valid
    const QString owner =
        head->schema.isEmpty() ? quoted(head->table) : quoted(head->schema) + "." + quoted(head->table);
    for (size_t n = columns.size(); n-- > 0;) {
        const ColumnDef& c = columns[n];
        const bool key = c.primaryKey || keyColumns.contains(c.name);
        const Declared d = declared(t, nextSig(t, c.first + 1), c.last);
        QString added = checksFor(c.name, owner + "." + quoted(c.name), d, c.notNull || key);
        if (key && !c.notNull) added.prepend(" NOT NULL");
        if (added.isEmpty()) continue;
        const Tokens extra = tokenize(added);
        t.insert(t.begin() + static_cast<long>(c.last) + 1, extra.begin(), extra.end());
    }
}

}  // namespace data::sqlite::passes
