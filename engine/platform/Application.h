// The program around the game: whether something in it has asked the run to end (a quit control).
// The window loop reads it after every frame and closes as if the window had been closed. The input
// system keeps the request (Input.cpp), so an engine reset forgets it.
#pragma once

class Application {
public:
    static void Quit();
    static bool quitRequested();
};
