#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>

namespace data {

// Lines of text, as the SQL of a query, an update statement or the name=value
// parameters of a connection are kept. Every change counts up `version`, so a
// query knows when to read its parameters again.
class StringList {
public:
    StringList() = default;
    StringList(std::initializer_list<QString> lines) : lines_(lines) {}
    StringList(const StringList&) = default;
    // Taking another list's lines is a change of this one: its own count goes
    // up, or a query given a new statement from a list would keep the old one.
    StringList& operator=(const StringList& other);
    StringList& operator=(std::initializer_list<QString> lines);
    StringList& operator=(const QStringList& lines);

    int Count() const { return int(lines_.size()); }
    const QString& operator[](int i) const { return lines_.at(i); }
    void Add(const QString& line);
    void Insert(int index, const QString& line);
    void Delete(int index);
    void Set(int index, const QString& line);
    void Clear();
    // The lines joined by line breaks; SetText splits on any line break.
    QString Text() const;
    void SetText(const QString& text);
    int IndexOf(const QString& line) const;

    // name=value lines: names without regard to case, the first line of a name wins,
    // the value is everything after the first "=".
    QString Values(const QString& name) const;
    // Replaces the first line of the name; an empty value removes it.
    void SetValue(const QString& name, const QString& value);
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    int IndexOfName(const QString& name) const;

    const QStringList& lines() const { return lines_; }
    std::uint64_t version() const { return version_; }

private:
    QStringList lines_;
    std::uint64_t version_ = 0;
};

}  // namespace data
