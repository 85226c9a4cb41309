#pragma once

// Every file the system writes is its owner's alone: the database holds the
// service's password, the logs hold what the plant sent and received. Files are
// created 0600 and folders 0700 whatever the umask says.

#include <QFileDevice>
#include <QString>

namespace core {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Writes the text to a file only its owner can read or write, replacing it.
void writeOwnerOnlyFile(const QString& path, const QByteArray& content);
// An empty owner-only file where none is yet, so that what opens it next (the
// database engine, which gives its -wal and -shm files the same rights) keeps
// those rights. Raises with the path and the system's reason.
void createOwnerOnlyFile(const QString& path);
// The folder and every missing folder above it, each 0700; false on failure.
bool makeOwnerOnlyPath(const QString& path);

}  // namespace core
