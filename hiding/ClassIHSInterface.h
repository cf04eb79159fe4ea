/*
 * Declares the hiding component's class and library identifiers and its interface, whose one
 * method shows the hiding dialog; ClassIHS answers QueryInterface only for IID.
 */
#pragma once

#include "component/Component.h"

#include <QString>
#include <QUuid>

namespace qw {

inline const QUuid CLSID_ClassIHS{"{E9CBF292-3D94-4DE7-BB7F-028BA4D4DBE3}"};
inline const QUuid LIBID_QW001{"{D61B64A7-163C-4A46-B4B5-46BB9EEB4F7B}"};

class _ClassIHS {
public:
    static inline const QUuid IID{"{26F2C9A2-38E6-4F8A-AC7A-B30232971D43}"};
    virtual ~_ClassIHS() = default;
    virtual Variant ShowMyForm(QString& s) = 0;
};

}  // namespace qw
