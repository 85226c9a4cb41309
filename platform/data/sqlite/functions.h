#pragma once

// Registration helpers shared by the function files. A function body may raise
// DatabaseError; the guard turns it into the statement's error.

#include "platform/data/sqlite/function_time.h"
#include "platform/data/sqlite/values.h"

#include <exception>

namespace data::sqlite::functions {

using Scalar = void (*)(sqlite3_context*, int, sqlite3_value**);

template <Scalar F>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const functionTime::Scope counted;
    try {
        F(ctx, argc, argv);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void add(sqlite3* db, FunctionState* state, const char* name, int args, Scalar fn, bool deterministic);
void addAggregate(sqlite3* db, FunctionState* state, const char* name, int args, Scalar step,
                  void (*final)(sqlite3_context*));

void registerText(sqlite3* db, FunctionState* state);
void registerNumbersAndDates(sqlite3* db, FunctionState* state);

}  // namespace data::sqlite::functions
