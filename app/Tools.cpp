#include "app/Tools.h"

#include <cstdio>
#include <filesystem>

#include "app/Session.h"
#include "engine/core/Engine.h"

int RunValidateCommand(const ValidateOptions& o) {
    (void)o;
    std::fprintf(stderr, "timberyard validate: no scene files to check yet\n");
    return 0;
}

int RunBalanceCommand(const BalanceOptions& o) {
    (void)o;
    std::fprintf(stderr, "timberyard balance: there are no levels to balance yet\n");
    return 2;
}

int RunWindowed(const RunOptions& o) {
    // Until the renderer lands, a window run plays headless at real speed's stand-in.
    RunOptions headless = o;
    headless.headless = true;
    return RunHeadless(headless);
}
