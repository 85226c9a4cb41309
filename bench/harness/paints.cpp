/*
 * Prints the paint and layout counts an action caused, and keeps one offscreen message out of the
 * output. quiet drops any message containing propagateSizeHints and passes the rest to the handler
 * installed before it, if there was one.
 */
#include "bench/harness/paints.h"

#include <cstdio>
#include <utility>

namespace bench {

namespace {
QtMessageHandler otherMessages = nullptr;
void quiet(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("propagateSizeHints"))) return;
    if (otherMessages) otherMessages(type, context, text);
}
}  // namespace

void quietOffscreen() {
    otherMessages = qInstallMessageHandler(quiet);
}

void printPaintCounts(const testsupport::PaintCount& count, const char* when) {
    for (const auto& [what, counts] :
         {std::pair{"paint events", &count.painted}, std::pair{"layout requests", &count.laidOut}}) {
        // Widgets sharing a name add up to one line, so two widgets named X painted 3 and 2 times
        // print as 5 X.
        std::map<QString, int> byName;  // widgets of one name counted together
        int n = 0;
        for (const auto& [w, k] : *counts) {
            byName[count.names.at(w)] += k;
            n += k;
        }
        std::printf("%s: %d %s\n", when, n, what);
        for (const auto& [w, k] : byName) std::printf("  %3d %s\n", k, qPrintable(w));
    }
}

}  // namespace bench
