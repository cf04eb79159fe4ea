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

    // The values first, first + step, ... (count of them) in this order, as
    // one call. A target that can take them at once (a bar that shows only
    // the last) overrides this; by default each goes to SetValue.
    virtual void SetValueRun(int first, int step, int count)
    {
        for (int i = 0; i < count; ++i)
            SetValue(first + i * step);
    }
};

}  // namespace qw
