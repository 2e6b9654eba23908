// The two state values every part of a level reads: where the player is in the level's life
// (menu, playing, lost, won) and which of the three phases is being played.
#pragma once

enum class GameState { MainMenu = 0, InGame = 1, Lose = 2, Win = 3 };
enum class GamePhase { First = 0, Second = 1, Third = 2 };

// Names as the trace and scene files write them.
inline const char* GameStateName(GameState s) {
    switch (s) {
        case GameState::MainMenu: return "MainMenu";
        case GameState::InGame: return "InGame";
        case GameState::Lose: return "Lose";
        case GameState::Win: return "Win";
    }
    return "?";
}
inline const char* GamePhaseName(GamePhase p) {
    switch (p) {
        case GamePhase::First: return "First";
        case GamePhase::Second: return "Second";
        case GamePhase::Third: return "Third";
    }
    return "?";
}
