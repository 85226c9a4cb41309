/*
 * Generates random role passwords, and makes and checks salted PBKDF2-HMAC-SHA256 hashes.
 * passwordHash draws a 16-byte salt from the system random source, derives a 32-byte key and
 * writes the scheme, iteration count, salt and key separated by `$`. passwordMatches parses that
 * text back, refuses any malformed part and recomputes the key with the stored salt and count.
 */
#include "hostdb/secrets.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace hostdb {

namespace {
constexpr int kKeyBytes = 32;

QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations) {
    // One block is enough: the key is exactly one SHA-256 output long.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    // This is the big-endian block index 1 that the first PBKDF2 block takes after the salt.
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray key = u;
    // Each U is the HMAC of the previous one under the same password, because reset() keeps the
    // key. The key is the XOR of all of them, so with iterations = 1 it is U1 alone.
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int b = 0; b < key.size(); ++b) key[b] = static_cast<char>(key[b] ^ u[b]);
    }
    return key.left(kKeyBytes);
}

// Every byte is examined whatever the position of the first difference; only a length mismatch
// returns early.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
}  // namespace

QString generateRolePassword() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    // bounded(36) gives an index from 0 to 35 into the 36 characters of the alphabet.
    for (int i = 0; i < 29; ++i)
        out += QChar(alphabet[QRandomGenerator::system()->bounded(36)]);
    return out;
}

QString passwordHash(const QString& password, int iterations) {
    QByteArray salt(16, '\0');
    for (auto& c : salt) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    const QByteArray key = pbkdf2(password.toUtf8(), salt, iterations);
    return QString("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex()));
}

bool passwordMatches(const QString& password, const QString& storedHash) {
    const QStringList parts = storedHash.split('$');
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The count must lie between 1 and 10,000,000, so a stored hash cannot ask for zero work or an
    // unbounded amount.
    if (!ok || iterations < 1 || iterations > 10000000) return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    // fromHex skips invalid characters, so checking the decoded key's length rejects a truncated
    // or altered field.
    if (salt.isEmpty() || expected.size() != kKeyBytes) return false;
    return sameBytes(pbkdf2(password.toUtf8(), salt, iterations), expected);
}

}  // namespace hostdb
