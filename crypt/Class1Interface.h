/*
 * Fixes the ids of the QW002 library's two classes, its type library and its two interfaces, and
 * declares those abstract interfaces in slot order. Each class's QueryInterface compares the
 * requested id with its interface's IID, and the library registers the class ids together with the
 * type library id.
 */
#pragma once

#include "component/Component.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

namespace qw {

inline const QUuid CLSID_Class1{"{ADB19715-C3B5-4C94-914F-6FF37B52E816}"};
inline const QUuid CLSID_ClassDES{"{D71F3908-6A4D-427C-9301-64D522677364}"};
inline const QUuid LIBID_QW002{"{E7C06C85-521B-497A-9E77-3BEB051EF052}"};

// The cipher engine's default interface, members in slot order.
class _Class1 {
public:
    static inline const QUuid IID{"{68BECF08-06DA-4087-8039-B006C007B4EE}"};
    virtual ~_Class1() = default;
    virtual void Data_Initializing() = 0;
    virtual void Data_Encrypting(QByteArray& InputTxt, QString MyKey, QByteArray& OutputTxt) = 0;
    virtual void Data_DeEncrypting(QByteArray& InputTxt, QString MyKey, QByteArray& OutputTxt) = 0;
};

// The encryption dialog's class.
class _ClassDES {
public:
    static inline const QUuid IID{"{AD7D0A36-A0EB-4376-AEAE-781B2D457AC7}"};
    virtual ~_ClassDES() = default;
    virtual Variant ShowMyFrm(bool& DESType) = 0;
};

}  // namespace qw
