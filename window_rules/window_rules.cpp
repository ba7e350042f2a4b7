#include "window_rules.h"

namespace vantorel::window_rules {

std::array<std::size_t, 4> TabOrder() noexcept {
    std::array<std::size_t, 4> order{};
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].tab_order >= 0) {
            order[static_cast<std::size_t>(kControls[i].tab_order)] = i;
        }
    }
    return order;
}

std::variant<SerinitListing, ErrorBoxText> Calculate(std::string_view crystal_text) {
    const std::optional<std::int32_t> crystal = TryParseCrystalText(crystal_text);
    if (!crystal) {
        return ErrorBoxText{MessageWithFullStop(ConversionFailureMessage(crystal_text))};
    }
    return SerinitListingFor(*crystal);
}

std::string MessageWithFullStop(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        message += '.';
    }
    return message;
}

std::string EscapedFailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EConvertError& e) {
        // message() keeps the whole crystal text, NUL characters included.
        return MessageWithFullStop(e.message());
    } catch (const std::exception& e) {
        return MessageWithFullStop(e.what());
    } catch (...) {
        return "Unknown failure.";
    }
}

void ErrorDisplay::ShowFailure(const std::exception_ptr& failure) noexcept {
    try {
        ShowErrorBox(EscapedFailureText(failure));
    } catch (...) {
        // Nothing better remains than to carry on, as after any error box.
    }
}

} // namespace vantorel::window_rules
