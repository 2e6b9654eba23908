// Whole-file reads and crash-safe whole-file writes for the data folder (save file, preferences).
//
// A write never leaves a half-written file under the real name: the bytes go to a temporary file
// in the same folder, which is flushed to disk and then renamed over the old file, and the folder
// itself is flushed so the rename survives a power cut. At every instant the file under its name is
// either the complete old one or the complete new one.
//
// Ordinary I/O failures never throw: every call returns a result whose message names the path and
// the cause, ready to go into a warning line.
//
//   FileStatus st = WriteFileAtomically(path, bytes, {.keepBackup = true});
//   if (!st) log(st.error);
//   FileRead rd = ReadWholeFile(path);
//   if (rd.missing) ... else if (!rd) log(rd.error); else use(rd.bytes);
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Outcome of an operation that yields nothing but success or a reason.
struct FileStatus {
    std::string error;  // empty on success; otherwise "PATH: what failed: cause"
    // On success, a step that was only a courtesy and failed (the backup of a write): the new
    // content is in place, but this is worth one warning.
    std::string warning;
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

struct FileRead {
    std::vector<uint8_t> bytes;
    bool missing = false;  // the file does not exist (also reported in error)
    std::string error;     // empty on success
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

struct AtomicWriteOptions {
    // Keep the file being replaced as PATH + backupSuffix (replacing an older backup). The backup
    // is made by a hard link where the file system allows it, so it costs no copy.
    bool keepBackup = false;
    const char* backupSuffix = ".bak";
    // Create the folder (and its parents) when it does not exist yet, as on a first run.
    bool createFolder = false;
    // Refuse to replace anything but a regular file: an output the user named may be a device
    // node, a FIFO or a folder, which a rename would silently swap for a plain file.
    bool onlyOverRegularFile = false;
};

// Replaces PATH with BYTES as described above. On failure PATH is untouched and no temporary file
// is left behind. A backup that cannot be made (its name taken by a folder, say) does not stop the
// write: the new content still replaces PATH and the reason is in the result's `warning`.
FileStatus WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                               AtomicWriteOptions options = {});

// Empty when PATH may be written as a user's output: nothing stands there yet, or a regular file
// (links followed). Otherwise "PATH: cannot be written: not a regular file (a device, FIFO or folder)".
std::string CheckOutputPath(const std::string& path);

// Reads the whole file. Only regular files are read: a FIFO, device or folder is refused without
// blocking on it, and files larger than maxBytes are refused rather than read.
FileRead ReadWholeFile(const std::string& path, size_t maxBytes = size_t{64} << 20);

// Removes the temporary files that writes of PATH (and of its backup and kept copies) leave behind
// when the program is killed half-way: siblings named PATH[.suffix].tmpPID-... whose writing
// process is gone. Returns how many were removed.
int RemoveStaleTemporaries(const std::string& path);

// True when something (of any kind) exists at PATH.
bool FileExists(const std::string& path);

// Renames FROM to TO in one step, replacing TO; both must be on the same file system.
FileStatus RenameFile(const std::string& from, const std::string& to);

// Creates FOLDER and any missing parents; an existing folder is fine.
FileStatus CreateFolders(const std::string& folder);
