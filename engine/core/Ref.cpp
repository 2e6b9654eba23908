/*
 * Reports a failed Ref dereference on stderr under the readable type name, then aborts.
 */
#include "engine/core/Ref.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace ref_detail {
void DereferencedNothing(const char* mangledType, bool stale) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free; on failure the mangled name
    // is printed.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangledType, nullptr, nullptr, &status), std::free);
    std::fprintf(stderr, "Ref<%s> dereferenced, but %s\n", status == 0 && name ? name.get() : mangledType,
                 stale ? "its target has been destroyed" : "it was never set");
    std::fflush(stderr);
    std::abort();
}
}  // namespace ref_detail
