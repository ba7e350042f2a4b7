#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace vantorel {

// The output could not be written because of its folder (it may not be
// written to); folder() names it as the user gave it, "." for the working
// folder.
class FolderError : public std::system_error {
public:
    FolderError(std::error_code code, std::string folder)
        : std::system_error(code), folder_(std::move(folder)) {}
    const std::string& folder() const noexcept { return folder_; }

private:
    std::string folder_;
};

// Writes `content` to the file `path` names (as given on the command line;
// in UTF-8 on Windows) so that a reader of a regular
// file sees either the old text or the whole new one, and no file that is
// not the user's is ever replaced:
// - a missing or regular file is replaced by a temporary file written in the
//   same folder, flushed to disk and renamed over it; the file then has a
//   new identity, so other hard links to the old file keep the old text;
// - a symbolic link is followed, the file it points to is replaced and the
//   link stays a link (POSIX);
// - an existing file that is not a regular file (a device, a FIFO) is
//   written into directly, as cp would, never replaced (POSIX);
// - a replaced file keeps its mode, and its owner and group where the
//   process may set them (POSIX); a new one gets 0666 less the umask;
// - a file the process may not write (its mode, its owner, the read-only
//   attribute on Windows) is refused, as opening it for writing would be;
// - a name of the process's own descriptors (/dev/stdout, /dev/stderr,
//   /dev/fd/N, /proc/self/fd/N) is written into that descriptor, at its
//   offset or appending as it was opened (POSIX);
// - a Windows device name (NUL, CON, COM1, ...) is written into (Windows);
// - SIGINT, SIGTERM and SIGHUP while a temporary file exists remove it
//   before the process ends by the signal (POSIX).
// Throws FolderError when the folder may not be written to, and
// std::system_error on any other failure, leaving a replaced file as it was
// and no temporary file behind.
void WriteOutputFile(const std::string& path, std::string_view content);

} // namespace vantorel
