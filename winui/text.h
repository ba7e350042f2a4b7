#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// `text` (UTF-8) as UTF-16 for the Windows calls.
std::wstring Widen(std::string_view text);

// `text` (UTF-16) as UTF-8.
std::string Narrow(std::wstring_view text);

} // namespace vantorel
