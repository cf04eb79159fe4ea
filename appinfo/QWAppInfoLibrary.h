#pragma once

#include "component/ComponentLibrary.h"

#include <QObject>

namespace qw {

// The entry points of the application-information library.
class QWAppInfoLibrary final : public QObject, public ComponentLibraryBase {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QW_COMPONENT_LIBRARY_IID)
    Q_INTERFACES(qw::ComponentLibrary)
public:
    QWAppInfoLibrary();
};

}  // namespace qw
