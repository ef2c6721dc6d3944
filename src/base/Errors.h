// Exceptions shared by every layer, and one way to turn any failure into a readable text.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace velto {

// Base of the application's own failures: carries a readable message, and the text a page may
// show of it when that must say less (a request's failure names no address on screen).
class AppException : public std::exception {
public:
    explicit AppException(QString message) : m_message(std::move(message)), m_shownMessage(m_message), m_what(m_message.toUtf8()) {}
    AppException(QString message, QString shownMessage)
        : m_message(std::move(message)), m_shownMessage(std::move(shownMessage)), m_what(m_message.toUtf8())
    {
    }
    const QString& message() const noexcept { return m_message; }
    const QString& shownMessage() const noexcept { return m_shownMessage; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QString m_shownMessage;
    QByteArray m_what;
};

// A plain state error ("No profile selected", a provider read before its value exists...).
class StateError : public AppException {
public:
    using AppException::AppException;
};

// Thrown into computations that outlive their container.
class ContainerDisposed : public AppException {
public:
    ContainerDisposed() : AppException(QStringLiteral("The provider container was disposed")) {}
};

// The text of a failure as pages show it: an AppException's shown message, a std::exception's
// what(), else a fixed text. Every page's failure text comes from here.
QString errorMessage(const std::exception_ptr& error);

}  // namespace velto
