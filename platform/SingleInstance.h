#pragma once

#include <QLockFile>
#include <QString>

namespace qw {

// One running instance per data root. A lock left by a crashed run is stale
// and does not block the next start.
class SingleInstance final {
public:
    explicit SingleInstance(const QString& name);
    // True when this process now holds the lock; false when another live
    // process holds it.
    [[nodiscard]] bool TryAcquire();

private:
    QLockFile lock_;
};

}  // namespace qw
