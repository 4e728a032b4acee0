#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <utility>

// Hashes for the standard containers of the import. Its tables grow with the file,
// and Qt 6.4's QHash ends the program when one of its insertions finds no memory
// (it inserts in a noexcept function); the standard containers report it as
// std::bad_alloc, which the guard of each front door turns into a sentence.
struct TextHash
{
    std::size_t operator()(const QString &text) const noexcept { return qHash(text); }
};

struct TextPairHash
{
    std::size_t operator()(const std::pair<QString, QString> &texts) const noexcept
    {
        return qHashMulti(0, texts.first, texts.second);
    }
};
