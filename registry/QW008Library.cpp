/*
 * Registers the type library and its one class, whose factory makes a new ClassRegEdit on each
 * creation.
 */
#include "registry/QW008Library.h"

#include "registry/ClassRegEdit.h"

namespace qw {

QW008Library::QW008Library()
    : ComponentLibraryBase(TypeLibrary{LIBID_QW008, QStringLiteral("QW008"), QStringLiteral("4.0")},
                           {ComponentClass{CLSID_ClassRegEdit, QStringLiteral("QW008.ClassRegEdit"),
                                           [] { return std::make_unique<ClassRegEdit>(); }}})
{
}

}  // namespace qw
