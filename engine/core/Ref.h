// Ref<T>: a weak reference to an object or component. It copies by value, never keeps its target
// alive, and reads as null once the target has been removed (at the end of the frame in which it
// was destroyed). Every cross-object pointer held by game code is a Ref.
#pragma once

#include <cstddef>
#include <typeinfo>
#include <type_traits>

#include "engine/core/Object.h"

namespace ref_detail {
// While a template is being copied, references into the copied tree are redirected to the copy.
struct Remap {
    virtual Handle Map(Handle h) const = 0;
};
inline thread_local const Remap* activeRemap = nullptr;
inline Handle Copy(Handle h) { return (activeRemap && h) ? activeRemap->Map(h) : h; }
// Prints which Ref<T> was dereferenced (stale: its target was destroyed; else never set), then
// aborts.
[[noreturn]] void DereferencedNothing(const char* mangledType, bool stale);
}  // namespace ref_detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}
    Ref(const Ref& other) : handle_(ref_detail::Copy(other.handle_)) {}
    Ref& operator=(const Ref& other) {
        handle_ = ref_detail::Copy(other.handle_);
        return *this;
    }
    Ref& operator=(T* target) { return *this = Ref(target); }

    T* get() const { return static_cast<T*>(ObjectTable::Lookup(handle_)); }
    // Reaching through a Ref whose target is gone (or was never set) stops the program in every
    // build, naming the type: carrying on would touch freed memory. Test first where it may be gone.
    T* operator->() const {
        T* p = get();
        if (!p) [[unlikely]] ref_detail::DereferencedNothing(typeid(T).name(), static_cast<bool>(handle_));
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    Handle handle() const { return handle_; }

private:
    Handle handle_{};
};
