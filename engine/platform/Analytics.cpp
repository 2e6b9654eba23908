#include "engine/platform/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"

namespace {

// Folders already warned about: a broken folder would otherwise warn on every level.
std::set<std::string>& WarnedFolders() {
    static std::set<std::string> folders;
    return folders;
}

void Warn(const std::string& folder, const std::string& what) {
    if (!WarnedFolders().insert(folder).second) return;
    Debug::LogWarning(what + " (analytics reports are not kept)");
}

// One whole line in one write on a file opened for appending, so a line is never interleaved
// with or cut into an earlier one.
void Append(const nlohmann::json& report) {
    const std::string folder = DataFolder::Path();
    if (FileStatus st = CreateFolders(folder); !st) {
        Warn(folder, st.error);
        return;
    }
    const std::string path = DataFolder::File(Analytics::kFileName);
    // O_NONBLOCK: a FIFO under the log's name would otherwise hold the game until someone reads.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        Warn(folder, path + ": cannot open for appending: " + std::strerror(errno));
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        Warn(folder, path + ": cannot append: not a regular file");
        return;
    }
    std::string line = report.dump() + "\n";
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Warn(folder, path + ": cannot append: " + std::strerror(errno));
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
}

void Report(nlohmann::json report) {
    Trace::Emit(EngineEvents::kAnalytics, report);
    Append(report);
}

}  // namespace

void Analytics::LevelStarted(std::string level) {
    Report({{"report", "level_started"}, {"level", std::move(level)}});
}

void Analytics::LevelFinished(bool completed, float score, std::string level) {
    Report({{"report", "level_finished"}, {"completed", completed}, {"score", score}, {"level", std::move(level)}});
}
