#pragma once

#include "component/Component.h"

#include <QString>
#include <QUuid>

namespace qw {

inline const QUuid CLSID_ClassPCClose{"{07665CF9-95A5-4B94-8477-3520562F6846}"};
inline const QUuid LIBID_QW005{"{71BC9D44-947B-4BA7-98CF-22C9EBA067A6}"};

// The default interface of ClassPCClose, members in slot order.
class _ClassPCClose {
public:
    static inline const QUuid IID{"{BEDD3A17-82EA-4AC6-A661-2F6B1F7760A0}"};
    virtual ~_ClassPCClose() = default;
    virtual QString CurContent() = 0;                 // property get
    virtual void LetCurContent(QString value) = 0;    // property let
    virtual Variant PCCloseShow() = 0;
};

}  // namespace qw
