#include "command_line.h"

#include <algorithm>
#include <utility>

namespace vantorel {

namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

} // namespace

std::vector<std::wstring> CommandLineArguments(std::wstring_view line) {
    std::size_t at = 0;
    if (!line.empty() && line.front() == L'"') {
        const std::size_t closing = line.find(L'"', 1);
        at = closing == std::wstring_view::npos ? line.size() : closing + 1;
    } else {
        while (at < line.size() && !IsBlank(line[at])) {
            ++at;
        }
    }

    std::vector<std::wstring> words;
    std::wstring word;
    bool in_word = false;
    // Quotes in a row count on from 0 outside a quoted part, 1 inside it;
    // the third of a count is a quote in the word, and the count starts
    // again at 0. A run that ends on 2 has closed a quoted part.
    int quotes = 0;
    while (at < line.size()) {
        const wchar_t c = line[at];
        if (IsBlank(c) && quotes == 0) {
            if (in_word) {
                words.push_back(std::exchange(word, {}));
                in_word = false;
            }
            ++at;
            continue;
        }
        in_word = true;
        if (c == L'\\') {
            const std::size_t end = std::min(line.find_first_not_of(L'\\', at), line.size());
            const std::size_t backslashes = end - at;
            at = end;
            if (at < line.size() && line[at] == L'"') {
                word.append(backslashes / 2, L'\\');
                if (backslashes % 2 == 1) {
                    word += L'"';
                    ++at;
                }
            } else {
                word.append(backslashes, L'\\');
            }
            continue;
        }
        if (c == L'"') {
            while (at < line.size() && line[at] == L'"') {
                if (++quotes == 3) {
                    word += L'"';
                    quotes = 0;
                }
                ++at;
            }
            if (quotes == 2) {
                quotes = 0;
            }
            continue;
        }
        word += c;
        ++at;
    }
    if (in_word) {
        words.push_back(std::move(word));
    }
    return words;
}

} // namespace vantorel
