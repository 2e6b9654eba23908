// The program around the game: whether something in it has asked the run to end (a quit control).
// The window loop reads it after every frame and closes as if the window had been closed.
#pragma once

class Application {
public:
    static void Quit();
    static bool quitRequested();
    static void ResetForTests();
};
