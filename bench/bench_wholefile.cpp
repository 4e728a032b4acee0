// A whole file written as the operator meets it: `--exportar --todas` of twenty years
// (7,300 reductions of twenty totalizers each, 7,300 documents) by the program in a
// fresh process, into an empty folder and over the files of its own run before,
// beside its yardstick: a fresh process that writes the same number of files of the
// same sizes under temporary names, flushes them to disk from 8 threads, gives each
// its name and flushes the folder; and the same written without any flush.
//
// The works take turns in one run, each of its rounds a new process of each; before
// each the disk is synced, so that none pays for the one before. Wall times are
// medians, and only their ratios speak: a machine shared with other builds blurs
// them all alike. Both runs of the program are set against the yardstick into an
// empty folder, and beside it against the yardstick of the same kind (over its own
// files, which costs the file system more). Peak memory is the largest resident size
// of the process. With valgrind installed, callgrind counts the instructions of one
// run of each (a process's own work, which the disk does not blur). The folders are
// made under TMPDIR, which must be on the disk to be measured (not a tmpfs).
//
// With REDUCAOZ_PROGRAM naming another build of the program (one kept from before a
// change), it takes its turns beside this one.
//
// usage: bench_wholefile   (REDUCAOZ_ROUNDS sets the rounds, 5 by default; the
//                           arguments scripts/bench passes to every benchmark are not its own)
//        bench_wholefile --yardstick FOLDER SIZES sync|nosync   (one yardstick run)
//        bench_wholefile --file PATH                            (writes the file of twenty years)
#include <QtGlobal>

#ifdef Q_OS_LINUX

#include "Figures.h"
#include "support/FiscalMemoryFixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace Qt::StringLiterals;

namespace {

constexpr int Reductions = 7'300;
constexpr int DefaultRounds = 5;
constexpr int Threads = 8;
// The grand total of the newest reduction, larger than twenty years of sales, and
// the first document of the oldest, the one after the counter the file starts with.
constexpr const char *GrandTotal = "9.000.000.000,00";
constexpr const char *FirstCoo = "4401";

// Twenty years of one printer: a reduction a day, twenty totalizers each, forty
// documents a day.
QByteArray twentyYears()
{
    using namespace FiscalMemoryFixture;
    static const QList<QByteArray> codes{"01T1800", "02T1200", "03T0700", "04T2500", "05S0500", "06S0200", "F1", "I1",
        "N1", "FS1", "IS1", "NS1", "Can-T", "DT", "AT", "Can-S", "DS", "AS", "OPNF", "IOF"};
    File file;
    file.reductions.reserve(Reductions);
    for (int crz = 1; crz <= Reductions; ++crz) {
        Reduction reduction;
        reduction.crz = crz;
        reduction.documents = 40;
        for (qsizetype c = 0; c < codes.size(); ++c)
            reduction.totalizers.append({codes.at(c), 1000 * (c + 1) + crz});
        file.reductions.append(std::move(reduction));
    }
    return bytes(file);
}

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Ran
{
    bool ok = false;
    double wallMs = 0;
    double peakMb = 0;
};

// A fresh process, its output thrown away (its errors shown); waited for, timed from
// its spawn.
Ran spawnAndWait(const QStringList &arguments)
{
    std::vector<std::string> texts;
    for (const QString &argument : arguments)
        texts.push_back(QFile::encodeName(argument).toStdString());
    std::vector<char *> argv;
    for (std::string &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Ran ran;
    const double start = now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return ran;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return ran;
    ran.wallMs = now() - start;
    ran.peakMb = double(usage.ru_maxrss) / 1024;
    ran.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ran;
}

// The program's export of every reduction of the file into the folder.
QStringList exportCommand(const QString &program, const QString &file, const QString &folder)
{
    return {program, u"--exportar"_s, file, u"--todas"_s, u"--gt-final"_s, QString::fromLatin1(GrandTotal), u"--ecf"_s,
        u"1"_s, u"--coo-inicial"_s, QString::fromLatin1(FirstCoo), u"--pasta"_s, folder};
}

// ---- The yardstick, in a process of its own ----

struct Sized
{
    std::string name;
    size_t size;
};

bool fail(const char *what, const std::string &name)
{
    std::fprintf(stderr, "%s %s: %s\n", what, name.c_str(), std::strerror(errno));
    return false;
}

// Writes file `i` under its temporary name, flushed when asked.
bool writeOne(int folder, const Sized &file, const std::string &bytes, bool sync)
{
    const std::string temporary = '.' + file.name + ".tmp";
    const int descriptor = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return fail("open", temporary);
    const bool written = write(descriptor, bytes.data(), file.size) == ssize_t(file.size);
    const bool flushed = !sync || fsync(descriptor) == 0;
    return close(descriptor) == 0 && written && flushed ? true : fail("write", temporary);
}

int yardstick(const char *folderPath, const char *sizesPath, bool sync)
{
    std::vector<Sized> files;
    if (FILE *sizes = std::fopen(sizesPath, "r")) {
        char name[512];
        size_t size = 0;
        while (std::fscanf(sizes, "%511s %zu", name, &size) == 2)
            files.push_back({name, size});
        std::fclose(sizes);
    }
    size_t largest = 0;
    for (const Sized &file : files)
        largest = std::max(largest, file.size);
    const std::string bytes(largest, 'x');
    const int folder = open(folderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || files.empty())
        return 1;
    // Each thread writes and flushes every eighth file.
    std::vector<std::thread> threads;
    std::vector<char> good(Threads, 1);
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (size_t i = size_t(t); i < files.size(); i += Threads)
                good[size_t(t)] = good[size_t(t)] && writeOne(folder, files[i], bytes, sync);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    if (std::find(good.begin(), good.end(), 0) != good.end())
        return 1;
    for (const Sized &file : files) {
        const std::string temporary = '.' + file.name + ".tmp";
        if (renameat(folder, temporary.c_str(), folder, file.name.c_str()) != 0)
            return fail("rename", temporary), 1;
    }
    if (sync && fsync(folder) != 0)
        return 1;
    close(folder);
    return 0;
}

// ---- The measurement ----

// The instructions callgrind counts in a run of the command (every thread of it).
std::optional<double> instructions(const QString &valgrind, const QStringList &command)
{
    QTemporaryDir scratch;
    const QString out = scratch.filePath(u"callgrind.out"_s);
    const Ran ran = spawnAndWait(
        QStringList{valgrind, u"--quiet"_s, u"--tool=callgrind"_s, u"--callgrind-out-file="_s + out} + command);
    QFile counts(out);
    if (!ran.ok || !counts.open(QIODevice::ReadOnly))
        return std::nullopt;
    while (!counts.atEnd()) {
        const QByteArray line = counts.readLine().trimmed();
        if (line.startsWith("summary:") || line.startsWith("totals:"))
            return line.split(' ').value(1).toDouble();
    }
    return std::nullopt;
}

// One of the works that take turns: a command into a folder made for the run.
struct Work
{
    const char *name;
    std::function<QStringList(const QString &folder)> command;
    bool over; // into a folder that holds its own files of the round before
    bool program; // a build of the program, not a yardstick
    std::vector<double> wallMs;
    double peakMb = 0;
    QString folder; // the folder of its last run
};

int measure(int rounds)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    // The file is made by a process of its own: the largest resident size of a
    // process started from this one counts this one's, which stays small.
    const QString self = QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
    const QString file = scratch.filePath(u"vinte-anos.txt"_s);
    if (!spawnAndWait({self, u"--file"_s, file}).ok)
        return 1;
    const QString program = QString::fromLocal8Bit(REDUCAOZ_PROGRAM);
    const QString other = qEnvironmentVariable("REDUCAOZ_PROGRAM");

    // The sizes of the documents, from a first run of the program.
    const QString sizes = scratch.filePath(u"tamanhos.txt"_s);
    {
        const QString first = scratch.filePath(u"primeira"_s);
        QDir().mkpath(first);
        if (!spawnAndWait(exportCommand(program, file, first)).ok) {
            std::fprintf(stderr, "the program's export failed\n");
            return 1;
        }
        QFile out(sizes);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        qint64 bytes = 0;
        const QFileInfoList documents = QDir(first).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo &document : documents) {
            out.write(QFile::encodeName(document.fileName()) + ' ' + QByteArray::number(document.size()) + '\n');
            bytes += document.size();
        }
        std::printf("%lld documents, %.1f MB in all, from a file of %.1f MB\n", qlonglong(documents.size()),
            double(bytes) / 1e6, double(QFileInfo(file).size()) / 1e6);
        QDir(first).removeRecursively();
    }

    const auto yardstickCommand = [&](bool sync) {
        return [&, sync](const QString &folder) {
            return QStringList{self, u"--yardstick"_s, folder, sizes, sync ? u"sync"_s : u"nosync"_s};
        };
    };
    const auto programCommand = [&](const QString &which) {
        return [&, which](const QString &folder) { return exportCommand(which, file, folder); };
    };
    std::vector<Work> works{
        {"--todas, empty folder", programCommand(program), false, true, {}, 0, {}},
        {"yardstick, empty folder", yardstickCommand(true), false, false, {}, 0, {}},
        {"--todas, over its files", programCommand(program), true, true, {}, 0, {}},
        {"yardstick, over its files", yardstickCommand(true), true, false, {}, 0, {}},
        {"written without sync", yardstickCommand(false), false, false, {}, 0, {}},
    };
    if (!other.isEmpty()) {
        works.push_back({"other build, empty folder", programCommand(other), false, true, {}, 0, {}});
        works.push_back({"other build, over its files", programCommand(other), true, true, {}, 0, {}});
    }

    // A round before the timed ones leaves each work over-its-files a folder of its own.
    int folders = 0;
    for (int round = -1; round < rounds; ++round) {
        for (Work &work : works) {
            if (!work.over || work.folder.isEmpty()) {
                if (!work.folder.isEmpty())
                    QDir(work.folder).removeRecursively();
                work.folder = scratch.filePath(QString::number(++folders));
                QDir().mkpath(work.folder);
            }
            ::sync();
            const Ran ran = spawnAndWait(work.command(work.folder));
            if (!ran.ok) {
                std::fprintf(stderr, "%s failed\n", work.name);
                return 1;
            }
            if (round >= 0) {
                work.wallMs.push_back(ran.wallMs);
                work.peakMb = std::max(work.peakMb, ran.peakMb);
            }
        }
    }

    const auto byName = [&](const char *name) -> const Work * {
        for (const Work &work : works) {
            if (std::strcmp(work.name, name) == 0)
                return &work;
        }
        return nullptr;
    };
    // The yardstick is the one into an empty folder, for both; the one over
    // its own files is shown beside it.
    const Work *intoEmpty = byName("yardstick, empty folder");
    const Work *overOwn = byName("yardstick, over its files");
    std::printf("\nMedians of %d alternating rounds, each run a fresh process after a sync\n", rounds);
    std::printf("%-30s %9s %9s %8s %11s %11s %6s\n", "Work", "median ms", "slowest", "peak MB", "/ yardstick",
        "/ same kind", "goal");
    for (const Work &work : works) {
        const bool isProgram = work.program;
        char toEmpty[16] = "";
        char toSame[16] = "";
        if (isProgram) {
            std::snprintf(toEmpty, sizeof toEmpty, "%.2fx", median(work.wallMs) / median(intoEmpty->wallMs));
            std::snprintf(toSame, sizeof toSame, "%.2fx",
                median(work.wallMs) / median((work.over ? overOwn : intoEmpty)->wallMs));
        }
        std::printf("%-30s %9.0f %9.0f %8.1f %11s %11s %6s\n", work.name, median(work.wallMs), slowest(work.wallMs),
            work.peakMb, toEmpty, toSame, isProgram ? "<=2x" : "");
    }

    const QString valgrind = QStandardPaths::findExecutable(u"valgrind"_s);
    if (valgrind.isEmpty()) {
        std::printf("\nvalgrind is not installed: the instruction counts are skipped.\n");
        return 0;
    }
    std::printf("\nInstructions (callgrind), millions, of one run of each\n");
    std::fflush(stdout);
    for (Work &work : works) {
        if (!work.over) {
            QDir(work.folder).removeRecursively();
            QDir().mkpath(work.folder);
        }
        const std::optional<double> count = instructions(valgrind, work.command(work.folder));
        if (count)
            std::printf("%-30s %10.1f M\n", work.name, *count / 1e6);
        else
            std::printf("%-30s callgrind did not count it\n", work.name);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--file") == 0) {
        const QFileInfo file(QString::fromLocal8Bit(argv[2]));
        return FiscalMemoryFixture::write(file.path(), file.fileName(), twentyYears()).isEmpty() ? 1 : 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "--yardstick") == 0)
        return yardstick(argv[2], argv[3], std::strcmp(argv[4], "sync") == 0);
    const int rounds = qEnvironmentVariableIntValue("REDUCAOZ_ROUNDS");
    return measure(rounds > 0 ? rounds : DefaultRounds);
}

#else

#include <cstdio>

int main()
{
    std::printf("bench_wholefile measures on Linux only.\n");
    return 0;
}

#endif
