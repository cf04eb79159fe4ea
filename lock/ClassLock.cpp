#include "lock/ClassLock.h"

#include "lock/KVTLock.h"

namespace qw {

void* ClassLock::QueryInterface(const QUuid& iid)
{
    return iid == _ClassLock::IID ? static_cast<_ClassLock*>(this) : nullptr;
}

void ClassLock::ShowMyLock()
{
    KVTLock form;
    form.exec();
}

}  // namespace qw
