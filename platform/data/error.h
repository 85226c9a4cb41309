#pragma once

#include "platform/core/exception.h"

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

}  // namespace data
