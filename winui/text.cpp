/*
 * Converts text between UTF-8 and UTF-16 in two passes: one call measures the result, the next
 * fills a string of that size.
 */
#include "text.h"

#include <windows.h>

namespace vantorel {

std::wstring Widen(std::string_view text) {
    if (text.empty()) {
        // The system call fails on a zero length, so empty text returns early.
        return {};
    }
    const int narrow = static_cast<int>(text.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), narrow, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), narrow, out.data(), size);
    return out;
}

std::string Narrow(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int wide = static_cast<int>(text.size());
    // With an explicit length no terminator is counted: one U+00E9 measures 2 bytes.
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace vantorel
