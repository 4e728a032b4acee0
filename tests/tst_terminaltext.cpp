/*
 * Runs texts through CommandLine::escapeControls, once as a QStringView and once as a QString, and
 * expects the same written form from both.
 */
#include "cli/CommandLine.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What the command line writes of a text read from a file: control and invisible
// format characters escaped, everything else as it is.
class TestTerminalText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsAreEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("printable ASCII") << u"QUILLBROOK AUTOMACAO 01"_s << u"QUILLBROOK AUTOMACAO 01"_s;
        QTest::newRow("Portuguese letters") << u"Redução Nº Fabricação"_s << u"Redução Nº Fabricação"_s;
        QTest::newRow("a character of two units") << u"a\U0001F600b"_s << u"a\U0001F600b"_s;
        // Tab and line break are escaped like other controls, so a text from a file cannot start a
        // new line.
        QTest::newRow("tab and line break after text") << u"abc\tde\nf"_s << u"abc\\x09de\\x0Af"_s;
        QTest::newRow("escape sequence") << u"\x1b[31mRED"_s << u"\\x1B[31mRED"_s;
        QTest::newRow("delete") << u"a\x7f"_s << u"a\\x7F"_s;
        QTest::newRow("C1 control") << u"a\u0085b"_s << u"a\\x85b"_s;
        QTest::newRow("soft hyphen") << u"a\u00ADb"_s << u"a\\xADb"_s;
        QTest::newRow("right-to-left override") << u"\u202Eabc"_s << u"\\u202Eabc"_s;
        // The surrogate pair counts as one character and gives one escape of five digits, not two
        // of four.
        QTest::newRow("format character of two units") << u"a\U000E0001"_s << u"a\\uE0001"_s;
        // Half a pair is no character, so it becomes U+FFFD and not an escape.
        QTest::newRow("lone surrogate") << u"a"_s + QChar(0xD800) + u"b"_s << u"a\uFFFDb"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void controlsAreEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(CommandLine::escapeControls(QStringView(text)), written);
        // Kept in a variable because its data pointer is compared below; equal pointers prove
        // shared storage.
        const QString escaped = CommandLine::escapeControls(text);
        QCOMPARE(escaped, written);
        // A text with nothing to escape is handed back, not copied.
        if (written == text && !text.isEmpty())
            QCOMPARE(escaped.constData(), text.constData());
    }
};

QTEST_GUILESS_MAIN(TestTerminalText)
#include "tst_terminaltext.moc"
