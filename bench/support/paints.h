#pragma once

// The widgets an action paints and lays out again, by class and name, counted
// while a PaintCount lives: what a screen's figure beyond its statements is made of.

#include <QObject>
#include <QString>
#include <map>

class QEvent;

namespace bench {

class PaintCount : public QObject {
public:
    PaintCount();
    ~PaintCount() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // The totals, then each widget's count, under `when`.
    void print(const char* when) const;

    std::map<QString, int> painted, laidOut;
};

// Silences the offscreen platform's word on every window shown: no work of the
// screens, and noise in a benchmark's table.
void quietOffscreen();

}  // namespace bench
