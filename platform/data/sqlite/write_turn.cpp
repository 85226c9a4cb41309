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

// The queue's file, refused when something else sits in its place.
core::UniqueFd openQueue(const QString& path) {
    // a link is not followed and a FIFO does not hold the open up: both are refused below
    int opened;
    do {
        opened =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0 && (errno == ELOOP || errno == EISDIR || errno == ENXIO))
        throw DatabaseError(WriteTurn::notAFileMessage(path));
    if (opened < 0) throw DatabaseError(QStringLiteral("Cannot open the write queue %1: %2").arg(path, systemReason()));
    core::UniqueFd fd(opened);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) throw DatabaseError(WriteTurn::notAFileMessage(path));
    return fd;
}

// Draws the next ticket and takes the lock on its byte.
Ticket takeTicket(int fd, const QString& path) {
    // the ticket and the lock on its byte are taken together, so whoever comes
    // next already sees this one waiting
    if (!setLock(fd, F_WRLCK, 0, kCounterBytes, true))
        throw DatabaseError(QStringLiteral("Cannot lock the write queue %1: %2").arg(path, systemReason()));
    Ticket ticket = 0;
    unsigned char bytes[kCounterBytes] = {};
    if (::pread(fd, bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes))
        for (int i = kCounterBytes - 1; i >= 0; --i) ticket = (ticket << 8) | bytes[i];
    Ticket next = ticket + 1;
    for (unsigned char& b : bytes) {
        b = static_cast<unsigned char>(next & 0xff);
        next >>= 8;
    }
    const bool written = ::pwrite(fd, bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes);
    const QString why = written ? QString() : systemReason();
    // a ticket 1024 back still held keeps this byte: then this one is simply not waited for
    setLock(fd, F_WRLCK, slotOf(ticket), 1, false);
    setLock(fd, F_UNLCK, 0, kCounterBytes, false);
    if (!written) throw DatabaseError(QStringLiteral("Cannot write the write queue %1: %2").arg(path, why));
    return ticket;
}

// The tickets of the window before `ticket` still held.
int heldAhead(int fd, Ticket ticket) {
    // modulo 2^64, a multiple of the slots: the ticket after the largest looks back at it like any other
    int n = 0;
    for (Ticket k = 1; k <= kWindow; ++k) n += heldByAnother(fd, slotOf(ticket - k));
    return n;
}

// Most often nobody is ahead: the whole window asked at once, in at most two
// runs of bytes where it wraps round the slots, spares a question per slot.
bool anyHeldAhead(int fd, Ticket ticket) {
    const Ticket below = ticket % kSlots;
    if (below >= kWindow) return heldByAnother(fd, slotOf(ticket - kWindow), off_t(kWindow));
    return heldByAnother(fd, kFirstSlot + off_t(kSlots - (kWindow - below)), off_t(kWindow - below)) ||
           (below > 0 && heldByAnother(fd, kFirstSlot, off_t(below)));
}

// Returns once every earlier ticket has ended; gives up when the queue ahead
// has not moved for `limitMs`.
void waitForThoseAhead(int fd, Ticket ticket, int limitMs) {
    if (!anyHeldAhead(fd, ticket)) return;
    int waiting = heldAhead(fd, ticket);
    if (waiting == 0) return;
    const Waiting told;
    QElapsedTimer still;
    still.start();
    while (waiting > 0) {
        if (still.elapsed() >= limitMs) throw DatabaseError(WriteTurn::busyMessage(limitMs));
        std::this_thread::sleep_for(kPoll);
        const int now = heldAhead(fd, ticket);
        if (now < waiting) still.restart();  // the queue moved: the next one ahead gets its whole time
        waiting = now;
    }
}

}  // namespace

QString WriteTurn::pathFor(const QString& databasePath) {
    const QFileInfo info(databasePath);
    const QString real = info.canonicalFilePath();  // one queue however the file is named
    return (real.isEmpty() ? info.absoluteFilePath() : real) + "-turns";
}

QString WriteTurn::busyMessage(int limitMs) {
    const QString seconds = QString::number(limitMs / 1000.0, 'g', 3).replace('.', ',');
    return QStringLiteral(
               "Banco de dados ocupado: outra estação não liberou a gravação em %1 segundos. "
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
    fd_ = openQueue(path);
    ticket_ = takeTicket(fd_.get(), path);
    waitForThoseAhead(fd_.get(), ticket_, limitMs);
}

WriteTurn::~WriteTurn() = default;

}  // namespace data::sqlite
