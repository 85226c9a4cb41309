#pragma once

// Callgrind's client requests where valgrind's header is installed; nothing otherwise,
// so the benchmarks build on a machine without it.

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#define CALLGRIND_TOGGLE_COLLECT
#endif
