// Prints where each control of FormLayout::Controls stands in the real window, for
// the end-to-end scripts, which find controls by name and never by a coordinate of
// their own. One line per control: its name, its left, top, width and height in the
// window's client area (Qt's pixels at the scale of 1), and the edge its place keeps
// to ("top", or "bottom" for the bottom bar and what it holds, whose top is then
// counted from the window's bottom edge). A grid adds a line per column,
// "<grid>:<column>", the column's title in the same terms, and "<grid>:row" with the
// height of a row. Given a fiscal memory file, the window is the one enlarged by
// its import, which shows the grid of reductions.
//
// usage: e2e_controls [fiscal memory file]
#include "core/TextForms.h"
#include "ui/DBGrid.h"
#include "ui/FormLayout.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QHeaderView>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TextForms::useProgramLocale();
    QApplication app(argc, argv);
    QApplication::setStyle(u"Fusion"_s);
    TForm1 form;
    form.setErrorReporter([](const QString &message) { QTextStream(stderr) << message << Qt::endl; });
    form.show();
    if (argc > 1)
        form.importFile(QString::fromLocal8Bit(argv[1]));
    QCoreApplication::processEvents();

    QTextStream out(stdout);
    const QWidget *bottomBar = form.findChild<QWidget *>(u"Panel3"_s);
    const auto line = [&](const QString &name, QRect at, const QWidget *control) {
        const bool bottom = control == bottomBar || bottomBar->isAncestorOf(control);
        if (bottom)
            at.translate(0, -form.height());
        out << name << ' ' << at.left() << ' ' << at.top() << ' ' << at.width() << ' ' << at.height() << ' '
            << (bottom ? "bottom" : "top") << '\n';
    };
    for (const FormLayout::Control &c : FormLayout::Controls) {
        const auto *control = form.findChild<QWidget *>(c.name.toString());
        line(c.name.toString(), QRect(control->mapTo(&form, QPoint()), control->size()), control);
        const auto *grid = qobject_cast<const TDBGrid *>(control);
        if (!grid || !grid->model())
            continue;
        const QHeaderView *titles = grid->horizontalHeader();
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            if (titles->isSectionHidden(column))
                continue;
            const QPoint corner = titles->mapTo(&form, QPoint(titles->sectionViewportPosition(column), 0));
            line(u"%1:%2"_s.arg(c.name).arg(column), QRect(corner, QSize(titles->sectionSize(column), titles->height())),
                control);
        }
        line(u"%1:row"_s.arg(c.name), QRect(0, 0, 0, grid->verticalHeader()->defaultSectionSize()), control);
    }
    return 0;
}
