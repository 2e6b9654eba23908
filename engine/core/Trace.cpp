#include "engine/core/Trace.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace {
TraceState& State() { return Engine::Get().diagnostics().trace; }

// Path fields only ("path", "file", "dir" and names ending so), whole paths only: the folder
// itself or something inside it ("rd/player.xr" with the folder "rd"), never a text that merely
// holds the folder's letters ("Third"), nor a state that happens to share its name ("Win").
bool IsPathField(const std::string& key) {
    auto ends = [&](const char* tail) {
        const size_t n = std::strlen(tail);
        return key.size() >= n && (key.compare(key.size() - n, n, tail) == 0 ||
                                   (std::tolower(key[key.size() - n]) == tail[0] && key.compare(key.size() - n + 1, n - 1, tail + 1) == 0));
    };
    return ends("path") || ends("file") || ends("dir");
}

void ApplyAlias(nlohmann::ordered_json& line, const std::string& aliasPrefix, const std::string& aliasName) {
    for (auto& [key, v] : line.items()) {
        if (!v.is_string() || !IsPathField(key)) continue;
        std::string& s = v.get_ref<std::string&>();
        if (s.size() >= aliasPrefix.size() && s.compare(0, aliasPrefix.size(), aliasPrefix) == 0 &&
            (s.size() == aliasPrefix.size() || s[aliasPrefix.size()] == '/'))
            s.replace(0, aliasPrefix.size(), aliasName);
    }
}
}  // namespace

void Trace::SetPathAlias(const std::string& prefix, const std::string& alias) {
    State().aliasPrefix = prefix;
    State().aliasName = alias;
}

bool Trace::Open(const std::string& path, std::string* error) {
    Close();
    TraceState& t = State();
    t.writeError = 0;
    t.filePath = path;
    t.file = std::fopen(path.c_str(), "w");
    if (!t.file && error) *error = "cannot write trace file '" + path + "': " + std::strerror(errno);
    return t.file != nullptr;
}

std::string Trace::Close() {
    TraceState& t = State();
    std::string problem;
    if (t.file) {
        if (std::fclose(t.file) != 0 && !t.writeError) t.writeError = errno ? errno : EIO;
        if (t.writeError) problem = t.filePath + ": the trace could not be written whole: " + std::strerror(t.writeError);
    }
    t.file = nullptr;
    t.writeError = 0;
    return problem;
}

void Trace::Emit(TraceEvent ev, nlohmann::json fields) {
    TraceState& t = State();
    if (!t.file && !t.listener) return;
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    // Game seconds rounded to the millisecond keep traces readable and diffable.
    line["t"] = static_cast<double>(static_cast<long long>(Time::time() * 1000.0 + 0.5)) / 1000.0;
    line["frame"] = Time::frameCount();
    line["ev"] = std::string(ev.name());
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) line[k] = v;
    if (t.file) {
        // The alias is for the file alone: the program's own listeners read what happened.
        std::string s;
        if (t.aliasPrefix.empty()) {
            s = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        } else {
            nlohmann::ordered_json aliased = line;
            ApplyAlias(aliased, t.aliasPrefix, t.aliasName);
            s = aliased.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        s += '\n';
        if (!t.writeError && (std::fwrite(s.data(), 1, s.size(), t.file) != s.size() || std::fflush(t.file) != 0))
            t.writeError = errno ? errno : EIO;
    }
    if (t.listener) t.listener(nlohmann::json(line));
}

void Trace::SetListener(std::function<void(const nlohmann::json&)> l) { State().listener = std::move(l); }
