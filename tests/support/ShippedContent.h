// For tests that load the shipped content/: every component registered once per program (and the
// engine's systems installed beside them), the
// default scene library pointed at content/ with its scenes registered, problems sent to
// `reporter`.
#pragma once

#include <functional>
#include <string>

#include "app/Boot.h"
#include "engine/scene_io/SceneLibrary.h"

inline void UseShippedContent(std::function<void(const LoadProblem&)> reporter) {
    UseContent(std::string(TIMBERYARD_SOURCE_DIR) + "/content", std::move(reporter));
}
