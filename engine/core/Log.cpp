#include "engine/core/Log.h"

#include <cstdio>

#include "engine/core/Quote.h"
#include "engine/core/Trace.h"

namespace {
bool quiet = false;
std::function<void(const std::string&, const std::string&)>& Listener() {
    static std::function<void(const std::string&, const std::string&)> l;
    return l;
}
void Write(const char* level, const std::string& text) {
    if (!quiet) {
        // Every message is one whole line, whatever bytes the names in it hold.
        std::string line = (level[0] == 'i' ? std::string() : std::string(level) + ": ") + EscapeControl(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    nlohmann::json fields{{"text", text}};
    if (level[0] != 'i') fields["level"] = level;
    Trace::Emit("log", std::move(fields));
    if (Listener()) Listener()(level, text);
}
}  // namespace

void Debug::Log(const std::string& text) { Write("info", text); }
void Debug::LogWarning(const std::string& text) { Write("warning", text); }
void Debug::LogError(const std::string& text) { Write("error", text); }
void Debug::SetQuiet(bool q) { quiet = q; }
void Debug::SetListener(std::function<void(const std::string&, const std::string&)> l) { Listener() = std::move(l); }
