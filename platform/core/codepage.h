#pragma once

#include <QByteArray>
#include <QString>

namespace core {

// The system's ANSI code page, Windows-1252. Characters it lacks become "?".
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);

}  // namespace core
