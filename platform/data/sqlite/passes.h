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

// Raises the rewriter's error for a construct it cannot handle.
[[noreturn]] void unsupported(const QString& what, const Tokens& t, size_t at);

}  // namespace data::sqlite::passes
