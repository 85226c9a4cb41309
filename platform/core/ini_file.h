#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace core {

// A small INI file: sections and keys matched without regard to case, order
// kept, values taken as written (no quoting, no lists). Missing file = empty.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(QString path);

    const QString& path() const { return path_; }
    // false when the file does not exist. `Refused`: a section or key written
    // twice raises with the file and line, where which one wins would be a guess.
    enum class Repeats { Allowed, Refused };
    bool load(Repeats repeats = Repeats::Allowed);
    void save() const;  // raises with the path and the system's reason

    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    bool contains(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    QStringList keys(const QString& section) const;

    static IniFile fromText(const QString& text);
    QString toText() const;

private:
    struct Entry { QString key; QString value; };
    struct Section { QString name; std::vector<Entry> entries; };
    const Section* find(const QString& section) const;
    void parse(const QString& text, Repeats repeats = Repeats::Allowed);

    QString path_;
    std::vector<Section> sections_;
};

}  // namespace core
