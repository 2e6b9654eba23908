// Players who never look at the track (`hold:X`, `lanes`); see PlainPlayers.cpp.
#pragma once

#include <memory>
#include <string>

#include "app/Autoplay.h"

// "hold:X" with X a number from -1 to 1: true, and X in FRACTION.
bool ParseHoldFraction(const std::string& policy, float& fraction);

std::unique_ptr<Autoplay> MakeHoldPlayer(float fraction);
std::unique_ptr<Autoplay> MakeLanesPlayer(unsigned long long seed);
