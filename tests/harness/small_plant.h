#pragma once

// A small plant on believable data: the demo plant and five slaughter days
// before its day, as `hostdb create FILE --seed volume --years 0.02` makes it
// (analysed), with the statistics of a plant that has kept a year. Made once
// per program, in a folder of its own.

#include <QString>

struct sqlite3;

namespace testsupport {

// The plant's file. Read only: a test that writes copies it first.
const QString& smallPlantPath();

// A connection to the plant with the host's routines, kept for the program's
// life; for plans, which read the schema and its statistics, not the rows.
sqlite3* smallPlant();

}  // namespace testsupport
