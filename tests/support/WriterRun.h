#pragma once

#include <QByteArray>
#include <QString>

// The bytes that the test writer (tests/wholefile_writer.cpp) writes as file `index`
// of its run: each file names itself and its run's tag, and a later file is larger
// than an earlier one.
inline QByteArray writerBytes(const QString &name, qsizetype index, const QString &tag = {})
{
    const QString text = tag.isEmpty() ? QStringLiteral("novo conteúdo de ") + name
                                       : QStringLiteral("novo conteúdo de ") + name + QStringLiteral(", ") + tag;
    return (text + u'\n').toUtf8().repeated(100 * (index + 1));
}
