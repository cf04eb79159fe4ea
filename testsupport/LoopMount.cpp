/*
 * Gives a test a file system of its own on a folder, or a reason why it could not. The constructor
 * checks root, /dev/loop-control, /dev/fuse for exFAT and the tools first, then makes the image,
 * formats it, attaches it to a loop device and mounts it, stopping at the first failing step with
 * mounted_ false. Every outside tool goes through run, which stores the failing command and its
 * error output in whyNot_. The destructor undoes the steps in reverse: unmount, loop device,
 * image.
 */
#include "LoopMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// 32 << 20 is 33554432 bytes, 32 MiB, the size the image file is resized to.
constexpr qint64 kImageBytes = 32 << 20;

// Where the system's tools lie, also when the test's PATH lacks the sbin
// folders.
QString toolPath(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name);
    // Tried only when the PATH search finds nothing; then just these four folders are searched, so
    // an empty result means the tool is in neither.
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) : found;
}

}  // namespace

LoopMount::LoopMount(const QString& folder, Type type, const QString& options)
    : folder_(folder), image_(folder + ".image")
{
    const bool fuse = type == Type::ExfatFuse;
    const QString mkfs = fuse ? QStringLiteral("mkfs.exfat") : QStringLiteral("mkfs.ext4");
    const QString helper = QStringLiteral("mount.exfat-fuse");
    if (::geteuid() != 0) {
        whyNot_ = QStringLiteral("a loop device and a mount need root");
        return;
    }
    if (!QFileInfo::exists(QStringLiteral("/dev/loop-control"))) {
        whyNot_ = QStringLiteral("this machine has no loop devices (/dev/loop-control)");
        return;
    }
    if (fuse && !QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        whyNot_ = QStringLiteral("this machine has no FUSE (/dev/fuse)");
        return;
    }
    for (const QString& tool : fuse ? QStringList{mkfs, helper, "losetup"} : QStringList{mkfs, "losetup"}) {
        if (toolPath(tool).isEmpty()) {
            whyNot_ = tool + QStringLiteral(" is not installed (scripts/setup.sh installs it)");
            return;
        }
    }

    QDir().mkpath(folder);
    QFile image(image_);
    if (!image.open(QIODevice::WriteOnly | QIODevice::Truncate) || !image.resize(kImageBytes)) {
        whyNot_ = QStringLiteral("no room for the image ") + image_;
        return;
    }
    image.close();
    const QStringList format = fuse ? QStringList{image_} : QStringList{"-q", "-F", image_};
    // losetup --find --show prints the device it chose, such as /dev/loop3, with a trailing
    // newline that the next line trims; device_ stays empty when it fails.
    if (!run(mkfs, format) || !run("losetup", {"--find", "--show", image_}, &device_))
        return;
    device_ = device_.trimmed();
    const QStringList mountArguments = options.isEmpty() ? QStringList{device_, folder} : QStringList{"-o", options, device_, folder};
    if (fuse ? !run(helper, mountArguments) : !run("mount", QStringList{"-t", "ext4"} + mountArguments))
        return;
    mounted_ = true;
}

LoopMount::~LoopMount()
{
    // A busy mount makes the plain unmount fail; MNT_DETACH then takes it out of the tree at once
    // and frees it when it is last used.
    if (mounted_ && ::umount2(QFile::encodeName(folder_).constData(), 0) != 0)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    // A device still in use goes as soon as its last user lets it go.
    if (!device_.isEmpty())
        run("losetup", {"-d", device_});
    QFile::remove(image_);
}

bool LoopMount::run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.start(toolPath(program), arguments);
    // A run that takes over 60000 ms, one minute, counts as failed, as does a crash or a nonzero
    // exit code.
    const bool finished = process.waitForFinished(60000);
    const QString said = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString complained = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        if (output)
            *output = said;
        return true;
    }
    whyNot_ = program + " " + arguments.join(' ') + QStringLiteral(" failed: ") + complained;
    return false;
}
