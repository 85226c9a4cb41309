#pragma once

// The state the database's routines share per connection: the current company,
// the role, the statements they keep prepared, and the database's clock
// (steerable through SUBST.CONFIG).

#include "hostdb/sqlite_util.h"
#include "platform/core/variant.h"
#include "platform/data/sqlite/engine.h"

#include <QString>

namespace hostdb {

// Null until SET_EMPRESA; kept as an integer when integral.
core::Variant company(const data::sqlite::Session& session);
void setCompany(data::sqlite::Session& session, const core::Variant& code);

bool roleEnabled(const data::sqlite::Session& session);
void enableRole(data::sqlite::Session& session);

// The statements the connection's routines keep, made on first use.
sql::StatementCache& keptStatements(data::sqlite::Session& session);

// The database's SYSDATE as 'YYYY-MM-DD HH:MM:SS': SUBST.CONFIG SYSDATE_FIXO when
// set, else the local time plus SYSDATE_OFFSET_SECONDS, in whole seconds.
QString sysdate(data::sqlite::Session& session);

}  // namespace hostdb
