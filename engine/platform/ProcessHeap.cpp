#include "engine/platform/ProcessHeap.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Loading a level builds and drops documents of several megabytes (scene files, their trees):
// they are kept in the heap, not mapped from the kernel and handed back (then faulted in again)
// each time, and the heap grows in large steps (about 2 ms of every start). Huge pages for the
// first megabytes were tried: the best start was 5 ms quicker, but one start in ten or more took
// 70-120 ms on a busy machine, and the mean was worse.
void PrepareProcessHeap() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    // Dropping a scene frees its many small blocks at once; kept apart in "fast" lists they are
    // all walked again at the next large request. Freed blocks are merged as they come instead.
    mallopt(M_MXFAST, 0);
#endif
}
