#pragma once

#include "platform/core/exception.h"

#include <QString>

namespace data {

// A misuse of a dataset, a parameter or a field: the text names the query and what failed.
class Error : public core::Exception {
public:
    using core::Exception::Exception;
};

// A cached update that could not be written: a statement failed or touched other than one row.
class UpdateError : public Error {
public:
    using Error::Error;
};

// A cached row whose stored row another user changed since it was read: nothing was written.
class RowChangedError : public UpdateError {
public:
    using UpdateError::UpdateError;
};

// What opens the statement an error's text ends with: "reason [statement: TEXT]".
inline constexpr char kStatementMark[] = "[statement: ";

// A failure the database reports; the message is the database's own text
// (with the Oracle error code where the substitute mimics one). Never carries a secret.
class DatabaseError : public core::Exception {
public:
    using core::Exception::Exception;
    // A refused statement: the message is the reason, then the statement as the log shows it.
    DatabaseError(const QString& reason, const QString& statement);
    // The database's text without the statement.
    const QString& reason() const { return reason_.isEmpty() ? message() : reason_; }

private:
    QString reason_;
};

// The database file the session opened is no longer at its path (removed, or
// another file moved over it), or a reopen of the session failed: the session
// reads and writes nothing more until its owner closes it.
class SessionLostError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

}  // namespace data
