/*
 * Gives a core Exception's own message, and any other exception's what() read as UTF-8.
 */
#include "platform/core/exception.h"

namespace core {

QString exceptionText(const std::exception& e) {
    if (auto* ce = dynamic_cast<const Exception*>(&e)) return ce->message();
    return QString::fromUtf8(e.what());
}

}  // namespace core
