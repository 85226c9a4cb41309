#include "platform/data/sqlite/write_turn.h"

#include "platform/data/sqlite/engine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace data::sqlite {

namespace {

using Ticket = unsigned long long;

constexpr off_t kCounterBytes = 8;
constexpr off_t kFirstSlot = 64;
constexpr Ticket kSlots = 1024;
// How far back a waiter looks: more stations than this waiting at once, and
// the oldest are left to SQLite's own wait.
constexpr Ticket kWindow = 64;
constexpr auto kPoll = std::chrono::milliseconds(5);

off_t slotOf(Ticket t) { return kFirstSlot + static_cast<off_t>(t % kSlots); }

bool setLock(int fd, short type, off_t start, off_t length, bool wait) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = start;
    l.l_len = length;
    int rc;
    do {
        rc = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &l);
    } while (rc < 0 && errno == EINTR);
    return rc == 0;
}

// Whether another open file holds a lock on a byte of [at, at + length).
bool heldByAnother(int fd, off_t at, off_t length = 1) {
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = at;
    l.l_len = length;
    return ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

WriteTurn::WaitNotice& installedNotice() {
    static WriteTurn::WaitNotice notice;
    return notice;
}

// The notice for the length of a wait, also one that gives up.
struct Waiting {
    Waiting() { tell(true); }
    ~Waiting() { tell(false); }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
    static void tell(bool waiting) {
        if (const WriteTurn::WaitNotice& notice = installedNotice()) notice(waiting);
    }
};

}  // namespace

QString WriteTurn::pathFor(const QString& databasePath) {
    const QFileInfo info(databasePath);
    const QString real = info.canonicalFilePath();  // one queue however the file is named
    return (real.isEmpty() ? info.absoluteFilePath() : real) + "-turns";
}

QString WriteTurn::busyMessage(int limitMs) {
    const QString seconds = QString::number(limitMs / 1000.0, 'g', 3).replace('.', ',');
    return QStringLiteral("Banco de dados ocupado: outra estação não liberou a gravação em %1 segundos. "
                          "Nada foi gravado; tente novamente.")
        .arg(seconds);
}

QString WriteTurn::notAFileMessage(const QString& queuePath) {
    return QStringLiteral(
               "A fila de gravação %1 não é um arquivo comum: nada foi gravado. "
               "Remova o que está no lugar dela para que o sistema a crie de novo.")
        .arg(queuePath);
}

void WriteTurn::setWaitNotice(WaitNotice notice) {
    installedNotice() = std::move(notice);
}

const WriteTurn::WaitNotice& WriteTurn::waitNotice() {
    return installedNotice();
}

WriteTurn::WriteTurn(const QString& databasePath, int limitMs) {
    const QString path = pathFor(databasePath);
    // a link is not followed and a FIFO does not hold the open up: both are refused below
    do {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0 && (errno == ELOOP || errno == EISDIR || errno == ENXIO)) throw DatabaseError(notAFileMessage(path));
    if (fd_ < 0) throw DatabaseError(QStringLiteral("Cannot open the write queue %1: %2").arg(path, systemReason()));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw DatabaseError(notAFileMessage(path));
    }

    // the ticket and the lock on its byte are taken together, so whoever comes
    // next already sees this one waiting
    if (!setLock(fd_, F_WRLCK, 0, kCounterBytes, true)) {
        const QString why = systemReason();
        ::close(fd_);
        throw DatabaseError(QStringLiteral("Cannot lock the write queue %1: %2").arg(path, why));
    }
    unsigned char bytes[kCounterBytes] = {};
    if (::pread(fd_, bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes))
        for (int i = kCounterBytes - 1; i >= 0; --i) ticket_ = (ticket_ << 8) | bytes[i];
    Ticket next = ticket_ + 1;
    for (unsigned char& b : bytes) {
        b = static_cast<unsigned char>(next & 0xff);
        next >>= 8;
    }
    const bool written = ::pwrite(fd_, bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes);
    // a ticket 1024 back still held keeps this byte: then this one is simply not waited for
    setLock(fd_, F_WRLCK, slotOf(ticket_), 1, false);
    setLock(fd_, F_UNLCK, 0, kCounterBytes, false);
    if (!written) {
        const QString why = systemReason();
        ::close(fd_);
        throw DatabaseError(QStringLiteral("Cannot write the write queue %1: %2").arg(path, why));
    }

    // modulo 2^64, a multiple of the slots: the ticket after the largest looks back at it like any other
    auto ahead = [this] {
        int n = 0;
        for (Ticket k = 1; k <= kWindow; ++k) n += heldByAnother(fd_, slotOf(ticket_ - k));
        return n;
    };
    // most often nobody is ahead: the whole window asked at once, in at most two
    // runs of bytes where it wraps round the slots, spares a question per slot
    const Ticket below = ticket_ % kSlots;
    const bool anyAhead =
        below >= kWindow ? heldByAnother(fd_, slotOf(ticket_ - kWindow), off_t(kWindow))
                         : heldByAnother(fd_, kFirstSlot + off_t(kSlots - (kWindow - below)), off_t(kWindow - below)) ||
                               (below > 0 && heldByAnother(fd_, kFirstSlot, off_t(below)));
    if (!anyAhead) return;
    int waiting = ahead();
    if (waiting == 0) return;
    const Waiting told;
    QElapsedTimer still;
    still.start();
    while (waiting > 0) {
        if (still.elapsed() >= limitMs) {
            ::close(fd_);
            throw DatabaseError(busyMessage(limitMs));
        }
        std::this_thread::sleep_for(kPoll);
        const int now = ahead();
        if (now < waiting) still.restart();  // the queue moved: the next one ahead gets its whole time
        waiting = now;
    }
}

WriteTurn::~WriteTurn() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace data::sqlite
