#pragma once

#include <QByteArray>
#include <QString>

// The bytes that the test writer (tests/wholefile_writer.cpp) writes as file `index`
// of its run: each file names itself, and a later file is larger than an earlier one.
inline QByteArray writerBytes(const QString &name, qsizetype index)
{
    return (QStringLiteral("novo conteúdo de ") + name + u'\n').toUtf8().repeated(100 * (index + 1));
}
