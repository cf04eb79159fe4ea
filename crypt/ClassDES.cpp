#include "crypt/ClassDES.h"

#include "common/ChineseQtTexts.h"
#include "crypt/Module1.h"
#include "crypt/RAZEDI_Main.h"

namespace qw {

void* ClassDES::QueryInterface(const QUuid& iid)
{
    return iid == _ClassDES::IID ? static_cast<_ClassDES*>(this) : nullptr;
}

Variant ClassDES::ShowMyFrm(bool& DESType)
{
    Module1().CurDESType = DESType;
    InstallChineseQtTexts();  // the dialog may be shown for a host other than QW
    RAZEDI_Main dialog;  // no owner window; a fresh dialog for every showing
    dialog.exec();
    return {};
}

}  // namespace qw
