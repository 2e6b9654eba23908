// Brings the game up: registers the engine's and the game's components, reads the content folder,
// and loads the first scene (the splash scene, or --scene in place of the current level).
#pragma once

#include <string>

#include "app/Options.h"

// Registers the engine's and the game's components with the default registry, once per process.
void RegisterComponents();
// Registers components and scenes once per process. Returns an error line, empty when fine.
std::string RegisterContent(const std::string& contentDir);
// Loads the start scene for these options. Returns an error line, empty when fine.
std::string StartGame(const RunOptions& options);
// Where content is read from without --content: $TIMBERYARD_CONTENT, else PREFIX/share/timberyard
// beside an installed binary, else the source tree the binary was built from.
std::string DefaultContentDir();
// Empty when `dir` is a content folder with scenes; else one line saying what is wrong with it.
std::string CheckContentDir(const std::string& dir);
