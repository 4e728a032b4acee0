#pragma once

#include "support/TestData.h"

#include <QTest>
#include <QXmlStreamReader>

// An exported document's bytes, read by an XML parser as the receiving side reads
// it: one that is not well-formed XML fails the test that reads it. Empty when the
// file cannot be read.
inline QByteArray readDocument(const QString &path)
{
    const QByteArray bytes = readBytes(path);
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError()) {
        QTest::qFail(qPrintable(QStringLiteral("%1 is not well-formed XML: %2 (line %3, column %4)")
                                    .arg(path, reader.errorString())
                                    .arg(reader.lineNumber())
                                    .arg(reader.columnNumber())),
            __FILE__, __LINE__);
    }
    return bytes;
}

// The expected bytes of a document, from tests/data.
inline QByteArray golden(const char *name)
{
    return readDocument(testDataPath(QString::fromLatin1(name)));
}
