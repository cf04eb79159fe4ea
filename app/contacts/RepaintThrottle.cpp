/*
 * Due answers true on the first call or once the interval has passed, then restarts the clock.
 */
#include "app/contacts/RepaintThrottle.h"

namespace qw {

namespace {
constexpr qint64 kRepaintIntervalMs = 33;
}

bool RepaintThrottle::Due()
{
    if (clock_.isValid() && clock_.elapsed() < kRepaintIntervalMs)
        return false;
    clock_.start();
    return true;
}

}  // namespace qw
