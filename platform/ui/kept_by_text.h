// Values kept per text under a few keys, for the data grid's delegate and headers.
#pragma once

#include <QHash>
#include <QString>
#include <cstddef>
#include <utility>
#include <vector>

namespace ui {

// Values kept per text under a few keys (a cell's look, a font), found by
// comparing, the last one found first: hashing a font costs more than the rest.
// Each key keeps at most kMaxTexts texts, and at most kMaxKeys keys are kept.
template <class Key, class Value>
class KeptByText {
public:
    QHash<QString, Value>& of(const Key& key) {
        if (last_ < all_.size() && all_[last_].first == key) return all_[last_].second;
        for (std::size_t k = 0; k < all_.size(); ++k)
            if (all_[k].first == key) return all_[last_ = k].second;
        if (all_.size() >= kMaxKeys) all_.clear();
        all_.push_back({key, {}});
        last_ = all_.size() - 1;
        return all_.back().second;
    }
    static Value& make(QHash<QString, Value>& texts, const QString& text, Value value) {
        if (texts.size() >= kMaxTexts) texts.clear();
        return *texts.insert(text, std::move(value));
    }

private:
    static constexpr std::size_t kMaxKeys = 64;
    static constexpr qsizetype kMaxTexts = 8192;
    std::vector<std::pair<Key, QHash<QString, Value>>> all_;
    std::size_t last_ = 0;
};

}  // namespace ui
