#pragma once

#include <QString>
#include <sys/types.h>

// A flock that user `id` takes on a file or folder, opened for reading as the
// flock command opens it, and holds in a process of its own until this goes
// out of scope.
class FlockHolder final {
public:
    FlockHolder(unsigned id, const QString& path);
    ~FlockHolder();
    FlockHolder(const FlockHolder&) = delete;
    FlockHolder& operator=(const FlockHolder&) = delete;

    bool held() const { return held_; }

private:
    pid_t holder_ = -1;
    bool held_ = false;
};
