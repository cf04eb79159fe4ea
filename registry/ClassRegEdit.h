#pragma once

#include "registry/ClassRegEditInterface.h"

namespace qw {

// Creates and deletes keys and reads and writes double-word, binary and
// string values by key path. Holds nothing of its own: every member works on
// the calling thread's module state.
class ClassRegEdit final : public ComponentObject, public _ClassRegEdit {
public:
    void* QueryInterface(const QUuid& iid) override;

    Variant SetDWORDValue(QString& SubKey, QString& Entry, std::int32_t& Value) override;
    Variant GetDWORDValue(QString& SubKey, QString& Entry) override;
    Variant SetBinaryValue(QString& SubKey, QString& Entry, QString& Value) override;
    Variant GetBinaryValue(QString& SubKey, QString& Entry) override;
    Variant DeleteKey(QString& KeyName) override;
    Variant CreateKey(QString& SubKey) override;
    Variant SetStringValue(QString& SubKey, QString& Entry, QString& Value) override;
    Variant GetStringValue(QString& SubKey, QString& Entry) override;
};

}  // namespace qw
