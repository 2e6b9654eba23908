/*
 * Funnels each debug message through one writer, which turns it into a single line and hands it in
 * turn to standard error, the log file, the trace and the listener. The public logging calls
 * differ only in the level and the two flags they pass. Settings, the open file and the listener
 * live in the engine's diagnostics, so the calls share that state.
 */
#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Quote.h"
#include "engine/core/Trace.h"

namespace {
DebugLogState& State() { return Engine::Get().diagnostics().log; }

// The first letter of the level alone marks a plain line, which gets no prefix; a warning reads
// "warning: text". Only standard error and the file get the escaped line; the trace and the
// listener get the raw text.
void Write(const char* level, const std::string& text, bool traced = true, bool echo = false) {
    DebugLogState& d = State();
    const bool info = level[0] == 'i';
    // Every message is one whole line, whatever bytes the names in it hold.
    const std::string line = (info ? std::string() : std::string(level) + ": ") + EscapeControl(text) + "\n";
    // Quiet wins over echo, so it silences notices too.
    if (!d.quiet && (!info || d.echoInfo || echo)) std::fwrite(line.data(), 1, line.size(), stderr);
    if (d.file) {
        std::fwrite(line.data(), 1, line.size(), d.file);
        std::fflush(d.file);  // a crash keeps every line written before it
    }
    if (traced) {
        nlohmann::json fields{{"text", text}};
        if (!info) fields["level"] = level;
        Trace::Emit(EngineEvents::kLog, std::move(fields));
    }
    if (d.listener) d.listener(level, text);
}
}  // namespace

void Debug::Log(const std::string& text) { Write("info", text); }
void Debug::LogNotice(const std::string& text) { Write("info", text, true, true); }
void Debug::LogWarning(const std::string& text) { Write("warning", text); }
void Debug::LogError(const std::string& text) { Write("error", text); }
void Debug::LogDeviceWarning(const std::string& text) { Write("warning", text, false); }
void Debug::SetQuiet(bool q) { State().quiet = q; }
void Debug::SetEchoInfo(bool echo) { State().echoInfo = echo; }
void Debug::SetListener(std::function<void(const std::string&, const std::string&)> l) { State().listener = std::move(l); }

bool Debug::OpenLogFile(const std::string& path, std::string* error, bool append) {
    // The old file is closed before the new path is tried, so after a failure no log file is open.
    std::FILE*& logFile = State().file;
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
    if (path.empty()) return true;
    // O_TRUNC is left out because the file type is known only after fstat; the length is cut
    // further down.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0), 0644);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // ELOOP: a link; ENXIO: a FIFO nobody reads.
        const int err = fd < 0 ? errno : 0;
        if (fd >= 0) ::close(fd);
        if (error) *error = path + ": " + (err == 0 || err == ELOOP || err == ENXIO ? "not a regular file" : std::strerror(err));
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!append && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        if (error) *error = path + ": " + std::strerror(err);
        return false;
    }
    // The stream now owns the descriptor, and fclose releases both. Unlike fopen, fdopen with "w"
    // does not truncate.
    logFile = ::fdopen(fd, append ? "a" : "w");
    if (!logFile) {
        ::close(fd);
        if (error) *error = path + ": " + std::strerror(errno);
    }
    return logFile != nullptr;
}
