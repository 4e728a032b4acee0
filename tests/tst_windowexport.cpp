// The export from the window: the document of a typed reduction, the amount boxes
// rewritten first, the checks told on the status line in red and the file written
// in the window's own colour.
#include "support/Documents.h"
#include "support/WindowFixture.h"
#include "ui/StatusLine.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QTest>

class TestWindowExport : public QObject, WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }
    void init() { start(); }
    void cleanup() { stop(); }

    // The road of a typical reduction, through the buttons.
    void typedReductionIsExported()
    {
        typeHeader();
        addRow(u"Desconto ICMS"_s, {}, u"5"_s);
        addRow(u"OPNF"_s, {}, u"50"_s);
        addRow(u"Tributado ICMS"_s, u"18,00"_s, u"100"_s);
        QCOMPARE(form->ed_VendaBruta->text(), u"105"_s);
        QCOMPARE(form->DBGrid1->model()->index(0, 0).data().toString(), u"Tributado ICMS"_s);
        QCOMPARE(form->DBGrid1->model()->index(0, 2).data().toString(), QLocale().toCurrencyString(100.0));

        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QFile file(folder.filePath(TypedXml));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), golden("export-taxed-opnf-discount.xml"));
        QCOMPARE(opened.size(), 1);
    }

    // The export rewrites an amount box still being typed in, as leaving it would:
    // the document carries what the check compared.
    void exportRewritesTheAmountBoxes()
    {
        typeHeader();
        addRow(u"Isento ICMS"_s, {}, u"1234,5"_s);
        form->PNGButton6Click();
        typeInto(form->ed_VendaBruta, QString());
        form->ed_VendaBruta->selectAll();
        QTest::keyClicks(form->ed_VendaBruta, u"1234,504"_s);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(form->ed_VendaBruta->text(), u"1.234,50"_s);
        QCOMPARE(form->ed_gtFinal->text(), u"1.234.567,89"_s);
        QCOMPARE(readDocument(folder.filePath(TypedXml)), golden("export-gross-sales-typed.xml"));
    }

    void failedChecksReportInTheStatusLine_data()
    {
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::newRow("one field") << u"ed_Cro"_s << u"140500"_s << u"Preencha o Campo Destacado."_s;
        QTest::newRow("two fields") << u"ed_Cro"_s << QString() << u"Preencha os Campos em Destaque."_s;
        QTest::newRow("time") << QString() << u"250000"_s << u"Hora Informada é inválida."_s;
    }

    void failedChecksReportInTheStatusLine()
    {
        QFETCH(QString, emptied);
        QFETCH(QString, time);
        QFETCH(QString, message);
        typeHeader();
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        form->medt_HoraEmissao->clear();
        form->medt_HoraEmissao->setText(time);
        if (!emptied.isEmpty())
            child<QLineEdit>(emptied)->clear();
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QCOMPARE(form->Label21->text(), message);
        if (!emptied.isEmpty())
            QCOMPARE(background(child(emptied)), Highlight);
        QCOMPARE(background(form->medt_HoraEmissao), time.isEmpty() ? Highlight : QColor(Qt::white));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{});
    }

    // A failure in red, the file written in the window's own text colour, and red
    // again for the next failure: each sentence replaces the one before.
    void statusLineSaysWhatTheExportDid()
    {
        const QColor normal = form->palette().color(QPalette::WindowText);
        QVERIFY(normal != TForm1::FailureColour);
        auto tone = [this] { return form->Label21->palette().color(QPalette::WindowText); };
        typeHeader();
        addRow(u"Isento ICMS"_s, {}, u"1"_s);
        form->ed_Cro->clear();
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QCOMPARE(form->Label21->text(), u"Preencha o Campo Destacado."_s);
        QCOMPARE(tone(), TForm1::FailureColour);

        typeInto(form->ed_Cro, u"3"_s);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        const QString written = QDir::toNativeSeparators(folder.filePath(TypedXml));
        QVERIFY(QFile::exists(written));
        QCOMPARE(form->Label21->text(), u"Arquivo gravado em \"%1\"."_s.arg(written));
        QCOMPARE(tone(), normal);

        form->medt_HoraEmissao->setText(u"250000"_s);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QCOMPARE(form->Label21->text(), u"Hora Informada é inválida."_s);
        QCOMPARE(tone(), TForm1::FailureColour);
    }

    // A sentence on the status line goes on a second line where it is longer than
    // one; where it is longer than both, the second ends with "…" and the whole of
    // it is the tooltip. A screen reader reads the whole of it in any case.
    void longStatusSentenceIsShownWhole_data()
    {
        QTest::addColumn<int>("sentences"); // of the gross sales warning, one after the other
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        QTest::newRow("one sentence, one line") << 0 << 1 << false;
        QTest::newRow("a warning longer than one line") << 1 << 2 << false;
        QTest::newRow("warnings longer than two lines") << 3 << 2 << true;
    }
    void longStatusSentenceIsShownWhole()
    {
        QFETCH(int, sentences);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        const QString warning = u"A Venda Bruta que o ECF registrou na redução (300,00) não bate com a soma dos seus "
                                u"totalizadores que entram na venda bruta (200,00)."_s;
        QStringList said{u"O Gt Final ficou em branco."_s};
        for (int i = 0; i < sentences; ++i)
            said << warning;
        const QString sentence = said.join(u' ');
        form->showStatus(sentence, TForm1::StatusTone::Failure);
        auto *line = qobject_cast<TStatusLine *>(form->Label21);
        QVERIFY(line);
        const QStringList shown = line->shownLines();
        QCOMPARE(shown.size(), lines);
        QCOMPARE(line->isCut(), cut);
        if (cut)
            QVERIFY(shown.constLast().endsWith(u'…'));
        else
            QCOMPARE(shown.join(u' '), sentence);
        // Every line shown lies inside the bar, left of the export button.
        for (const QString &text : shown)
            QVERIFY(line->fontMetrics().horizontalAdvance(text) <= line->width());
        QVERIFY(line->geometry().right() < form->PNGButton4->geometry().left());
        QVERIFY(int(shown.size()) * line->fontMetrics().lineSpacing() <= line->height());
        QCOMPARE(tooltipAt(line, {10, 10}), cut ? sentence : QString());
        QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name), sentence);

        // Each line looks as its own text drawn from the line's left edge.
        QImage painted(line->size(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        line->render(&painted, {}, {}, QWidget::DrawChildren);
        QImage expected(painted.size(), painted.format());
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            // The line's own font whole, as a painter on the line takes it.
            QFont font = line->font();
            font.setResolveMask(QFont::AllPropertiesResolved);
            painter.setFont(font);
            painter.setPen(line->palette().color(line->foregroundRole()));
            const QFontMetrics metrics = line->fontMetrics();
            const QRect area = line->contentsRect();
            int y = area.top() + (area.height() - int(shown.size()) * metrics.lineSpacing()) / 2 + metrics.ascent();
            for (const QString &text : shown) {
                painter.drawText(area.left(), y, text);
                y += metrics.lineSpacing();
            }
        }
        QImage blank(painted.size(), painted.format());
        blank.fill(Qt::transparent);
        QVERIFY(painted != blank);
        QCOMPARE(painted, expected);
    }

    // Text pasted into a box with a character the document cannot carry is refused on
    // export, the box highlighted, nothing written.
    void pastedControlCharacterIsRefused()
    {
        typeHeader();
        form->ed_nECF->setText(u"001\r"_s);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QCOMPARE(form->Label21->text(), u"O campo Nº ECF contém um caractere que o XML não aceita (U+000D)."_s);
        QCOMPARE(background(form->ed_nECF), Highlight);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{});
    }

    // A day without sales: right after the start, with no row, the gross sales of
    // 0,00 agree with the empty list, and the reduction is exported; gross sales
    // typed by hand for the empty list do not agree.
    void dayWithoutSalesRightAfterStart()
    {
        typeHeader();
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        const QString name = TypedXml;
        QCOMPARE(readDocument(folder.filePath(name)), golden("export-no-rows.xml"));
        QVERIFY(QFile::remove(folder.filePath(name)));

        form->PNGButton6Click();
        form->ed_VendaBruta->setText(u"1,00"_s);
        QTest::mouseClick(form->PNGButton4, Qt::LeftButton);
        QCOMPARE(form->Label21->text(), u"A Soma dos Totalizadores não bate com o valor da Venda Bruta."_s);
        QVERIFY(!QFile::exists(folder.filePath(name)));
    }
};

QTEST_MAIN(TestWindowExport)
#include "tst_windowexport.moc"
