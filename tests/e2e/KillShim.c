/* A preloaded library that kills the program at one chosen file operation on one folder: the
 * save tests run the game under it once for every operation of a run, to prove that no instant
 * of a kill loses the player's progress.
 *
 *   KILL_DIR=/abs/folder   the folder whose operations count (the game's data folder)
 *   KILL_AT=N              the Nth counted operation, from 1, is where the kill happens
 *   KILL_MODE=before       kill just before the operation
 *            =after        let the operation finish, then kill
 *            =half         count only writes; write the first half of the bytes, then kill
 *            =full         no kill: every write fails as on a full disk (ENOSPC)
 *   KILL_MARK=/abs/file    created just before the kill (so a test knows the kill happened)
 *   KILL_JOURNAL=/abs/file every finished rename in the folder is appended here as "rename TO"
 *
 * Counted operations: open, creat, write, fsync, fdatasync, close (of files opened in the folder,
 * and of the folder itself), rename, link, unlink, mkdir. The kill is SIGKILL: no handler, no
 * flush, no destructor runs, as when the system ends an app. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kMaxFd = 65536 };
static unsigned char tracked[kMaxFd];
static long counted;

static const char* Env(const char* name) {
    const char* v = getenv(name);
    return v && *v ? v : NULL;
}

static int InFolder(const char* path) {
    const char* dir = Env("KILL_DIR");
    if (!dir || !path) return 0;
    size_t n = strlen(dir);
    return strncmp(path, dir, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

static void RealWrite(int fd, const char* text) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    real(fd, text, strlen(text));
}

static void Kill(void) {
    const char* mark = Env("KILL_MARK");
    if (mark) {
        static int (*realOpen)(const char*, int, ...);
        if (!realOpen) realOpen = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
        int fd = realOpen(mark, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) close(fd);
    }
    kill(getpid(), SIGKILL);
    for (;;) pause();
}

/* 1 when this operation is the one to kill at. */
static int IsTarget(int isWrite) {
    const char* mode = Env("KILL_MODE");
    const char* at = Env("KILL_AT");
    if (!mode || !at) return 0;
    if (strcmp(mode, "half") == 0 && !isWrite) return 0;
    return ++counted == atol(at);
}

static int Mode(const char* m) {
    const char* mode = Env("KILL_MODE");
    return mode && strcmp(mode, m) == 0;
}

/* Wraps a path operation: kill before, run it, kill after. */
#define PATH_OP(pathOk, call)                          \
    int target = (pathOk) && IsTarget(0);              \
    if (target && Mode("before")) Kill();              \
    int rc = (call);                                   \
    if (target) Kill();                                \
    return rc

static void Journal(const char* what, const char* path) {
    const char* file = Env("KILL_JOURNAL");
    if (!file) return;
    static int (*realOpen)(const char*, int, ...);
    if (!realOpen) realOpen = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    int fd = realOpen(file, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    char line[4200];
    snprintf(line, sizeof line, "%s %s\n", what, path);
    RealWrite(fd, line);
    close(fd);
}

static int OpenCommon(const char* name, const char* path, int flags, mode_t mode, int at, int dirfd) {
    static int (*realOpen)(const char*, int, ...);
    static int (*realOpenat)(int, const char*, int, ...);
    int in = path && path[0] == '/' && InFolder(path);
    int target = in && IsTarget(0);
    if (target && Mode("before")) Kill();
    int fd;
    if (at) {
        if (!realOpenat) realOpenat = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, name);
        fd = realOpenat(dirfd, path, flags, mode);
    } else {
        if (!realOpen) realOpen = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, name);
        fd = realOpen(path, flags, mode);
    }
    if (fd >= 0 && fd < kMaxFd) tracked[fd] = (unsigned char)in;
    if (target) Kill();
    return fd;
}

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0;
    va_end(ap);
    return OpenCommon("open", path, flags, mode, 0, 0);
}
int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0;
    va_end(ap);
    return OpenCommon("open64", path, flags, mode, 0, 0);
}
int openat(int dirfd, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0;
    va_end(ap);
    return OpenCommon("openat", path, flags, mode, 1, dirfd);
}
int creat(const char* path, mode_t mode) { return open(path, O_WRONLY | O_CREAT | O_TRUNC, mode); }

ssize_t write(int fd, const void* buf, size_t n) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (fd >= 0 && fd < kMaxFd && tracked[fd] && Mode("full")) {
        errno = ENOSPC;
        return -1;
    }
    int target = fd >= 0 && fd < kMaxFd && tracked[fd] && IsTarget(1);
    if (target && Mode("before")) Kill();
    if (target && Mode("half")) {
        if (n / 2 > 0) real(fd, buf, n / 2);
        Kill();
    }
    ssize_t rc = real(fd, buf, n);
    if (target) Kill();
    return rc;
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    PATH_OP(fd >= 0 && fd < kMaxFd && tracked[fd], real(fd));
}
int fdatasync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    PATH_OP(fd >= 0 && fd < kMaxFd && tracked[fd], real(fd));
}
int close(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "close");
    int was = fd >= 0 && fd < kMaxFd && tracked[fd];
    if (was) tracked[fd] = 0;
    PATH_OP(was, real(fd));
}

int rename(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    int in = InFolder(from) || InFolder(to);
    int target = in && IsTarget(0);
    if (target && Mode("before")) Kill();
    int rc = real(from, to);
    if (rc == 0 && in) Journal("rename", to);
    if (target) Kill();
    return rc;
}
int link(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "link");
    PATH_OP(InFolder(from) || InFolder(to), real(from, to));
}
int unlink(const char* path) {
    static int (*real)(const char*);
    if (!real) real = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
    PATH_OP(InFolder(path), real(path));
}
int mkdir(const char* path, mode_t mode) {
    static int (*real)(const char*, mode_t);
    if (!real) real = (int (*)(const char*, mode_t))dlsym(RTLD_NEXT, "mkdir");
    PATH_OP(InFolder(path), real(path, mode));
}
