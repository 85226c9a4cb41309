#pragma once

// The substitute's secrets: the role password it generates and keeps beside
// the database, and the salted hashes it stores in SUBST instead of any password.

#include <QString>

namespace hostdb {

// 29 capital letters and digits from the system's random source.
QString generateRolePassword();

// "pbkdf2-sha256$<iterations>$<salt>$<key>", salt and key in hex. A generated
// secret needs few iterations; a password a person chose needs many.
constexpr int kUserPasswordIterations = 20000;
constexpr int kGeneratedSecretIterations = 10;
QString passwordHash(const QString& password, int iterations = kUserPasswordIterations);
// True when the password gives the stored hash; a malformed hash matches nothing.
bool passwordMatches(const QString& password, const QString& storedHash);

}  // namespace hostdb
