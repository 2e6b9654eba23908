// The sub-commands beside playing: validate, balance; and the window run.
#pragma once

#include "app/Options.h"

int RunValidateCommand(const ValidateOptions& options);
int RunBalanceCommand(const BalanceOptions& options);
int RunBalanceMergeCommand(const BalanceOptions& options);
int RunWindowed(const RunOptions& options);
