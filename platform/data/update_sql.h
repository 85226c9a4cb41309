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

    StringList& SQL(UpdateKind kind);
    const StringList& SQL(UpdateKind kind) const;
};

QString updateKindName(UpdateKind kind);

}  // namespace data
