#pragma once

// The binding convention between QW and the component libraries: every class
// is created by its class id and answers for the interfaces it implements.

#include "component/Variant.h"

#include <QUuid>
#include <memory>

namespace qw {

// What every component object is (the IUnknown of the convention). Release is
// the destructor.
class ComponentObject {
public:
    virtual ~ComponentObject() = default;
    // The object as the interface `iid`, or null when it does not implement it.
    virtual void* QueryInterface(const QUuid& iid) = 0;

private:
    friend class ComponentLibraryBase;
    std::shared_ptr<void> libraryLock_;  // keeps the library's "can unload" honest
};

// A created object seen through one of its interfaces; owns the object.
template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(std::unique_ptr<ComponentObject> object)
        : object_(std::move(object)),
          interface_(object_ ? static_cast<Interface*>(object_->QueryInterface(Interface::IID)) : nullptr)
    {
        if (!interface_)
            object_.reset();
    }
    explicit operator bool() const { return interface_ != nullptr; }
    Interface* operator->() const { return interface_; }
    Interface& operator*() const { return *interface_; }
    Interface* get() const { return interface_; }

private:
    std::unique_ptr<ComponentObject> object_;
    Interface* interface_ = nullptr;
};

}  // namespace qw
