// LiveList: the drawable components that are live right now, kept by the components themselves
// (added in OnEnable, removed in OnDisable and when freed), so drawing a frame never walks the
// whole scene tree. Stored templates never wake, so they are never listed.
#pragma once

#include <cstddef>
#include <vector>

// A component's place in a LiveList. Copies (template copies) start unlisted.
struct LiveSlot {
    int index = -1;
    LiveSlot() = default;
    LiveSlot(const LiveSlot&) {}
    LiveSlot& operator=(const LiveSlot&) { return *this; }
};

template <class T>
class LiveList {
public:
    void Add(T* item, LiveSlot& slot) {
        if (slot.index >= 0) return;
        slot.index = static_cast<int>(items_.size());
        items_.push_back(item);
    }
    // Swap-remove: order is not kept (drawing sorts what it needs).
    void Remove(LiveSlot& slot, LiveSlot T::*member) {
        if (slot.index < 0) return;
        size_t at = static_cast<size_t>(slot.index);
        if (at + 1 != items_.size()) {
            items_[at] = items_.back();
            (items_[at]->*member).index = static_cast<int>(at);
        }
        items_.pop_back();
        slot.index = -1;
    }
    const std::vector<T*>& items() const { return items_; }
    size_t size() const { return items_.size(); }

private:
    std::vector<T*> items_;
};
