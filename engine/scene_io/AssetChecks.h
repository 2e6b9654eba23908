// How `timberyard validate` tells a malformed asset file: each asset kind stored as files says so
// where it registers its kind.
#pragma once

#include <functional>
#include <string>

// Checks of one asset kind's files, content/FOLDER/*EXTENSION; `check` returns what is wrong with
// the file at the path ("PATH: /pointer: what" or "PATH: what" as loaders word it), or empty
// when it is sound. Added again for the same kind, it replaces the first.
void AddAssetFileCheck(const std::string& kind, const std::string& folder, const std::string& extension,
                       std::function<std::string(const std::string& path)> check);
