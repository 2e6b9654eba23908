// Fuzzes the scripted-input reader (--input FILE). A script is either refused with a message
// naming its line, or gives events in time order with finite, non-negative times.
//
//   build/fuzz/fuzz/scripted_input_fuzz -max_total_time=300 CORPUS_DIR
#include "app/Boot.h"
#include "app/ScriptedInput.h"
#include "engine/platform/Input.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    BootForFuzzing();  // as the program starts: the engine's systems are there for every input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    ScriptedInput s = ScriptedInput::Parse(text, "fuzz.txt");
    if (!s.error.empty()) {
        if (!s.events.empty() || s.error.rfind("fuzz.txt:", 0) != 0) std::abort();
        if (s.error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    double last = 0;
    for (const ScriptedEvent& e : s.events) {
        if (!std::isfinite(e.time) || e.time < last || !std::isfinite(e.x) || !std::isfinite(e.y)) std::abort();
        last = e.time;
    }
    // Everything queued at once, as the frame that reaches the last time would take it; the
    // queue is then emptied, as a frame empties it, so inputs do not pile up across runs.
    s.Feed(1e300);
    Input::Reset();
    return 0;
}
