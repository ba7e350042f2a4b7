#include "atomic_file.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <windows.h>

namespace vantorel {
namespace {

[[noreturn]] void ThrowLastError() {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category());
}

// Owns the temporary file until it has been moved into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target) {
        const std::filesystem::path folder =
            target.has_parent_path() ? target.parent_path() : std::filesystem::path(L".");
        // CREATE_NEW fails on a name that exists, so a name left by another
        // process is skipped rather than reused.
        std::wstring base = target.filename().wstring();
        if (base.size() > 200) { // room for the affixes in a name's 255 characters
            base.resize(200);
            if (base.back() >= 0xD800 && base.back() <= 0xDBFF) {
                base.pop_back(); // half of a character outside the BMP
            }
        }
        const std::wstring stem =
            L"." + base + L"." + std::to_wstring(::GetCurrentProcessId()) + L".";
        for (unsigned attempt = 0;; ++attempt) {
            name_ = folder / (stem + std::to_wstring(attempt) + L".tmp");
            handle_ = ::CreateFileW(name_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle_ != INVALID_HANDLE_VALUE) {
                return;
            }
            if (::GetLastError() != ERROR_FILE_EXISTS || attempt == 99) {
                ThrowLastError();
            }
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_); // before the delete, which an open handle blocks
        }
        if (!committed_) {
            ::DeleteFileW(name_.c_str());
        }
    }

    void Write(std::string_view content) {
        while (!content.empty()) {
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1U << 30));
            DWORD written = 0;
            if (!::WriteFile(handle_, content.data(), chunk, &written, nullptr)) {
                ThrowLastError();
            }
            content.remove_prefix(written);
        }
    }

    void CommitTo(const std::filesystem::path& target) {
        if (!::FlushFileBuffers(handle_)) {
            ThrowLastError();
        }
        if (!::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE))) {
            ThrowLastError();
        }
        if (!::MoveFileExW(name_.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            ThrowLastError();
        }
        committed_ = true;
    }

private:
    std::filesystem::path name_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool committed_ = false;
};

} // namespace

void WriteOutputFile(const std::string& path, std::string_view content) {
    const std::filesystem::path target(std::u8string(path.begin(), path.end()));
    TemporaryFile temporary(target);
    temporary.Write(content);
    temporary.CommitTo(target);
}

} // namespace vantorel
