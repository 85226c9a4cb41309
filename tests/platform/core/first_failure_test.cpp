/*
 * Checks that FirstFailure runs every step even after earlier ones throw, and that it keeps only
 * the first exception for rethrow.
 */
#include "platform/core/first_failure.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(FirstFailure, EveryStepRunsAndTheFirstFailureIsRethrown) {
    core::FirstFailure falhas;
    int passos = 0;
    falhas.run([&] { ++passos; throw std::runtime_error("write"); });
    falhas.run([&] { ++passos; throw std::runtime_error("close"); });
    falhas.run([&] { ++passos; });
    EXPECT_EQ(passos, 3);
    ASSERT_TRUE(falhas.failed());
    try {
        falhas.rethrow();
        FAIL() << "nothing was rethrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "write");
    }
    // Rethrowing consumes the stored failure, so a second rethrow throws nothing.
    EXPECT_FALSE(falhas.failed());
    EXPECT_NO_THROW(falhas.rethrow());
}
