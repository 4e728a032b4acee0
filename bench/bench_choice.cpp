// How long the operator waits for a choice of an imported reduction in the window,
// with 7,300 reductions staged (twenty years of days): a click on a row of the grid
// of reductions with its handler, then the repaint that follows; against the
// core's part of the same choice alone (the reduction taken, and its grand total
// derived from the one in the box for the reduction chosen before), which the
// handler calls.
//
// The window runs on an X display of the benchmark's own (Xvfb), as on a desktop.
// The clicks go to rows in view, a few days apart, near the middle of the file; each
// round times the core's choice and the window's choice of the same reduction, one
// after the other. Medians of the rounds after a few to warm up.
#include "Figures.h"
#include "core/TextForms.h"
#include "import/ConsecutiveReductions.h"
#include "import/ReductionChoice.h"
#include "support/FiscalMemoryFixture.h"
#include "ui/DBGrid.h"
#include "ui/Edit.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

#ifdef __linux__
#include "XvfbDisplay.h"
#endif

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Reductions = 7'300;
constexpr int WarmUps = 5;
constexpr int Rounds = 41;

FiscalMemoryFixture::File twentyYears()
{
    using namespace FiscalMemoryFixture;
    File file;
    file.reductions.reserve(Reductions);
    for (int crz = 1; crz <= Reductions; ++crz) {
        QList<Totalizer> totalizers;
        for (qsizetype c = 0; c < EveryCode.size(); ++c)
            totalizers.append({EveryCode.at(c), 1000 * c + crz});
        file.reductions.append({.crz = crz, .totalizers = totalizers});
    }
    return file;
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Whatever the click left for the event loop: the grid's delayed layout, the
// repaint of what changed and its flush to the display.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef __linux__
    const auto display = std::make_unique<XvfbDisplay>();
    if (display->name().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(display->name()));
    qputenv("QT_QPA_PLATFORM", "xcb");
#endif
    TextForms::useProgramLocale();
    QApplication app(argc, argv);
    QApplication::setStyle(u"Fusion"_s);

    QTemporaryDir folder;
    const QString path
        = FiscalMemoryFixture::write(folder.path(), u"mf.txt"_s, FiscalMemoryFixture::bytes(twentyYears()));
    TForm1 form;
    form.setErrorReporter([](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
    form.show();
    if (path.isEmpty() || !QTest::qWaitForWindowExposed(&form))
        return 1;
    form.importFile(path);
    settle();
    TDBGrid *grid = form.DBGrid2;
    const QAbstractItemModel *model = grid->model();
    if (model->rowCount() != Reductions) {
        std::fprintf(stderr, "%d reductions staged, not %d\n", model->rowCount(), Reductions);
        return 1;
    }
    const int top = Reductions / 2;
    grid->scrollTo(model->index(top, 0), QAbstractItemView::PositionAtTop);
    settle();

    // Rows in view, visited a few days apart: 0, 3, 6, 9, 2, 5, 8, 1, ...
    const auto rowOf = [top](int round) { return top + round * 3 % 10; };
    const auto click = [&](int row) {
        const QRect cell = grid->visualRect(model->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    click(rowOf(0) + 1);
    settle();
    form.ed_gtFinal->setText(u"1.000.000,00"_s);

    std::vector<double> take;
    std::vector<double> core;
    std::vector<double> handler;
    std::vector<double> repaint;
    ReductionId chosen = form.cds_import_E12.reduction(rowOf(0) + 1).id;
    for (int round = 0; round < WarmUps + Rounds; ++round) {
        const int row = rowOf(round);
        const ReductionId id = form.cds_import_E12.reduction(row).id;
        const Outcome<std::optional<Money>> typed = TextForms::readBoxAmount(form.ed_gtFinal->text());
        const std::optional<Money> known = typed ? *typed : std::nullopt;
        if (!known) {
            std::fprintf(stderr, "no grand total derived for row %d\n", row);
            return 1;
        }

        QElapsedTimer timer;
        timer.start();
        const ReductionChoice::TakenReduction taken = ReductionChoice::take(form.cds_import_E12, id);
        const double takeMs = milliseconds(timer);
        const auto derived = ConsecutiveReductions::grandTotals(form.cds_import_E12, chosen, *known, id);
        const double coreMs = milliseconds(timer);
        if (taken.rows.isEmpty() || !derived) {
            std::fprintf(stderr, "row %d not taken\n", row);
            return 1;
        }

        timer.start();
        click(row);
        const double handlerMs = milliseconds(timer);
        timer.start();
        settle();
        const double repaintMs = milliseconds(timer);
        chosen = id;

        if (round >= WarmUps) {
            take.push_back(takeMs);
            core.push_back(coreMs);
            handler.push_back(handlerMs);
            repaint.push_back(repaintMs);
        }
    }

    std::printf("Choice of a reduction in the window, %d staged, on Xvfb: %d choices (after %d to warm up)\n",
        Reductions, Rounds, WarmUps);
    std::printf("  %-48s %9s %9s\n", "", "median", "slowest");
    std::printf("  %-48s %9.3f %9.3f\n", "the click on a row and its handler (ms)", median(handler), slowest(handler));
    std::printf("  %-48s %9.3f %9.3f\n", "the repaint that follows (ms)", median(repaint), slowest(repaint));
    std::printf(
        "  %-48s %9.3f %9.3f\n", "the core's choice alone: the reduction taken (ms)", median(take), slowest(take));
    std::printf("  %-48s %9.3f %9.3f\n", "  and its grand total derived (ms)", median(core), slowest(core));
    std::printf("  ratio of the medians, the click and its handler to the core's choice: %.1fx\n",
        median(handler) / median(core));
    return 0;
}
