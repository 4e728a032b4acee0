#pragma once

// The fiscal memory files the benchmarks read, and the yardsticks they are measured
// against: files of daily reductions with twenty totalizers each, generated at the
// columns of the standard (7,300 reductions are twenty years), and the bare read,
// decode and split of a file that any reader of a text file of records pays.

#include <QByteArray>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>

namespace FiscalFiles {

using namespace Qt::StringLiterals;

inline constexpr const char *Serial = "QB0911BR000000275968";
inline constexpr const char *Model = "ECF-IF QB4000 VERS 2";
inline constexpr const char *Codes[20] = {"01T1800", "02T1200", "03T0700", "04T2500", "05S0500", "06S0200", "07T0400",
    "F1", "I1", "N1", "FS1", "IS1", "NS1", "OPNF", "Can-T", "DT", "AT", "Can-S", "DS", "AS"};

inline void appendLine(QByteArray &file, const char *format, auto... args)
{
    char line[512];
    const int size = std::snprintf(line, sizeof line, format, args...);
    file.append(line, std::min<int>(size, sizeof line - 1));
    file.append("\r\n");
}

inline void appendE01(QByteArray &file, int reductions)
{
    appendLine(file, "E01%-20s %-7s%-20s%-20s%-10s%s%s%03d%014lld%-3s%06d%06d%s%s%-8s%-15s", Serial, "ECF-IF",
        "QUILLBROOK AUTOMACAO", Model, "01.00.05", "20170310", "101500", 1, 12345678000195LL, "003", 1, reductions,
        "20000101", "20391231", "01.00.00", "ATO 17/04");
}

// Day after day from 2000; a file of more days than are left before 2100, past
// which the reader refuses a printer's date, starts again from 2000.
inline QByteArray dateDigits(int day)
{
    const QDate first(2000, 1, 1);
    const qint64 days = first.daysTo(QDate(2099, 12, 31)) + 1;
    return first.addDays(day % days).toString(u"yyyyMMdd"_s).toLatin1();
}

inline void appendE12(QByteArray &file, int i)
{
    // The COO counter turns over at six digits, as the printer's does, so the
    // columns after it stay in place.
    const QByteArray date = dateDigits(i);
    appendLine(file, "E12%-20s %-20s%02d%06d%06d%06d%s%s%s%014lld%c", Serial, Model, 1, i + 1, (i + 1) * 40 % 1000000,
        1, date.constData(), date.constData(), "183000", 1000000LL + i, 'N');
}

inline void appendE13(QByteArray &file, int i, int c)
{
    appendLine(file, "E13%-20s %-20s%02d%06d%-7s%013lld", Serial, Model, 1, i + 1, Codes[c], 1000LL * c + i);
}

// A signed file: E01, E10, one E12 line per reduction, then their E13 lines, EAD.
inline QByteArray generate(int reductions)
{
    QByteArray file;
    file.reserve(qsizetype(reductions) * (103 + 20 * 74) + 1024);
    appendE01(file, reductions);
    appendLine(file, "E10%-20s %-20s%02d%06d%06d%06d%06d%s", Serial, Model, 1, 1, 0, 1, reductions * 40, "20000101");
    for (int i = 0; i < reductions; ++i)
        appendE12(file, i);
    for (int i = 0; i < reductions; ++i) {
        for (int c = 0; c < 20; ++c)
            appendE13(file, i, c);
    }
    appendLine(file, "EAD%s", QByteArray(256, 'A').constData());
    return file;
}

inline double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The baselines read the file in blocks of this size, whatever the import's.
inline constexpr qsizetype BaselineBlock = 1 << 20;

// Reads a file in the baselines' blocks, handing each one's bytes on; false when it
// cannot be opened.
inline bool readBlocks(const QString &path, const std::function<void(QByteArrayView)> &take)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    QByteArray block(BaselineBlock, Qt::Uninitialized);
    for (qint64 count; (count = file.read(block.data(), block.size())) > 0;)
        take(QByteArrayView(block.constData(), count));
    return true;
}

// The same file, only looking for the line starts: one memchr pass.
inline double barePass(const QString &path, qint64 *lines)
{
    QElapsedTimer timer;
    timer.start();
    *lines = 0;
    const bool read = readBlocks(path, [lines](QByteArrayView bytes) {
        const char *at = bytes.data();
        const char *const end = at + bytes.size();
        while ((at = static_cast<const char *>(std::memchr(at, '\n', std::size_t(end - at)))) != nullptr) {
            ++*lines;
            ++at;
        }
    });
    return read ? milliseconds(timer) : -1;
}

// The same file read, decoded from UTF-8 and split into a list of its lines, all
// of them, and with byFields each line of a reduction (E12) or a totalizer (E13)
// also split into the texts of its fields, by the columns of the standard: what
// reading a text file of records costs before any of its values is read.
inline double readDecodeSplit(const QString &path, qint64 *lines, bool byFields)
{
    static constexpr int E12Widths[] = {3, 20, 1, 20, 2, 6, 6, 6, 8, 8, 6, 14, 1};
    static constexpr int E13Widths[] = {3, 20, 1, 20, 2, 6, 7, 13};
    QElapsedTimer timer;
    timer.start();
    QStringDecoder decoder(QStringConverter::Utf8);
    QStringList list;
    QList<QStringList> records;
    const auto split = [&](const QString &line) {
        if (byFields && (line.startsWith(u"E12") || line.startsWith(u"E13"))) {
            QStringList fields;
            qsizetype at = 0;
            for (const int width : line.startsWith(u"E12") ? std::span<const int>(E12Widths) : E13Widths) {
                fields.append(line.mid(at, width));
                at += width;
            }
            records.append(std::move(fields));
        }
        list.append(line);
    };
    QString rest;
    const bool read = readBlocks(path, [&](QByteArrayView bytes) {
        const QString text = rest + decoder.decode(bytes);
        qsizetype from = 0;
        for (qsizetype at; (at = text.indexOf(u'\n', from)) >= 0; from = at + 1) {
            const qsizetype end = at > from && text[at - 1] == u'\r' ? at - 1 : at;
            split(text.sliced(from, end - from));
        }
        rest = text.sliced(from);
    });
    if (!read)
        return -1;
    if (!rest.isEmpty())
        split(rest);
    *lines = list.size();
    return milliseconds(timer);
}

} // namespace FiscalFiles
