#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An error that ends the command that raised it. The window catches it where the
// operator's action entered the program and shows its message in an error box.
class ReducaoError : public std::exception
{
public:
    explicit ReducaoError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    { }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that does not read as a number under the user's locale.
class ConversionError : public ReducaoError
{
public:
    using ReducaoError::ReducaoError;
};

// An operation that an in-memory table refuses (closed, empty, unknown field, bad value).
class TableError : public ReducaoError
{
public:
    using ReducaoError::ReducaoError;
};
