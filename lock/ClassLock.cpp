#include "lock/ClassLock.h"

#include "common/ChineseQtTexts.h"
#include "lock/KVTLock.h"

namespace qw {

void* ClassLock::QueryInterface(const QUuid& iid)
{
    return iid == _ClassLock::IID ? static_cast<_ClassLock*>(this) : nullptr;
}

void ClassLock::ShowMyLock()
{
    InstallChineseQtTexts();  // the dialog may be shown for a host other than QW
    KVTLock form;
    form.exec();
}

}  // namespace qw
