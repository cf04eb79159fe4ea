#pragma once

#include "crypt/engine/ProgressTarget.h"

#include <QString>

#include <thread>
#include <vector>

// Records every progress write as text ("min 0", "max 8", "value 0", ...)
// and whether each came on the thread that created it.
class RecordingProgress final : public qw::ProgressTarget {
public:
    void SetMin(int value) override { Record("min", value); }
    void SetMax(int value) override { Record("max", value); }
    void SetValue(int value) override { Record("value", value); }

    std::vector<QString> writes;
    bool allOnOwnerThread = true;

private:
    void Record(const char* what, int value)
    {
        writes.push_back(QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(value));
        allOnOwnerThread = allOnOwnerThread && std::this_thread::get_id() == owner_;
    }

    std::thread::id owner_ = std::this_thread::get_id();
};
