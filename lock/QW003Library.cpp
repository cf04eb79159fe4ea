/*
 * Registers the QW003 type library with one class, QW003.ClassLock, whose factory builds a new
 * ClassLock on each request.
 */
#include "lock/QW003Library.h"

#include "lock/ClassLock.h"

namespace qw {

QW003Library::QW003Library()
    : ComponentLibraryBase(TypeLibrary{LIBID_QW003, QStringLiteral("QW003"), QStringLiteral("4.0")},
                           {ComponentClass{CLSID_ClassLock, QStringLiteral("QW003.ClassLock"),
                                           [] { return std::make_unique<ClassLock>(); }}})
{
}

}  // namespace qw
