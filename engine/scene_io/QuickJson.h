// A level is half a megabyte of JSON, read at every start of the game and of every balancing run.
// This reads well-formed files several times faster than the general parser and gives exactly
// the document the general parser gives: the same values, the same number kinds (unsigned,
// signed, floating), the same key order, a repeated key keeping its first place and its last
// value. Whatever it is not certain of (a file that does not parse, comments, nesting past
// kMaxJsonNesting, numbers the two would read apart) it leaves to the general parser, which then
// also words the problem with its line and column.
#pragma once

#include <optional>
#include <string_view>

#include "engine/scene_io/ComponentRegistry.h"

// Nothing when the text must go to the general parser (always so where the fast reader is not
// built in).
std::optional<Json> ParseJsonQuickly(std::string_view text);
// Whether this build has the fast reader at all.
bool QuickJsonBuiltIn();
