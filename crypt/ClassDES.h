#pragma once

#include "crypt/Class1Interface.h"

namespace qw {

// Shows the encryption dialog in the caller's key mode.
class ClassDES final : public ComponentObject, public _ClassDES {
public:
    void* QueryInterface(const QUuid& iid) override;

    // DESType true: 128-bit mode. The caller's variable is not written; returns
    // an empty result once the dialog has closed.
    Variant ShowMyFrm(bool& DESType) override;
};

}  // namespace qw
