#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

// Fiscal memory files written field by field at the columns of the record layout, so
// that a test describes its reductions as a table and gets the file's bytes. Numeric
// fields are right-aligned and zero-filled, character fields left-aligned and
// blank-filled, amounts carry two implied decimals, and every line ends in CR LF.
// Records stand in the standard's order: E01, every E10 line (the detail tapes, each
// a range of COOs that spans days), every E12 line, every E13 line, EAD. What the
// layout's rules say of such a file (each day's gross sales, each day's COO range)
// is worked out here from those rules, not from the program's code.
namespace FiscalMemoryFixture {

inline const QByteArray Serial = "QB0911BR000000275968";
inline const QByteArray Brand = "QUILLBROOK AUTOMACAO";
inline const QByteArray Model = "ECF-IF QB4000 VERS 2";

// Every code of the public table of partial totalizers: taxed ICMS and ISSQN with
// the totalizer's number and without it (older printers), substitution, exempt and
// not incident, the adjustments of sales, the non-fiscal operations with theirs, and
// the tax on financial operations.
inline const QList<QByteArray> EveryCode{"01T1800", "T1700", "02S0500", "S0200", "F1", "I1", "N1", "FS1", "IS1", "NS1",
    "Can-T", "DT", "AT", "Can-S", "DS", "AS", "OPNF", "Can-O", "DO", "AO", "IOF"};

// The codes the day's gross sales leave out: the surcharges of sales (the taxed
// totalizers already hold them), the non-fiscal operations and their adjustments,
// and the tax on financial operations.
inline bool outsideGrossSales(QByteArrayView code)
{
    for (const char *left : {"AT", "AS", "OPNF", "DO", "AO", "Can-O", "IOF"}) {
        if (code == left)
            return true;
    }
    return false;
}

struct Totalizer
{
    QByteArray code;
    qint64 cents;
};

inline qint64 grossSales(const QList<Totalizer> &totalizers)
{
    qint64 sum = 0;
    for (const Totalizer &totalizer : totalizers) {
        if (!outsideGrossSales(totalizer.code))
            sum += totalizer.cents;
    }
    return sum;
}

// One Z reduction: its E12 line and its E13 lines.
struct Reduction
{
    int crz = 1;
    QList<Totalizer> totalizers;
    // Documents the printer issued that day, the Z reduction (the last) included.
    int documents = 10;
    // A day the printer had and the file lacks: its documents are counted, its lines
    // are not written.
    bool inFile = true;
    int user = 1;
    QByteArray serial = Serial;
    QByteArray model = Model; // blank-filled to its 20 columns
    char issqnDiscount = 'S'; // E12 column 101
    char mfLetter = ' '; // column 24, the additional fiscal memory
    // The E12 gross sales when they are not the layout's sum of the totalizers.
    std::optional<qint64> recordedGrossSales = std::nullopt;
    // The CRZ columns as written, when not the zero-filled number.
    QByteArray crzText = {};
    // The E12 COO columns as written, when not the counter's number.
    QByteArray cooText = {};
};

struct File
{
    // Each printer's days in the order they were printed.
    QList<Reduction> reductions;
    // Each printer's COO counter before the first document of its first day.
    int cooBefore = 4400;
    // The days of each detail tape: a printer's days, from its first, go to tapes of
    // this many days each, every tape an E10 line with the COOs it printed; none
    // without. A tape lists every day's documents, also of the days the file lacks.
    int tapeDays = 0;
    // A tape of another printer listed last, whose range holds every COO: the
    // reductions of this file's printers must not take it.
    bool otherPrinterTape = false;
    QByteArray brand = Brand; // of the E01 line, blank-filled to its 20 columns
};

inline const QByteArray OtherSerial = "QB0911BR000000400001";

inline QByteArray x(QByteArrayView text, qsizetype width)
{
    Q_ASSERT(text.size() <= width);
    return text.toByteArray().leftJustified(width, ' ');
}

inline QByteArray n(qint64 value, qsizetype width)
{
    const QByteArray digits = QByteArray::number(value);
    Q_ASSERT(value >= 0 && digits.size() <= width);
    return digits.rightJustified(width, '0');
}

// The counter's next number: after 999999 it starts again.
inline int nextCoo(int coo)
{
    return coo >= 999999 ? 1 : coo + 1;
}

inline QByteArray dateOf(int crz)
{
    return QDate(2018, 1, 1).addDays(crz).toString(u"yyyyMMdd").toLatin1();
}

inline QByteArray crzColumns(const Reduction &reduction)
{
    return reduction.crzText.isEmpty() ? n(reduction.crz, 6) : reduction.crzText;
}

inline QByteArray e01(const QByteArray &brand = Brand)
{
    return "E01" + x(Serial, 20) + " " + x("ECF-IF", 7) + x(brand, 20) + x(Model, 20) + x("01.00.05", 10) + "20170310"
        + "101500" + n(1, 3) + n(12345678000195, 14) + x("003", 3) + n(1, 6) + n(999, 6) + "20180101" + "20181231"
        + x("01.00.00", 8) + x("ATO 17/04", 15);
}

// The COO range of a detail tape, from the day its first document was printed on:
// first COO at columns 59-64, last at 65-70.
inline QByteArray e10(const QByteArray &serial, int crz, int firstCoo, int lastCoo)
{
    return "E10" + x(serial, 20) + " " + x(Model, 20) + n(1, 2) + n(crz, 6) + n(0, 6) + n(firstCoo, 6)
        + n(lastCoo, 6) + dateOf(crz);
}

inline QByteArray e12(const Reduction &reduction, int coo)
{
    const QByteArray date = dateOf(reduction.crz);
    const qint64 gross = reduction.recordedGrossSales.value_or(grossSales(reduction.totalizers));
    const QByteArray line = "E12" + x(reduction.serial, 20) + reduction.mfLetter + x(reduction.model, 20)
        + n(reduction.user, 2)
        + crzColumns(reduction) + (reduction.cooText.isEmpty() ? n(coo, 6) : reduction.cooText) + n(1, 6) + date + date
        + "220000" + n(gross, 14) + reduction.issqnDiscount;
    Q_ASSERT(line.size() == 101);
    return line;
}

inline QByteArray e13(const Reduction &reduction, const Totalizer &totalizer)
{
    return "E13" + x(reduction.serial, 20) + reduction.mfLetter + x(reduction.model, 20) + n(reduction.user, 2)
        + crzColumns(reduction) + x(totalizer.code, 7) + n(totalizer.cents, 13);
}

inline QByteArray ead()
{
    return "EAD" + QByteArray(256, 'A');
}

struct CooRange
{
    QString first;
    QString last;

    bool operator==(const CooRange &) const = default;
};

// Each reduction's documents as its printer numbered them: the first after the
// counter, the Z reduction last.
inline QList<CooRange> cooRanges(const File &file)
{
    QHash<QByteArray, int> counters;
    QList<CooRange> ranges;
    for (const Reduction &reduction : file.reductions) {
        int &coo = counters.insert(reduction.serial, counters.value(reduction.serial, file.cooBefore)).value();
        const int first = nextCoo(coo);
        for (int i = 0; i < reduction.documents; ++i)
            coo = nextCoo(coo);
        ranges.append({QString::fromLatin1(n(first, 6)), QString::fromLatin1(n(coo, 6))});
    }
    return ranges;
}

// The detail tapes of the file, in the order a printer lists them: each printer's,
// in the order of its first day.
inline QList<QByteArray> tapes(const File &file)
{
    QList<QByteArray> lines;
    const QList<CooRange> ranges = cooRanges(file);
    QList<QByteArray> serials;
    for (const Reduction &reduction : file.reductions) {
        if (!serials.contains(reduction.serial) && file.tapeDays > 0)
            serials << reduction.serial;
    }
    for (const QByteArray &serial : std::as_const(serials)) {
        QList<qsizetype> days;
        for (qsizetype i = 0; i < file.reductions.size(); ++i) {
            if (file.reductions.at(i).serial == serial)
                days << i;
        }
        for (qsizetype first = 0; first < days.size(); first += file.tapeDays) {
            const qsizetype last = std::min(first + file.tapeDays, days.size()) - 1;
            lines << e10(serial, file.reductions.at(days.at(first)).crz, ranges.at(days.at(first)).first.toInt(),
                ranges.at(days.at(last)).last.toInt());
        }
    }
    if (file.otherPrinterTape)
        lines << e10(OtherSerial, 1, 1, 999999);
    return lines;
}

// The lines of the file: E01, the E10 lines, the E12 lines, the E13 lines, EAD.
inline QList<QByteArray> lines(const File &file)
{
    QList<QByteArray> lines{e01(file.brand)};
    lines << tapes(file);
    const QList<CooRange> ranges = cooRanges(file);
    for (qsizetype i = 0; i < file.reductions.size(); ++i) {
        if (file.reductions.at(i).inFile)
            lines << e12(file.reductions.at(i), ranges.at(i).last.toInt());
    }
    for (const Reduction &reduction : file.reductions) {
        if (!reduction.inFile)
            continue;
        for (const Totalizer &totalizer : reduction.totalizers)
            lines << e13(reduction, totalizer);
    }
    return lines << ead();
}

inline QByteArray joined(const QList<QByteArray> &lines)
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

inline QByteArray bytes(const File &file)
{
    return joined(lines(file));
}

// Writes bytes into a folder; returns the file's path.
inline QString write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace FiscalMemoryFixture
