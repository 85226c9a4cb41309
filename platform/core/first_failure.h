#pragma once

#include <exception>
#include <utility>

namespace core {

// Runs cleanup steps that may throw, each one even after another failed, and
// keeps the first failure: it is the one worth reporting.
class FirstFailure {
public:
    template <class Step>
    void run(Step&& step) noexcept {
        try {
            std::forward<Step>(step)();
        } catch (...) {
            if (!first_) first_ = std::current_exception();
        }
    }
    bool failed() const { return first_ != nullptr; }
    void rethrow() {
        if (first_) std::rethrow_exception(std::exchange(first_, nullptr));
    }

private:
    std::exception_ptr first_;
};

}  // namespace core
