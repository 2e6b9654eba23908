// The good built-in player (`--autoplay steer`); see SteerPlayer.cpp.
#pragma once

#include <memory>

#include "app/Autoplay.h"

std::unique_ptr<Autoplay> MakeSteerPlayer();
