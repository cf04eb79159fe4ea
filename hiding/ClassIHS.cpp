#include "hiding/ClassIHS.h"

#include "common/ChineseQtTexts.h"
#include "hiding/KvtIHSFrm.h"
#include "hiding/engine/MIHS.h"
#include "hiding/engine/WorkingFiles.h"
#include "platform/Folders.h"

namespace qw {

MIHS& LibraryModule()
{
    thread_local MIHS module;
    return module;
}

void* ClassIHS::QueryInterface(const QUuid& iid)
{
    return iid == _ClassIHS::IID ? static_cast<_ClassIHS*>(this) : nullptr;
}

Variant ClassIHS::ShowMyForm(QString&)
{
    InstallChineseQtTexts();  // the dialog may be shown for a host other than QW
    // Chosen afresh for each showing: each begins idle, so no result of an
    // earlier showing is saved from the folder chosen now.
    MIHS& module = LibraryModule();
    module.WorkFolder = WorkingFilesFolder(ModuleFolderOf(reinterpret_cast<const void*>(&LibraryModule)));
    KvtIHSFrm form(module);
    form.exec();
    return {};
}

}  // namespace qw
