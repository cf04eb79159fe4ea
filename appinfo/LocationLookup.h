#pragma once

#include "appinfo/OutsideComponentsInterface.h"

namespace qw {

// The location look-ups; no look-up service is available, which they say.
class LocationLookup final : public ComponentObject, public _LocationLookup {
public:
    void* QueryInterface(const QUuid& iid) override;

    void ShowMobileLocation() override;
    void ShowIpLocation() override;
};

}  // namespace qw
