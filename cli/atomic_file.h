#pragma once

#include <filesystem>
#include <string_view>

namespace vantorel {

// Replaces `path` with `content` so that a reader sees either the old file
// or the whole new one: the text goes to a temporary file in the same
// folder, is flushed to disk and renamed over `path`. A new file gets the
// usual permissions (0666 less the umask); an existing one keeps its mode.
// Throws std::system_error on failure, leaving `path` as it was and no
// temporary file behind.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

} // namespace vantorel
