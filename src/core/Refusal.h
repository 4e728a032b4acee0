#pragma once

#include "core/ReductionHeader.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

// A rule that the operator or the caller broke: one sentence that says which, the
// header values to highlight where a window shows them, and the value to correct
// first where that is none of them. Every operation that checks a rule returns one
// instead of throwing; exceptions are left for input that cannot be read and for
// the system.
struct Refusal
{
    QString message;
    QList<HeaderField> highlight = {};
    std::optional<HeaderField> focus = std::nullopt; // none: the first one highlighted
};

// A value, or the refusal that stood in its way.
template <typename T> class Outcome
{
public:
    Outcome(T value)
        : m_state(std::move(value))
    { }
    Outcome(Refusal refusal)
        : m_state(std::move(refusal))
    { }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    const T *operator->() const { return &value(); }

    const Refusal &refusal() const { return std::get<1>(m_state); }

private:
    std::variant<T, Refusal> m_state;
};
