/*
 * Counts paint and layout-request events for every object in the application through one
 * application-wide event filter. Each count is keyed by class name and object name, and Qt's own
 * unnamed or "qt_" parts are credited to their nearest named ancestor. print writes the totals and
 * then each key's count. quietOffscreen, separately, puts a message handler in front of the one
 * already installed.
 */
#include "bench/support/paints.h"

#include <QCoreApplication>
#include <QEvent>
#include <cstdio>
#include <utility>

namespace bench {

namespace {
QtMessageHandler otherMessages = nullptr;
void quiet(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Only messages containing this text are dropped; every other message goes on unchanged.
    if (text.contains(QLatin1String("propagateSizeHints"))) return;
    // Forwards to whatever handler was installed before quiet, which qInstallMessageHandler
    // returned.
    if (otherMessages) otherMessages(type, context, text);
}
}  // namespace

void quietOffscreen() {
    otherMessages = qInstallMessageHandler(quiet);
}

PaintCount::PaintCount() {
    qApp->installEventFilter(this);
}

PaintCount::~PaintCount() {
    qApp->removeEventFilter(this);
}

bool PaintCount::eventFilter(QObject* o, QEvent* e) {
    // Returning false here and below lets every event reach its target, so counting never changes
    // what is painted.
    if (e->type() != QEvent::Paint && e->type() != QEvent::LayoutRequest) return false;
    QString name = QString::fromLatin1(o->metaObject()->className()) + ' ' + o->objectName();
    // Qt's inner parts (viewports, scroll bars, headers) say whose they are
    const auto inner = [](const QObject* x) { return x->objectName().isEmpty() || x->objectName().startsWith("qt_"); };
    // Example: a QWidget named "qt_scrollarea_viewport" under a scroll area named "list" is
    // counted as "QWidget qt_scrollarea_viewport of list". With no named ancestor, no suffix is
    // added.
    if (inner(o)) {
        const QObject* owner = o->parent();
        while (owner && inner(owner)) owner = owner->parent();
        if (owner) name += " of " + owner->objectName();
    }
    // The event type picks the map; a key seen for the first time starts at 0.
    ++(e->type() == QEvent::Paint ? painted : laidOut)[name];
    return false;
}

void PaintCount::print(const char* when) const {
    // Both maps are walked the same way, each paired with its label.
    for (const auto& [what, counts] : {std::pair{"paint events", &painted}, std::pair{"layout requests", &laidOut}}) {
        int n = 0;
        for (const auto& [w, k] : *counts) n += k;
        std::printf("%s: %d %s\n", when, n, what);
        for (const auto& [w, k] : *counts) std::printf("  %3d %s\n", k, qPrintable(w));
    }
}

}  // namespace bench
