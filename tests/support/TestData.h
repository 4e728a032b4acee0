#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Fixture files under tests/data, whose folder CTest passes in REDUCAOZ_TEST_DATA.
inline QString testDataPath(const QString &name)
{
    return qEnvironmentVariable("REDUCAOZ_TEST_DATA") + u'/' + name;
}

// A fiscal memory file of tests/data/fiscal-memory.
inline QString fiscalMemoryFile(const QString &name)
{
    return testDataPath(QStringLiteral("fiscal-memory/") + name);
}

// A file's bytes; empty when it cannot be read.
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
