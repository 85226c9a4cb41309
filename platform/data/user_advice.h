#pragma once

#include <QString>

namespace data {

// What a plant user is told of a database failure whose technical text is
// `error` (the engine's, the write queue's or the connection's own): in
// Portuguese, what failed and what the user can do. Empty for any other failure.
QString userAdvice(const QString& error);

// What a user is told of a connection that could not be opened: that it failed,
// the advice, then the technical text. Empty when no advice applies.
QString connectAdvice(const QString& error);

}  // namespace data
