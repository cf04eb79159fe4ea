#include "shutdown/ClassPCClose.h"

#include "common/ChineseQtTexts.h"
#include "shutdown/Close_Form.h"

#include <QApplication>

namespace qw {

namespace {
// The line the dialog built in the running call; one per thread, like the
// library's other module state.
thread_local QString PlanLine;
}  // namespace

void* ClassPCClose::QueryInterface(const QUuid& iid)
{
    return iid == _ClassPCClose::IID ? static_cast<_ClassPCClose*>(this) : nullptr;
}

Variant ClassPCClose::PCCloseShow()
{
    PlanLine.clear();
    InstallChineseQtTexts();  // the dialog may be shown for a host other than QW
    {
        Close_Form form(QApplication::activeWindow());
        form.exec();
        PlanLine = form.PlanLine();
    }
    curContent_ = PlanLine;
    return {};
}

}  // namespace qw
