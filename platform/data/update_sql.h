#pragma once

#include "platform/data/string_list.h"

namespace data {

enum class UpdateKind { Modify, Insert, Delete };

// The statements that write a query's cached rows: each names the row's fields
// as parameters, ":OLD_<FIELD>" for the value before the edit.
class UpdateSql {
public:
    StringList ModifySQL;
    StringList InsertSQL;
    StringList DeleteSQL;
    // Run before a row's modify, in its transaction, with the same parameters:
    // it gives a row back only while the stored row is still as it was read, so
    // a save never writes over another user's change unseen. Empty: no check.
    StringList CheckSQL;

    StringList& SQL(UpdateKind kind);
    const StringList& SQL(UpdateKind kind) const;
};

QString updateKindName(UpdateKind kind);

}  // namespace data
