// The heap as a level's start uses it, set before anything else runs: the program, every test
// program and every benchmark start with it, so they measure and exercise the same allocator.
#pragma once

void PrepareProcessHeap();
