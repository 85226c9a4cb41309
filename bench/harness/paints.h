#pragma once

// The widgets an action paints and lays out again, by class and name: what a
// screen's figure beyond its statements is made of.

#include "support/paint_count.h"

namespace bench {

// The totals, then each widget's count by class and name, under `when`.
void printPaintCounts(const testsupport::PaintCount& count, const char* when);

// Silences the offscreen platform's word on every window shown: no work of the
// screens, and noise in a benchmark's table.
void quietOffscreen();

}  // namespace bench
