// Everything that lives in a scene (objects and their components) is an Object with a handle:
// a slot index and a generation in one table. Ref<T> holds a handle, never a pointer that owns or
// outlives its target: once the engine removes the object at the end of the frame in which it was
// destroyed, the slot's generation moves on and every Ref to it reads as null.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Handle {
    uint32_t index = 0;  // 0 is the null handle
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
    explicit operator bool() const { return index != 0; }
};

class Object {
public:
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    Handle handle() const { return handle_; }
    // A stable id for files and traces (the handle's index and generation in one number).
    uint64_t GetInstanceID() const { return (uint64_t{handle_.generation} << 32) | handle_.index; }
    // True from Destroy() until the engine removes the object at the end of the frame.
    bool IsDestroying() const { return destroying_; }

protected:
    Object();
    Object(const Object&);  // a copy is a new object with a handle of its own

private:
    friend class ObjectTable;
    friend class GameObject;
    friend class Component;
    friend class Engine;
    Handle handle_;
    bool destroying_ = false;
};

// The table behind handles. Lookups are a bounds check and a generation compare.
class ObjectTable {
public:
    static Object* Lookup(Handle h) {
        auto& s = Slots();
        if (h.index == 0 || h.index >= s.size()) return nullptr;
        const Slot& e = s[h.index];
        return e.generation == h.generation ? e.object : nullptr;
    }
    // A handle for an object that is about to be made (template copies use it to point references
    // at copies that do not exist yet). The next Object constructed on this thread adopts it.
    static Handle Reserve();
    static void AdoptNext(Handle h);

private:
    friend class Object;
    friend class Engine;
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    // Made on first use and never destroyed: objects still alive at exit release their slots after
    // static teardown. Inline, as every Ref read goes through it.
    static std::vector<Slot>& Slots() {
        if (!slots_) slots_ = new std::vector<Slot>(1);  // slot 0 stays empty: the null handle
        return *slots_;
    }
    static inline std::vector<Slot>* slots_ = nullptr;
    static Handle Register(Object* o);
    static void Release(Handle h);  // the handle reads as null from now on
};
