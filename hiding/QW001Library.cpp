/*
 * Registers the QW001 type library with one component class, ClassIHS, whose factory makes a new
 * ClassIHS each time it is called.
 */
#include "hiding/QW001Library.h"

#include "hiding/ClassIHS.h"

namespace qw {

QW001Library::QW001Library()
    : ComponentLibraryBase(TypeLibrary{LIBID_QW001, QStringLiteral("QW001"), QStringLiteral("4.0")},
                           {ComponentClass{CLSID_ClassIHS, QStringLiteral("QW001.ClassIHS"),
                                           [] { return std::make_unique<ClassIHS>(); }}})
{
}

}  // namespace qw
