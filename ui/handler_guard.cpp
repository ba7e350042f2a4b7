/*
 * Passes a caught exception to the application object when that object can handle it, and
 * otherwise rethrows it locally to learn what to log.
 */
#include "handler_guard.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

namespace vantorel {

void ReportEscapedException(std::exception_ptr failure) noexcept {
    // Without an application object instance() is null, the cast yields null too, and the failure
    // is logged.
    if (auto* handler = dynamic_cast<EscapedExceptionHandler*>(QCoreApplication::instance())) {
        handler->HandleException(std::move(failure));
        return;
    }
    try {
        // Needs a non-null pointer; rethrowing a null one is undefined.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        qCritical("Unhandled exception in an event handler: %s", e.what());
    } catch (...) {
        qCritical("Unhandled exception of unknown type in an event handler");
    }
}

} // namespace vantorel
