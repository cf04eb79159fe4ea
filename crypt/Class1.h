#pragma once

#include "crypt/Class1Interface.h"
#include "crypt/engine/CipherEngine.h"

namespace qw {

// The cipher engine as a component. A transform of an empty InputTxt throws
// std::out_of_range to the caller and transforms nothing.
class Class1 final : public ComponentObject, public _Class1 {
public:
    void* QueryInterface(const QUuid& iid) override;

    void Data_Initializing() override { engine_.Data_Initializing(); }
    void Data_Encrypting(QByteArray& InputTxt, QString MyKey, QByteArray& OutputTxt) override
    {
        engine_.Data_Encrypting(InputTxt, MyKey, OutputTxt);
    }
    void Data_DeEncrypting(QByteArray& InputTxt, QString MyKey, QByteArray& OutputTxt) override
    {
        engine_.Data_DeEncrypting(InputTxt, MyKey, OutputTxt);
    }

private:
    CipherEngine engine_;
};

}  // namespace qw
