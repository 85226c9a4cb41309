#pragma once

#include <QString>
#include <exception>
#include <string>

namespace core {

// The system's failures: a message for the user, in the system's language.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// The silent abort: ends a handler without a message. The handler guard drops it;
// a screen that writes every failure into its technical line shows this text.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operação cancelada"; }
};

// A value that cannot be converted to the kind asked for.
class VariantError : public Exception {
public:
    using Exception::Exception;
};

// The text of any exception, as a message box would show it.
QString exceptionText(const std::exception& e);

}  // namespace core
