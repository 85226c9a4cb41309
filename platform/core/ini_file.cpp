/*
 * Keeps an INI file's sections and entries in file order and writes them back in that order. Both
 * load and fromText go through parse. value, contains, keys and setValue all search with find,
 * which ignores case and returns the first match, so a repeated section kept under Allowed is
 * never read. Comments and blank lines are not kept, so save writes only sections and entries.
 */
#include "platform/core/ini_file.h"

#include "platform/core/exception.h"
#include "platform/core/owner_only.h"

#include <QFile>
#include <QSaveFile>

namespace core {

IniFile::IniFile(QString path) : path_(std::move(path)) {}

bool IniFile::load(Repeats repeats) {
    // Cleared first, so a missing file leaves an empty set and a load replaces rather than merges.
    sections_.clear();
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) return false;
    parse(QString::fromUtf8(f.readAll()), repeats);
    return true;
}

void IniFile::save() const {
    QSaveFile f(path_);
    // QSaveFile writes a temporary file and only commit replaces the target, so a failure at any
    // step leaves the old file as it was. The rights are set before any content is written.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(kOwnerOnly) || f.write(toText().toUtf8()) < 0 ||
        !f.commit())
        throw Exception(QString("Não foi possível gravar %1: %2").arg(path_, f.errorString()));
}

IniFile IniFile::fromText(const QString& text) {
    IniFile ini;
    ini.parse(text);
    return ini;
}

void IniFile::parse(const QString& text, Repeats repeats) {
    const bool refuse = repeats == Repeats::Refused;
    auto repeated = [this](int number, const QString& what) {
        return Exception(QString("%1, linha %2: %3").arg(path_).arg(number).arg(what));
    };
    Section* current = nullptr;
    int number = 0;
    // CRLF text works too, since trimmed removes the carriage return.
    for (QString line : text.split('\n')) {
        ++number;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (refuse && find(name)) throw repeated(number, QString("seção [%1] repetida").arg(name));
            sections_.push_back({name, {}});
            current = &sections_.back();
            continue;
        }
        const int eq = line.indexOf('=');
        // Lines without = and entries before any section header are skipped without error.
        if (eq < 0 || !current) continue;
        const QString key = line.left(eq).trimmed();
        if (refuse)
            for (const Entry& e : current->entries)
                if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                    throw repeated(number, QString("chave %1 repetida em [%2]").arg(key, current->name));
        // The value is everything after the first =, so it may itself contain =.
        current->entries.push_back({key, line.mid(eq + 1).trimmed()});
    }
}

QString IniFile::toText() const {
    QString out;
    for (const Section& s : sections_) {
        out += "[" + s.name + "]\n";
        for (const Entry& e : s.entries) out += e.key + "=" + e.value + "\n";
        out += "\n";
    }
    return out;
}

const IniFile::Section* IniFile::find(const QString& section) const {
    for (const Section& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) return e.value;
    return fallback;
}

bool IniFile::contains(const QString& section, const QString& key) const {
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    // The const_cast only undoes find's const return, since this method is non-const. A missing
    // section or key is appended at the end.
    auto* s = const_cast<Section*>(find(section));
    if (!s) {
        sections_.push_back({section, {}});
        s = &sections_.back();
    }
    for (Entry& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    s->entries.push_back({key, value});
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries) out << e.key;
    return out;
}

}  // namespace core
