#include "platform/data/statement_log.h"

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

// A query sends its one text again and again: once that text is known to hold no
// secret it is not scanned again. The copy kept here holds the shared text, so
// it cannot be changed in place behind our back.
bool knownClean(const QString& sql) {
    thread_local QString clean;
    if (sql.isSharedWith(clean) && sql.constData() == clean.constData() && sql.size() == clean.size()) return true;
    if (sqlite::mayHoldSecret(sql)) return false;
    clean = sql;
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
