#pragma once

// The rewriter's passes over one statement's tokens, in the order they run.

#include "platform/data/sqlite/token_tools.h"

namespace data::sqlite::passes {

bool isKnownSchema(const QString& name);

void columnChecks(Tokens& t);      // CREATE TABLE: the declared types become CHECK constraints
void sequences(Tokens& t);         // seq.NEXTVAL -> ORA_NEXTVAL('SEQ')
void routines(Tokens& t);          // schema.pkg.fn -> SCHEMA__PKG__FN(...)
void tables(Tokens& t);            // schema.table -> SCHEMA__TABLE, FROM items get an alias
void bareIdentifiers(Tokens& t);   // SYSDATE, USER
void dmlShape(Tokens& t);          // DELETE without FROM, aliases without AS
void outerJoins(Tokens& t);        // (+) -> LEFT JOIN
void semiJoins(Tokens& t);         // EXISTS (... WHERE i.c = o.c AND filter) -> o.c IN (SELECT i.c ...)
void aggregates(Tokens& t);        // CAST AS VARCHAR2(n), WM_CONCAT, LISTAGG
void concatenation(Tokens& t);     // a || b -> ORA_CONCAT(a, b)
void arithmetic(Tokens& t);        // + - * / operands checked: ORA-01722, ORA-01476
void conditionals(Tokens& t);      // NVL, DECODE -> COALESCE, CASE: later arguments only when needed
void nullOrdering(Tokens& t);      // ORDER BY x -> x NULLS LAST
void emptyInList(Tokens& t);       // IN () refused

// Every pass above, in order.
void all(Tokens& t);

// Shared by the passes over a WHERE: the first and last significant token of each
// condition ANDed at its top level (the AND of BETWEEN kept), and where the clause
// that starts at `where` ends.
std::vector<std::pair<size_t, size_t>> conjuncts(const Tokens& t, size_t from, size_t to);
size_t whereEndOf(const Tokens& t, size_t where);
// What stands between the parentheses at `open` and `close` (a call's arguments,
// a table's column definitions), split at top-level commas: each from the token
// after "(" or "," up to the next one, not included; none for "()".
std::vector<std::pair<size_t, size_t>> argumentSpans(const Tokens& t, size_t open, size_t close);

// Raises the rewriter's error for a construct it cannot handle.
[[noreturn]] void unsupported(const QString& what, const Tokens& t, size_t at);

}  // namespace data::sqlite::passes
