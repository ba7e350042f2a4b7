// vantorel-cli's split of its command line against the system's own,
// CommandLineToArgvW, on every short line that blanks, quotes, backslashes
// and a letter make, behind each form of the program's name, the empty
// one among them.
#include "command_line.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace {

std::vector<std::wstring> SystemSplit(const std::wstring& line) {
    struct LocalFreeDeleter {
        void operator()(LPWSTR* words) const { ::LocalFree(words); }
    };
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalFreeDeleter> words(
        ::CommandLineToArgvW(line.c_str(), &count));
    if (!words) {
        ADD_FAILURE() << "CommandLineToArgvW failed";
        return {};
    }
    return {words.get() + 1, words.get() + count};
}

TEST(CommandLineTest, SplitsEveryShortLineAsTheSystemDoes) {
    constexpr wchar_t kAlphabet[] = {L'a', L' ', L'\t', L'"', L'\\'};
    constexpr std::size_t kLongest = 7;
    // The empty name lets the line itself start with a blank or a quote.
    const std::wstring names[] = {L"", L"p ", L"p", L"\"p q\" ", L"\"p q\"", L"\"p\\\" ", L"\"p"};
    std::size_t compared = 0;
    std::vector<std::size_t> digits;
    for (std::size_t length = 0; length <= kLongest; ++length) {
        digits.assign(length, 0);
        while (true) {
            std::wstring tail;
            for (std::size_t d : digits) {
                tail += kAlphabet[d];
            }
            for (const std::wstring& name : names) {
                const std::wstring line = name + tail;
                ASSERT_EQ(vantorel::CommandLineArguments(line), SystemSplit(line))
                    << "the line [" << std::string(line.begin(), line.end()) << "]";
                ++compared;
            }
            std::size_t d = 0;
            while (d < length && ++digits[d] == std::size(kAlphabet)) {
                digits[d++] = 0;
            }
            if (d == length) {
                break;
            }
        }
    }
    EXPECT_GT(compared, 100000u);
}

} // namespace
