#pragma once

#include "shutdown/ClassPCCloseInterface.h"

namespace qw {

class ClassPCClose final : public ComponentObject, public _ClassPCClose {
public:
    void* QueryInterface(const QUuid& iid) override;

    QString CurContent() override { return curContent_; }
    void LetCurContent(QString value) override { curContent_ = std::move(value); }
    // Shows the dialog modally; afterwards CurContent holds the confirmed line
    // or an empty text.
    Variant PCCloseShow() override;

private:
    QString curContent_;
};

}  // namespace qw
