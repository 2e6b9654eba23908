/*
 * Turns events into JSON lines for a file, an in-memory listener or both. Emit puts time, frame
 * and name first, applies the path alias to its own copy of the fields, then writes and notifies.
 */
#include "engine/core/Trace.h"

#include <cstdio>

#include "engine/core/Time.h"

namespace {
std::FILE* file = nullptr;
std::function<void(const nlohmann::json&)>& Listener() {
    static std::function<void(const nlohmann::json&)> l;
    return l;
}
std::string aliasPrefix, aliasName;

// Walks nested arrays and objects, changing string values but not keys. The search resumes after
// the inserted alias, so an alias that contains the prefix cannot loop forever. The prefix must
// not be empty, which Emit checks.
void ApplyAlias(nlohmann::json& v) {
    if (v.is_string()) {
        std::string& s = v.get_ref<std::string&>();
        for (size_t at = s.find(aliasPrefix); at != std::string::npos; at = s.find(aliasPrefix, at + aliasName.size()))
            s.replace(at, aliasPrefix.size(), aliasName);
    } else if (v.is_structured()) {
        for (auto& child : v) ApplyAlias(child);
    }
}
}  // namespace

void Trace::SetPathAlias(const std::string& prefix, const std::string& alias) {
    aliasPrefix = prefix;
    aliasName = alias;
}

bool Trace::Open(const std::string& path, std::string* error) {
    Close();
    file = std::fopen(path.c_str(), "w");
    if (!file && error) *error = "cannot write trace file '" + path + "'";
    return file != nullptr;
}

void Trace::Close() {
    if (file) std::fclose(file);
    file = nullptr;
}

bool Trace::IsOpen() { return file != nullptr; }

void Trace::Emit(TraceEvent ev, nlohmann::json fields) {
    if (!file && !Listener()) return;
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    // Game seconds rounded to the millisecond keep traces readable and diffable.
    line["t"] = static_cast<double>(static_cast<long long>(Time::time() * 1000.0 + 0.5)) / 1000.0;
    line["frame"] = Time::frameCount();
    line["ev"] = std::string(ev.name());
    if (!aliasPrefix.empty()) ApplyAlias(fields);
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) line[k] = v;
    if (file) {
        // Invalid UTF-8 is replaced, where the default handler would throw.
        std::string s = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::fputs(s.c_str(), file);
        std::fputc('\n', file);
        // Flushed per line, so the events before a crash are already out of the process.
        std::fflush(file);
    }
    if (Listener()) Listener()(nlohmann::json(line));
}

void Trace::SetListener(std::function<void(const nlohmann::json&)> l) { Listener() = std::move(l); }
