// Every test program's main: the process starts as the game's does (its heap first), then the tests.
#include <gmock/gmock.h>

#include "engine/platform/ProcessHeap.h"

int main(int argc, char** argv) {
    PrepareProcessHeap();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
