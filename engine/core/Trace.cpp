#include "engine/core/Trace.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/Time.h"

namespace {
std::FILE* file = nullptr;
std::string filePath;
int writeError = 0;  // the first error writing the file (a full disk); later lines are not tried
std::function<void(const nlohmann::json&)>& Listener() {
    static std::function<void(const nlohmann::json&)> l;
    return l;
}
std::string aliasPrefix, aliasName;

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

void ApplyAlias(nlohmann::ordered_json& line) {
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
    aliasPrefix = prefix;
    aliasName = alias;
}

bool Trace::Open(const std::string& path, std::string* error) {
    Close();
    writeError = 0;
    filePath = path;
    file = std::fopen(path.c_str(), "w");
    if (!file && error) *error = "cannot write trace file '" + path + "': " + std::strerror(errno);
    return file != nullptr;
}

std::string Trace::Close() {
    std::string problem;
    if (file) {
        if (std::fclose(file) != 0 && !writeError) writeError = errno ? errno : EIO;
        if (writeError) problem = filePath + ": the trace could not be written whole: " + std::strerror(writeError);
    }
    file = nullptr;
    writeError = 0;
    return problem;
}

void Trace::Emit(TraceEvent ev, nlohmann::json fields) {
    if (!file && !Listener()) return;
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    // Game seconds rounded to the millisecond keep traces readable and diffable.
    line["t"] = static_cast<double>(static_cast<long long>(Time::time() * 1000.0 + 0.5)) / 1000.0;
    line["frame"] = Time::frameCount();
    line["ev"] = std::string(ev.name());
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) line[k] = v;
    if (file) {
        // The alias is for the file alone: the program's own listeners read what happened.
        std::string s;
        if (aliasPrefix.empty()) {
            s = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        } else {
            nlohmann::ordered_json aliased = line;
            ApplyAlias(aliased);
            s = aliased.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        s += '\n';
        if (!writeError && (std::fwrite(s.data(), 1, s.size(), file) != s.size() || std::fflush(file) != 0))
            writeError = errno ? errno : EIO;
    }
    if (Listener()) Listener()(nlohmann::json(line));
}

void Trace::SetListener(std::function<void(const nlohmann::json&)> l) { Listener() = std::move(l); }
