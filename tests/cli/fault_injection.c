/* Makes chosen calls of a program fail, for the tests of its error paths
 * that no file system here reaches on purpose (a rename or an fsync that
 * fails, a device that appears between two looks). Loaded with LD_PRELOAD;
 * VANTOREL_FAULT lists the failures, separated by commas, each as
 *     FUNCTION:ERRNO[:N]
 * where FUNCTION is one of the wrapped calls below, ERRNO a number or one of
 * the names in kErrnoNames, and N the call that fails, counting from 1 (the
 * first by default). Every other call goes to the C library. When
 * VANTOREL_FAULT_LOG names a file, each wrapped call appends its name to it,
 * a line each, failed or not. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

enum { kMaxFaults = 8 };

struct Fault {
    char function[32];
    int error;
    long call; /* the call that fails, from 1 */
};

static struct Fault faults[kMaxFaults];
static int fault_count = -1; /* -1: VANTOREL_FAULT not read yet */
static long calls[kMaxFaults];

static const struct {
    const char* name;
    int error;
} kErrnoNames[] = {{"EIO", EIO},       {"EPERM", EPERM}, {"EINVAL", EINVAL}, {"ENOENT", ENOENT},
                   {"ENOSPC", ENOSPC}, {"EINTR", EINTR}, {"EDQUOT", EDQUOT}, {"EACCES", EACCES}};

static int ParseErrno(const char* text) {
    for (size_t i = 0; i < sizeof kErrnoNames / sizeof kErrnoNames[0]; ++i) {
        if (strcmp(text, kErrnoNames[i].name) == 0) {
            return kErrnoNames[i].error;
        }
    }
    return atoi(text);
}

static void ReadFaults(void) {
    fault_count = 0;
    const char* spec = getenv("VANTOREL_FAULT");
    if (spec == NULL) {
        return;
    }
    char copy[512];
    snprintf(copy, sizeof copy, "%s", spec);
    char* rest = copy;
    for (char* item = strsep(&rest, ","); item != NULL && fault_count < kMaxFaults;
         item = strsep(&rest, ",")) {
        if (*item == '\0') {
            continue;
        }
        char* function = strsep(&item, ":");
        char* error = strsep(&item, ":");
        if (function == NULL || error == NULL) {
            fprintf(stderr, "fault_injection: cannot read VANTOREL_FAULT '%s'\n", spec);
            abort();
        }
        struct Fault* fault = &faults[fault_count++];
        snprintf(fault->function, sizeof fault->function, "%s", function);
        fault->error = ParseErrno(error);
        fault->call = item != NULL ? atol(item) : 1;
    }
}

/* Appends `function` to the log, by system calls the wrappers cannot see. */
static void Log(const char* function) {
    const char* path = getenv("VANTOREL_FAULT_LOG");
    if (path == NULL) {
        return;
    }
    const int saved_errno = errno;
    const long fd =
        syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char line[40];
        const int length = snprintf(line, sizeof line, "%s\n", function);
        syscall(SYS_write, fd, line, (size_t)length);
        syscall(SYS_close, fd);
    }
    errno = saved_errno;
}

/* Counts a call of `function`: the errno it must fail with, or 0. */
static int Injected(const char* function) {
    if (fault_count < 0) {
        ReadFaults();
    }
    Log(function);
    int error = 0;
    for (int i = 0; i < fault_count; ++i) {
        if (strcmp(faults[i].function, function) == 0 && ++calls[i] == faults[i].call) {
            error = faults[i].error;
        }
    }
    return error;
}

static void* Next(const char* name) {
    void* next = dlsym(RTLD_NEXT, name);
    if (next == NULL) {
        fprintf(stderr, "fault_injection: no %s after this library\n", name);
        abort();
    }
    return next;
}

#define FAIL_OR_CALL(name, type, ...)                                                              \
    do {                                                                                           \
        const int error = Injected(#name);                                                         \
        if (error != 0) {                                                                          \
            errno = error;                                                                         \
            return -1;                                                                             \
        }                                                                                          \
        static type next;                                                                          \
        if (next == NULL) {                                                                        \
            next = (type)Next(#name);                                                              \
        }                                                                                          \
        return next(__VA_ARGS__);                                                                  \
    } while (0)

int rename(const char* from, const char* to) {
    typedef int (*Type)(const char*, const char*);
    FAIL_OR_CALL(rename, Type, from, to);
}

int fsync(int fd) {
    typedef int (*Type)(int);
    FAIL_OR_CALL(fsync, Type, fd);
}

int close(int fd) {
    typedef int (*Type)(int);
    FAIL_OR_CALL(close, Type, fd);
}

int fchown(int fd, uid_t owner, gid_t group) {
    typedef int (*Type)(int, uid_t, gid_t);
    FAIL_OR_CALL(fchown, Type, fd, owner, group);
}

int fchmod(int fd, mode_t mode) {
    typedef int (*Type)(int, mode_t);
    FAIL_OR_CALL(fchmod, Type, fd, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
    typedef ssize_t (*Type)(int, const void*, size_t);
    FAIL_OR_CALL(write, Type, fd, data, size);
}

int stat(const char* path, struct stat* status) {
    typedef int (*Type)(const char*, struct stat*);
    FAIL_OR_CALL(stat, Type, path, status);
}

int fstat(int fd, struct stat* status) {
    typedef int (*Type)(int, struct stat*);
    FAIL_OR_CALL(fstat, Type, fd, status);
}
