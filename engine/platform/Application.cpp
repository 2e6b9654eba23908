/*
 * Keeps a quit request in one flag until ResetForTests clears it.
 */
#include "engine/platform/Application.h"

namespace {
bool quit = false;
}

void Application::Quit() { quit = true; }
bool Application::quitRequested() { return quit; }
void Application::ResetForTests() { quit = false; }
