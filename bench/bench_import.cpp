// How long the import of a fiscal memory file takes, with the grid of reductions
// attached, how long the choice of one reduction takes afterwards (its grand total
// derived, as the window derives it, from the one given for the reduction chosen
// before, across all the days between them), and how much memory the import needs.
//
// Files of daily reductions with twenty totalizers each are generated at the
// columns of the standard (sizes in reductions may be given as arguments; 7,300 is
// twenty years). Then a detail download of about 500 MB (document and item lines,
// with 730 reductions among them) is compared with a bare pass over the same file
// in the same blocks that only finds the line starts, and a file with one line of
// 300 MB is imported. Every file lives in a temporary folder and is removed.
//
// Each file is measured in a child process of its own (the program started again
// with --measure or --measure-large and the file's path), so that its peak resident
// size (VmHWM, Linux only) is that of one file's imports: the base is the size once
// the window's tables and grid exist, the peak the largest size reached by the end.
// The choices are timed after the file was imported a second time, whose freed
// rows the allocator still has to sort on the first allocations that follow.
//
// --ratios prints the table of each work against its baseline, measured in the same
// process in alternating runs (medians): twenty years of reductions imported
// through the window (its grid, and a progress callback that lets events through
// as the window's does) against reading and decoding the same bytes and splitting
// them into lines and each reduction and totalizer line into its fields (and, for
// comparison, into lines alone); the detail download against one memchr pass over
// its bytes; and the core's choice of a reduction (taken, with its grand total
// derived from the reduction chosen before, as the window does) against taking it
// alone. Where valgrind is installed, it then counts the instructions of the same
// works, the detail download and its memchr pass included (callgrind, only while
// benchWork runs), which a busy machine does not blur.
//
// --cold runs, in a fresh process, what an operator meets first: the first import of
// twenty years, the first choice after it, and then the bare read, decode and split
// of the same file (into fields, and into lines alone); it prints each one's wall
// time and the pages it touched first. --ratios runs it under callgrind too,
// counting each work apart.
#include "Figures.h"
#include "FiscalFiles.h"
#include "core/Reduction.h"
#include "import/ConsecutiveReductions.h"
#include "import/FiscalMemoryReader.h"
#include "import/ReductionChoice.h"
#include "import/StagedFile.h"
#include "ui/StagedReductionsModel.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTableView>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using namespace FiscalFiles;

bool writeAll(QFile &out, QByteArray &chunk)
{
    const bool written = out.write(chunk) == chunk.size();
    chunk.clear();
    return written;
}

// A detail download: for each of the days, the documents of the day (an E14 line
// each) with their items (E15 lines), then the day's reduction and totalizers.
bool generateDetail(const QString &path, int days)
{
    constexpr int DocumentsPerDay = 290;
    constexpr int ItemsPerDocument = 8;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    chunk.reserve(8 << 20);
    appendE01(chunk, days);
    int coo = 0;
    for (int day = 0; day < days; ++day) {
        const QByteArray date = dateDigits(day);
        for (int d = 0; d < DocumentsPerDay; ++d) {
            ++coo;
            appendLine(chunk, "E14%-20s %-20s%02d%06d%06d%s%014d%013d%c%013d%c%014d%c%013d%c%-40s%014d", Serial, Model,
                1, coo, coo, date.constData(), 4590 + d, 0, 'V', 0, 'V', 4590 + d, 'N', 0, 'D',
                "CONSUMIDOR NAO IDENTIFICADO", 0);
            for (int item = 1; item <= ItemsPerDocument; ++item) {
                appendLine(chunk,
                    "E15%-20s %-20s%02d%06d%06d%03d%-14s%-100s%07d%-3s%08d%08d%08d%014d%-7s%c%07d%013d%013d%c%c%d%d",
                    Serial, Model, 1, coo, coo, item, "7891234567895", "ARROZ TIPO 1 PACOTE 5 KG", 1000, "UN",
                    2390 + item, 0, 0, 2390 + item, "01T1800", 'N', 0, 0, 0, 'A', 'T', 3, 2);
            }
        }
        appendE12(chunk, day);
        for (int c = 0; c < 20; ++c)
            appendE13(chunk, day, c);
        if (chunk.size() > (6 << 20) && !writeAll(out, chunk))
            return false;
    }
    appendLine(chunk, "EAD%s", QByteArray(256, 'A').constData());
    return writeAll(out, chunk);
}

// A few reductions, one line of 300 MB without a break, a few reductions more.
bool generateLongLine(const QString &path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    appendE01(chunk, 4);
    for (int i = 0; i < 2; ++i) {
        appendE12(chunk, i);
        appendE13(chunk, i, 0);
    }
    chunk.append("E14");
    if (!writeAll(out, chunk))
        return false;
    const QByteArray filler(1 << 20, '7');
    for (int i = 0; i < 300; ++i) {
        if (out.write(filler) != filler.size())
            return false;
    }
    chunk.append("\r\n");
    for (int i = 2; i < 4; ++i) {
        appendE12(chunk, i);
        appendE13(chunk, i, 0);
    }
    return writeAll(out, chunk);
}

double residentMegabytes(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

// The window's side of an import: the staged file, the grid over the reductions and
// the totalizer list that a choice fills.
struct Window
{
    Window()
    {
        view.setModel(&grid);
        view.resize(860, 300);
        view.show();
        QApplication::processEvents();
    }

    FiscalMemoryReader::ImportSummary import(const QString &path)
    {
        const auto summary = FiscalMemoryReader::importFile(path, staged);
        grid.setStagedFile(&staged);
        return summary;
    }

    // As the window imports: its progress callback lets events through while its
    // dialog is not shown yet.
    FiscalMemoryReader::ImportSummary importAsTheWindow(const QString &path)
    {
        FiscalMemoryReader::ReadOptions options;
        options.progress = [](double) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return FiscalMemoryReader::Progress::Continue;
        };
        const auto summary = FiscalMemoryReader::importFile(path, staged, options);
        grid.setStagedFile(&staged);
        return summary;
    }

    // The rows that the choices take, spread over the grid.
    QList<int> choiceRows() const
    {
        const int rows = int(staged.reductionCount());
        return {rows / 2, 0, rows - 1, rows / 3, rows / 4, rows / 5, 2 * rows / 3};
    }

    // The core's side of one choice: the reduction taken and, when one was chosen
    // before, its grand total derived from that one's.
    ReductionChoice::TakenReduction coreChoice(const ReductionId &id, const std::optional<ReductionId> &before)
    {
        ReductionChoice::TakenReduction taken = ReductionChoice::take(staged, id);
        if (before) {
            const auto derived
                = ConsecutiveReductions::grandTotals(staged, *before, Money::fromCents(100'000'000'000'000), id);
            if (derived)
                taken.header.gtFinal = derived->of(id.crz);
        }
        return taken;
    }

    // The median and the slowest of choices spread over the grid.
    std::pair<double, double> choose()
    {
        std::vector<double> times;
        std::optional<ReductionId> chosen;
        for (const int row : choiceRows()) {
            QElapsedTimer timer;
            timer.start();
            const ReductionId id = staged.reduction(row).id;
            const ReductionChoice::TakenReduction taken = coreChoice(id, chosen);
            reduction.replaceRows(taken.rows);
            ReductionChoice::applyTo(taken, header);
            times.push_back(milliseconds(timer));
            chosen = id;
        }
        return {median(times), *std::max_element(times.begin(), times.end())};
    }

    StagedFile staged;
    Reduction reduction;
    ReductionHeader header;
    StagedReductionsModel grid;
    QTableView view;
};

// One row of the table of reduction files: import, grid, the same file again, choice.
int measureReductions(const QString &path)
{
    Window window;
    const double baseMb = residentMegabytes("VmHWM:");

    QElapsedTimer timer;
    timer.start();
    const auto summary = window.import(path);
    const double importMs = milliseconds(timer);

    timer.start();
    window.view.viewport()->repaint();
    QApplication::processEvents();
    const double gridMs = milliseconds(timer);

    // The same file again: every reduction is replaced.
    timer.start();
    window.import(path);
    const double againMs = milliseconds(timer);

    const auto [chooseMs, slowestMs] = window.choose();
    std::printf("%11lld %10lld %8.1f %10.1f %9.1f %9.1f %10.3f %10.3f %7d %8.0f %8.0f\n", qlonglong(summary.reductions),
        qlonglong(summary.lineCount), double(QFile(path).size()) / 1e6, importMs, gridMs, againMs, chooseMs, slowestMs,
        int(window.reduction.rows().size()), baseMb, residentMegabytes("VmHWM:"));
    return 0;
}

// A large file: its import against a bare pass over the same bytes, three rounds
// each, alternating, in the same process; the medians are compared.
int measureLarge(const QString &path)
{
    Window window;
    const double baseMb = residentMegabytes("VmHWM:");
    std::vector<double> bare;
    std::vector<double> imports;
    qint64 breaks = 0;
    FiscalMemoryReader::ImportSummary summary;
    for (int round = 0; round < 3; ++round) {
        bare.push_back(barePass(path, &breaks));
        QElapsedTimer timer;
        timer.start();
        summary = window.import(path);
        imports.push_back(milliseconds(timer));
    }
    const auto [chooseMs, slowestMs] = window.choose();
    const double importMs = median(imports);
    const double bareMs = median(bare);
    std::printf("  size %.1f MB, %lld lines (%lld LF), %lld reductions, %lld totalizers staged\n",
        double(QFile(path).size()) / 1e6, qlonglong(summary.lineCount), qlonglong(breaks),
        qlonglong(summary.reductions), qlonglong(window.staged.totalizers().size()));
    std::printf(
        "  import %.1f ms, bare pass %.1f ms, ratio %.2f (medians of 3 rounds)\n", importMs, bareMs, importMs / bareMs);
    std::printf("  choice %.3f ms (slowest %.3f ms); peak %.0f MB (base %.0f MB)\n", chooseMs, slowestMs,
        residentMegabytes("VmHWM:"), baseMb);
    return 0;
}

// Runs this program again on one file and waits for it; its figures go straight to
// standard output.
bool measureInChild(const char *mode, const QString &path)
{
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), path});
    return child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// One row of the table of ratios.
void printRatio(const char *work, double measured, const char *measuredUnit, const char *baselineName, double baseline,
    const char *goal)
{
    const QByteArray measuredText = QByteArray::number(measured, 'f', measured < 1 ? 3 : 1) + ' ' + measuredUnit;
    const QByteArray baselineText
        = QByteArray(baselineName) + ' ' + QByteArray::number(baseline, 'f', baseline < 1 ? 3 : 1) + ' ' + measuredUnit;
    std::printf("| %-46s | %-14s | %-40s | %6.2fx | %-6s |\n", work, measuredText.constData(), baselineText.constData(),
        measured / baseline, goal);
}

void printTableHead()
{
    std::printf("| %-46s | %-14s | %-40s | %7s | %-6s |\n", "Work", "Measured", "Baseline", "Ratio", "Goal");
    std::printf("|%s|%s|%s|%s|%s|\n", QByteArray(48, '-').constData(), QByteArray(16, '-').constData(),
        QByteArray(42, '-').constData(), QByteArray(9, '-').constData(), QByteArray(8, '-').constData());
}

constexpr int Rounds = 9; // alternating runs of a work and its baseline

// The choices of a window: the core's choice of each row (taken, grand total derived
// from the one before), or the take alone; the time of each.
std::vector<double> timeChoices(Window &window, bool derive)
{
    std::vector<double> times;
    std::optional<ReductionId> chosen;
    for (const int row : window.choiceRows()) {
        QElapsedTimer timer;
        timer.start();
        const ReductionId id = window.staged.reduction(row).id;
        const ReductionChoice::TakenReduction taken
            = derive ? window.coreChoice(id, chosen) : ReductionChoice::take(window.staged, id);
        times.push_back(milliseconds(timer));
        if (taken.rows.isEmpty())
            std::printf("  (row %d took no totalizers)\n", row);
        chosen = id;
    }
    return times;
}

void append(std::vector<double> &to, const std::vector<double> &from)
{
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

// The work whose instructions callgrind counts (it collects only while this runs).
enum class Work { Import, Split, SplitLines, Pass, Take, Choose };
Q_NEVER_INLINE void benchWork(Work work, Window &window, const QString &path)
{
    qint64 lines = 0;
    switch (work) {
    case Work::Import:
        window.importAsTheWindow(path);
        break;
    case Work::Split:
        readDecodeSplit(path, &lines, true);
        break;
    case Work::SplitLines:
        readDecodeSplit(path, &lines, false);
        break;
    case Work::Pass:
        barePass(path, &lines);
        break;
    case Work::Take:
        timeChoices(window, false);
        break;
    case Work::Choose:
        timeChoices(window, true);
        break;
    }
}

// The first import of a file in a fresh process, the first choice after it, and the
// same file read, decoded and split into fields, in that order in one process: the
// works whose instructions callgrind counts apart (each function collected alone).
Q_NEVER_INLINE void coldImport(Window &window, const QString &path)
{
    window.importAsTheWindow(path);
}

// A row in the middle of the grid, taken as a click takes it: no reduction was chosen
// before, so no grand total is derived.
Q_NEVER_INLINE void coldChoice(Window &window)
{
    const ReductionId id = window.staged.reduction(window.staged.reductionCount() / 2).id;
    const ReductionChoice::TakenReduction taken = window.coreChoice(id, std::nullopt);
    window.reduction.replaceRows(taken.rows);
    ReductionChoice::applyTo(taken, window.header);
}

Q_NEVER_INLINE void coldSplit(const QString &path)
{
    qint64 lines = 0;
    readDecodeSplit(path, &lines, true);
}

Q_NEVER_INLINE void coldSplitLines(const QString &path)
{
    qint64 lines = 0;
    readDecodeSplit(path, &lines, false);
}

namespace {

long minorFaults()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
#else
    return 0;
#endif
}

// The three works of a fresh process, each with its wall time and the pages it
// touched first (minor page faults), on one line.
int measureCold(const QString &path)
{
    Window window;
    double times[4];
    long faults[4];
    for (int work = 0; work < 4; ++work) {
        const long before = minorFaults();
        QElapsedTimer timer;
        timer.start();
        if (work == 0)
            coldImport(window, path);
        else if (work == 1)
            coldChoice(window);
        else if (work == 2)
            coldSplit(path);
        else
            coldSplitLines(path);
        times[work] = milliseconds(timer);
        faults[work] = minorFaults() - before;
    }
    std::printf("import %.2f ms %ld pages; first choice %.3f ms %ld pages; read+decode+split fields %.2f ms %ld pages; "
                "lines %.2f ms %ld pages\n",
        times[0], faults[0], times[1], faults[1], times[2], faults[2], times[3], faults[3]);
    return 0;
}

int runWork(const QByteArray &name, const QString &path)
{
    Window window;
    const Work work = name == "import" ? Work::Import
        : name == "split"              ? Work::Split
        : name == "lines"              ? Work::SplitLines
        : name == "pass"               ? Work::Pass
        : name == "take"               ? Work::Take
                                       : Work::Choose;
    if (work == Work::Take || work == Work::Choose)
        window.import(path);
    benchWork(work, window, path);
    return 0;
}

// The instructions of one work on a file, counted by callgrind; nothing where it fails.
std::optional<double> instructions(const QString &valgrind, const char *work, const QString &path)
{
    QTemporaryDir folder;
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(valgrind,
        {u"--tool=callgrind"_s, u"--callgrind-out-file="_s + folder.filePath(u"callgrind.out"_s),
            u"--collect-atstart=no"_s, u"--toggle-collect=benchWork*"_s, QCoreApplication::applicationFilePath(),
            u"--work"_s, QString::fromLatin1(work), path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    for (const QByteArray &line : child.readAllStandardError().split('\n')) {
        const qsizetype at = line.indexOf("Collected :");
        if (at >= 0)
            return line.mid(at + 11).trimmed().toDouble();
    }
    return std::nullopt;
}

// The instructions of each work of a fresh process's cold run (--cold), counted by
// callgrind apart; nothing where it fails.
std::optional<std::array<double, 4>> coldInstructions(const QString &valgrind, const QString &path)
{
    const QString annotate = QStandardPaths::findExecutable(u"callgrind_annotate"_s);
    if (annotate.isEmpty())
        return std::nullopt;
    QTemporaryDir folder;
    const QString out = folder.filePath(u"callgrind.out"_s);
    QProcess child;
    child.start(valgrind,
        {u"--tool=callgrind"_s, u"--callgrind-out-file="_s + out, u"--collect-atstart=no"_s,
            u"--toggle-collect=coldImport*"_s, u"--toggle-collect=coldChoice*"_s, u"--toggle-collect=coldSplit*"_s,
            QCoreApplication::applicationFilePath(), u"--cold"_s, path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    QProcess report;
    report.start(annotate, {u"--inclusive=yes"_s, u"--threshold=100"_s, out});
    if (!report.waitForFinished(-1) || report.exitCode() != 0)
        return std::nullopt;
    std::array<double, 4> counts{-1, -1, -1, -1};
    const std::array<const char *, 4> names{"coldImport(", "coldChoice(", "coldSplit(", "coldSplitLines("};
    for (const QByteArray &line : report.readAllStandardOutput().split('\n')) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (counts[i] < 0 && line.contains(names[i]))
                counts[i] = line.trimmed().split(' ').first().replace(",", "").toDouble();
        }
    }
    if (std::find(counts.begin(), counts.end(), -1.0) != counts.end())
        return std::nullopt;
    return counts;
}

int measureRatios()
{
    QTemporaryDir folder;
    const QString years = folder.filePath(u"twenty-years.txt"_s);
    const QString detail = folder.filePath(u"detail.txt"_s);
    {
        QFile out(years);
        if (!out.open(QIODevice::WriteOnly) || out.write(generate(7'300)) < 0)
            return 1;
    }
    if (!generateDetail(detail, 730))
        return 1;

    std::vector<double> imports, splits, lineSplits, details, passes, choices, takes;
    qint64 lines = 0;
    for (int round = 0; round < Rounds; ++round) {
        splits.push_back(readDecodeSplit(years, &lines, true));
        lineSplits.push_back(readDecodeSplit(years, &lines, false));
        {
            Window window;
            QElapsedTimer timer;
            timer.start();
            window.importAsTheWindow(years);
            imports.push_back(milliseconds(timer));
            // Both timed warm, after a pass that brings the rows they read into the
            // caches, in turns: neither pays for coming first after the import.
            timeChoices(window, round % 2 == 0);
            if (round % 2 == 0) {
                append(choices, timeChoices(window, true));
                append(takes, timeChoices(window, false));
            } else {
                append(takes, timeChoices(window, false));
                append(choices, timeChoices(window, true));
            }
        }
        passes.push_back(barePass(detail, &lines));
        {
            Window window;
            QElapsedTimer timer;
            timer.start();
            window.importAsTheWindow(detail);
            details.push_back(milliseconds(timer));
        }
    }

    std::printf(
        "Each work against its baseline: medians of %d alternating runs (choices: of 7 rows each run)\n", Rounds);
    printTableHead();
    printRatio("20 years (7,300 E12, 146k E13) through window", median(imports), "ms", "read+decode+split fields",
        median(splits), "<=1.5x");
    printRatio("  the same", median(imports), "ms", "read+decode+split lines", median(lineSplits), "");
    printRatio(
        "detail download (490 MB) through window", median(details), "ms", "one memchr pass", median(passes), "<=1.5x");
    printRatio(
        "core's choice (take + grand total derived)", median(choices), "ms", "take alone", median(takes), "<=1.5x");

    const QString valgrind = QStandardPaths::findExecutable(u"valgrind"_s);
    if (valgrind.isEmpty()) {
        std::printf("\nvalgrind is not installed: the instruction counts are skipped.\n");
        return 0;
    }
    std::printf("\nInstructions (callgrind), millions; choices: per choice, the mean of the same 7 rows\n");
    std::fflush(stdout);
    const auto import = instructions(valgrind, "import", years);
    const auto split = instructions(valgrind, "split", years);
    const auto lineSplit = instructions(valgrind, "lines", years);
    const auto choose = instructions(valgrind, "choose", years);
    const auto take = instructions(valgrind, "take", years);
    const auto detailImport = instructions(valgrind, "import", detail);
    const auto detailPass = instructions(valgrind, "pass", detail);
    if (!import || !split || !lineSplit || !choose || !take || !detailImport || !detailPass) {
        std::printf("callgrind did not count every work: the instruction counts are skipped.\n");
        return 0;
    }
    printTableHead();
    printRatio(
        "20 years through window, instructions", *import / 1e6, "M", "read+decode+split fields", *split / 1e6, "");
    printRatio("  the same", *import / 1e6, "M", "read+decode+split lines", *lineSplit / 1e6, "");
    printRatio("detail download through window, instructions", *detailImport / 1e6, "M", "one memchr pass",
        *detailPass / 1e6, "");
    printRatio("core's choice, instructions", *choose / 7 / 1e6, "M", "take alone", *take / 7 / 1e6, "");

    std::printf("\nA fresh process: the first import, the first choice after it, and then the same file read,\n"
                "decoded and split into fields (instructions, callgrind); wall times and first-touched pages\n");
    std::fflush(stdout);
    if (!measureInChild("--cold", years))
        return 1;
    if (const auto cold = coldInstructions(valgrind, years)) {
        printRatio(
            "first import, fresh process", (*cold)[0] / 1e6, "M", "read+decode+split fields", (*cold)[2] / 1e6, "");
        std::printf("  first choice after it: %.3f M\n", (*cold)[1] / 1e6);
    } else {
        std::printf("callgrind did not count the cold run.\n");
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    if (argc == 3 && std::strcmp(argv[1], "--measure") == 0)
        return measureReductions(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--measure-large") == 0)
        return measureLarge(QString::fromLocal8Bit(argv[2]));
    if (argc == 2 && std::strcmp(argv[1], "--ratios") == 0)
        return measureRatios();
    if (argc == 4 && std::strcmp(argv[1], "--work") == 0)
        return runWork(argv[2], QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--cold") == 0)
        return measureCold(QString::fromLocal8Bit(argv[2]));

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QByteArray(argv[i]).toInt());
    if (sizes.empty())
        sizes = {1'000, 7'300, 10'000, 100'000};

    QTemporaryDir folder;
    const QString path = folder.filePath(u"mf.txt"_s);
    std::printf("Reduction files (7,300 reductions: twenty years); choice: median and slowest of 7\n");
    std::printf("%11s %10s %8s %10s %9s %9s %10s %10s %7s %8s %8s\n", "reductions", "lines", "MB", "import ms",
        "grid ms", "again ms", "choose ms", "slowest ms", "rows", "base MB", "peak MB");
    for (const int reductions : sizes) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(generate(reductions)) < 0)
            return 1;
        out.close();
        if (!measureInChild("--measure", path))
            return 1;
    }
    QFile::remove(path);

    std::printf("\nDetail download, 730 reductions among document and item lines\n");
    if (!generateDetail(path, 730) || !measureInChild("--measure-large", path))
        return 1;
    QFile::remove(path);

    std::printf("\nOne line of 300 MB between four reductions\n");
    if (!generateLongLine(path) || !measureInChild("--measure-large", path))
        return 1;
    QFile::remove(path);
    return 0;
}
