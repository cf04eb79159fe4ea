/*
 * Builds the QW002 library from its type library, version 4.0, and its two classes, Class1 and
 * ClassDES, each with a ProgID and a factory making a fresh object for every request.
 */
#include "crypt/QW002Library.h"

#include "crypt/Class1.h"
#include "crypt/ClassDES.h"

namespace qw {

QW002Library::QW002Library()
    : ComponentLibraryBase(TypeLibrary{LIBID_QW002, QStringLiteral("QW002"), QStringLiteral("4.0")},
                           {ComponentClass{CLSID_Class1, QStringLiteral("QW002.Class1"),
                                           [] { return std::make_unique<Class1>(); }},
                            ComponentClass{CLSID_ClassDES, QStringLiteral("QW002.ClassDES"),
                                           [] { return std::make_unique<ClassDES>(); }}})
{
}

}  // namespace qw
