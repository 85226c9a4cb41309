#include "platform/data/error.h"

namespace data {

namespace {

QString withStatement(const QString& error, const QString& loggedSql) {
    // on the error's own line, for the screens that show an error as one line;
    // a long statement is cut: the log holds it whole
    QString text = loggedSql.simplified();
    if (text.size() > 500) text = text.left(500) + "...";
    return error + " " + QLatin1String(kStatementMark) + text + "]";
}

}  // namespace

DatabaseError::DatabaseError(const QString& reason, const QString& statement)
    : core::Exception(withStatement(reason, statement)), reason_(reason) {
}

}  // namespace data
