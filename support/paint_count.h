#pragma once

// The paint events and layout requests each widget takes while a PaintCount
// lives: what a screen repaints beyond what changed, for tests and benchmarks.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>

#include <map>

namespace testsupport {

class PaintCount : public QObject {
public:
    PaintCount() { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    PaintCount(const PaintCount&) = delete;
    PaintCount& operator=(const PaintCount&) = delete;

    bool eventFilter(QObject* o, QEvent* e) override {
        if (!o->isWidgetType() || (e->type() != QEvent::Paint && e->type() != QEvent::LayoutRequest)) return false;
        ++(e->type() == QEvent::Paint ? painted : laidOut)[o];
        if (names.find(o) == names.end()) names.emplace(o, label(o));
        return false;
    }
    int of(const QObject* w) const {
        const auto it = painted.find(w);
        return it == painted.end() ? 0 : it->second;
    }
    int total() const {
        int n = 0;
        for (const auto& [w, k] : painted) n += k;
        return n;
    }
    void clear() {
        painted.clear();
        laidOut.clear();
        names.clear();
    }

    std::map<const QObject*, int> painted, laidOut;
    std::map<const QObject*, QString> names;  // class and name, taken while the widget lives

private:
    // Qt's inner parts (viewports, scroll bars, headers) say whose they are.
    static QString label(const QObject* o) {
        QString name = QString::fromLatin1(o->metaObject()->className()) + ' ' + o->objectName();
        const auto inner = [](const QObject* x) {
            return x->objectName().isEmpty() || x->objectName().startsWith("qt_");
        };
        if (inner(o)) {
            const QObject* owner = o->parent();
            while (owner && inner(owner)) owner = owner->parent();
            if (owner) name += " of " + owner->objectName();
        }
        return name;
    }
};

}  // namespace testsupport
