#include "engine/core/Log.h"

#include <cstdio>

#include "engine/core/Trace.h"

namespace {
bool quiet = false;
std::function<void(const std::string&, const std::string&)>& Listener() {
    static std::function<void(const std::string&, const std::string&)> l;
    return l;
}
void Write(const char* level, const std::string& text) {
    if (!quiet) {
        if (level[0] == 'i') std::fprintf(stderr, "%s\n", text.c_str());
        else std::fprintf(stderr, "%s: %s\n", level, text.c_str());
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
