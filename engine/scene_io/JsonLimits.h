// What a content file (scene, template, record, material, picture) may hold before it is refused
// unread: its size and how deep its arrays and objects nest. Past these a file is broken, not big.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kMaxContentFileBytes = size_t{64} << 20;
inline constexpr int kMaxJsonNesting = 256;

// Empty when TEXT nests arrays and objects no deeper than kMaxJsonNesting, else where it goes
// deeper ("line L, column C: ..."). Strings and comments are skipped as the parser skips them.
std::string JsonNestingProblem(std::string_view text);
