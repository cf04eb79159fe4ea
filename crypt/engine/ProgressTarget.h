#pragma once

namespace qw {

// Where a long transform reports its progress: the range once, then a value
// after each block.
class ProgressTarget {
public:
    virtual ~ProgressTarget() = default;
    virtual void SetMin(int value) = 0;
    virtual void SetMax(int value) = 0;
    virtual void SetValue(int value) = 0;
};

}  // namespace qw
