// The debug log: each line goes to the trace as a `log` event, to the log file when one is open,
// and to standard error (warnings and errors always; plain lines only when echoed).
#pragma once

#include <functional>
#include <string>

class Debug {
public:
    static void Log(const std::string& text);
    static void LogWarning(const std::string& text);
    static void LogError(const std::string& text);
    // A plain line that answers what the person at the keyboard just did (a development key):
    // logged as info, and always shown on standard error, verbose or not.
    static void LogNotice(const std::string& text);
    // What this machine's devices say (no sound card, no controllers): a warning on the terminal
    // and in the log file, but no trace event. The trace is the game's alone, so a session
    // recorded on one machine replays and checks out on any other.
    static void LogDeviceWarning(const std::string& text);
    // Tests and tools may silence standard error (the trace still gets every line).
    static void SetQuiet(bool quiet);
    // Whether plain (info) lines reach standard error too; on by default. The game turns it off
    // and keeps them in its log file unless asked to be verbose.
    static void SetEchoInfo(bool echo);
    // Appends every line, with its level, to `path` (truncated first unless `append`). Empty
    // closes the file. Only a regular file is written: a link is not followed and a FIFO is not
    // waited on. False with the reason when the file cannot be opened; the log goes on without it.
    static bool OpenLogFile(const std::string& path, std::string* error = nullptr, bool append = false);
    // Extra listener for every line (tests record the log with it); pass null to remove.
    static void SetListener(std::function<void(const std::string& level, const std::string& text)> listener);
};
