#pragma once

#include "hiding/ClassIHSInterface.h"

namespace qw {

struct MIHS;

// The library's module state, one per thread that uses the library; its
// working files lie in the library's own folder.
MIHS& LibraryModule();

class ClassIHS final : public ComponentObject, public _ClassIHS {
public:
    void* QueryInterface(const QUuid& iid) override;

    // Shows the hiding dialog modally without an owner; `s` is not used.
    Variant ShowMyForm(QString& s) override;
};

}  // namespace qw
