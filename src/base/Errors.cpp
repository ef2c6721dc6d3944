/*
 * Rethrows the stored exception to learn its type; AppException is caught before its base
 * std::exception, or shownMessage() would never be reached.
 */
#include "base/Errors.h"

namespace velto {

QString errorMessage(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.shownMessage();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace velto
