#include "platform/data/statement_log.h"

#include <array>

#include "platform/core/owner_only.h"
#include "platform/core/station.h"
#include "platform/data/sqlite/rewriter.h"

#include <QDateTime>
#include <QFile>
#include <mutex>

namespace data {

namespace {

struct Store {
    std::mutex mutex;  // stations in tests run connections on several threads
    std::deque<LoggedStatement> entries;
};

Store& store() {
    static Store s;
    return s;
}

QString bindText(const core::Variant& v) {
    if (v.isNullOrEmpty()) return "NULL";
    if (v.isText()) return "'" + v.toString().replace("'", "''") + "'";
    return v.toString();
}

}  // namespace

StatementLog& StatementLog::instance() {
    static StatementLog log;
    return log;
}

namespace {

// A screen's queries send their texts in turn, each again and again: once a text
// is known to hold no secret it is not scanned again. The copies kept here hold
// the shared texts, so none can be changed in place behind our back.
bool knownClean(const QString& sql) {
    thread_local std::array<QString, 32> clean;
    thread_local std::size_t next = 0;
    for (const QString& c : clean)
        if (sql.isSharedWith(c) && sql.constData() == c.constData() && sql.size() == c.size()) return true;
    if (sqlite::mayHoldSecret(sql)) return false;
    clean[next] = sql;
    next = (next + 1) % clean.size();
    return true;
}

}  // namespace

void StatementLog::append(LoggedStatement entry) {
    if (!knownClean(entry.sql)) entry.sql = sqlite::maskSecrets(entry.sql);
    if (!entry.error.isEmpty()) entry.error = sqlite::maskSecrets(entry.error);
    const QString path = core::StationSettings::current().statementLogPath();
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::Append | QIODevice::Text, core::kOwnerOnly)) file.write(formatLogLine(entry).toUtf8() + "\n");
    }
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.entries.push_back(std::move(entry));
    while (s.entries.size() > capacity) s.entries.pop_front();
}

std::vector<LoggedStatement> StatementLog::entries() const {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return {s.entries.begin(), s.entries.end()};
}

std::vector<QString> StatementLog::texts() const {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    std::vector<QString> out;
    out.reserve(s.entries.size());
    for (const auto& e : s.entries) out.push_back(e.sql);
    return out;
}

void StatementLog::clear() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
}

QString formatLogLine(const LoggedStatement& entry) {
    QString line = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz") + " | " +
                   entry.sql.simplified();
    if (!entry.binds.empty()) {
        QStringList binds;
        for (const auto& b : entry.binds) binds << ":" + b.name + "=" + bindText(b.value);
        line += " | " + binds.join(", ");
    }
    line += " | rows " + QString::number(entry.rowsAffected);
    if (!entry.error.isEmpty()) line += " | error: " + entry.error.simplified();
    return line;
}

}  // namespace data
