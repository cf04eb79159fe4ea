#pragma once

#include "lock/ClassLockInterface.h"

namespace qw {

class ClassLock final : public ComponentObject, public _ClassLock {
public:
    void* QueryInterface(const QUuid& iid) override;
    // Shows the lock dialog modally, without an owner, until it is closed.
    void ShowMyLock() override;
};

}  // namespace qw
