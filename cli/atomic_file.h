#pragma once

#include <string>
#include <string_view>

namespace vantorel {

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
//   process may set them (POSIX); a new one gets 0666 less the umask.
// Throws std::system_error on failure, leaving a replaced file as it was and
// no temporary file behind.
void WriteOutputFile(const std::string& path, std::string_view content);

} // namespace vantorel
