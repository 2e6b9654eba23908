/*
 * Hands out and takes back the slots that handles point at. A new object registers itself in its
 * constructor, using a pending handle or a reserved slot, and gives the slot back in its
 * destructor, after which the index can be reused.
 */
#include "engine/core/Object.h"

#include <cassert>

namespace {
// Never destroyed: objects still alive at exit release their slots after static teardown.
std::vector<uint32_t>& FreeList() {
    static auto* f = new std::vector<uint32_t>();
    return *f;
}
thread_local Handle adoptNext{};
}  // namespace

Handle ObjectTable::Reserve() {
    auto& s = Slots();
    uint32_t index;
    if (!FreeList().empty()) {
        index = FreeList().back();
        FreeList().pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.push_back(Slot{});
    }
    return Handle{index, s[index].generation};
}

void ObjectTable::AdoptNext(Handle h) { adoptNext = h; }

Handle ObjectTable::Register(Object* o) {
    Handle h = adoptNext ? adoptNext : Reserve();
    // Cleared at once so that a pending handle serves one object; a second would find the slot
    // taken.
    adoptNext = Handle{};
    Slot& slot = Slots()[h.index];
    assert(slot.generation == h.generation && slot.object == nullptr);
    slot.object = o;
    return h;
}

void ObjectTable::Release(Handle h) {
    auto& s = Slots();
    if (h.index == 0 || h.index >= s.size() || s[h.index].generation != h.generation) return;
    Slot& slot = s[h.index];
    slot.object = nullptr;
    // Old handles stop matching before the index is reused. 0xFFFFFFFF wraps to 1, skipping 0.
    if (++slot.generation == 0) slot.generation = 1;
    FreeList().push_back(h.index);
}

Object::Object() : handle_(ObjectTable::Register(this)) {}
Object::Object(const Object&) : handle_(ObjectTable::Register(this)) {}
Object::~Object() { ObjectTable::Release(handle_); }
