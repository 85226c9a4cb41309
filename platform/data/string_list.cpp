/*
 * Keeps a list of text lines, counts every change in a version number, and serves the lines as
 * name=value pairs. Each method that changes the lines ends by incrementing version_, and that
 * includes the three assignments. SetValue works through Set, Add or Delete, so its changes are
 * counted too. The pair lookups share IndexOfName, which compares the text before the first '='
 * without regard to case.
 */
#include "platform/data/string_list.h"

#include <QRegularExpression>

namespace data {

StringList& StringList::operator=(std::initializer_list<QString> lines) {
    lines_ = QStringList(lines);
    ++version_;
    return *this;
}

StringList& StringList::operator=(const StringList& other) {
    // Assigning a list to itself returns before counting, so its version stays the same.
    if (this == &other) return *this;
    lines_ = other.lines_;
    ++version_;
    return *this;
}

StringList& StringList::operator=(const QStringList& lines) {
    lines_ = lines;
    ++version_;
    return *this;
}

void StringList::Add(const QString& line) {
    lines_.append(line);
    ++version_;
}

void StringList::Insert(int index, const QString& line) {
    lines_.insert(index, line);
    ++version_;
}

void StringList::Delete(int index) {
    lines_.removeAt(index);
    ++version_;
}

void StringList::Set(int index, const QString& line) {
    lines_[index] = line;
    ++version_;
}

void StringList::Clear() {
    lines_.clear();
    ++version_;
}

QString StringList::Text() const {
    // Every line, the last included, is followed by a break: {"a","b"} gives "a\nb\n". An empty
    // list gives an empty string, not "\n".
    return lines_.isEmpty() ? QString() : lines_.join('\n') + '\n';
}

void StringList::SetText(const QString& text) {
    static const QRegularExpression breaks("\r\n|\r|\n");
    QStringList parts = text.split(breaks);
    // Drops the empty piece left after a final break, so SetText(Text()) gives back the same
    // lines: "a\nb\n" splits into "a", "b" and "", and only two lines are kept. An empty text
    // likewise ends with no lines.
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    lines_ = parts;
    ++version_;
}

int StringList::IndexOf(const QString& line) const {
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].compare(line, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString StringList::Names(int index) const {
    const QString& line = lines_.at(index);
    const int eq = line.indexOf('=');
    // A line with no '=' has no name. For "a=b=c" the name is "a" and ValueFromIndex gives "b=c".
    return eq < 0 ? QString() : line.left(eq);
}

QString StringList::ValueFromIndex(int index) const {
    const QString& line = lines_.at(index);
    const int eq = line.indexOf('=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

int StringList::IndexOfName(const QString& name) const {
    for (int i = 0; i < lines_.size(); ++i) {
        const int eq = lines_[i].indexOf('=');
        // Lines without '=' are skipped, so a bare line "X" never matches the name "X".
        if (eq >= 0 && QStringView(lines_[i]).left(eq).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString StringList::Values(const QString& name) const {
    const int i = IndexOfName(name);
    return i < 0 ? QString() : ValueFromIndex(i);
}

void StringList::SetValue(const QString& name, const QString& value) {
    const int i = IndexOfName(name);
    // An empty value deletes only the first line of that name; later lines with the same name
    // stay.
    if (value.isEmpty()) {
        if (i >= 0) Delete(i);
        return;
    }
    if (i >= 0) Set(i, name + "=" + value);
    else Add(name + "=" + value);
}

}  // namespace data
