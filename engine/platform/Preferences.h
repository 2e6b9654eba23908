// The preferences store: integers by key, kept in the data folder as prefs.json.
//
// Every change is written at once and atomically, so a switch flipped just before the game is
// killed is still flipped next time. A damaged file is kept aside as prefs.json.corrupt with one
// warning, and the defaults apply.
#pragma once

#include <string>

class Preferences {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Forgets what was read, so the next call reads the data folder again (tests, --data-dir).
    static void Reload();
};

// Installed once at start-up with the engine's other systems.
void InstallPreferencesSystem();
