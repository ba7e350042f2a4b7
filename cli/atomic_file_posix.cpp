#include "atomic_file.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vantorel {
namespace {

[[noreturn]] void ThrowErrno(int error) {
    throw std::system_error(error, std::generic_category());
}

// The descriptor that a name of the process's own descriptors denotes:
// /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N and
// /proc/PID/fd/N with this process's PID. Opening such a name would open
// the file behind the descriptor anew: from its start, truncated, or (for a
// deleted file) a new file under the name /proc shows.
std::optional<int> OwnDescriptor(std::string_view path) {
    if (path == "/dev/stdin") {
        return 0;
    }
    if (path == "/dev/stdout") {
        return 1;
    }
    if (path == "/dev/stderr") {
        return 2;
    }
    const std::string own_pid = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string_view prefix :
         {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
          std::string_view(own_pid)}) {
        if (path.starts_with(prefix)) {
            const std::string_view digits = path.substr(prefix.size());
            int fd = -1;
            const auto [end, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), fd);
            if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() &&
                fd >= 0) {
                return fd;
            }
        }
    }
    return std::nullopt;
}

// While a temporary file exists, SIGINT, SIGTERM and SIGHUP remove it before
// the process ends by the signal, as it would have without this guard.
class SignalGuard {
public:
    static constexpr std::array<int, 3> kEnding = {SIGINT, SIGTERM, SIGHUP};
    // PATH_MAX for the folder and room for the name and its affixes.
    static constexpr std::size_t kNameCapacity = PATH_MAX + NAME_MAX + 16;

    SignalGuard() {
        struct sigaction remove {};
        remove.sa_handler = &RemoveAndEnd;
        sigfillset(&remove.sa_mask);
        for (std::size_t i = 0; i < kEnding.size(); ++i) {
            ::sigaction(kEnding[i], nullptr, &saved_[i]);
            // A signal the caller ignores (nohup) stays ignored.
            if (saved_[i].sa_handler != SIG_IGN) {
                ::sigaction(kEnding[i], &remove, nullptr);
            }
        }
    }
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;
    ~SignalGuard() {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            ::sigaction(kEnding[i], &saved_[i], nullptr);
        }
    }

    // The name the handler removes; set and cleared with the signals
    // blocked, so that the handler never sees half of a change.
    static char* Name() { return name_; }
    static void SetActive(bool active) { active_ = active ? 1 : 0; }

    // Blocks the ending signals for its lifetime.
    class Blocked {
    public:
        Blocked() {
            sigset_t set;
            sigemptyset(&set);
            for (const int signal : kEnding) {
                sigaddset(&set, signal);
            }
            ::sigprocmask(SIG_BLOCK, &set, &old_);
        }
        Blocked(const Blocked&) = delete;
        Blocked& operator=(const Blocked&) = delete;
        ~Blocked() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

    private:
        sigset_t old_;
    };

private:
    static void RemoveAndEnd(int signal) {
        if (active_ != 0) {
            ::unlink(name_);
        }
        // The default action, once this handler returns.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigaction(signal, &fallback, nullptr);
        ::raise(signal);
    }

    static inline char name_[kNameCapacity] = {};
    static inline volatile std::sig_atomic_t active_ = 0;

    std::array<struct sigaction, kEnding.size()> saved_{};
};

// Owns an open descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closes now and reports a failure: some file systems report a lost
    // write only here.
    void Close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            ThrowErrno(errno);
        }
    }

private:
    int fd_;
};

void WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno(errno);
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The folder part of `path` with its final "/" ("/" itself for a file in
// the root), or "" for a name in the working folder.
std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A folder as FolderPart gives it, as the user would name it: "." for the
// working folder, and without the final "/" except for the root.
std::string ShownFolder(const std::string& folder) {
    if (folder.empty()) {
        return ".";
    }
    return folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
}

// The target text of the symbolic link `path`.
std::string ReadLink(const std::string& path) {
    std::string text(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
        if (length < 0) {
            ThrowErrno(errno);
        }
        if (static_cast<std::size_t>(length) < text.size()) {
            text.resize(static_cast<std::size_t>(length));
            return text;
        }
        text.resize(text.size() * 2); // maybe cut short: ask again with more room
    }
}

// The file a chain of symbolic links ends at, or `path` itself when it is
// no link or does not exist. Renaming over a link would turn the link into
// a file and leave the text it points to old.
std::string FollowLinks(std::string path) {
    constexpr int kMaxLinks = 40; // as many as the kernel follows
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) {
                return path;
            }
            ThrowErrno(errno);
        }
        if (!S_ISLNK(status.st_mode) || OwnDescriptor(path)) {
            return path;
        }
        std::string text = ReadLink(path);
        // A relative link text counts from the folder that holds the link.
        path = text.starts_with('/') ? std::move(text) : FolderPart(path).append(text);
    }
    ThrowErrno(ELOOP);
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Owns the temporary file until it has been renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) : folder_(FolderPart(target)) {
        // room for the affixes in NAME_MAX
        const std::string base = target.substr(folder_.size(), 200);
        name_.append(folder_).append(".").append(base).append(".XXXXXX");
        if (name_.size() >= SignalGuard::kNameCapacity) {
            ThrowErrno(ENAMETOOLONG);
        }
        const SignalGuard::Blocked blocked;
        char* const name = SignalGuard::Name();
        std::memcpy(name, name_.c_str(), name_.size() + 1);
        fd_ = ::mkostemp(name, O_CLOEXEC);
        if (fd_ < 0) {
            const int error = errno;
            if (error == EACCES || error == EPERM || error == EROFS) {
                throw FolderError(std::error_code(error, std::generic_category()),
                                  ShownFolder(folder_));
            }
            ThrowErrno(error);
        }
        name_ = name;
        SignalGuard::SetActive(true);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        const SignalGuard::Blocked blocked;
        if (!committed_) {
            ::unlink(name_.c_str());
        }
        SignalGuard::SetActive(false);
    }

    void Write(std::string_view content) { WriteAll(fd_, content); }

    // Gives the file the mode, owner and group of `existing`, or the mode of
    // a new file when there is none.
    void TakeAttributes(const struct stat* existing) {
        if (existing != nullptr) {
            // A user may not give a file away, and may set only a group they
            // belong to: then the file stays theirs. chown before chmod, as
            // chown clears the set-user-ID and set-group-ID bits.
            if (::fchown(fd_, existing->st_uid, existing->st_gid) != 0) {
                if (!Refused(errno)) {
                    ThrowErrno(errno);
                }
                if (::fchown(fd_, static_cast<uid_t>(-1), existing->st_gid) != 0 &&
                    !Refused(errno)) {
                    ThrowErrno(errno);
                }
            }
        }
        const mode_t mode = existing != nullptr ? existing->st_mode & 07777 : NewFileMode();
        if (::fchmod(fd_, mode) != 0) {
            ThrowErrno(errno);
        }
    }

    void CommitTo(const std::string& target) {
        if (::fsync(fd_) != 0) {
            ThrowErrno(errno);
        }
        Descriptor(std::exchange(fd_, -1)).Close();
        {
            const SignalGuard::Blocked blocked;
            if (::rename(name_.c_str(), target.c_str()) != 0) {
                ThrowErrno(errno);
            }
            committed_ = true;
            SignalGuard::SetActive(false);
        }
        // The rename itself reaches the disk with the folder; the file is in
        // place either way, so a failure here changes nothing for the caller.
        const Descriptor folder(
            ::open(folder_.empty() ? "." : folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() >= 0) {
            ::fsync(folder.get());
        }
    }

private:
    // EINVAL: an owner that the user namespace cannot map.
    static bool Refused(int error) { return error == EPERM || error == EINVAL; }

    SignalGuard guard_;  // before the file exists, until it is gone or in place
    std::string folder_; // as FolderPart gives it
    std::string name_;
    int fd_ = -1;
    bool committed_ = false;
};

void Replace(const std::string& target, const struct stat* existing, std::string_view content) {
    TemporaryFile temporary(target);
    temporary.Write(content);
    temporary.TakeAttributes(existing);
    temporary.CommitTo(target);
}

// Writes into a file that is not a regular one (a device, a FIFO) as cp
// does: it is someone else's and is never replaced. The kernel follows the
// links on the way, /proc's "magic" ones (/dev/stdout) included. Returns
// false, having written nothing, when a regular file was put there meanwhile;
// no O_TRUNC, so that such a file is not cut short either.
bool WriteInto(const std::string& path, std::string_view content) {
    Descriptor file(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        ThrowErrno(errno);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        ThrowErrno(errno);
    }
    if (S_ISREG(status.st_mode)) {
        return false;
    }
    WriteAll(file.get(), content);
    file.Close();
    return true;
}

// Writes into one of the process's own descriptors where it stands, as
// writing to "-" does: appending if it was opened so, into a deleted file if
// it is one.
void WriteIntoDescriptor(int fd, std::string_view content) {
    if (::fcntl(fd, F_GETFD) < 0) {
        ThrowErrno(errno); // EBADF: not open
    }
    WriteAll(fd, content);
}

} // namespace

void WriteOutputFile(const std::string& path, std::string_view content) {
    if (const std::optional<int> fd = OwnDescriptor(path)) {
        WriteIntoDescriptor(*fd, content);
        return;
    }
    // Asked first through the kernel, which follows every kind of link.
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
        WriteInto(path, content)) {
        return;
    }
    const std::string target = FollowLinks(path);
    if (const std::optional<int> fd = OwnDescriptor(target)) {
        WriteIntoDescriptor(*fd, content);
        return;
    }
    if (::stat(target.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            ThrowErrno(errno);
        }
        Replace(target, nullptr, content);
    } else if (S_ISREG(status.st_mode)) {
        // What opening it for writing would say: a file that is not ours
        // to write is refused, not replaced from its folder.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            ThrowErrno(errno);
        }
        Replace(target, &status, content);
    } else if (!WriteInto(target, content)) {
        ThrowErrno(EBUSY); // it keeps changing kind under us: leave it alone
    }
}

} // namespace vantorel
