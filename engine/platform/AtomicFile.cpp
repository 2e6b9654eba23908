// POSIX implementation of AtomicFile.h.
//
//   helpers        error text, folder of a path, retrying read/write
//   temp files     creating a uniquely named sibling
//   public calls   WriteFileAtomically, ReadWholeFile, FileExists, RenameFile, CreateFolders
#include "engine/platform/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

std::string Cause(int err) { return std::generic_category().message(err); }

FileStatus Fail(const std::string& path, const std::string& what, int err) {
    return {path + ": " + what + ": " + Cause(err), {}};
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const uint8_t* data, size_t size, int& err) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Opens a new file beside BASE that nobody else can be using. O_EXCL with a mode of 0666 lets the
// user's umask decide the permissions, as for any file the game creates.
int CreateSibling(const std::string& base, std::string& name, int& err) {
    static std::atomic<uint32_t> counter{0};
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = base + ".tmp" + std::to_string(::getpid()) + "-" +
               std::to_string(counter.fetch_add(1)) + "-" + std::to_string(seed() % 100000);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            err = errno;
            return -1;
        }
    }
    err = EEXIST;
    return -1;
}

// Writes BYTES to a fresh sibling of BASE, flushed to disk; returns its name or an error.
FileStatus WriteTemp(const std::string& base, std::span<const uint8_t> bytes, std::string& tempName) {
    int err = 0;
    int fd = CreateSibling(base, tempName, err);
    if (fd < 0) return Fail(base, "cannot create a temporary file", err);
    bool ok = WriteAll(fd, bytes.data(), bytes.size(), err);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tempName.c_str());
        return Fail(tempName, "cannot write", err);
    }
    return {};
}

FileStatus SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail(folder, "cannot open folder to flush it", errno);
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    // Some file systems cannot flush a folder at all; the rename is as safe as they allow then.
    if (rc != 0 && err != EINVAL && err != ENOTSUP) return Fail(folder, "cannot flush folder", err);
    return {};
}

// Puts the current content of PATH under BACKUP, replacing an older backup in one step.
FileStatus MakeBackup(const std::string& path, const std::string& backup) {
    std::string linkName;
    int err = 0;
    // Reserve a unique name, then free it for link(), which will not overwrite.
    int fd = CreateSibling(backup, linkName, err);
    if (fd < 0) return Fail(backup, "cannot create a temporary file", err);
    ::close(fd);
    ::unlink(linkName.c_str());
    if (::link(path.c_str(), linkName.c_str()) != 0) {
        err = errno;
        if (err != EPERM && err != ENOTSUP && err != EMLINK && err != EXDEV && err != ENOSYS)
            return Fail(backup, "cannot keep the previous file", err);
        // No hard links here (e.g. some removable media): copy instead.
        FileRead old = ReadWholeFile(path, SIZE_MAX);
        if (!old) return {old.error, {}};
        FileStatus st = WriteTemp(backup, old.bytes, linkName);
        if (!st) return st;
    }
    if (::rename(linkName.c_str(), backup.c_str()) != 0) {
        err = errno;
        ::unlink(linkName.c_str());
        return Fail(backup, "cannot keep the previous file", err);
    }
    return {};
}

}  // namespace

FileStatus WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                               AtomicWriteOptions options) {
    std::string folder = FolderOf(path);
    if (options.onlyOverRegularFile)
        if (std::string why = CheckOutputPath(path); !why.empty()) return {why, {}};
    if (options.createFolder) {
        FileStatus st = CreateFolders(folder);
        if (!st) return st;
    }
    std::string temp;
    FileStatus st = WriteTemp(path, bytes, temp);
    if (!st) return st;

    std::string backupProblem;
    if (options.keepBackup) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            // The old file stays under PATH until the rename below, so a failed backup loses
            // nothing: the write goes on and only says so.
            if (FileStatus b = MakeBackup(path, path + options.backupSuffix); !b) backupProblem = b.error;
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return Fail(path, "cannot replace", err);
    }
    FileStatus done = SyncFolder(folder);
    done.warning = backupProblem;
    return done;
}

FileRead ReadWholeFile(const std::string& path, size_t maxBytes) {
    FileRead out;
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait forever. It is cleared again
    // once the file is known to be a regular one.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // A file standing where a folder of the path should be also means nothing is there.
        out.missing = errno == ENOENT || errno == ENOTDIR;
        out.error = Fail(path, "cannot open", errno).error;
        return out;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        out.error = Fail(path, "cannot read", errno).error;
        ::close(fd);
        return out;
    }
    if (!S_ISREG(info.st_mode)) {
        out.error = path + ": cannot read: not a regular file";
        ::close(fd);
        return out;
    }
    if (int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        out.error = path + ": cannot read: file is " + std::to_string(info.st_size) +
                    " bytes, more than the " + std::to_string(maxBytes) + " allowed";
        ::close(fd);
        return out;
    }
    out.bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    for (;;) {
        // Read until end of file rather than trusting the size: the file may still be growing.
        if (done == out.bytes.size()) {
            if (out.bytes.size() >= maxBytes) {
                uint8_t probe;
                ssize_t n = ::read(fd, &probe, 1);
                if (n > 0) {
                    out.error = path + ": cannot read: file grew past the " +
                                std::to_string(maxBytes) + " bytes allowed";
                    out.bytes.clear();
                }
                break;
            }
            out.bytes.resize(std::min(maxBytes, out.bytes.size() + 4096));
        }
        ssize_t n = ::read(fd, out.bytes.data() + done, out.bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.error = Fail(path, "cannot read", errno).error;
            out.bytes.clear();
            break;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    if (out.ok()) out.bytes.resize(done);
    ::close(fd);
    return out;
}

int RemoveStaleTemporaries(const std::string& path) {
    const std::string folder = FolderOf(path);
    const size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0) continue;
        // BASE, then at most one suffix of letters (".bak", ".corrupt"), then ".tmpPID-".
        size_t at = base.size();
        if (name.compare(at, 4, ".tmp") != 0) {
            size_t dot = name.find('.', at + 1);
            if (name[at] != '.' || dot == std::string::npos) continue;
            bool letters = true;
            for (size_t k = at + 1; k < dot; ++k) letters &= name[k] >= 'a' && name[k] <= 'z';
            if (!letters) continue;
            at = dot;
            if (name.compare(at, 4, ".tmp") != 0) continue;
        }
        at += 4;
        size_t digitsEnd = at;
        while (digitsEnd < name.size() && name[digitsEnd] >= '0' && name[digitsEnd] <= '9') ++digitsEnd;
        if (digitsEnd == at || digitsEnd - at > 9 || digitsEnd >= name.size() || name[digitsEnd] != '-') continue;
        const pid_t writer = static_cast<pid_t>(std::stol(name.substr(at, digitsEnd - at)));
        // This process writes one file at a time and never between its own calls; another live
        // process (a second copy of the game on the same folder) may be writing right now.
        const bool gone = writer == ::getpid() || (::kill(writer, 0) != 0 && errno == ESRCH);
        if (!gone) continue;
        const std::string full = folder + "/" + name;
        struct stat info {};
        if (::lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(full.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

std::string CheckOutputPath(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return {};
        return Fail(path, "cannot be written", errno).error;
    }
    if (S_ISREG(info.st_mode)) return {};
    const char* kind = S_ISDIR(info.st_mode) ? "a folder" : S_ISFIFO(info.st_mode) ? "a FIFO" : S_ISSOCK(info.st_mode) ? "a socket" : "a device";
    return path + ": cannot be written: not a regular file (" + kind + ")";
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

FileStatus RenameFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return Fail(from, "cannot move to " + to, errno);
    return {};
}

FileStatus CreateFolders(const std::string& folder) {
    if (folder.empty()) return {};
    std::string part;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = folder.find('/', pos + 1);
        part = folder.substr(0, pos);
        if (part.empty() || part == "/") continue;
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return Fail(part, "cannot create folder", errno);
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return Fail(folder, "cannot create folder", errno);
    if (!S_ISDIR(info.st_mode)) return {folder + ": cannot create folder: a file is in the way", {}};
    return {};
}
