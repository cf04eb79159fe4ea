#include "hiding/ClassIHS.h"

#include "common/ChineseQtTexts.h"
#include "hiding/KvtIHSFrm.h"
#include "hiding/engine/MIHS.h"
#include "platform/Folders.h"

namespace qw {

MIHS& LibraryModule()
{
    thread_local MIHS module = [] {
        MIHS state;
        state.WorkFolder = ModuleFolderOf(reinterpret_cast<const void*>(&LibraryModule));
        return state;
    }();
    return module;
}

void* ClassIHS::QueryInterface(const QUuid& iid)
{
    return iid == _ClassIHS::IID ? static_cast<_ClassIHS*>(this) : nullptr;
}

Variant ClassIHS::ShowMyForm(QString&)
{
    InstallChineseQtTexts();  // the dialog may be shown for a host other than QW
    KvtIHSFrm form(LibraryModule());
    form.exec();
    return {};
}

}  // namespace qw
