#pragma once

#include <QElapsedTimer>

namespace qw {

// Lets a long loop repaint its progress about 30 times a second instead of
// once per step; the first step is always due.
class RepaintThrottle final {
public:
    bool Due();

private:
    QElapsedTimer clock_;
};

}  // namespace qw
