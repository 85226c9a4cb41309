#pragma once

// The widgets painted and the layouts done again while one lives, by class and
// object name: what a screen action repaints, for the benchmarks that look for
// painting nobody sees.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <cstdio>
#include <map>
#include <utility>

namespace bench {

struct PaintCount : QObject {
    std::map<QString, int> painted, laidOut;
    PaintCount() { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        const QString name = QString::fromLatin1(o->metaObject()->className()) + ' ' + o->objectName();
        if (e->type() == QEvent::Paint) ++painted[name];
        if (e->type() == QEvent::LayoutRequest) ++laidOut[name];
        return false;
    }
    void print(const char* when) const {
        for (const auto& [what, counts] :
             {std::pair{"paint events", &painted}, std::pair{"layout requests", &laidOut}}) {
            int n = 0;
            for (const auto& [w, k] : *counts) n += k;
            std::printf("%s: %d %s\n", when, n, what);
            for (const auto& [w, k] : *counts) std::printf("  %3d %s\n", k, qPrintable(w));
        }
    }
};

}  // namespace bench
