/*
 * Resolves the tool's folders. The data root comes from DataRootFromEnvironment, cleaned, and is
 * created private on use; the virtual store is derived from it. The program folder comes from the
 * location of this library, and the autostart folder from XDG_CONFIG_HOME.
 */
#include "platform/Folders.h"

#include "platform/VirtualStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>

namespace qw {

namespace {
QString fromEnvOr(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}
}  // namespace

QString DataRootPath() { return QDir::cleanPath(QFile::decodeName(QByteArray::fromStdString(DataRootFromEnvironment()))); }

QString GetSystemFolder()
{
    const QString root = DataRootPath();
    if (!root.isEmpty())
        MakePrivateFolder(root);
    return root;
}

QString VirtualStoreFolder(const QString& programFolder)
{
    const std::string store = VirtualStoreOf(QFile::encodeName(GetSystemFolder()).toStdString(),
                                             QFile::encodeName(programFolder).toStdString());
    return QDir::cleanPath(QFile::decodeName(QByteArray::fromStdString(store)));
}

bool MakePrivateFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    // Creates each prefix in turn: "/a/b" tries "/a", then "/a/b". A prefix that exists (EEXIST)
    // is passed over, so its mode stays; for a relative path the search starts after index 0.
    qsizetype end = clean.startsWith(QLatin1Char('/')) ? 1 : 0;
    while (end >= 0) {
        end = clean.indexOf(QLatin1Char('/'), end + 1);
        const QByteArray folder = QFile::encodeName(end < 0 ? clean : clean.left(end));
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // Checked again because EEXIST is also reported for a file of that name.
    return QFileInfo(clean).isDir();
}

QString ModuleFolderOf(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) != 0 && info.dli_fname != nullptr)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
    // When dladdr gives no file name, the folder of the running executable is used.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString GetProgramFolder()
{
    // This library is installed in the program folder beside QW and the components.
    static const QString folder = ModuleFolderOf(reinterpret_cast<const void*>(&GetProgramFolder));
    return folder;
}

QString AutostartFolder()
{
    const QString configHome = fromEnvOr("XDG_CONFIG_HOME", QDir::homePath() + "/.config");
    return QDir::cleanPath(configHome + "/autostart");
}

}  // namespace qw
