#include "engine/platform/DataFolder.h"

#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
std::string DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/timberyard";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/timberyard";
    // Nowhere to keep a player's files: never the current folder (run from / that made
    // /timberyard-data). The program refuses to start on this unless it is told a folder.
    return "";
}
int lockFd = -1;
bool readOnly = false;

std::string& Current() {
    static std::string p = DefaultPath();
    return p;
}
bool (*gStoredCheck)() = nullptr;
}  // namespace

void DataFolder::Set(const std::string& path) {
    Release();  // a lock is on the folder it was taken for
    std::string p = path.empty() ? DefaultPath() : path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    Current() = p;
}

const std::string& DataFolder::Path() { return Current(); }

std::string DataFolder::Claim() {
    Release();
    CreateFolders(Path());  // a first run: the folder is made here rather than on first write
    const std::string path = File("timberyard.lock");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return {};  // a folder that cannot be written saves nothing anyway; its own warnings say so
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        char who[32] = {};
        const ssize_t n = ::pread(fd, who, sizeof who - 1, 0);
        ::close(fd);
        if (err != EWOULDBLOCK && err != EAGAIN) return {};  // no locks on this file system
        readOnly = true;
        std::string pid(who, n > 0 ? static_cast<size_t>(n) : 0);
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
        return Path() + " is in use by another game" + (pid.empty() ? std::string() : " (process " + pid + ")") +
               ": this one plays without saving its progress";
    }
    lockFd = fd;
    const std::string me = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, me.data(), me.size(), 0);
    return {};
}

bool DataFolder::savingAllowed() { return !readOnly; }

void DataFolder::Release() {
    if (lockFd >= 0) ::close(lockFd);
    lockFd = -1;
    readOnly = false;
}

bool DataFolder::Stored() { return !gStoredCheck || gStoredCheck(); }
void DataFolder::SetStoredCheck(bool (*check)()) { gStoredCheck = check; }
