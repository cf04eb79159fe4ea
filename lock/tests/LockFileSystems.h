#pragma once

#include "LoopMount.h"
#include "TmpfsMount.h"

#include <QString>
#include <memory>
#include <ostream>

// The file systems the lock tests run on: the test folder's own, a tmpfs and
// an ext4 image on a loop device, each mounted on a folder below the test's
// root for the length of the test.
enum class LockFileSystem { TestFolder, Tmpfs, Ext4 };

inline std::ostream& operator<<(std::ostream& out, LockFileSystem fileSystem)
{
    const char* names[] = {"TestFolder", "Tmpfs", "Ext4"};
    return out << names[static_cast<int>(fileSystem)];
}

class MountedFileSystem final {
public:
    MountedFileSystem(LockFileSystem fileSystem, const QString& folder) : folder_(folder)
    {
        if (fileSystem == LockFileSystem::Tmpfs) {
            tmpfs_ = std::make_unique<TmpfsMount>(folder, 4096);
            whyNot_ = tmpfs_->whyNot();
        } else if (fileSystem == LockFileSystem::Ext4) {
            ext4_ = std::make_unique<LoopMount>(folder, LoopMount::Type::Ext4);
            whyNot_ = ext4_->whyNot();
        }
    }
    bool mounted() const { return (!tmpfs_ || tmpfs_->mounted()) && (!ext4_ || ext4_->mounted()); }
    QString whyNot() const { return whyNot_; }
    // The folder below which the test makes its objects.
    QString folder() const { return folder_; }

private:
    QString folder_;
    QString whyNot_;
    std::unique_ptr<TmpfsMount> tmpfs_;
    std::unique_ptr<LoopMount> ext4_;
};
