#pragma once

// The database routines both libraries share, written once. Each runs one
// statement on the query it is given, made by the library on its own
// connection, in whatever transaction is open, and starts or ends none.

#include "platform/core/variant.h"

#include <QString>

namespace data {
class Query;
}

namespace rotinas {

// Names pasted into a statement come from the program, never from a user's
// typing; they are checked as identifiers all the same.
void requireIdentifier(const QString& name);
// Upper case for a to z only, as the host's routines compare names.
QString upperAsciiOnly(QString s);

core::Variant GetEmpresaAtual(data::Query& q);
// "Sequence <name> não existe!" whatever the cause of a failure.
double ProximoValorSequence(data::Query& q, const QString& sequence);
core::TDateTime DataServidor(data::Query& q);
void LimpaClausulaIn(data::Query& q, int chave);
// The column by the value's kind (numbers, dates, texts); "Tipo de dado inválido!" for any other.
// Called again on the same query, a value of the same kind re-binds the statement.
void InsereClausulaIn(data::Query& q, int chave, const core::Variant& valor);

}  // namespace rotinas
