// Destruction notifications of TComponent.
#include "engine/base/Component.h"

#include <algorithm>

#include "engine/base/Properties.h"

namespace ukh {

// Built once, on the first call; its single entry reads "Tag" as a whole number in the full 32-bit
// range and writes it through SetTag.
const TPropertyTable& TComponent::Properties() {
  static const TPropertyTable table{
      IntProperty<TComponent>("Tag", &TComponent::SetTag, &TComponent::Tag)};
  return table;
}

void TComponent::Unlink(std::vector<TComponent*>& list, TComponent* c) {
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

void TComponent::FreeNotification(TComponent* other) {
  // A null or self link is ignored, and a pair already linked is not added again, so each side
  // holds the other at most once.
  if (!other || other == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), other) == FFreeNotifies.end())
    FFreeNotifies.push_back(other);
  if (std::find(other->FFreeNotifies.begin(), other->FFreeNotifies.end(), this) ==
      other->FFreeNotifies.end())
    other->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
  if (!other) return;
  Unlink(FFreeNotifies, other);
  Unlink(other->FFreeNotifies, this);
}

void TComponent::Notification(TComponent*, TOperation) {}

// The flag makes a second call a no-op, so a derived destructor may call this first and the base
// destructor's call then does nothing.
void TComponent::BeginDestruction() {
  if (IsDestroying()) return;
  SetStateFlag(csDestroying, true);
  // A notified component may drop its own link (RemoveFreeNotification) while we walk.
  while (!FFreeNotifies.empty()) {
    // The link is taken out of both lists before the notification, so a Notification that calls
    // RemoveFreeNotification finds nothing left to remove and the loop still ends.
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    Unlink(other->FFreeNotifies, this);
    other->Notification(this, TOperation::opRemove);
  }
}

TComponent::~TComponent() {
  BeginDestruction();
}

}  // namespace ukh
