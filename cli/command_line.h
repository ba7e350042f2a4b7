#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The words of a Windows command line after the program's name, split as
// CommandLineToArgvW splits them: the name ends at the first blank, or at
// its closing quote when it starts with one, with no escapes; then blanks
// (space, tab) outside quotes separate words, 2n backslashes before a
// quote are n backslashes and the quote opens or closes a quoted part,
// 2n+1 backslashes before a quote are n backslashes and a quote, other
// backslashes are themselves, and a quote right after a quoted part's
// closing quote is a quote in the word. Splitting it here spares the
// program loading shell32.dll, which is most of its start-up under wine.
std::vector<std::wstring> CommandLineArguments(std::wstring_view line);

} // namespace vantorel
