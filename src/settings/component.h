// TComponent: a named object with a Tag, an optional owner that lists it among its
// components, and removal notifications for those that hold references to it.
#pragma once

#include "settings/properties.h"

#include <string>
#include <string_view>
#include <vector>

namespace kalvet {

// Lifetimes are managed by the program; the owner relation only names and finds components.
// A component going away leaves its owner's list and tells every component that asked for a
// free notification, so that no reference to it stays behind.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    static const TClassInfo& StaticClassInfo();
    [[nodiscard]] const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    std::string Name;
    int32_t Tag = 0;

    [[nodiscard]] TComponent* Owner() const { return FOwner; }
    void SetOwner(TComponent* owner);
    [[nodiscard]] int32_t ComponentCount() const { return int32_t(FComponents.size()); }
    [[nodiscard]] TComponent* Components(int32_t index) const {
        return FComponents.at(size_t(index));
    }
    // The owned component of that name (case-insensitive), or nullptr.
    [[nodiscard]] TComponent* FindComponent(std::string_view name) const;

    // Asks other to call Notification(this) when this component goes (and the other way round,
    // as references may point both ways).
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

protected:
    // A component this one was linked to is being destroyed.
    virtual void Notification(TComponent* /*component*/) {}

private:
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
};

} // namespace kalvet
