/*
 * Builds the library's description for the component runtime: its type library id, name and
 * version, and a factory for each of its two classes keyed by class id, each factory making a new
 * object on every call.
 */
#include "appinfo/QWAppInfoLibrary.h"

#include "appinfo/AppInfoHelper.h"
#include "appinfo/LocationLookup.h"

namespace qw {

QWAppInfoLibrary::QWAppInfoLibrary()
    : ComponentLibraryBase(TypeLibrary{LIBID_QWAppInfo, QStringLiteral("QWAppInfo"), QStringLiteral("1.0")},
                           {ComponentClass{CLSID_AppInfoHelper, QStringLiteral("QWAppInfo.AppInfoHelper"),
                                           [] { return std::make_unique<AppInfoHelper>(); }},
                            ComponentClass{CLSID_LocationLookup, QStringLiteral("QWAppInfo.LocationLookup"),
                                           [] { return std::make_unique<LocationLookup>(); }}})
{
}

}  // namespace qw
