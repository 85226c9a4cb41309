/*
 * Builds the condition and the order of the search dialogs and splices them into a query's SQL
 * lines around two marker comments. searchCondition picks the column expression, then calls
 * predicado, or dateComparison for a date comparison, to get the predicate text and the value to
 * bind. putSearchLine and putOrderBy rewrite the StringList around the last marker lines that
 * lastLineHolding finds. applyWordSearch ties these together on a Query, and builds the condition
 * before closing the query, so a word that is not a date leaves the query as it was.
 */
#include "platform/data/word_search.h"

#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/query.h"

namespace data {

namespace {

// Searches from the bottom, so when several lines hold the marker the last one is used. Throws
// when no line holds it.
int lastLineHolding(const StringList& sql, const char* marker) {
    const QString m = QString::fromLatin1(marker);
    for (int i = sql.Count() - 1; i >= 0; --i)
        if (sql[i].contains(m)) return i;
    throw core::Exception(QStringLiteral("The statement has no line \"%1\".").arg(m));
}

bool isLike(const QString& operador) {
    return operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado") ||
           operador == QLatin1String("Finalizado");
}

// A comparison on a date column: the typed date in the short date form as a date,
// the column's day when no time was typed.
SearchCondition dateComparison(const QString& quoted, const QString& operador, const QString& word) {
    const QString line = QStringLiteral("WHERE %1 %2 :%3");
    const QString typed = word.trimmed();
    if (typed.isEmpty())  // '' is Null, which no date equals
        return {line.arg(quoted, operador, QLatin1String(kPesquisaValor)), core::Variant::Null()};
    const auto date = core::tryStrToDate(typed);
    if (!date) throw core::Exception(QStringLiteral("'%1' não é uma data válida.").arg(typed));
    // A word with no ':' carries no time, so it is compared with TRUNC of the column, its day.
    // With a ':' the full value is compared.
    const bool dayOnly = !typed.contains(':');
    const QString column = dayOnly ? QStringLiteral("TRUNC(%1)").arg(quoted) : quoted;
    return {line.arg(column, operador, QLatin1String(kPesquisaValor)), core::Variant::dateTime(*date)};
}

}  // namespace

QStringList searchOperators() {
    return {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};
}

QString quoteName(const QString& name) {
    QString inner = name;
    // Example: ab"c becomes "ab""c", which keeps the name a single quoted identifier.
    inner.replace('"', QLatin1String("\"\""));
    return '"' + inner + '"';
}

Predicate predicado(const QString& operador, const QString& valor) {
    const QString word = valor.trimmed();
    const QString param = QLatin1Char(':') + QLatin1String(kPesquisaValor);
    // "Contendo" with the word "  abc " gives the text "LIKE :PESQUISA_VALOR" and the value
    // "%abc%". The percent signs go into the bound value, not the SQL text.
    if (operador == QLatin1String("Contendo")) return {"LIKE " + param, QString('%' + word + '%')};
    if (operador == QLatin1String("Iniciado")) return {"LIKE " + param, QString(word + '%')};
    if (operador == QLatin1String("Finalizado")) return {"LIKE " + param, QString('%' + word)};
    static const QStringList comparisons = {"=", "<", "<=", ">", ">=", "<>"};
    // Only these fixed operator texts are ever copied into the SQL; any other operator throws.
    if (comparisons.contains(operador)) return {operador + ' ' + param, word};
    throw core::Exception(QStringLiteral("Unknown search operator \"%1\".").arg(operador));
}

bool isDateKind(FieldType kind) {
    return kind == FieldType::Date || kind == FieldType::DateTime || kind == FieldType::TimeStamp;
}

SearchCondition searchCondition(const WordSearch& search) {
    const QString quoted = quoteName(search.column);
    if (isDateKind(search.kind)) {
        if (!isLike(search.operador)) return dateComparison(quoted, search.operador, search.word);
        const Predicate p = predicado(search.operador, search.word);
        // LIKE on a date column matches the column's DD/MM/YYYY text, and the case rule is not
        // applied.
        return {QStringLiteral("WHERE TO_CHAR(%1, 'DD/MM/YYYY') %2").arg(quoted, p.text), p.value};
    }
    QString column = quoted;
    QString word = search.word;
    // Upper and Lower wrap the column in the SQL function and change the word to the same case, so
    // both sides compare alike.
    switch (search.caseRule) {
    case SearchCase::Upper:
        column = QStringLiteral("Upper(%1)").arg(quoted);
        word = word.toUpper();
        break;
    case SearchCase::Lower:
        column = QStringLiteral("Lower(%1)").arg(quoted);
        word = word.toLower();
        break;
    case SearchCase::Identical:
        break;
    }
    const Predicate p = predicado(search.operador, word);
    return {QStringLiteral("WHERE %1 %2").arg(column, p.text), p.value};
}

void putSearchLine(StringList& sql, const QString& line) {
    const int w = lastLineHolding(sql, kClausulaWhere);
    const int o = lastLineHolding(sql, kClausulaOrderBy);
    for (int i = 0; i < o - w; ++i) sql.Delete(w);
    // The marker goes back before the new line, so the next search finds the same layout.
    sql.Insert(w, QString::fromLatin1(kClausulaWhere));
    sql.Insert(w + 1, line);
}

void applyWordSearch(Query& query, const WordSearch& search) {
    const SearchCondition condition = searchCondition(search);  // a bad date fails before anything changes
    // The query is closed before its SQL changes. The changed lines raise their version, and
    // ParamByName, called after the splice, looks up PESQUISA_VALOR once the statement holds it.
    query.Close();
    putSearchLine(query.SQL, condition.line);
    Param& p = query.ParamByName(kPesquisaValor);
    // Only a DateTime value is bound as a date; every other value, Null included, is bound as a
    // string.
    if (condition.value.type() == core::VarType::DateTime)
        p.SetAsDateTime(condition.value.toDateTime());
    else
        p.SetAsString(condition.value.toString());  // Null and '' bind NULL
}

void putOrderBy(StringList& sql, const QString& fieldName, const QString& prefix) {
    const int o = lastLineHolding(sql, kClausulaOrderBy);
    while (sql.Count() > o) sql.Delete(o);
    sql.Add(QString::fromLatin1(kClausulaOrderBy));
    sql.Add("ORDER BY " + prefix + quoteName(fieldName));
}

}  // namespace data
