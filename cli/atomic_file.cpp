/*
 * Replaces a file in one step, so that opening the path gives either the old content or the
 * complete new one. The bytes go to a temporary file beside the target, which is flushed, closed
 * and only then renamed over it. A failed step throws std::system_error, and unwinding removes the
 * temporary file with the target untouched.
 */
#include "atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vantorel {
namespace {

[[noreturn]] void ThrowErrno(int error) {
    throw std::system_error(error, std::generic_category());
}

// Owns the temporary file until it has been renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target) {
        // The same folder as the target, since rename cannot cross file systems: "out.txt" gives
        // "./.out.txt.XXXXXX".
        const std::filesystem::path folder =
            target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
        std::string base = ".";
        base += target.filename().string();
        base += ".XXXXXX"; // mkstemp's pattern
        name_ = (folder / base).string();
        fd_ = ::mkstemp(name_.data());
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

    void Write(std::string_view content) {
        while (!content.empty()) {
            const ssize_t written = ::write(fd_, content.data(), content.size());
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                ThrowErrno(errno);
            }
            // write may take fewer bytes than offered; the loop goes on with the rest.
            content.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    void CommitTo(const std::filesystem::path& target) {
        struct stat existing {};
        // mkstemp creates the file as 0600, so the mode is set explicitly: the existing target's,
        // or for a new file 0666 less the umask (022 gives 0644).
        mode_t mode = 0;
        if (::stat(target.c_str(), &existing) == 0) {
            mode = existing.st_mode & 07777;
        } else {
            // The umask can only be read by setting it, hence the second call to restore it.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) {
            ThrowErrno(errno);
        }
        // Cleared before close, so that the destructor does not close the descriptor again if
        // close fails.
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            ThrowErrno(errno);
        }
        if (::rename(name_.c_str(), target.c_str()) != 0) {
            ThrowErrno(errno);
        }
        committed_ = true;
    }

private:
    std::string name_;
    int fd_ = -1;
    bool committed_ = false;
};

} // namespace

void WriteFileAtomically(const std::filesystem::path& path, std::string_view content) {
    TemporaryFile temporary(path);
    temporary.Write(content);
    temporary.CommitTo(path);
}

} // namespace vantorel
