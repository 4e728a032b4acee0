#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// Exceptions are for what cannot go on: input that cannot be read and a system that
// fails. A rule the operator or the caller broke is a returned Refusal instead.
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

// A file whose content cannot be read as a fiscal memory file: a bad line, no
// reduction at all.
class FileContentError : public ReducaoError
{
public:
    using ReducaoError::ReducaoError;
};

// The system failed: a file or folder that cannot be opened, read or written.
class SystemError : public ReducaoError
{
public:
    using ReducaoError::ReducaoError;
};

// The one sentence that tells an operator what went wrong, for any exception; it
// holds even when memory has run out.
QString failureSentence(std::exception_ptr failure) noexcept;

// The guard of each front door: runs a command, and turns whatever it throws into
// that sentence. Empty when the command ran to its end.
template <typename Command> std::optional<QString> guard(Command &&command) noexcept
{
    try {
        command();
        return std::nullopt;
    } catch (...) {
        return failureSentence(std::current_exception());
    }
}
