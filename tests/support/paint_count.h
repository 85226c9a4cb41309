/*
 * Counts the paint events each widget receives while a PaintCount exists. The constructor installs
 * it as an event filter on the whole application and the destructor removes it, so it must not
 * outlive qApp. The filter never consumes an event, and `of` gives zero for a widget that was
 * never painted.
 */
#pragma once

// The paint events each widget takes while a PaintCount lives.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <map>

namespace testsupport {

class PaintCount : public QObject {
public:
    PaintCount() { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    PaintCount(const PaintCount&) = delete;
    PaintCount& operator=(const PaintCount&) = delete;

    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType()) ++porWidget[static_cast<QWidget*>(o)];
        return false;
    }
    int of(const QWidget* w) const {
        const auto it = porWidget.find(w);
        return it == porWidget.end() ? 0 : it->second;
    }
    int total() const {
        int n = 0;
        for (const auto& [w, k] : porWidget) n += k;
        return n;
    }
    void clear() { porWidget.clear(); }

    std::map<const QWidget*, int> porWidget;
};

}  // namespace testsupport
