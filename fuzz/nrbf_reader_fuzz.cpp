// Fuzzes the NRBF reader with arbitrary bytes. Beyond not crashing (the sanitizers watch reads,
// allocations and undefined behaviour), whatever the reader accepts must be writable, and the
// written stream must read back to a graph that writes the very same bytes again.
//
//   build/fuzz/fuzz/nrbf_reader_fuzz -max_total_time=300 CORPUS_DIR tests/fixtures/mono
#include "app/Boot.h"
#include "engine/platform/NrbfReader.h"
#include "engine/platform/NrbfWriter.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    BootForFuzzing();  // as the program starts: the engine's systems are there for every input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NrbfReadResult read = ReadNrbf({data, size});
    if (!read) {
        if (read.error.empty()) std::abort();
        return 0;
    }
    NrbfWriteResult written = WriteNrbf(read.graph);
    if (!written) {
        std::fprintf(stderr, "accepted but not writable: %s\n", written.error.c_str());
        std::abort();
    }
    NrbfReadResult again = ReadNrbf(written.bytes);
    if (!again) {
        std::fprintf(stderr, "own output refused: %s\n", again.error.c_str());
        std::abort();
    }
    if (WriteNrbf(again.graph).bytes != written.bytes) {
        std::fprintf(stderr, "writing is not stable\n");
        std::abort();
    }
    return 0;
}
