#pragma once

#include <atomic>

namespace qw {

// Test hook, like a full disk or a refused call: the next `count` operations
// that consult it fail.
class InjectedFaults final {
public:
    void Arm(int count) { pending_.store(count); }

    bool Take()
    {
        int pending = pending_.load();
        while (pending > 0) {
            if (pending_.compare_exchange_weak(pending, pending - 1))
                return true;
        }
        return false;
    }

private:
    std::atomic<int> pending_{0};
};

}  // namespace qw
