#pragma once

#include "component/Component.h"

#include <QList>
#include <QString>
#include <QtPlugin>
#include <functional>
#include <memory>

namespace qw {

// The four entry points of a component library; the root object of every
// library plugin implements them.
class ComponentLibrary {
public:
    virtual ~ComponentLibrary() = default;
    // Writes the classes and the type library into HKEY_CLASSES_ROOT. 0 on success.
    virtual long DllRegisterServer(const QString& libraryPath) = 0;
    virtual long DllUnregisterServer() = 0;
    // A new object of the class, or null when this library has no such class.
    virtual std::unique_ptr<ComponentObject> DllGetClassObject(const QUuid& clsid) = 0;
    virtual bool DllCanUnloadNow() const = 0;
    // The ids of the classes this library serves.
    virtual QList<QUuid> ClassIds() const = 0;
};

struct ComponentClass {
    QUuid clsid;
    QString progId;  // "<library>.<class>"
    std::function<std::unique_ptr<ComponentObject>()> create;
};

struct TypeLibrary {
    QUuid libid;
    QString name;
    QString version;  // "4.0"
};

// The usual implementation: a library lists its type library and classes.
class ComponentLibraryBase : public ComponentLibrary {
public:
    ComponentLibraryBase(TypeLibrary typeLibrary, QList<ComponentClass> classes);

    long DllRegisterServer(const QString& libraryPath) override;
    long DllUnregisterServer() override;
    std::unique_ptr<ComponentObject> DllGetClassObject(const QUuid& clsid) override;
    bool DllCanUnloadNow() const override;
    QList<QUuid> ClassIds() const override;

private:
    TypeLibrary typeLibrary_;
    QList<ComponentClass> classes_;
    std::shared_ptr<int> liveObjects_ = std::make_shared<int>(0);
};

}  // namespace qw

#define QW_COMPONENT_LIBRARY_IID "org.quenwick.ComponentLibrary/1.1"
Q_DECLARE_INTERFACE(qw::ComponentLibrary, QW_COMPONENT_LIBRARY_IID)
