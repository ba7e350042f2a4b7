#include "atomic_file.h"

#include <algorithm>
#include <cwctype>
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

[[noreturn]] void ThrowError(DWORD error) {
    throw std::system_error(static_cast<int>(error), std::system_category());
}

// Whether the last part of a path is a reserved device name, which Windows
// opens as the device in any folder and with any extension: "NUL",
// "nul.txt", "C:\\out\\COM1.asm", "CON " (blanks before the extension count
// for nothing).
bool IsDeviceName(const std::filesystem::path& path) {
    std::wstring stem = path.filename().wstring();
    stem = stem.substr(0, stem.find(L'.'));
    while (!stem.empty() && (stem.back() == L' ' || stem.back() == L':')) {
        stem.pop_back();
    }
    for (wchar_t& c : stem) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL" || stem == L"CONIN$" ||
        stem == L"CONOUT$") {
        return true;
    }
    return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}

// Owns a handle.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
    }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

void WriteAll(HANDLE handle, std::string_view content) {
    while (!content.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1U << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, content.data(), chunk, &written, nullptr)) {
            ThrowLastError();
        }
        content.remove_prefix(written);
    }
}

// Writes into a device as POSIX systems write into /dev/null: it is
// opened, never replaced.
void WriteIntoDevice(const std::filesystem::path& device, std::string_view content) {
    const Handle handle(::CreateFileW(device.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE) {
        ThrowLastError();
    }
    WriteAll(handle.get(), content);
}

// Refuses an existing file that opening it for writing would refuse: the
// read-only attribute, and its access rights for this user.
void CheckWritable(const std::filesystem::path& target) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return; // missing, or a folder, which the move reports
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ThrowError(ERROR_ACCESS_DENIED);
    }
    const Handle probe(::CreateFileW(target.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (probe.get() == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
        ThrowError(ERROR_ACCESS_DENIED);
    }
}

// The folder of `target` as the user would name it, "." for the working
// folder, in UTF-8.
std::string ShownFolder(const std::filesystem::path& target) {
    if (!target.has_parent_path()) {
        return ".";
    }
    const std::u8string folder = target.parent_path().u8string();
    return std::string(folder.begin(), folder.end());
}

// What a replaced file keeps of its attributes; read-only files are
// refused before, and the archive bit is set as on every write.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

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
            const DWORD error = ::GetLastError();
            if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
                throw FolderError(std::error_code(static_cast<int>(error), std::system_category()),
                                  ShownFolder(target));
            }
            if (error != ERROR_FILE_EXISTS || attempt == 99) {
                ThrowError(error);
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

    void Write(std::string_view content) { WriteAll(handle_, content); }

    void CommitTo(const std::filesystem::path& target) {
        if (!::FlushFileBuffers(handle_)) {
            ThrowLastError();
        }
        if (!::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE))) {
            ThrowLastError();
        }
        // The user's attributes go onto the new file before it takes the
        // old one's place, so that no reader sees it without them (wine's
        // ReplaceFileW does not carry them over); the archive bit says the
        // contents changed, as Windows sets it on every write.
        const DWORD attributes = ::GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKeptAttributes) != 0 &&
            !::SetFileAttributesW(name_.c_str(),
                                  (attributes & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE)) {
            ThrowLastError();
        }
        // ReplaceFileW gives the new file the old one's security, creation
        // time and streams as well; a new file, or a file system where it
        // cannot do that, gets a plain move instead. Whenever it fails the
        // new file is still under its temporary name, so the move still
        // puts the new text in place.
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            ::ReplaceFileW(target.c_str(), name_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                           nullptr, nullptr)) {
            committed_ = true;
            return;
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
    if (IsDeviceName(target)) {
        WriteIntoDevice(target, content);
        return;
    }
    CheckWritable(target);
    TemporaryFile temporary(target);
    temporary.Write(content);
    temporary.CommitTo(target);
}

} // namespace vantorel
