// How long the import of a file of as many distinct totalizer codes as it has
// totalizer lines takes, against a file of the same size whose days repeat twenty
// codes: a code is found among those seen in constant time, so the two take the
// same time. Both files have 8,000 reductions of twenty totalizers (160,000 E13
// lines, some 12.7 MB) in the standard's order; in the first, each line's code is
// another ("00T0001" to "16T0001"...), each a taxed ICMS code of the table.
//
// The imports run in this process, the two files in turn (medians of the rounds),
// each into a staged file of its own, as --listar and --exportar stage a file.
#include "Figures.h"
#include "import/FiscalMemoryReader.h"
#include "import/StagedFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Reductions = 8'000;
constexpr int TotalizersPerDay = 20;
constexpr int Rounds = 7;
constexpr const char *Serial = "QB0911BR000000275968";
constexpr const char *Model = "ECF-IF QB4000 VERS 2";

void appendLine(QByteArray &file, const char *format, auto... args)
{
    char line[512];
    const int size = std::snprintf(line, sizeof line, format, args...);
    file.append(line, std::min<int>(size, sizeof line - 1));
    file.append("\r\n");
}

// The code of a totalizer line: one of twenty, or the line's own.
QByteArray codeOf(int line, bool distinct)
{
    const int code = distinct ? line : line % TotalizersPerDay;
    char text[16];
    std::snprintf(text, sizeof text, "%02dT%04d", code / 9999 % 100, code % 9999 + 1);
    return QByteArray(text);
}

qint64 valueOf(int line)
{
    return 100 + line % 9000;
}

QByteArray generate(bool distinct)
{
    QByteArray file;
    file.reserve(qsizetype(Reductions) * (103 + TotalizersPerDay * 74) + 1024);
    appendLine(file, "E01%-20s %-7s%-20s%-20s", Serial, "ECF-IF", "QUILLBROOK AUTOMACAO", Model);
    for (int day = 0; day < Reductions; ++day) {
        qint64 gross = 0;
        for (int t = 0; t < TotalizersPerDay; ++t)
            gross += valueOf(day * TotalizersPerDay + t);
        const int crz = day + 1;
        const QByteArray date = QDate(2000, 1, 1).addDays(day).toString(u"yyyyMMdd"_s).toLatin1();
        appendLine(file, "E12%-20s %-20s%02d%06d%06d%06d%s%s%s%014lld%c", Serial, Model, 1, crz, crz * 40 % 1000000, 1,
            date.constData(), date.constData(), "183000", gross, 'S');
    }
    for (int day = 0; day < Reductions; ++day) {
        for (int t = 0; t < TotalizersPerDay; ++t) {
            const int line = day * TotalizersPerDay + t;
            appendLine(file, "E13%-20s %-20s%02d%06d%-7s%013lld", Serial, Model, 1, day + 1,
                codeOf(line, distinct).constData(), valueOf(line));
        }
    }
    appendLine(file, "EAD%s", QByteArray(256, 'A').constData());
    return file;
}

struct Measured
{
    double milliseconds;
    qsizetype codes;
    qsizetype totalizers;
};

Measured import(const QString &path)
{
    StagedFile staged;
    QElapsedTimer timer;
    timer.start();
    FiscalMemoryReader::importFile(path, staged);
    return {double(timer.nsecsElapsed()) / 1e6, staged.codes().size(), qsizetype(staged.totalizers().size())};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString paths[2] = {folder.filePath(u"vinte-codigos.txt"_s), folder.filePath(u"codigos-distintos.txt"_s)};
    qint64 sizes[2] = {};
    for (int i = 0; i < 2; ++i) {
        const QByteArray bytes = generate(i == 1);
        QFile out(paths[i]);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(paths[i]));
            return 1;
        }
        sizes[i] = bytes.size();
    }

    std::vector<double> times[2];
    Measured last[2] = {};
    for (int round = 0; round < Rounds; ++round) {
        for (int i = 0; i < 2; ++i) {
            last[i] = import(paths[i]);
            times[i].push_back(last[i].milliseconds);
        }
    }
    std::printf("| File | MB | Totalizers | Codes | Import (median of %d) |\n|---|---|---|---|---|\n", Rounds);
    const char *names[2] = {"twenty codes a day", "a code for each line"};
    for (int i = 0; i < 2; ++i) {
        std::printf("| %s | %.1f | %lld | %lld | %.0f ms |\n", names[i], double(sizes[i]) / 1e6,
            qint64(last[i].totalizers), qint64(last[i].codes), median(times[i]));
    }
    std::printf("distinct codes / twenty codes: %.2f\n", median(times[1]) / median(times[0]));
    return 0;
}
