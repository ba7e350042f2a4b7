#pragma once

#include "window_rules.h"

#include <exception>
#include <utility>

namespace vantorel {

// The application object implements it; the window reaches it through
// QCoreApplication.
using window_rules::EscapedExceptionHandler;

// Hands a failure to the application's EscapedExceptionHandler, or, when
// the running application has none, writes it to the Qt message log.
void ReportEscapedException(std::exception_ptr failure) noexcept;

// Runs one event handler at the boundary where Qt dispatched it: Qt's own
// code must never be unwound by an exception, so whatever escapes the
// handler stops here and goes to ReportEscapedException. Returns true when
// the handler finished normally.
template <typename Handler> bool GuardHandler(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        ReportEscapedException(std::current_exception());
        return false;
    }
}

} // namespace vantorel
