#pragma once

// The PL/SQL block interpreter: the block's pieces run in order inside a
// savepoint, so a failing piece undoes the whole block, as Oracle undoes an
// anonymous block that ends in an unhandled exception. A COMMIT inside the
// block commits the connection's whole transaction.

#include "platform/data/sqlite/rewriter.h"
#include "platform/data/sqlite/statement.h"

namespace data::sqlite {

// Returns the rows the block's DML touched.
long long runBlock(Statements& statements, Session& session, const Step& block, const std::vector<Bind>& binds);

}  // namespace data::sqlite
