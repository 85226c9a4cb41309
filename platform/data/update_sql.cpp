/*
 * Maps an UpdateKind to its statement list and to its lowercase name. The const SQL reuses the
 * non-const one. Modify, and any value that is neither Insert nor Delete, falls through to
 * ModifySQL and "modify".
 */
#include "platform/data/update_sql.h"

namespace data {

StringList& UpdateSql::SQL(UpdateKind kind) {
    switch (kind) {
    case UpdateKind::Insert: return InsertSQL;
    case UpdateKind::Delete: return DeleteSQL;
    case UpdateKind::Modify: break;
    }
    return ModifySQL;
}

const StringList& UpdateSql::SQL(UpdateKind kind) const {
    return const_cast<UpdateSql*>(this)->SQL(kind);
}

QString updateKindName(UpdateKind kind) {
    switch (kind) {
    case UpdateKind::Insert: return "insert";
    case UpdateKind::Delete: return "delete";
    case UpdateKind::Modify: break;
    }
    return "modify";
}

}  // namespace data
