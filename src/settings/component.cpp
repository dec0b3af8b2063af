// TComponent ownership lists and removal notifications.
#include "settings/component.h"

#include "platform/codepage.h"

#include <algorithm>

namespace kalvet {

namespace {
// Keeps two kinds of link between components, each stored as plain pointers on both sides: owner
// with owned, and pairs that want word of each other's end. SetOwner and FreeNotification update
// both sides together, and the destructor undoes both, so that the lists don't keep a pointer to a
// destroyed component. Erase drops every copy of a pointer and does nothing when there is none.
void Erase(std::vector<TComponent*>& list, TComponent* c) {
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}
} // namespace

TComponent::TComponent(TComponent* owner) {
    SetOwner(owner);
}

TComponent::~TComponent() {
    // Tell the linked components first: a handler may still look at this one's name.
    const std::vector<TComponent*> notifies = FFreeNotifies;
    // The loop below runs over the copy, so a handler that calls RemoveFreeNotification on this
    // component can't disturb the iteration.
    FFreeNotifies.clear();
    for (TComponent* c : notifies) {
        Erase(c->FFreeNotifies, this);
        c->Notification(this);
    }
    // Owned components are not deleted. Clearing their owner keeps their own destructors from
    // reaching into this dead list.
    for (TComponent* c : FComponents) c->FOwner = nullptr;
    if (FOwner) Erase(FOwner->FComponents, this);
}

void TComponent::SetOwner(TComponent* owner) {
    if (owner == FOwner) return;
    if (FOwner) Erase(FOwner->FComponents, this);
    FOwner = owner;
    if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // An empty name would otherwise match the first unnamed component.
    if (name.empty()) return nullptr;
    for (TComponent* c : FComponents)
        if (SameTextCI(c->Name, name)) return c;
    return nullptr;
}

void TComponent::FreeNotification(TComponent* other) {
    if (!other || other == this) return;
    // A duplicate entry would make the destructor call Notification twice.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), other) == FFreeNotifies.end())
        FFreeNotifies.push_back(other);
    if (std::find(other->FFreeNotifies.begin(), other->FFreeNotifies.end(), this) ==
        other->FFreeNotifies.end())
        other->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
    if (!other) return;
    Erase(FFreeNotifies, other);
    Erase(other->FFreeNotifies, this);
}

const TClassInfo& TComponent::StaticClassInfo() {
    static const TClassInfo info{
        "TComponent",
        nullptr,
        {IntPropDef<TComponent>(
            "Tag", TPropKind::Integer, [](const TComponent& o) { return o.Tag; },
            [](TComponent& o, int64_t v) { o.Tag = int32_t(v); }, 0)}};
    return info;
}

} // namespace kalvet
