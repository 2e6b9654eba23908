// The program's commands, one handler each, run once main() has parsed the command line:
//
//   PlayCommand          the default: a level in a window or headless, or a replay played again
//   ValidateCommand      timberyard validate: check scene, template and catalogue files
//   PreviewCommand       timberyard preview: a level's layout variants on one contact sheet
//   BalanceCommand       timberyard balance [merge]: many headless runs and their report
//
// Each returns the exit code: 0 fine, 1 the run or check failed, 2 the options cannot be honoured.
#pragma once

#include "app/Options.h"
#include "app/Preview.h"

// Printed under every error in the options.
extern const char* const kUsage;

int PlayCommand(RunOptions options);
int ValidateCommand(const ValidateOptions& options);
int PreviewCommand(const PreviewOptions& options);
// `merge` joins the run files of several shards instead of playing.
int BalanceCommand(const BalanceOptions& options, bool merge);
