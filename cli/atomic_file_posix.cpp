#include "atomic_file.h"

#include <cerrno>
#include <fcntl.h>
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
        if (!S_ISLNK(status.st_mode)) {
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
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            ThrowErrno(errno);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!committed_) {
            ::unlink(name_.c_str());
        }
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
        if (::rename(name_.c_str(), target.c_str()) != 0) {
            ThrowErrno(errno);
        }
        committed_ = true;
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

} // namespace

void WriteOutputFile(const std::string& path, std::string_view content) {
    // Asked first through the kernel, which follows every kind of link.
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
        WriteInto(path, content)) {
        return;
    }
    const std::string target = FollowLinks(path);
    if (::stat(target.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            ThrowErrno(errno);
        }
        Replace(target, nullptr, content);
    } else if (S_ISREG(status.st_mode)) {
        Replace(target, &status, content);
    } else if (!WriteInto(target, content)) {
        ThrowErrno(EBUSY); // it keeps changing kind under us: leave it alone
    }
}

} // namespace vantorel
