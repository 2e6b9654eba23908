// SharedInstance<T>: the one live instance of a component class, which every other part reaches
// through the static `T::sharedInstance` (a manager).
//
//   class Jukebox : public ComponentBase<Jukebox>, public SharedInstance<Jukebox> {
//       void Awake() override {
//           if (!ClaimSharedInstance()) return;  // a duplicate on its way out
//           ...
//       }
//   };
//
// The first instance to claim the slot holds it. A later one, while the holder lives, gives way:
// it destroys its scene object (or, asked to, only itself) and its claim is refused. The slot is
// a Ref, so it reads empty once the holder has been destroyed (with the scene it belonged to, say),
// and the next instance to claim it holds it anew.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

// What a duplicate removes when it gives way to the holder.
enum class DuplicateRemoves {
    Object,     // its whole scene object, at the end of the frame
    Component,  // only itself, at once; the scene object and its other components stay
};

// The claim itself, for a class whose slot goes by another name: true when SELF holds SLOT now;
// false when SELF gave way to a live holder.
template <class T>
bool ClaimInstanceSlot(Ref<T>& slot, T& self, DuplicateRemoves removes = DuplicateRemoves::Object) {
    if (slot && slot.get() != &self) {
        if (removes == DuplicateRemoves::Object) Destroy(self.gameObject());
        else DestroyImmediate(&self);
        return false;
    }
    slot = &self;
    return true;
}

template <class T>
class SharedInstance {
public:
    static inline Ref<T> sharedInstance;

protected:
    // True when this instance holds the slot now; false when it gave way to a live holder.
    bool ClaimSharedInstance(DuplicateRemoves removes = DuplicateRemoves::Object) {
        return ClaimInstanceSlot(sharedInstance, static_cast<T&>(*this), removes);
    }

    // For the set-ups after Awake: a duplicate is still there until the end of its frame.
    bool IsSharedInstance() const { return sharedInstance.get() == static_cast<const T*>(this); }
};
