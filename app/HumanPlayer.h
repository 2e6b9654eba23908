// The players who stand for a person at three grades of skill (`human:1` to `human:3`); see
// HumanPlayer.cpp and docs/players.md.
#pragma once

#include <memory>
#include <string>

#include "app/Autoplay.h"

// "human:1", "human:2" or "human:3": true, and the grade in GRADE.
bool ParseHumanGrade(const std::string& policy, int& grade);

std::unique_ptr<Autoplay> MakeHumanPlayer(int grade, unsigned long long seed);
