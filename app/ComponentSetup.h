#pragma once

#include "platform/Registry.h"

#include <QString>

namespace qw {

// The start's first step, before Main: takes the instance lock of the data
// root (HoldInstanceLock) and, only when it is held, registers the component
// libraries in the program folder in the data root's hive where their
// classes are missing or name a library elsewhere, quietly (a library that
// cannot be registered is named on standard error). While another QW runs on
// the data root nothing is registered: this start will be refused. When the
// hive cannot be opened, Main is given the message that says why.
void PrepareComponents();

// That message: the data root and the reason the hive cannot be opened, as
// far as the system tells it.
QString UnusableHiveText(LONG hiveError);

}  // namespace qw
