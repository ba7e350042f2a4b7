// Reads the running Vantorel window from outside the process, as a screen
// reader would: `list` prints the list's lines, `field` the crystal field,
// `box` the caption and text of an open error box. Prints UTF-8, one item a
// line; exits 1 when there is nothing to read.
#include "list_lines.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

namespace {

void Print(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size,
                          nullptr, nullptr);
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// WM_GETTEXT, not GetWindowText: across processes the latter gives a
// control's creation text, not what it holds now.
std::wstring Text(HWND window) {
    wchar_t buffer[1024] = {};
    ::SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

HWND Child(HWND parent, const wchar_t* cls) {
    return ::FindWindowExW(parent, nullptr, cls, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "box") {
        HWND box = ::FindWindowW(L"#32770", L"Vantorel");
        if (box == nullptr) {
            return 1;
        }
        wchar_t text[1024] = {};
        ::GetDlgItemTextW(box, 0xFFFF, text, 1024);
        Print(Text(box));
        Print(text);
        return 0;
    }
    HWND window = ::FindWindowW(L"TMainFrm", L"Vantorel");
    if (window == nullptr) {
        return 1;
    }
    if (what == "field") {
        Print(Text(Child(window, L"Edit")));
        return 0;
    }
    if (what == "list") {
        for (const std::wstring& line : ListLines(Child(window, L"ListBox"))) {
            Print(line);
        }
        return 0;
    }
    std::fputs("usage: window_probe list|field|box\n", stderr);
    return 2;
}
