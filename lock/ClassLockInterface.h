/*
 * Declares the lock component's class and library identifiers, and the _ClassLock interface, found
 * by its IID, whose one method shows the lock dialog.
 */
#pragma once

#include "component/Component.h"

#include <QUuid>

namespace qw {

inline const QUuid CLSID_ClassLock{"{3F9EEDD8-BD0C-4F2E-9970-E7B00645A32A}"};
inline const QUuid LIBID_QW003{"{1F83EA55-258C-442F-A9ED-400010117F22}"};

class _ClassLock {
public:
    static inline const QUuid IID{"{6381BB16-9371-4933-B375-F2BD4AADA7A2}"};
    virtual ~_ClassLock() = default;
    virtual void ShowMyLock() = 0;
};

}  // namespace qw
