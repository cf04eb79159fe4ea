/*
 * Answers only _Class1's id, with the pointer cast to that base; otherwise null.
 */
#include "crypt/Class1.h"

namespace qw {

void* Class1::QueryInterface(const QUuid& iid)
{
    return iid == _Class1::IID ? static_cast<_Class1*>(this) : nullptr;
}

}  // namespace qw
