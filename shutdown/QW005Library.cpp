/*
 * Registers type library QW005, version 4.0, with one class, QW005.ClassPCClose, whose factory
 * makes a new ClassPCClose for each creation request.
 */
#include "shutdown/QW005Library.h"

#include "shutdown/ClassPCClose.h"

namespace qw {

QW005Library::QW005Library()
    : ComponentLibraryBase(TypeLibrary{LIBID_QW005, QStringLiteral("QW005"), QStringLiteral("4.0")},
                           {ComponentClass{CLSID_ClassPCClose, QStringLiteral("QW005.ClassPCClose"),
                                           [] { return std::make_unique<ClassPCClose>(); }}})
{
}

}  // namespace qw
