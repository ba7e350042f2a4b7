#include "spawn.h"

#include <cstdio>
#include <stdexcept>
#include <windows.h>

namespace bench {
namespace {

long long Now() {
    LARGE_INTEGER count{};
    ::QueryPerformanceCounter(&count);
    return count.QuadPart;
}

double TicksToMs(long long ticks) {
    LARGE_INTEGER frequency{};
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

std::wstring Widen(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          size);
    return wide;
}

// One argument as the C runtime's parser reads it back: quoted when it holds
// a blank or a quote, with each backslash doubled where a quote follows it.
void AppendArgument(std::wstring& line, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// A handle closed when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const noexcept { return handle_; }
    HANDLE* out() noexcept { return &handle_; }
    void reset() noexcept {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
        handle_ = nullptr;
    }

private:
    HANDLE handle_;
};

} // namespace

Sample RunOnce(const std::vector<std::string>& command, bool reported) {
    std::wstring line;
    for (const std::string& argument : command) {
        if (!line.empty()) {
            line += L' ';
        }
        AppendArgument(line, Widen(argument));
    }

    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    Handle read_end;
    Handle write_end;
    if (reported) {
        if (::CreatePipe(read_end.out(), write_end.out(), &inherited, 0) == FALSE ||
            ::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0) == FALSE) {
            throw std::runtime_error("cannot make a pipe");
        }
    } else {
        *write_end.out() = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherited, OPEN_EXISTING, 0, nullptr);
        if (write_end.get() == INVALID_HANDLE_VALUE) {
            throw std::runtime_error("cannot open the null device");
        }
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end.get();
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);

    PROCESS_INFORMATION process{};
    const long long start = Now();
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &process) == FALSE) {
        throw std::runtime_error("cannot start " + command[0]);
    }
    const Handle process_handle(process.hProcess);
    const Handle thread_handle(process.hThread);

    long long end = 0;
    long long reported_kib = 0;
    if (reported) {
        write_end.reset(); // so that the read ends when the program's end closes
        std::string out;
        char buffer[256];
        DWORD n = 0;
        while (::ReadFile(read_end.get(), buffer, sizeof buffer, &n, nullptr) != FALSE && n > 0) {
            out.append(buffer, n);
        }
        if (std::sscanf(out.c_str(), "%lld %lld", &end, &reported_kib) < 1) {
            end = 0;
        }
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    if (!reported) {
        end = Now();
    }
    DWORD status = 1;
    ::GetExitCodeProcess(process.hProcess, &status);
    if (status != 0 || end <= start) {
        throw std::runtime_error(command[0] + " did not finish normally");
    }
    return {TicksToMs(end - start), static_cast<long>(reported_kib)};
}

} // namespace bench
