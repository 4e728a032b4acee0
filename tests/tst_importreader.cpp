#include "core/Errors.h"
#include "core/SystemReason.h"
#include "import/LineReader.h"
#include "import/RecordLayout.h"
#include "import/TotalizerCodes.h"
#include "support/ImportFixture.h"
#include "support/Locale.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#else
#include <QScopeGuard>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>

using namespace FiscalMemoryReader;
using namespace RecordLayout;
using namespace TotalizerCodes;
using Record = LineReader::Record;

namespace {

const QString Serial = u"QB0911BR000000275968"_s;
// Brand and model are exactly 20 characters, the full width of their columns, so no padding shows
// here. The shorter brands further down are filled with blanks to 20, because the staged text
// keeps them.
const QString Brand = u"QUILLBROOK AUTOMACAO"_s;
const QString Model = u"ECF-IF QB4000 VERS 2"_s;

// A staged reduction as stagedReduction() writes it, its gross sales given as the
// E12 line's digits and its dates as "yyyy-MM-dd"; user 01, ISSQN discounts, no
// additional memory, nothing said.
QString reduction(const QString &marca, const QString &cro, const QString &crz, const QString &tapeFirstCoo,
    const QString &grossSales, const QString &date, const QString &hora, const QString &cooReducao,
    const QString &serial = Serial, const QString &model = Model)
{
    return QStringList{marca, model, u"01"_s, cro, crz, tapeFirstCoo,
        TextForms::FormatAmount(*impliedCents(grossSales, E12::GrossSales)), serial, date, date, hora, cooReducao,
        u"S"_s, QString(), QString()}
        .join(u'|');
}

// A staged totalizer: category, rate, value, serial, CRZ, code.
QString totalizer(const QString &label, const QString &rate, const QString &valor, const QString &crz,
    const QString &code, const QString &serial = Serial)
{
    // valor is written as the table gives it back, without trailing zeros or thousands separators:
    // 12,50 is "12,5" and 100,00 is "100".
    return QStringList{label, rate, valor, serial, crz, code}.join(u'|');
}

// What two-reductions.txt stages: its last reduction first, each one's totalizers
// in the order of their lines.
const QStringList TwoReductions{
    reduction(Brand, u"000003"_s, u"000124"_s, QString(), u"00000123469135"_s, u"2018-07-27"_s,
        u"180512"_s, u"004600"_s),
    reduction(Brand, u"000003"_s, u"000123"_s, u"004400"_s, u"00000000020274"_s, u"2018-07-26"_s,
        u"143025"_s, u"004521"_s),
};
const QStringList TwoReductionsTotalizers{
    totalizer(u"Tributado ICMS"_s, u"18,00"_s, u"1234567,89"_s, u"000124"_s, u"01T1800"_s),
    totalizer(u"Substituição ICMS"_s, u"0,00"_s, u"123,45"_s, u"000124"_s, u"F1"_s),
    totalizer(u"Desconto ICMS"_s, u"0,00"_s, u"0,01"_s, u"000124"_s, u"DT"_s),
    totalizer(u"Tributado ICMS"_s, u"18,00"_s, u"100"_s, u"000123"_s, u"01T1800"_s),
    totalizer(u"Tributado ICMS"_s, u"07,00"_s, u"23,45"_s, u"000123"_s, u"02T0700"_s),
    totalizer(u"Tributado ISSQN"_s, u"05,00"_s, u"50"_s, u"000123"_s, u"03S0500"_s),
    totalizer(u"Substituição ICMS"_s, u"0,00"_s, u"12,5"_s, u"000123"_s, u"F1"_s),
    totalizer(u"Isento ICMS"_s, u"0,00"_s, u"3"_s, u"000123"_s, u"I1"_s),
    totalizer(u"Não icidencia"_s, u"0,00"_s, u"0,55"_s, u"000123"_s, u"N1"_s),
    totalizer(u"Substituição ISSQN"_s, u"0,00"_s, u"7"_s, u"000123"_s, u"FS1"_s),
    totalizer(u"Isento ISSQN"_s, u"0,00"_s, u"1,25"_s, u"000123"_s, u"IS1"_s),
    totalizer(u"Não Icidencia ISSQN"_s, u"0,00"_s, u"0,75"_s, u"000123"_s, u"NS1"_s),
    totalizer(u"OPNF"_s, u"0,00"_s, u"50"_s, u"000123"_s, u"OPNF"_s),
    totalizer(u"Cancelamento ICMS"_s, u"0,00"_s, u"1,99"_s, u"000123"_s, u"Can-T"_s),
    totalizer(u"Desconto ICMS"_s, u"0,00"_s, u"1,5"_s, u"000123"_s, u"DT"_s),
    totalizer(u"Acrescimo ICMS"_s, u"0,00"_s, u"1"_s, u"000123"_s, u"AT"_s),
    totalizer(u"Cancelamento ISSQN"_s, u"0,00"_s, u"0,5"_s, u"000123"_s, u"Can-S"_s),
    totalizer(u"Desconto ISSQN"_s, u"0,00"_s, u"0,25"_s, u"000123"_s, u"DS"_s),
    totalizer(u"Acrescimo ISSQN"_s, u"0,00"_s, u"0,1"_s, u"000123"_s, u"AS"_s),
};

// The same by identity: CRZ and gross sales of each reduction (stagedReductionKeys),
// CRZ, code and value of each totalizer (stagedTotalizerKeys).
const QStringList TwoReductionsKeys{u"000124|1.234.691,35"_s, u"000123|202,74"_s};
const QStringList Crz124Keys{u"000124|01T1800|1234567,89"_s, u"000124|F1|123,45"_s, u"000124|DT|0,01"_s};
const QStringList Crz123Keys{u"000123|01T1800|100"_s, u"000123|02T0700|23,45"_s, u"000123|03S0500|50"_s,
    u"000123|F1|12,5"_s, u"000123|I1|3"_s, u"000123|N1|0,55"_s, u"000123|FS1|7"_s, u"000123|IS1|1,25"_s,
    u"000123|NS1|0,75"_s, u"000123|OPNF|50"_s, u"000123|Can-T|1,99"_s, u"000123|DT|1,5"_s, u"000123|AT|1"_s,
    u"000123|Can-S|0,5"_s, u"000123|DS|0,25"_s, u"000123|AS|0,1"_s};

// The E12 line of one-line.txt, and the same with a field's columns (1-based start)
// holding other text.
const QByteArray OneReduction
    = "E12QB0911BR000000275968 ECF-IF QB4000 VERS 201000201000011000001201809022018090208000000000000000000S";
QByteArray withField(QByteArray line, qsizetype start, const QByteArray &text)
{
    return line.replace(start - 1, text.size(), text);
}

// Taking uchar lets values from 0x80 stand in the braces without a narrowing error where char is
// signed. Zero bytes are appended like the others, so a NUL stays in the result.
QByteArray bytes(std::initializer_list<uchar> list)
{
    QByteArray result;
    for (const uchar b : list)
        result.append(char(b));
    return result;
}

// Writes each UTF-16 unit as two bytes, so a character beyond U+FFFF comes out as its two
// surrogates in order. U+0D0A becomes 0A 0D in little endian and 0D 0A in big endian. No byte
// order mark is added; the callers put it in front.
QByteArray utf16(QStringView text, bool littleEndian)
{
    QByteArray result;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        result.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return result;
}

// Feeds the bytes in blocks of the given size to reader.
void feedInBlocks(LineReader &reader, const QByteArray &bytes, qsizetype blockSize)
{
    for (qsizetype at = 0; at < bytes.size(); at += blockSize)
        reader.feed(QByteArrayView(bytes).sliced(at, std::min(blockSize, bytes.size() - at)));
    reader.finish();
}

// "number text" of each line read from bytes fed in blocks of the given size.
QStringList readLines(const QByteArray &bytes, qsizetype blockSize, LineReader::Scan scan, qsizetype *count)
{
    QStringList lines;
    LineReader reader(
        [&lines](qsizetype number, Record, QStringView text) {
            lines << QString::number(number) + u' ' + text.toString();
        },
        scan);
    feedInBlocks(reader, bytes, blockSize);
    *count = reader.lineCount();
    return lines;
}

// Every scan of a block that this processor runs, which the reader's tests run each.
const QList<LineReader::Scan> Scans = LineReader::scans();

const char *scanName(LineReader::Scan scan)
{
    switch (scan) {
    case LineReader::Scan::Plain:
        return "plain";
    case LineReader::Scan::Sse2:
        return "SSE2";
    case LineReader::Scan::Avx2:
        return "AVX2";
    }
    return "?";
}

QString mixedLineMessage(int line)
{
    return u"Linha %1 do arquivo: caracteres em UTF-8 e bytes que não são UTF-8 na mesma linha. O arquivo mistura "
           u"codificações e não pode ser lido."_s.arg(line);
}

// A device whose reading fails as a disk or a dropped share fails: the system's
// reason is left where the system leaves it, and the device says no more of it.
class FailingDevice : public QIODevice
{
public:
    QString reason; // the system's reason of the failed read, in our words

protected:
    qint64 readData(char *, qint64) override
    {
        errno = EIO;
        reason = SystemReason::sentenceEnd(SystemReason::ofLastCall());
        return -1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
};

} // namespace

// The choose column of commandReopensThenReads holds a function, which travels in a QVariant like
// the other columns. The macro needs global scope and has to precede its use in the class.
Q_DECLARE_METATYPE(std::function<QString(const QTemporaryDir &)>)

class TestImportReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        pinBrazilianLocale();
        QStringList names;
        for (const LineReader::Scan scan : Scans)
            names << QString::fromLatin1(scanName(scan));
        qInfo("scans of the line reader run here: %s", qPrintable(names.join(u", "_s)));
    }
    void cleanup() { pinBrazilianLocale(); }

    void stagesTheFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("reductions");
        QTest::addColumn<QStringList>("totalizers");
        QTest::addColumn<QString>("brand"); // of the last E01 line
        QTest::addColumn<int>("lines");

        // Every column at its place, brand and model in their 20 characters, values
        // with two implied decimals, every kind of code, reductions reversed; the
        // closing EAD line is read and passed over.
        QTest::newRow("two reductions, every code")
            << u"two-reductions.txt"_s << TwoReductions << TwoReductionsTotalizers << Brand << 25;

        const QString tagged = u"QBE12E13E01E10000007"_s;
        QTest::newRow("tags inside the serial number and the signature")
            << u"tags-inside-lines.txt"_s
            << QStringList{reduction(Brand, u"000001"_s, u"000007"_s, QString(), u"00000000001000"_s,
                   u"2018-08-01"_s, u"120000"_s, u"000050"_s, tagged)}
            << QStringList{totalizer(u"Isento ICMS"_s, u"0,00"_s, u"10"_s, u"000007"_s, u"I1"_s, tagged)} << Brand << 6;

        QTest::newRow("last line is a totalizer without a break")
            << u"last-line-totalizer.txt"_s
            << QStringList{reduction(Brand, u"000001"_s, u"000200"_s, QString(), u"00000000004200"_s,
                   u"2018-09-01"_s, u"080000"_s, u"000010"_s)}
            << QStringList{totalizer(u"Isento ICMS"_s, u"0,00"_s, u"42"_s, u"000200"_s, u"I1"_s)} << Brand << 3;

        // No E01 line: an empty brand.
        QTest::newRow("file of one line")
            << u"one-line.txt"_s
            << QStringList{reduction(QString(), u"000001"_s, u"000201"_s, QString(), u"00000000000000"_s,
                   u"2018-09-02"_s, u"080000"_s, u"000011"_s)}
            << QStringList{} << QString() << 1;

        QTest::newRow("brand and COO range of the latest lines before each reduction")
            << u"brand-and-coo-order.txt"_s
            << QStringList{reduction(u"SEGUNDA MARCA"_s, u"000001"_s, u"000003"_s, u"000151"_s,
                               u"00000000000300"_s, u"2018-01-03"_s, u"070000"_s, u"000199"_s),
                   reduction(u"PRIMEIRA MARCA"_s, u"000001"_s, u"000002"_s, u"000100"_s,
                       u"00000000000200"_s, u"2018-01-02"_s, u"070000"_s, u"000150"_s),
                   reduction(QString(), u"000001"_s, u"000001"_s, QString(), u"00000000000100"_s,
                       u"2018-01-01"_s, u"070000"_s, u"000001"_s)}
            << QStringList{} << u"SEGUNDA MARCA"_s << 8;

        // A COO the line cuts short is no COO.
        QTest::newRow("short E01, E10 and E12 lines")
            << u"short-lines.txt"_s
            << QStringList{reduction(QString(), u"000001"_s, u"000009"_s, QString(), u"00000000000001"_s,
                   u"2018-01-05"_s, u"070000"_s, u"000001"_s)}
            << QStringList{} << QString() << 4;

        const QString accented = u"AUTOMAÇÃO BRASÍLIA"_s;
        const QStringList accentedReduction{reduction(accented, u"000001"_s, u"000300"_s, QString(),
            u"00000000000099"_s, u"2018-10-10"_s, u"101010"_s, u"000001"_s)};
        const QStringList accentedTotalizer{
            totalizer(u"Não Icidencia ISSQN"_s, u"0,00"_s, u"0,99"_s, u"000300"_s, u"NS1"_s)};
        for (const char *file :
            {"windows-1252.txt", "utf8-bom.txt", "utf8-no-bom.txt", "utf16le-bom.txt", "utf16be-bom.txt"})
            QTest::newRow(file) << QString::fromLatin1(file) << accentedReduction << accentedTotalizer << accented << 4;
        // A line not read tells nothing of the encoding: the model's letter is one
        // character, and the columns after it stay in place.
        QTest::newRow("a byte that is not UTF-8 in an item, in UTF-8")
            << u"stray-byte-in-item.txt"_s
            << QStringList{reduction(accented, u"000001"_s, u"000300"_s, QString(), u"00000000000099"_s,
                   u"2018-10-10"_s, u"101010"_s, u"000001"_s, Serial, u"ECF-IF QB4000 VERSÃO"_s)}
            << accentedTotalizer << accented << 5;
    }
    void stagesTheFile()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, reductions);
        QFETCH(QStringList, totalizers);
        QFETCH(QString, brand);
        QFETCH(int, lines);

        // Blocks of one byte cut every mark, character and line; three bytes cut
        // UTF-16 units.
        for (const qsizetype blockSize : {qsizetype(1), qsizetype(3), DefaultBlockSize}) {
            ImportFixture f;
            const ImportSummary summary = f.import(file, blockSize);
            QCOMPARE(stagedReductions(f.staged), reductions);
            QCOMPARE(stagedTotalizers(f.staged), totalizers);
            QCOMPARE(f.brand(), brand);
            QCOMPARE(summary.lineCount, lines);
            QCOMPARE(summary.reductions, reductions.size());
            QCOMPARE(summary.totalizers, totalizers.size());
            QVERIFY(summary.showsChooser());
        }
    }

    // The amount is read from the digits, so the stored value does not depend on
    // the separators of the user's locale.
    void valuesIgnoreTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("pt_BR") << QLocale(QLocale::Portuguese, QLocale::Brazil);
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("de_CH") << QLocale(QLocale::German, QLocale::Switzerland);
    }
    void valuesIgnoreTheLocale()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        ImportFixture f;
        f.import(u"two-reductions.txt"_s);
        QList<Money> values;
        for (const StagedTotalizer &totalizer : f.staged.totalizersOf(f.staged.reduction(0)))
            values << totalizer.value;
        QCOMPARE(values, (QList<Money>{123456789_cents, 12345_cents, 1_cents}));
    }

    void totalizerCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("rate");
        QTest::newRow("ICMS 18%") << u"01T1800"_s << u"Tributado ICMS"_s << u"18,00"_s;
        QTest::newRow("ICMS 17% without the totalizer's number") << u"T1700"_s << u"Tributado ICMS"_s << u"17,00"_s;
        QTest::newRow("ISSQN 5%") << u"02S0500"_s << u"Tributado ISSQN"_s << u"05,00"_s;
        QTest::newRow("ISSQN 2% without the totalizer's number") << u"S0200"_s << u"Tributado ISSQN"_s << u"02,00"_s;
        QTest::newRow("blanks and controls trimmed") << u" \t01T1800 \r"_s << u"Tributado ICMS"_s << u"18,00"_s;
        QTest::newRow("F2") << u"F2"_s << u"Substituição ICMS"_s << u"0,00"_s;
        QTest::newRow("I3") << u"I3"_s << u"Isento ICMS"_s << u"0,00"_s;
        QTest::newRow("N1") << u"N1"_s << u"Não icidencia"_s << u"0,00"_s;
        QTest::newRow("FS1") << u"FS1"_s << u"Substituição ISSQN"_s << u"0,00"_s;
        QTest::newRow("IS2") << u"IS2"_s << u"Isento ISSQN"_s << u"0,00"_s;
        QTest::newRow("NS9") << u"NS9"_s << u"Não Icidencia ISSQN"_s << u"0,00"_s;
        QTest::newRow("OPNF") << u"OPNF"_s << u"OPNF"_s << u"0,00"_s;
        QTest::newRow("Can-T") << u"Can-T"_s << u"Cancelamento ICMS"_s << u"0,00"_s;
        QTest::newRow("AT") << u"AT"_s << u"Acrescimo ICMS"_s << u"0,00"_s;
        QTest::newRow("DT") << u"DT"_s << u"Desconto ICMS"_s << u"0,00"_s;
        QTest::newRow("DS") << u"DS"_s << u"Desconto ISSQN"_s << u"0,00"_s;
        QTest::newRow("Can-S") << u"Can-S"_s << u"Cancelamento ISSQN"_s << u"0,00"_s;
        QTest::newRow("AS") << u"AS"_s << u"Acrescimo ISSQN"_s << u"0,00"_s;
        QTest::newRow("Can-O") << u"Can-O"_s << u"Cancelamento Não Fiscal"_s << u"0,00"_s;
        QTest::newRow("DO") << u"DO"_s << u"Desconto Não Fiscal"_s << u"0,00"_s;
        QTest::newRow("AO") << u"AO"_s << u"Acrescimo Não Fiscal"_s << u"0,00"_s;
        QTest::newRow("IOF") << u"IOF"_s << u"IOF"_s << u"0,00"_s;
        QTest::newRow("letter n is no digit") << u"FSn"_s << QString() << u"0,00"_s;
        QTest::newRow("two digits") << u"F12"_s << QString() << u"0,00"_s;
        QTest::newRow("lower case") << u"f1"_s << QString() << u"0,00"_s;
        // Taxed codes are the tax letter and four digits of the rate, after two of the
        // totalizer's number or none.
        QTest::newRow("taxed code cut short") << u"01T18"_s << QString() << u"0,00"_s;
        QTest::newRow("short taxed code cut short") << u"T18"_s << QString() << u"0,00"_s;
        QTest::newRow("one digit of the number") << u"1T1800"_s << QString() << u"0,00"_s;
        QTest::newRow("a letter in the rate") << u"01T18A0"_s << QString() << u"0,00"_s;
        QTest::newRow("another tax letter") << u"01X1800"_s << QString() << u"0,00"_s;
        // A taxed totalizer has a rate.
        QTest::newRow("ICMS at 0000") << u"T0000"_s << QString() << u"0,00"_s;
        QTest::newRow("ISSQN at 0000") << u"S0000"_s << QString() << u"0,00"_s;
        QTest::newRow("ICMS at 0000 with the number") << u"01T0000"_s << QString() << u"0,00"_s;
        QTest::newRow("ICMS at 0,01 %") << u"T0001"_s << u"Tributado ICMS"_s << u"00,01"_s;
        QTest::newRow("empty") << QString() << QString() << u"0,00"_s;
    }
    void totalizerCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, category);
        QFETCH(QString, rate);
        QCOMPARE(RetornaTotalizadorCorretoImportado(code), category);
        QCOMPARE(RetornaAliquota(code), rate);
    }

    void datesDashed_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("dashed");
        QTest::newRow("26 July 2018") << u"20180726"_s << u"2018-07-26"_s;
        // The text is cut at fixed places and joined with dashes whatever its length, so a missing
        // part stays empty instead of raising an error. Whether the day exists is a matter for the
        // import, covered by badLineStagesNothing.
        QTest::newRow("six digits") << u"201807"_s << u"2018-07-"_s;
        QTest::newRow("empty") << QString() << u"--"_s;
    }
    void datesDashed()
    {
        QFETCH(QString, digits);
        QFETCH(QString, dashed);
        QCOMPARE(FormataData(digits), dashed);
    }

    // Lines of the four types read reach the sink decoded, numbered among all lines,
    // whatever the encoding and wherever the blocks end.
    void readsLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("count");

        const QByteArray utf8Mark = bytes({0xEF, 0xBB, 0xBF});
        const QByteArray leMark = bytes({0xFF, 0xFE});
        const QByteArray beMark = bytes({0xFE, 0xFF});
        const QString clef = u"\U0001D11E"_s; // a surrogate pair in UTF-16

        QTest::newRow("CR LF, lone CR, lone LF")
            << "E01\r\nE10\rE12\nE13"_ba << 3 << QStringList{u"1 E01"_s, u"2 E10"_s, u"3 E12"_s, u"4 E13"_s} << 4;
        QTest::newRow("break at the end adds no line") << "E12\r\n"_ba << 2 << QStringList{u"1 E12"_s} << 1;
        QTest::newRow("CR at the end of the file") << "E01\r"_ba << 2 << QStringList{u"1 E01"_s} << 1;
        QTest::newRow("empty lines count") << "\r\n\n\r"_ba << 1 << QStringList{} << 3;
        QTest::newRow("CR CR LF") << "E01\r\r\nE13"_ba << 4 << QStringList{u"1 E01"_s, u"3 E13"_s} << 3;
        QTest::newRow("LF CR is two breaks") << "E01\n\rE13"_ba << 4 << QStringList{u"1 E01"_s, u"3 E13"_s} << 3;
        QTest::newRow("empty file") << QByteArray() << 1 << QStringList{} << 0;
        QTest::newRow("other types are passed over")
            << "E14E12\r\nE1\r\nEAD\r\ne12\r\n E12\r\nE120\r\nE02"_ba << 5 << QStringList{u"6 E120"_s} << 7;
        QTest::newRow("kept to the last column read") << "E13"_ba + QByteArray(200, 'x') + "\r\nE01"_ba << 64
                                                      << QStringList{u"1 E13"_s + QString(98, u'x'), u"2 E01"_s} << 2;
        QTest::newRow("a line of many blocks is passed over")
            << "E14"_ba + QByteArray(5000, 'x') + "\r\nE12"_ba << 16 << QStringList{u"2 E12"_s} << 2;
        QTest::newRow("a line cut across two blocks")
            << "E12ABCDEF\r\nE13"_ba << 6 << QStringList{u"1 E12ABCDEF"_s, u"2 E13"_s} << 2;
        QTest::newRow("a type cut across two blocks")
            << "E01\r\nE13X"_ba << 6 << QStringList{u"1 E01"_s, u"2 E13X"_s} << 2;
        QTest::newRow("CR ending a block, LF starting the next")
            << "E01\r\nE13"_ba << 4 << QStringList{u"1 E01"_s, u"2 E13"_s} << 2;

        // No letter here is followed by bytes that would make it a UTF-8 character.
        QTest::newRow("Windows-1252") << "E01"_ba + bytes({0x80, 0x8A, 0x9F, 0x81, 0xC7, 0xE3}) << 4
                                      << QStringList{u"1 E01€ŠŸ\u0081Çã"_s} << 1;
        // Without a mark, the lines read tell: UTF-8 when every character outside ASCII
        // in their columns read is well formed in it; Windows-1252 otherwise.
        QTest::newRow("UTF-8 without a mark") << "E01"_ba + bytes({0xC3, 0xA7}) << 4 << QStringList{u"1 E01ç"_s} << 1;
        QTest::newRow("UTF-8 without a mark, lines in their order")
            << "E12x\r\nE01"_ba + QString(u"ç"_s + clef).toUtf8() + "\r\nE13y\r\nE14"_ba + bytes({0xC3, 0xA3}) << 5
            << QStringList{u"1 E12x"_s, u"2 E01ç"_s + clef, u"3 E13y"_s} << 4;
        QTest::newRow("a Windows-1252 byte in a line not read")
            << "E01"_ba + bytes({0xC3, 0xA7}) + "\r\nE14"_ba + bytes({0xC7}) + "\r\nE12"_ba << 4
            << QStringList{u"1 E01ç"_s, u"3 E12"_s} << 3;
        QTest::newRow("a UTF-8 character in a line not read")
            << "E01"_ba + bytes({0xC7}) + "\r\nE14"_ba + bytes({0xC3, 0xA7}) + "\r\nE12"_ba << 4
            << QStringList{u"1 E01Ç"_s, u"3 E12"_s} << 3;
        QTest::newRow("Windows-1252 past the columns read of a UTF-8 line")
            << "E01"_ba + QString(u"ç"_s.repeated(98)).toUtf8() + bytes({0xC7}) + "\r\nE12"_ba + bytes({0xC3, 0xA3})
            << 64 << QStringList{u"1 E01"_s + u"ç"_s.repeated(98), u"2 E12ã"_s} << 2;
        QTest::newRow("Windows-1252 past the columns read of an ASCII line")
            << "E01"_ba + QByteArray(98, 'x') + bytes({0xC7}) + "\r\nE12"_ba + bytes({0xC3, 0xA3}) << 64
            << QStringList{u"1 E01"_s + QString(98, u'x'), u"2 E12ã"_s} << 2;
        QTest::newRow("UTF-8 past the columns read of a Windows-1252 line")
            << "E01"_ba + QByteArray(98, char(0xC7)) + bytes({0xC3, 0xA7}) + "\r\nE12"_ba + bytes({0xE3}) << 64
            << QStringList{u"1 E01"_s + u"Ç"_s.repeated(98), u"2 E12ã"_s} << 2;
        QTest::newRow("bytes after the NUL do not count")
            << "E01"_ba + bytes({0xC3, 0xA7, 0x00, 0xC7}) << 3 << QStringList{u"1 E01ç"_s} << 1;
        QTest::newRow("an overlong form is no UTF-8")
            << "E01"_ba + bytes({0xC0, 0xAF}) << 2 << QStringList{u"1 E01À¯"_s} << 1;
        QTest::newRow("above U+10FFFF is no UTF-8")
            << "E01"_ba + bytes({0xF4, 0x90, 0x80, 0x80}) << 2 << QStringList{u"1 E01ô\u0090€€"_s} << 1;
        QTest::newRow("a surrogate is no UTF-8")
            << "E01"_ba + bytes({0xED, 0xA0, 0x80}) << 2 << QStringList{u"1 E01í €"_s} << 1;
        QTest::newRow("UTF-8 mark cut across blocks") << utf8Mark + "E01\r\nE12"_ba + QString(u"ç"_s + clef).toUtf8()
                                                      << 2 << QStringList{u"1 E01"_s, u"2 E12ç"_s + clef} << 2;
        QTest::newRow("UTF-8 character cut across blocks") << utf8Mark + "E01"_ba + clef.toUtf8() + "ç\r\nE12"_ba << 7
                                                           << QStringList{u"1 E01"_s + clef + u"ç"_s, u"2 E12"_s} << 2;
        QTest::newRow("a later mark is text") << utf8Mark + "E01"_ba + utf8Mark + "\r\n"_ba + utf8Mark + "E12"_ba << 5
                                              << QStringList{u"1 E01\uFEFF"_s} << 2;
        QTest::newRow("two bytes of a UTF-8 mark are Windows-1252") << bytes({0xEF, 0xBB}) << 1 << QStringList{} << 1;

        QTest::newRow("UTF-16 LE mark cut across blocks")
            << leMark + utf16(u"E01ç\r\nE12", true) << 1 << QStringList{u"1 E01ç"_s, u"2 E12"_s} << 2;
        QTest::newRow("UTF-16 BE") << beMark + utf16(u"E01ç\r\nE12", false) << 3 << QStringList{u"1 E01ç"_s, u"2 E12"_s}
                                   << 2;
        QTest::newRow("UTF-16 surrogate pair cut across blocks")
            << leMark + utf16(u"E01"_s + clef + u"\nE12"_s, true) << 9 << QStringList{u"1 E01"_s + clef, u"2 E12"_s}
            << 2;
        QTest::newRow("UTF-16 CR ending a block, LF starting the next")
            << leMark + utf16(u"E01\r\nE13", true) << 10 << QStringList{u"1 E01"_s, u"2 E13"_s} << 2;
        QTest::newRow("UTF-16 unit holding the bytes of CR and LF")
            << leMark + utf16(u"E01\u0D0A\r\nE12", true) << 3 << QStringList{u"1 E01\u0D0A"_s, u"2 E12"_s} << 2;
        QTest::newRow("UTF-16 cut in a character")
            << leMark + utf16(u"E01", true) + "F"_ba << 2 << QStringList{u"1 E01\uFFFD"_s} << 1;
        QTest::newRow("UTF-16 mark alone") << beMark << 1 << QStringList{} << 0;

        QTest::newRow("NUL ends the text") << QByteArray("E12\0E13\r\nE01", 12) << 2 << QStringList{u"1 E12"_s} << 1;
        QTest::newRow("NUL after a long run of text")
            << "E12"_ba + QByteArray(40, 'x') + QByteArray(1, '\0') + "\r\nE13"_ba << 16
            << QStringList{u"1 E12"_s + QString(40, u'x')} << 1;
        // Long runs of text are looked at many bytes at a time: a break or a byte
        // outside ASCII anywhere in them counts as in a short line.
        for (const int at : {15, 16, 17, 31, 32, 33, 63, 64, 65}) {
            QTest::addRow("lone CR after %d bytes of a line passed over", at)
                << "E14"_ba + QByteArray(at, 'x') + "\rE12"_ba + QByteArray(at, 'y') + "\r\nE13\n"_ba << 16
                << QStringList{u"2 E12"_s + QString(std::min(at, 98), u'y'), u"3 E13"_s} << 3;
            // At that byte of the block, with lines after it to keep the scan going.
            QTest::addRow("NUL at byte %d of a block", at)
                << "E12"_ba + QByteArray(at - 3, 'y') + '\0' + "\r\nE13"_ba.repeated(40) << 16
                << QStringList{u"1 E12"_s + QString(at - 3, u'y')} << 1;
            QTest::addRow("UTF-8 after %d bytes of ASCII", at)
                << "E14"_ba + QByteArray(at, 'x') + "\xC3\xA7\r\nE01\xC3\xA7"_ba << 16
                << QStringList{u"2 E01ç"_s} << 2;
        }
        QTest::newRow("NUL in UTF-16 BE") << beMark + utf16(u"E01\0E12"_s, false) << 3 << QStringList{u"1 E01"_s} << 1;
    }
    void readsLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, blockSize);
        QFETCH(QStringList, lines);
        QFETCH(int, count);

        // The row's own blocks, then every other small size and the usual one, with
        // each scan.
        for (const LineReader::Scan scan : Scans) {
            for (const qsizetype size : std::array<qsizetype, 8>{blockSize, 1, 2, 3, 5, 7, 16, DefaultBlockSize}) {
                qsizetype found = 0;
                const QStringList read = readLines(bytes, size, scan, &found);
                if (read != lines || found != count)
                    qWarning("blocks of %lld bytes, %s scan", qlonglong(size), scanName(scan));
                QCOMPARE(read, lines);
                QCOMPARE(found, count);
            }
        }
    }

    // A NUL ends the text; the lines after its own are counted, in every encoding
    // and wherever the blocks end, so that a file cut short can be told.
    void linesAfterTheTextEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("endLine");
        QTest::addColumn<int>("after");
        QTest::newRow("no NUL") << "E01\r\nE12"_ba << 0 << 0;
        QTest::newRow("NUL inside the last line") << "E12\0E13"_ba << 1 << 0;
        QTest::newRow("NUL padding after the last break") << "E12\r\n\0\0\0"_ba << 2 << 0;
        QTest::newRow("NUL padding with a break") << "E12\r\n\0\0\r\n"_ba << 2 << 0;
        QTest::newRow("rest of the line and two lines") << "E01\r\nE12\0x\r\nE13\r\n\r\nE13"_ba << 2 << 3;
        QTest::newRow("NUL at a line's start, CR and LF alone") << "E01\r\n\0E12\rE13\nE13"_ba << 2 << 2;
        QTest::newRow("NUL in a run of text")
            << "E14"_ba + QByteArray(70, 'x') + QByteArray(1, '\0') + "\r\nE13"_ba << 1 << 1;
        QTest::newRow("UTF-16 LE") << bytes({0xFF, 0xFE}) + utf16(u"E01\r\nE12\0\r\nE13\r\nE13"_s, true) << 2 << 2;
        QTest::newRow("UTF-16 BE, a break at the end")
            << bytes({0xFE, 0xFF}) + utf16(u"E01\0\nE12\n"_s, false) << 1 << 1;
        QTest::newRow("UTF-8 without a mark") << "E01"_ba + bytes({0xC3, 0xA7, 0x00}) + "\nE12"_ba << 1 << 1;
    }
    void linesAfterTheTextEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, endLine);
        QFETCH(int, after);
        for (const LineReader::Scan scan : Scans) {
            for (const qsizetype size : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), DefaultBlockSize}) {
                LineReader reader([](qsizetype, Record, QStringView) {}, scan);
                feedInBlocks(reader, bytes, size);
                if (reader.textEndLine() != endLine || reader.linesAfterTextEnd() != after)
                    qWarning("blocks of %lld bytes, %s scan", qlonglong(size), scanName(scan));
                QCOMPARE(reader.textEndLine(), endLine);
                QCOMPARE(reader.linesAfterTextEnd(), after);
            }
        }
    }

    // A file without a mark whose lines read are in UTF-8 and in bytes that are not
    // has no one reading: it is refused at the line that shows it, naming the one
    // that showed the other encoding, wherever the blocks end. A file marked UTF-8
    // whose lines read hold other bytes is refused the same way.
    void mixedEncodingsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QString mixed = u"O arquivo mistura codificações e não pode ser lido."_s;
        const QByteArray cedilla = bytes({0xC3, 0xA7});
        QTest::newRow("a line not UTF-8 after a UTF-8 line")
            << "E01"_ba + cedilla + "\r\nE14\r\nE12"_ba + bytes({0xC7})
            << u"Linha 3 do arquivo: bytes que não são UTF-8, num arquivo cuja linha 1 está em UTF-8. "_s + mixed;
        QTest::newRow("a UTF-8 line after a line not UTF-8")
            << "E13"_ba + bytes({0xC7}) + "\r\nE12\r\nE10"_ba + cedilla
            << u"Linha 3 do arquivo: caracteres em UTF-8, num arquivo cuja linha 1 tem bytes que não são UTF-8. "_s
                + mixed;
        QTest::newRow("both in one line") << "E12"_ba + bytes({0xC7}) + cedilla << mixedLineMessage(1);
        // The columns read are characters: the 50th UTF-8 letter ends at byte 103.
        QTest::newRow("both in the columns read of a long line")
            << "E01"_ba + cedilla.repeated(50) + bytes({0xC7}) << mixedLineMessage(1);
        QTest::newRow("a sequence cut off by the end") << "E01"_ba + cedilla + bytes({0xC3}) << mixedLineMessage(1);
        QTest::newRow("a sequence cut off by a break")
            << "E01"_ba + cedilla + bytes({0xE3, 0x81}) + "\r\n"_ba + bytes({0x81}) << mixedLineMessage(1);
        const QByteArray utf8Mark = bytes({0xEF, 0xBB, 0xBF});
        const QString marked = u"bytes que não são UTF-8, num arquivo marcado como UTF-8. "_s + mixed;
        QTest::newRow("a byte not UTF-8 in a file marked UTF-8")
            << utf8Mark + "E01"_ba + cedilla + "\r\nE12"_ba + bytes({0xC7}) << u"Linha 2 do arquivo: "_s + marked;
        QTest::newRow("a marked file of Windows-1252 alone")
            << utf8Mark + "E01AUTOMA"_ba + bytes({0xC7, 0xC3}) + "O"_ba << u"Linha 1 do arquivo: "_s + marked;
    }
    void mixedEncodingsAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        for (const qsizetype size : {qsizetype(1), qsizetype(2), qsizetype(3), DefaultBlockSize}) {
            LineReader reader([](qsizetype, Record, QStringView) {});
            try {
                feedInBlocks(reader, bytes, size);
                QFAIL("no error raised");
            } catch (const FileContentError &error) {
                QCOMPARE(error.message(), message);
            }
        }
    }

    // The code page's published mapping for the bytes where it is not Latin-1; the
    // five it leaves undefined decode as Windows decodes them.
    void windows1252_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("codePoint");
        // Entry 0 is byte 0x80 and entry 31 is 0x9F. The undefined bytes 0x81, 0x8D, 0x8F, 0x90
        // and 0x9D map to the code point of the same number.
        const std::array<int, 32> mapping{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
            0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
        for (int byte = 0x80; byte < 0xA0; ++byte) {
            const int codePoint = mapping.at(byte - 0x80);
            QTest::addRow("0x%X to U+%04X", byte, codePoint) << byte << codePoint;
        }
        // These include the bytes on either side of the special range, 0x7F and 0xA0. 0x00 is
        // decoded like the rest: it is the reading of lines that ends the text at a NUL, not this
        // function.
        for (const int byte : {0x00, 0x41, 0x7F, 0xA0, 0xC7, 0xE3, 0xFF})
            QTest::addRow("0x%X as in Latin-1", byte) << byte << byte;
    }
    void windows1252()
    {
        QFETCH(int, byte);
        QFETCH(int, codePoint);
        QCOMPARE(LineReader::fromWindows1252(QByteArray(1, char(byte))), QString(QChar(codePoint)));
    }

    // A bad line stops the import with the line and the text found: a value that is
    // not 13 digits, a CRZ that is no number, a date of the reduction or of issue that
    // is no day of the calendar or none a fiscal printer wrote. Nothing of that file
    // is staged, its brand included.
    void badLineStagesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const auto file = [](const QString &name) { return readBytes(fiscalMemoryFile(name)); };
        const auto value = [](const char *text) {
            return u"Linha 7 do arquivo: valor \"%1\" do totalizador não é um número de 13 dígitos."_s.arg(
                QLatin1StringView(text));
        };
        const auto date = [](const char *what, const char *text) {
            return u"Linha 4 do arquivo: %1 \"%2\" da redução não é uma data do calendário."_s.arg(
                QString::fromUtf8(what), QLatin1StringView(text));
        };
        QTest::newRow("letter") << file(u"value-with-letter.txt"_s) << value("00000000123A5");
        QTest::newRow("blank inside") << file(u"value-with-blank.txt"_s) << value("000000 012345");
        QTest::newRow("sign") << file(u"value-with-sign.txt"_s) << value("-000000012345");
        QTest::newRow("too short") << file(u"value-too-short.txt"_s) << value("12345");
        QTest::newRow("line ends before the value") << file(u"value-missing.txt"_s) << value("");
        QTest::newRow("month 13") << file(u"date-month-13.txt"_s) << date("data", "20181311");
        QTest::newRow("30 February") << file(u"date-30-february.txt"_s) << date("data", "20180230");
        QTest::newRow("zeros") << file(u"date-zeros.txt"_s) << date("data", "00000000");
        QTest::newRow("blank date of issue") << file(u"issue-date-blanks.txt"_s) << date("data de emissão", "        ");
        QTest::newRow("line ends before the dates") << file(u"date-missing.txt"_s) << date("data", "");
        // Read in either encoding, some of the line's letters would be wrong; the
        // model's, read as Windows-1252, would shift the dates.
        QTest::newRow("a brand in UTF-8 and Windows-1252") << file(u"stray-byte-in-brand.txt"_s) << mixedLineMessage(1);
        QTest::newRow("a model in UTF-8 and Windows-1252") << file(u"stray-byte-in-model.txt"_s) << mixedLineMessage(2);

        const auto outside = [](const char *what, const char *day) {
            return u"Linha 2 do arquivo: %1 %2 da redução não está entre 01/01/1990 e 31/12/2099."_s.arg(
                QString::fromUtf8(what), QLatin1StringView(day));
        };
        const QByteArray before = "E01\r\n"_ba;
        QTest::newRow("a day before 1990")
            << before + withField(OneReduction, 65, "19891231") << outside("data", "31/12/1989");
        QTest::newRow("issued after 2099")
            << before + withField(OneReduction, 73, "21000101") << outside("data de emissão", "01/01/2100");
        QTest::newRow("year 0218") << before + withField(OneReduction, 65, "02180728") << outside("data", "28/07/0218");

        const auto crz = [](int line, const char *of, const char *text) {
            return u"Linha %1 do arquivo: CRZ \"%2\" %3 não é um número."_s.arg(
                QString::number(line), QLatin1StringView(text), QString::fromUtf8(of));
        };
        QTest::newRow("a letter in the CRZ") << withField(OneReduction, 47, "12A456") << crz(1, "da redução", "12A456");
        QTest::newRow("a blank CRZ") << withField(OneReduction, 47, "      ") << crz(1, "da redução", "      ");
        const QByteArray totalizer = "E13QB0911BR000000275968 ECF-IF QB4000 VERS 201000201I1     0000000000100"_ba;
        QTest::newRow("a totalizer's CRZ with a sign")
            << OneReduction + "\r\n" + withField(totalizer, 47, "-00201") << crz(2, "do totalizador", "-00201");
    }
    void badLineStagesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        for (const qsizetype blockSize : {qsizetype(1), DefaultBlockSize}) {
            ImportFixture f;
            f.import(u"one-line.txt"_s);
            const QStringList reductions = stagedReductions(f.staged);
            QBuffer file;
            file.setData(bytes);
            QVERIFY(file.open(QIODevice::ReadOnly));
            try {
                stage(file, f.staged, {.blockSize = blockSize});
                QFAIL("no error raised");
            } catch (const ReducaoError &error) {
                QCOMPARE(error.message(), message);
            }
            QCOMPARE(stagedReductions(f.staged), reductions);
            QVERIFY(!f.staged.brand());
        }
    }

    // A read that fails is told with the system's reason in Portuguese, not in the
    // device's English, and stages nothing.
    void failedReadIsToldInOurWords()
    {
        ImportFixture f;
        f.import(u"one-line.txt"_s);
        const QStringList reductions = stagedReductions(f.staged);
        FailingDevice device;
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        try {
            stage(device, f.staged);
            QFAIL("no error raised");
        } catch (const ReducaoError &error) {
            QVERIFY(!device.reason.isEmpty());
            QCOMPARE(error.message(), u"Não foi possível ler o arquivo \"\": %1"_s.arg(device.reason));
            QVERIFY(!error.message().contains(device.errorString()));
        }
        QCOMPARE(stagedReductions(f.staged), reductions);
    }

    // The first and the last day a fiscal printer can have written are staged.
    void printersYearsAreStaged_data()
    {
        QTest::addColumn<QByteArray>("date");
        QTest::newRow("1 January 1990") << "19900101"_ba;
        QTest::newRow("31 December 2099") << "20991231"_ba;
    }
    void printersYearsAreStaged()
    {
        QFETCH(QByteArray, date);
        QBuffer file;
        file.setData(withField(withField(OneReduction, 65, date), 73, date));
        QVERIFY(file.open(QIODevice::ReadOnly));
        StagedFile staged;
        stage(file, staged);
        QCOMPARE(staged.reductionCount(), 1);
        QCOMPARE(staged.reduction(0).date, QDate::fromString(QString::fromLatin1(date), u"yyyyMMdd"_s));
        QCOMPARE(staged.reduction(0).issueDate, staged.reduction(0).date);
    }

    // A file without a single reduction or totalizer line is no fiscal memory file
    // to take: nothing is staged, the brand stays, the grid stays.
    void fileWithoutReductionsStagesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("lines");
        QTest::newRow("empty") << QByteArray() << qsizetype(0);
        QTest::newRow("binary") << bytes({0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0}) + "E12E13"_ba << qsizetype(1);
        QTest::newRow("UTF-16 without a mark") << readBytes(fiscalMemoryFile(u"utf16le-no-bom.txt"_s)) << qsizetype(1);
        QTest::newRow("identification only")
            << readBytes(fiscalMemoryFile(u"identification-only.txt"_s)) << qsizetype(3);
    }
    void fileWithoutReductionsStagesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, lines);
        ImportFixture f;
        f.import(u"two-reductions.txt"_s);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"arquivo.txt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();

        const ImportSummary summary = importFile(path, f.staged);
        QVERIFY(!summary.holdsReductions);
        QVERIFY(!summary.showsChooser());
        QCOMPARE(summary.lineCount, lines);
        QCOMPARE(stagedReductions(f.staged), TwoReductions);
        QCOMPARE(stagedTotalizers(f.staged), TwoReductionsTotalizers);
        QCOMPARE(f.brand(), Brand);
    }

#ifdef Q_OS_UNIX
    // A pipe or a device is refused before it is opened: a pipe would wait for a
    // writer forever.
    void onlyRegularFilesAreRead_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("a named pipe") << true;
        QTest::newRow("a device") << false;
    }
    void onlyRegularFilesAreRead()
    {
        QFETCH(bool, pipe);
        QTemporaryDir dir;
        QString path = u"/dev/zero"_s;
        if (pipe) {
            path = dir.filePath(u"canal"_s);
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        ImportFixture f;
        try {
            importFile(path, f.staged);
            QFAIL("no error raised");
        } catch (const ReducaoError &error) {
            QCOMPARE(error.message(), u"O arquivo \"%1\" não pode ser lido: não é um arquivo comum."_s.arg(path));
        }
        QCOMPARE(f.staged.reductionCount(), 0);
    }
#endif

#ifdef Q_OS_WIN
    // A file that another program holds open without sharing it (a download of the
    // fiscal memory still being written, say) is told as in use.
    void fileInUseIsTold()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"em uso.txt"_s);
        QVERIFY(QFile::copy(fiscalMemoryFile(u"two-reductions.txt"_s), path));
        int held = -1;
        QCOMPARE(_wsopen_s(&held, reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), _O_RDWR,
                     _SH_DENYRW, _S_IREAD | _S_IWRITE),
            0);
        const auto release = qScopeGuard([held] { _close(held); });
        ImportFixture f;
        try {
            importFile(path, f.staged);
            QFAIL("no error raised");
        } catch (const ReducaoError &error) {
            QCOMPARE(error.message(), u"Não foi possível abrir o arquivo \"%1\": o arquivo ou a pasta está em uso."_s.arg(
                                          QDir::toNativeSeparators(path)));
        }
        QCOMPARE(f.staged.reductionCount(), 0);
    }
#endif

    // A reduction is its serial number and CRZ, a totalizer those and its code; the
    // last line read wins, in one file and over earlier imports.
    void oneRowPerIdentity_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("reductions");
        QTest::addColumn<QStringList>("totalizers");
        QTest::addColumn<qsizetype>("replaced");

        QTest::newRow("a file holding its reductions twice")
            << QStringList{u"two-downloads-joined.txt"_s} << TwoReductionsKeys << Crz124Keys + Crz123Keys
            << qsizetype(0);
        // The first copy's F1 has no later line: it stays.
        QTest::newRow("the last line of a reduction in a file wins")
            << QStringList{u"reduction-twice-last-wins.txt"_s} << QStringList{u"000124|20,00"_s}
            << QStringList{u"000124|F1|3"_s, u"000124|01T1800|20"_s} << qsizetype(0);
        const QStringList readAgain{u"000124|01T1800|150"_s, u"000124|I1|50"_s};
        QTest::newRow("a reduction read again replaces itself and all its totalizers")
            << QStringList{u"two-reductions.txt"_s, u"reduction-read-again.txt"_s}
            << QStringList{u"000125|70,00"_s, u"000124|200,00"_s, TwoReductionsKeys.at(1)}
            << QStringList{u"000125|01T1800|70"_s} + readAgain + Crz123Keys << qsizetype(1);
        QTest::newRow("totalizer lines ahead of their reduction's line")
            << QStringList{u"two-reductions.txt"_s, u"totalizers-before-reduction.txt"_s}
            << QStringList{u"000124|200,00"_s, TwoReductionsKeys.at(1)} << readAgain + Crz123Keys << qsizetype(1);
        // DT gets its new value in place; F2 is a totalizer of its own beside F1,
        // after those staged before; the reduction never staged has no totalizers.
        QTest::newRow("totalizer lines alone replace by code")
            << QStringList{u"two-reductions.txt"_s, u"totalizers-alone.txt"_s} << TwoReductionsKeys
            << QStringList{u"000124|01T1800|1234567,89"_s, u"000124|F1|123,45"_s, u"000124|DT|0,02"_s, u"000124|F2|5"_s}
                + Crz123Keys
            << qsizetype(0);
        QTest::newRow("a reduction read after its totalizers alone")
            << QStringList{u"totalizers-alone.txt"_s, u"two-reductions.txt"_s} << TwoReductionsKeys
            << Crz124Keys + Crz123Keys << qsizetype(0);
    }
    void oneRowPerIdentity()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, reductions);
        QFETCH(QStringList, totalizers);
        QFETCH(qsizetype, replaced);

        ImportFixture f;
        ImportSummary summary;
        for (const QString &file : files)
            summary = f.import(file);
        QCOMPARE(stagedReductionKeys(f.staged), reductions);
        QCOMPARE(stagedTotalizerKeys(f.staged), totalizers);
        QCOMPARE(summary.replacedReductions, replaced);
        // Each reduction is found by its identity.
        for (qsizetype row = 0; row < f.staged.reductionCount(); ++row)
            QCOMPARE(f.staged.rowOf(f.staged.reduction(row).id), row);
    }

    // The callback hears the share of the file read after every block; a cancel,
    // even after the last block, stages nothing.
    // The progress is told after the first block, then once its interval has passed,
    // and after the last block.
    void progressAndCancel_data()
    {
        QTest::addColumn<int>("interval"); // ms; 0: after every block
        QTest::addColumn<int>("cancelAt"); // the call that cancels; 0: none, -1: the last
        for (const int interval : {0, 3'600'000}) {
            const QByteArray every = interval == 0 ? "every block" : "an hour between";
            QTest::addRow("%s, not cancelled", every.constData()) << interval << 0;
            QTest::addRow("%s, cancelled after the first block", every.constData()) << interval << 1;
            QTest::addRow("%s, cancelled after the last block", every.constData()) << interval << -1;
        }
    }
    void progressAndCancel()
    {
        QFETCH(int, interval);
        QFETCH(int, cancelAt);
        ImportFixture f;
        f.import(u"one-line.txt"_s);
        const QStringList reductions = stagedReductions(f.staged);

        const QString path = fiscalMemoryFile(u"two-reductions.txt"_s);
        constexpr qsizetype BlockSize = 100;
        const qsizetype blocks = (QFileInfo(path).size() + BlockSize - 1) / BlockSize;
        QVERIFY(blocks > 2);
        // With an hour between, only the first block and the last are told.
        const qsizetype calls = interval == 0 ? blocks : 2;
        const int cancelling = cancelAt < 0 ? int(calls) : cancelAt;
        QList<double> shares;
        ReadOptions options{BlockSize, [&](double share) {
                                shares << share;
                                return shares.size() == cancelling ? Progress::Cancel : Progress::Continue;
                            }};
        options.progressInterval = std::chrono::milliseconds(interval);
        const ImportSummary summary = importFile(path, f.staged, options);

        QCOMPARE(shares.size(), cancelAt == 0 ? calls : cancelling);
        QVERIFY(std::is_sorted(shares.cbegin(), shares.cend()));
        QCOMPARE(summary.cancelled, cancelAt != 0);
        QCOMPARE(summary.showsChooser(), cancelAt == 0);
        if (cancelAt == 0) {
            QCOMPARE(shares.last(), 1.0);
            QCOMPARE(stagedReductions(f.staged), TwoReductions + reductions);
            return;
        }
        QCOMPARE(stagedReductions(f.staged), reductions);
        QVERIFY(!f.staged.brand());
    }

    // A file that cannot be opened, or holds nothing of a reduction, leaves what was
    // staged as it was.
    void fileThatCannotBeTakenChangesNothing_data()
    {
        QTest::addColumn<std::function<QString(const QTemporaryDir &)>>("choose");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<qsizetype>("lines");

        using Choose = std::function<QString(const QTemporaryDir &)>;
        QTest::newRow("empty file") << Choose([](const QTemporaryDir &dir) {
            QFile file(dir.filePath(u"vazio.txt"_s));
            file.open(QIODevice::WriteOnly);
            return file.fileName();
        }) << false << qsizetype(0);
        QTest::newRow("only a break") << Choose([](const QTemporaryDir &dir) {
            QFile file(dir.filePath(u"quebra.txt"_s));
            file.open(QIODevice::WriteOnly);
            file.write("\r\n");
            return file.fileName();
        }) << false << qsizetype(1);
        QTest::newRow("missing file") << Choose([](const QTemporaryDir &dir) {
            return dir.filePath(u"não existe.txt"_s);
        }) << true << qsizetype(0);
        QTest::newRow("a folder") << Choose([](const QTemporaryDir &dir) { return dir.path(); }) << true
                                  << qsizetype(0);
    }
    void fileThatCannotBeTakenChangesNothing()
    {
        QFETCH(std::function<QString(const QTemporaryDir &)>, choose);
        QFETCH(bool, fails);
        QFETCH(qsizetype, lines);

        QTemporaryDir dir;
        ImportFixture f;
        f.import(u"two-reductions.txt"_s);
        ImportSummary summary;
        const QString path = choose(dir);
        try {
            summary = importFile(path, f.staged);
            QVERIFY2(!fails, "no error raised");
        } catch (const ReducaoError &raised) {
            QVERIFY(fails);
            // The file's name and the system's reason, in the program's own words.
            const QString named = u"Não foi possível abrir o arquivo \"%1\": "_s.arg(QDir::toNativeSeparators(path));
            const QString reason
                = QFileInfo(path).isDir() ? u"esse nome é de uma pasta."_s : u"o arquivo ou a pasta não existe."_s;
            QCOMPARE(raised.message(), named + reason);
        }
        QCOMPARE(summary.lineCount, lines);
        QVERIFY(!summary.showsChooser()); // none of these holds a reduction
        QCOMPARE(stagedReductions(f.staged), TwoReductions);
        QCOMPARE(stagedTotalizers(f.staged), TwoReductionsTotalizers);
    }
};

// A QCoreApplication is enough, since the grid is tested through its model and no window is
// opened.
QTEST_GUILESS_MAIN(TestImportReader)
#include "tst_importreader.moc"
