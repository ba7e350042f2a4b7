/*
 * Calculate gives a listing or an error text, and an exception that escaped a handler becomes one
 * message for the error box.
 */
#include "window_rules.h"

namespace vantorel::window_rules {

std::variant<SerinitListing, ErrorBoxText> Calculate(std::string_view crystal_text) {
    const std::optional<std::int32_t> crystal = TryParseCrystalText(crystal_text);
    if (!crystal) {
        return ErrorBoxText{ConversionFailureSentence(crystal_text)};
    }
    return SerinitListingFor(*crystal);
}

std::string EscapedFailureText(const std::exception_ptr& failure) {
    try {
        // `failure` must hold an exception; rethrowing it lets the handlers below sort it by type.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return MessageWithFullStop(e.what());
    } catch (...) {
        return "Unknown failure.";
    }
}

// Making the text can itself throw, and an exception leaving this noexcept function would end the
// program.
void ErrorDisplay::ShowFailure(const std::exception_ptr& failure) noexcept {
    try {
        ShowErrorBox(EscapedFailureText(failure));
    } catch (...) {
        // Nothing better remains than to carry on, as after any error box.
    }
}

} // namespace vantorel::window_rules
