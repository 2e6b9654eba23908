// The debug log: each line goes to standard error and to the trace as a `log` event.
#pragma once

#include <functional>
#include <string>

class Debug {
public:
    static void Log(const std::string& text);
    static void LogWarning(const std::string& text);
    static void LogError(const std::string& text);
    // Tests and tools may silence standard error (the trace still gets every line).
    static void SetQuiet(bool quiet);
    // Extra listener for every line (tests record the log with it); pass null to remove.
    static void SetListener(std::function<void(const std::string& level, const std::string& text)> listener);
};
