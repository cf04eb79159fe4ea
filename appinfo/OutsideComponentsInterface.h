/*
 * Declares the ids under which the application-information library and its two classes are
 * registered, and the two abstract interfaces those classes are created through. Each interface
 * carries its own interface id in IID, which is what a class is asked for when an instance is
 * created.
 */
#pragma once

#include "component/Component.h"

#include <QString>
#include <QUuid>

namespace qw {

inline const QUuid CLSID_AppInfoHelper{"{8326389E-7562-4D1E-97E7-98A8D6C78903}"};
inline const QUuid CLSID_LocationLookup{"{74E9F31E-D24C-4923-B943-2BC7145A3CE7}"};
inline const QUuid LIBID_QWAppInfo{"{B3296994-9683-4D54-96BE-C1DAAE9B2A47}"};

// Program identity, single instance and the About box.
class _AppInfoHelper {
public:
    static inline const QUuid IID{"{0592D0D7-B556-45CC-8B65-6D32D4F3A2D9}"};
    virtual ~_AppInfoHelper() = default;
    // Takes both strings by non-const reference; the tests expect them unchanged after the call.
    virtual void SetAppIdentity(QString& title, QString& version) = 0;
    virtual bool IsAlreadyRunning() = 0;
    virtual void ShowAbout(QString& title, QString& version) = 0;
};

// Location lookups, shown to the user as message boxes.
class _LocationLookup {
public:
    static inline const QUuid IID{"{41061CF7-3929-48CE-86AF-8C35B6FBDCC6}"};
    virtual ~_LocationLookup() = default;
    virtual void ShowMobileLocation() = 0;
    virtual void ShowIpLocation() = 0;
};

}  // namespace qw
