#pragma once

#include "support/Locale.h"
#include "ui/ComboBox.h"
#include "ui/DBGrid.h"
#include "ui/MaskEdit.h"
#include "ui/PNGButton.h"
#include "ui/TForm1.h"
#include "ui/TotalizerListModel.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using namespace Qt::StringLiterals;

// The program's window as the window's tests drive it, shown anew for each test
// function (start() in init(), stop() in cleanup()): the errors it would show in a
// box are collected, the questions it would ask are collected and answered Sim
// while answerSim holds, and the export writes into a folder of the test's own and collects the
// folders it would open.
class WindowFixture
{
public:
    // The light red of a required field left empty.
    static inline const QColor Highlight = TForm1::HighlightColour;
    // The file the export writes for the header that typeHeader types.
    static inline const QString TypedXml
        = u"Atualizado_Quillbrook_DadosReducaoZ_26072018DR0911BR000000275968_0123.xml"_s;

    TForm1 *form = nullptr;
    QStringList errors;
    QStringList questions;
    bool answerSim = true;
    QStringList opened;
    QTemporaryDir folder;

    // Once for the test program: the locale and the style the window is tested in.
    static void prepareApplication()
    {
        pinBrazilianLocale();
        QApplication::setStyle(u"Fusion"_s);
    }

    void start()
    {
        QVERIFY(folder.isValid());
        errors.clear();
        questions.clear();
        answerSim = true;
        opened.clear();
        form = new TForm1;
        form->setErrorReporter([this](const QString &message) { errors << message; });
        form->setConfirmation([this](const QString &question) {
            questions << question;
            return answerSim;
        });
        form->setExportQuestion([this](const QString &question) {
            questions << question;
            return answerSim;
        });
        form->setExportEnvironment({folder.path(), [this](const QString &f) { opened << f; }, {}});
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    void stop()
    {
        delete form;
        form = nullptr;
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(folder.filePath(name));
    }

    template <typename T = QWidget> T *child(const QString &name) const
    {
        auto *w = form->findChild<T *>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }

    static QColor background(QWidget *w) { return w->palette().color(QPalette::Base); }

    // What a control shows, as the operator reads it.
    static QString controlText(QWidget *w)
    {
        if (auto *mask = qobject_cast<TMaskEdit *>(w))
            return mask->maskedText();
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            return edit->text();
        if (auto *combo = qobject_cast<QComboBox *>(w))
            return combo->currentText();
        if (auto *picker = qobject_cast<QDateEdit *>(w))
            return picker->text();
        return {};
    }

    // The tooltip that a request over a point of the widget shows; empty for none.
    static QString tooltipAt(QWidget *w, QPoint at)
    {
        QToolTip::hideText(); // a tooltip goes after a moment
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return u"(a tooltip stays)"_s;
        QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &help);
        const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return shown;
    }

    // Gives a control the focus as a click on it would, and types into it.
    void typeInto(QWidget *w, const QString &text)
    {
        w->setFocus(Qt::MouseFocusReason);
        QVERIFY(w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    void leave() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

    void choose(TComboBox *combo, const QString &item)
    {
        const int index = combo->findText(item, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QVERIFY2(index >= 0, qPrintable(item));
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    // Types a complete reduction header as an operator would.
    void typeHeader()
    {
        choose(form->Cb_Marca, u"Daruma"_s);
        choose(form->Cb_Modelo, u"MACH "_s);
        typeInto(form->ed_codUser, u"1"_s);
        typeInto(form->ed_Cro, u"3"_s);
        typeInto(form->ed_Crz, u"0123"_s);
        typeInto(form->medt_HoraEmissao, u"140500"_s);
        typeInto(form->ed_gtFinal, u"1234567,89"_s);
        leave();
        typeInto(form->ed_cooInicial, u"004400"_s);
        typeInto(form->ed_CooFinal, u"004521"_s);
        typeInto(form->ed_nFabricacao, u"DR0911BR000000275968"_s);
        typeInto(form->ed_nECF, u"001"_s);
    }

    void addRow(const QString &category, const QString &rate, const QString &value)
    {
        choose(form->Cb_TotParcial, category);
        if (form->ed_aliq->isEnabled())
            form->ed_aliq->setText(rate);
        form->ed_valor->setText(value);
        QTest::mouseClick(form->PNGButton2, Qt::LeftButton);
    }

    // The categories of the list, in its order.
    QStringList listed() const
    {
        QStringList labels;
        for (const TotalizerRow &row : form->reduction().rows())
            labels << row.category;
        return labels;
    }

    // Clicks a row of the list.
    void clickListRow(int row)
    {
        const QRect cell = form->DBGrid1->visualRect(form->DBGrid1->model()->index(row, 0));
        QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Errors shown as the program shows them: a modal box that takes the focus from
    // the window while it is open (here closed at once, as by the operator).
    void reportErrorsInModalBoxes()
    {
        form->setErrorReporter([this](const QString &message) {
            errors << message;
            QMessageBox box(QMessageBox::Critical, form->windowTitle(), message, QMessageBox::Ok, form);
            QTimer::singleShot(0, &box, &QMessageBox::accept);
            box.exec();
        });
    }

    // Opens the cell editor of the value of a list row and types into it.
    QLineEdit *editValueCell(int row, const QString &text)
    {
        const QModelIndex cell = form->DBGrid1->model()->index(row, TotalizerListModel::Valor);
        form->DBGrid1->setFocus();
        form->DBGrid1->setCurrentIndex(cell);
        form->DBGrid1->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(form->DBGrid1->indexWidget(cell));
        if (!editor)
            return nullptr;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        return editor;
    }
};
