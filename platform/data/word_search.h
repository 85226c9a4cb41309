#pragma once

#include "platform/core/variant.h"
#include "platform/data/field_type.h"
#include "platform/data/string_list.h"

#include <QString>
#include <QStringList>

namespace data {

class Query;

// The word search of the search dialogs: a wrapped SELECT whose lines hold two
// marker lines, the search condition kept between them and the order after the
// second. Only the result's own column names (double-quoted), fixed operator
// words and the markers become SQL text; the word is always the bound parameter
// PESQUISA_VALOR.

inline constexpr char kClausulaWhere[] = "/* Clausula WHERE */";
inline constexpr char kClausulaOrderBy[] = "/* Clausula ORDER BY */";
inline constexpr char kPesquisaValor[] = "PESQUISA_VALOR";

// How the word and the column are compared: both upper-cased, both lower-cased,
// or as they stand.
enum class SearchCase { Upper, Lower, Identical };

// The operators in the order of the dialogs' operator list.
QStringList searchOperators();

// A column name as SQL text: in double quotes, an inner quote doubled.
QString quoteName(const QString& name);

// The predicate for an operator and the word (trimmed): its text and the value
// PESQUISA_VALOR takes. "Contendo", "Iniciado" and "Finalizado" are LIKE with the
// percent signs in the value; "=", "<", "<=", ">", ">=", "<>" compare with the word.
// Raises for an operator that is none of these.
struct Predicate {
    QString text;
    core::Variant value;
};
Predicate predicado(const QString& operador, const QString& valor);

// One search: the column (a field name of the result), its kind, operator, case rule, word.
struct WordSearch {
    QString column;
    FieldType kind = FieldType::Unknown;
    QString operador;
    SearchCase caseRule = SearchCase::Upper;
    QString word;
};

// The condition line "WHERE <column expression> <predicate>" and the value to bind.
// Dates are stored as text on the substitute and shown in the short date form, so
// on a date column the case rule does not apply: a comparison binds the typed date
// as a date (a day alone compares with the column's day, TRUNC), and a LIKE
// operator matches the column's text in the short date form "DD/MM/YYYY". A
// comparison word that is not a date raises; an empty one binds Null.
struct SearchCondition {
    QString line;
    core::Variant value;
};
SearchCondition searchCondition(const WordSearch& search);

// Replaces the condition between the last WHERE marker and the last ORDER BY
// marker with the search's line. Raises when a marker is missing.
void putSearchLine(StringList& sql, const QString& line);

// Puts the search into the query's statement and binds PESQUISA_VALOR; the
// query is left closed (its statement changed).
void applyWordSearch(Query& query, const WordSearch& search);

// Drops the last ORDER BY marker and all after it, then appends the marker and
// "ORDER BY <prefix>"<field>"", the field quoted. Raises when the marker is missing.
void putOrderBy(StringList& sql, const QString& fieldName, const QString& prefix = {});

// Whether a field kind holds a date.
bool isDateKind(FieldType kind);

}  // namespace data
