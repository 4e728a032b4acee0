// What the operator waits for the first time, each in a fresh process, beside its
// yardstick in one alternating run:
// - the first import of twenty years (7,300 reductions, 146,000 totalizers, 12 MB)
//   through the window's command: the click on the import, the file dialog opened
//   (timed apart: it waits for the operator), the file chosen, read and staged, and
//   the grid of reductions painted; against the bare read, decode and split of the
//   same file into its lines (and, beside it, also into the fields of its lines), in
//   a process that set up the same window;
// - the first choice after it: the click on a row of the grid with its handler, and
//   the repaint that follows; beside the later choices of the same process;
// - the listing of the same file on the command line (--listar, its output to
//   /dev/null), from the start of the process to its end; against a bare process
//   that reads, decodes and splits the same file into its lines.
// Each process waits, after the window's first paint, as long as an operator takes
// to reach for the mouse, so that the window's idle work is done when the command
// comes. The window runs on an X display of the benchmark's own (Xvfb), as on a
// desktop.
//
// Where valgrind is installed, each work is counted once more under callgrind, in a
// fresh process of its own: the instructions between the points that bound it.
//
// REDUCAOZ_PROGRAM names another build of the program for the listing, one kept from
// before a change, say.
#include "Figures.h"
#include "FiscalFiles.h"
#include "core/TextForms.h"
#include "ui/DBGrid.h"
#include "ui/TForm1.h"
#include "ui/Translations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#ifdef __linux__
#include "XvfbDisplay.h"
#endif

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_MARK(name)                                                                                               \
    do {                                                                                                               \
        CALLGRIND_DUMP_STATS_AT(name);                                                                                 \
    } while (false)
#else
#define BENCH_MARK(name)                                                                                               \
    do {                                                                                                               \
    } while (false)
#endif

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rounds = 7; // alternating runs of each work and its yardstick
// As long as an operator takes, after the window appears, to reach for the mouse.
constexpr int OperatorMs = 1500;

#ifndef REDUCAOZ_PROGRAM
#define REDUCAOZ_PROGRAM ""
#endif

// Tells when a widget was painted: the paint runs, and its flush to the display,
// within one pass of the event loop, so the pass after it is the time.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    ~PaintWatch() override { m_widget->removeEventFilter(this); }
    PaintWatch(const PaintWatch &) = delete;
    PaintWatch &operator=(const PaintWatch &) = delete;

    bool painted() const { return m_painted; }
    void waitForPaint()
    {
        while (!m_painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_widget;
    bool m_painted = false;
};

// Whatever a click left for the event loop: the delayed layouts, the repaint of
// what changed and its flush to the display.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

struct Window
{
    Window()
    {
        form.setErrorReporter([](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
        // As the program shows its window.
        form.show();
        form.prepareWhenIdle();
        if (!QTest::qWaitForWindowExposed(&form))
            std::fprintf(stderr, "the window was not shown\n");
        QTest::qWait(OperatorMs);
    }
    TForm1 form;
};

QElapsedTimer &clock()
{
    static QElapsedTimer timer;
    return timer;
}

double since(qint64 nsecs)
{
    return double(clock().nsecsElapsed() - nsecs) / 1e6;
}

// The first import through the window's command, then the first choice and a few
// later ones; prints "dialog import choice repaint later laterRepaint" in ms.
int firstUse(const QString &path)
{
    Window window;
    TForm1 &form = window.form;
    clock().start();
    double dialogMs = -1;
    qint64 chosen = 0;
    // The operator: the dialog, once it is shown, is given the file. A window is
    // painted as it is exposed, before the event loop's next pass.
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        operatorHand.stop();
        BENCH_MARK("dialog");
        dialogMs = since(0);
        // Typed into the file name's box, which has the focus.
        if (auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s))
            name->setText(path);
        chosen = clock().nsecsElapsed();
        BENCH_MARK("operator");
        // What the dialog's Open button does.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    operatorHand.start(0);
    PaintWatch gridPaint(form.DBGrid2->viewport());
    clock().restart();
    BENCH_MARK("before");
    form.PNGButton5Click();
    gridPaint.waitForPaint();
    BENCH_MARK("import");
    const double importMs = since(chosen);
    if (form.DBGrid2->model()->rowCount() == 0) {
        std::fprintf(stderr, "nothing imported\n");
        return 1;
    }

    QTest::qWait(OperatorMs);
    const QAbstractItemModel *model = form.DBGrid2->model();
    const auto click = [&](int row) {
        const QRect cell = form.DBGrid2->visualRect(model->index(row, 0));
        const qint64 start = clock().nsecsElapsed();
        BENCH_MARK("idle");
        QTest::mouseClick(form.DBGrid2->viewport(), Qt::LeftButton, {}, cell.center());
        BENCH_MARK("choice");
        const double handler = since(start);
        const qint64 painted = clock().nsecsElapsed();
        settle();
        BENCH_MARK("repaint");
        return std::pair{handler, since(painted)};
    };
    const auto [choiceMs, repaintMs] = click(3);
    std::vector<double> later;
    std::vector<double> laterRepaint;
    for (const int row : {6, 1, 4, 8, 2, 7, 5}) {
        QTest::qWait(100);
        const auto [handler, repaint] = click(row);
        later.push_back(handler);
        laterRepaint.push_back(repaint);
    }
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f\n", dialogMs, importMs, choiceMs, repaintMs, median(later),
        median(laterRepaint));
    return 0;
}

// The yardstick of the import, in a process that set up the same window: the file
// read, decoded and split into its lines, or also into the fields of its lines.
int yardstick(const QString &path, bool byFields)
{
    Window window;
    qint64 lines = 0;
    BENCH_MARK("before");
    const double ms = FiscalFiles::readDecodeSplit(path, &lines, byFields);
    BENCH_MARK("yardstick");
    std::printf("%.3f\n", ms);
    return 0;
}

// The listing's yardstick: a bare process that reads the file, decodes it and splits
// it into lines.
int bareRead(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qint64 lines = 0;
    FiscalFiles::readDecodeSplit(QString::fromLocal8Bit(argv[2]), &lines, false);
    return lines > 0 ? 0 : 1;
}

QString program()
{
    const QByteArray chosen = qgetenv("REDUCAOZ_PROGRAM");
    return QString::fromLocal8Bit(chosen.isEmpty() ? QByteArray(REDUCAOZ_PROGRAM) : chosen);
}

// Runs a process to its end; its standard output, or nothing when it failed.
std::optional<QByteArray> run(
    const QString &command, const QStringList &arguments, double *wallMs = nullptr, const QString &output = {})
{
    QProcess child;
    if (!output.isEmpty())
        child.setStandardOutputFile(output);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    child.start(command, arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(command), child.readAllStandardError().constData());
        return std::nullopt;
    }
    if (wallMs)
        *wallMs = double(timer.nsecsElapsed()) / 1e6;
    return child.readAllStandardOutput();
}

std::vector<double> numbers(const QByteArray &line)
{
    std::vector<double> values;
    for (const QByteArray &word : line.trimmed().split(' '))
        values.push_back(word.toDouble());
    return values;
}

// The instructions of the parts of one run of a work under callgrind, by the name of
// the mark that ends each part.
std::map<QByteArray, double> instructions(const QString &valgrind, const QStringList &command)
{
    QTemporaryDir folder;
    const QString out = folder.filePath(u"callgrind.out"_s);
    std::map<QByteArray, double> counts;
    if (!run(valgrind, QStringList{u"--tool=callgrind"_s, u"--callgrind-out-file="_s + out} + command))
        return counts;
    // Parts in the order they were dumped: callgrind.out.1, .2, ...; the first part
    // of each name is kept.
    std::map<int, QString> parts;
    for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
        parts.emplace(name.section(u'.', -1).toInt(), name);
    for (const auto &[number, name] : parts) {
        QFile part(folder.filePath(name));
        if (!part.open(QIODevice::ReadOnly))
            continue;
        QByteArray trigger;
        double total = 0;
        for (const QByteArray &line : part.readAll().split('\n')) {
            if (line.startsWith("desc: Trigger: Client Request: "))
                trigger = line.mid(31).trimmed();
            else if (line.startsWith("summary: ") || line.startsWith("totals: "))
                total = line.mid(line.indexOf(' ') + 1).toDouble();
        }
        if (!trigger.isEmpty())
            counts.emplace(trigger, total);
    }
    return counts;
}

double wholeProcess(const QString &valgrind, const QStringList &command)
{
    QTemporaryDir folder;
    const QString out = folder.filePath(u"callgrind.out"_s);
    if (!run(valgrind, QStringList{u"--tool=callgrind"_s, u"--callgrind-out-file="_s + out} + command, nullptr,
            u"/dev/null"_s))
        return -1;
    QFile counts(out);
    double total = -1;
    if (counts.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : counts.readAll().split('\n')) {
            if (line.startsWith("summary: ") || line.startsWith("totals: "))
                total = line.mid(line.indexOf(' ') + 1).toDouble();
        }
    }
    return total;
}

void row(
    const char *work, double measured, const char *unit, const char *yardstickName, double yardstick, const char *goal)
{
    const QByteArray measuredText = QByteArray::number(measured, 'f', measured < 10 ? 2 : 1) + ' ' + unit;
    const QByteArray yardstickText = QByteArray(yardstickName)
        + (yardstick > 0 ? ' ' + QByteArray::number(yardstick, 'f', yardstick < 10 ? 2 : 1) + ' ' + unit : "");
    const QByteArray ratio = yardstick > 0 ? QByteArray::number(measured / yardstick, 'f', 2) + 'x' : "";
    std::printf("| %-40s | %-12s | %-44s | %7s | %-13s |\n", work, measuredText.constData(), yardstickText.constData(),
        ratio.constData(), goal);
}

void head()
{
    std::printf(
        "| %-40s | %-12s | %-44s | %7s | %-13s |\n", "Work (fresh process)", "Measured", "Yardstick", "Ratio", "Goal");
    std::printf("|%s|%s|%s|%s|%s|\n", QByteArray(42, '-').constData(), QByteArray(14, '-').constData(),
        QByteArray(46, '-').constData(), QByteArray(9, '-').constData(), QByteArray(15, '-').constData());
}

int measure()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"twenty-years.txt"_s);
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(FiscalFiles::generate(7'300)) < 0)
            return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString listing = program();
    std::vector<double> dialog, import, choice, repaint, later, laterRepaint, split, fields, list, bare;
    for (int round = 0; round < Rounds; ++round) {
        const auto first = run(self, {u"--first-use"_s, path});
        const auto yard = run(self, {u"--yardstick"_s, path});
        const auto byFields = run(self, {u"--yardstick-fields"_s, path});
        double listMs = 0;
        double bareMs = 0;
        if (!first || !yard || !byFields || !run(listing, {u"--listar"_s, path}, &listMs, u"/dev/null"_s)
            || !run(self, {u"--bare-read"_s, path}, &bareMs))
            return 1;
        const std::vector<double> times = numbers(*first);
        if (times.size() != 6)
            return 1;
        dialog.push_back(times[0]);
        import.push_back(times[1]);
        choice.push_back(times[2]);
        repaint.push_back(times[3]);
        later.push_back(times[4]);
        laterRepaint.push_back(times[5]);
        split.push_back(numbers(*yard).at(0));
        fields.push_back(numbers(*byFields).at(0));
        list.push_back(listMs);
        bare.push_back(bareMs);
    }

    std::printf("Wall times: medians of %d alternating fresh processes, each work beside its yardstick\n", Rounds);
    head();
    row("first import of 20 years, grid painted", median(import), "ms", "read+decode+split lines", median(split),
        "<= 1.5x");
    row("", median(import), "ms", "read+decode+split lines and fields", median(fields), "");
    row("  the file dialog opened before it", median(dialog), "ms", "", 0, "");
    row("first choice: click and handler", median(choice), "ms", "later choices", median(later), "<= 0.3 ms");
    row("  its repaint", median(repaint), "ms", "later choices' repaint", median(laterRepaint), "<= 2 ms");
    row("--listar of 20 years, whole process", median(list), "ms", "bare process: read+decode+split lines",
        median(bare), "<= 1.5x");

    const QString valgrind = QStandardPaths::findExecutable(u"valgrind"_s);
    if (valgrind.isEmpty()) {
        std::printf("\nvalgrind is not installed: the instruction counts are skipped.\n");
        return 0;
    }
    std::printf("\nInstructions (callgrind), millions, each work in a fresh process of its own\n");
    std::fflush(stdout);
    auto uses = instructions(valgrind, {self, u"--first-use"_s, path});
    auto yard = instructions(valgrind, {self, u"--yardstick"_s, path});
    const double listed = wholeProcess(valgrind, {listing, u"--listar"_s, path});
    const double bareRead = wholeProcess(valgrind, {self, u"--bare-read"_s, path});
    if (!uses.count("import") || !yard.count("yardstick") || listed < 0 || bareRead < 0) {
        std::printf("callgrind did not count every work: the instruction counts are skipped.\n");
        return 0;
    }
    head();
    auto byFields = instructions(valgrind, {self, u"--yardstick-fields"_s, path});
    row("first import of 20 years, grid painted", uses["import"] / 1e6, "M", "read+decode+split lines",
        yard["yardstick"] / 1e6, "");
    row("", uses["import"] / 1e6, "M", "read+decode+split lines and fields", byFields["yardstick"] / 1e6, "");
    row("  the file dialog opened before it", uses["dialog"] / 1e6, "M", "", 0, "");
    // The later choices' parts are dumped under the same names; the first of each
    // name is the first choice's.
    row("first choice: click and handler", uses["choice"] / 1e6, "M", "", 0, "");
    row("  its repaint", uses["repaint"] / 1e6, "M", "", 0, "");
    row("--listar of 20 years, whole process", listed / 1e6, "M", "bare process: read+decode+split lines",
        bareRead / 1e6, "");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--bare-read") == 0)
        return bareRead(argc, argv);
    // Arguments meant for the other benchmarks (scripts/bench hands them to all) are
    // not this one's.
    const bool measuring = argc == 1 || argv[1][0] != '-';
#ifdef __linux__
    // The children share the parent's display.
    std::unique_ptr<XvfbDisplay> display;
    if (measuring) {
        display = std::make_unique<XvfbDisplay>();
        if (display->name().empty()) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        qputenv("DISPLAY", QByteArray::fromStdString(display->name()));
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("LANG", "pt_BR.UTF-8");
    }
#endif
    if (measuring) {
        QCoreApplication app(argc, argv);
        return measure();
    }
    // As the program starts its window.
    TextForms::useProgramLocale();
    QApplication app(argc, argv);
    installToolkitTranslations(app);
    QApplication::setStyle(u"Fusion"_s);
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--first-use") == 0)
        return firstUse(path);
    if (argc == 3 && std::strcmp(argv[1], "--yardstick") == 0)
        return yardstick(path, false);
    if (argc == 3 && std::strcmp(argv[1], "--yardstick-fields") == 0)
        return yardstick(path, true);
    std::fprintf(stderr, "usage: %s [--first-use | --yardstick | --yardstick-fields | --bare-read] FILE\n", argv[0]);
    return 2;
}
