#include "window_rules.h"

#include "serinit_listing.h"

namespace vantorel::window_rules {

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
        return e.message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown failure";
    }
}

} // namespace vantorel::window_rules
