/*
 * Implements the location look-up component. QueryInterface answers only _LocationLookup's IID,
 * and each look-up only shows an information box titled NoticeTitle saying that the query is
 * unavailable.
 */
#include "appinfo/LocationLookup.h"

#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"

namespace qw {

void* LocationLookup::QueryInterface(const QUuid& iid)
{
    return iid == _LocationLookup::IID ? static_cast<_LocationLookup*>(this) : nullptr;
}

void LocationLookup::ShowMobileLocation()
{
    ShowMessage(nullptr, QStringLiteral("手机号码归属地查询暂不可用。"), NoticeTitle, MsgIcon::Information);
}

void LocationLookup::ShowIpLocation()
{
    ShowMessage(nullptr, QStringLiteral("IP地址归属地查询暂不可用。"), NoticeTitle, MsgIcon::Information);
}

}  // namespace qw
