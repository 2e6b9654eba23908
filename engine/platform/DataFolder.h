// Where the player's files live: --data-dir DIR, else $XDG_DATA_HOME/timberyard, else
// ~/.local/share/timberyard. The folder is made on first write, not here. Without HOME and
// XDG_DATA_HOME there is no default: Path() is empty and the program says so and stops.
#pragma once

#include <string>

class DataFolder {
public:
    static void Set(const std::string& path);  // the --data-dir option; empty restores the default
    static const std::string& Path();          // without a trailing slash; empty: no home to use
    static bool Known() { return !Path().empty(); }
    static std::string File(const std::string& name) { return Path() + "/" + name; }

    // One game at a time keeps its progress in a folder: the first takes the folder's lock
    // (DIR/timberyard.lock, held until the process ends, released by the kernel even on a
    // crash). Empty when this game holds it; else a line saying the folder is in use, and from
    // then on this game plays without saving (the save and preferences are not written), so it
    // never overwrites the other game's newer progress.
    static std::string Claim();
    // False while another game holds the folder: writes of progress are skipped.
    static bool savingAllowed();
    // Lets go of the lock (a test's, or a session's end); saving is allowed again.
    static void Release();

    // True once every file written into the folder is kept where it outlives the program. On a
    // disk that is so as soon as the write returns; a browser copies the folder into its own
    // storage a moment later, and says so through the check it installs here.
    static bool Stored();
    static void SetStoredCheck(bool (*check)());  // null: written is stored
};
