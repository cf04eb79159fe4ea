/*
 * Declares the class and library identifiers and the abstract interface that ClassRegEdit
 * implements. Every member returns a Variant and takes its strings by non-const reference, since
 * the implementation cuts the path argument in place.
 */
#pragma once

#include "component/Component.h"

#include <QString>
#include <QUuid>

namespace qw {

inline const QUuid CLSID_ClassRegEdit{"{0AA5A7A8-2D69-4CDF-BF98-B3A4C2B0F0E1}"};
inline const QUuid LIBID_QW008{"{CCDFE010-6F63-4721-BB49-B8011AA0B8BA}"};

// The default interface of ClassRegEdit, members in slot order.
class _ClassRegEdit {
public:
    // QueryInterface answers only this identifier.
    static inline const QUuid IID{"{CC589DEB-AED4-4583-AA00-9DAD8D0802BA}"};
    virtual ~_ClassRegEdit() = default;
    virtual Variant SetDWORDValue(QString& SubKey, QString& Entry, std::int32_t& Value) = 0;
    virtual Variant GetDWORDValue(QString& SubKey, QString& Entry) = 0;
    virtual Variant SetBinaryValue(QString& SubKey, QString& Entry, QString& Value) = 0;
    virtual Variant GetBinaryValue(QString& SubKey, QString& Entry) = 0;
    virtual Variant DeleteKey(QString& KeyName) = 0;
    virtual Variant CreateKey(QString& SubKey) = 0;
    virtual Variant SetStringValue(QString& SubKey, QString& Entry, QString& Value) = 0;
    virtual Variant GetStringValue(QString& SubKey, QString& Entry) = 0;
};

}  // namespace qw
