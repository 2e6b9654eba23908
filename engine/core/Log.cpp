#include "engine/core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/Quote.h"
#include "engine/core/Trace.h"

namespace {
bool quiet = false;
bool echoInfo = true;
std::FILE* logFile = nullptr;

std::function<void(const std::string&, const std::string&)>& Listener() {
    static std::function<void(const std::string&, const std::string&)> l;
    return l;
}
void Write(const char* level, const std::string& text, bool traced = true) {
    const bool info = level[0] == 'i';
    // Every message is one whole line, whatever bytes the names in it hold.
    const std::string line = (info ? std::string() : std::string(level) + ": ") + EscapeControl(text) + "\n";
    if (!quiet && (!info || echoInfo)) std::fwrite(line.data(), 1, line.size(), stderr);
    if (logFile) {
        std::fwrite(line.data(), 1, line.size(), logFile);
        std::fflush(logFile);  // a crash keeps every line written before it
    }
    if (traced) {
        nlohmann::json fields{{"text", text}};
        if (!info) fields["level"] = level;
        Trace::Emit(EngineEvents::kLog, std::move(fields));
    }
    if (Listener()) Listener()(level, text);
}
}  // namespace

void Debug::Log(const std::string& text) { Write("info", text); }
void Debug::LogWarning(const std::string& text) { Write("warning", text); }
void Debug::LogError(const std::string& text) { Write("error", text); }
void Debug::LogDeviceWarning(const std::string& text) { Write("warning", text, false); }
void Debug::SetQuiet(bool q) { quiet = q; }
void Debug::SetEchoInfo(bool echo) { echoInfo = echo; }
void Debug::SetListener(std::function<void(const std::string&, const std::string&)> l) { Listener() = std::move(l); }

bool Debug::OpenLogFile(const std::string& path, std::string* error) {
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
    if (path.empty()) return true;
    logFile = std::fopen(path.c_str(), "w");
    if (!logFile && error) *error = path + ": " + std::strerror(errno);
    return logFile != nullptr;
}
