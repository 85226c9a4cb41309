#pragma once

// A plant at a real plant's volume, for the benchmarks: the demo plant, and
// before its day a number of years of slaughter days as the demo's shapes have
// them (orders, receipts with their items, lots and corrals, producer invoices,
// GTAs with their DIAs, the corral's readings, slaughter records with their
// anomaly history), today half slaughtered and tomorrow scheduled. The same
// years on the same day give the same plant.

#include "platform/data/sqlite/engine.h"

namespace hostdb {

// Slaughter days in a year (the weekdays); a fraction of a year makes a small
// plant: 0.02 is 5 days.
constexpr int kSlaughterDaysPerYear = 250;

// Writes the years before the demo seed's day into a database that holds the
// schema and the demo seed, inside the caller's transaction.
void seedVolume(data::sqlite::Engine& engine, double years);

}  // namespace hostdb
