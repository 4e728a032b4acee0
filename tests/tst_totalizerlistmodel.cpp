// The model over the list of totalizers: what it tells the views of each change of
// the list (checked throughout by Qt's model tester), the text forms of its cells,
// and the list's rules for cells edited in place.
#include "support/Locale.h"
#include "ui/TotalizerListModel.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTotalizerListModel : public QObject
{
    Q_OBJECT

private:
    Reduction reduction;
    TotalizerListModel *model = nullptr;
    QAbstractItemModelTester *tester = nullptr;

    void add(const QString &category, qint64 rate, std::optional<Money> value)
    {
        QVERIFY(model->addRow({category, Rate::fromHundredths(rate), value}).ok());
    }

    QString cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model->index(row, column).data(role).toString();
    }

private Q_SLOTS:
    void initTestCase() { pinBrazilianLocale(); }

    void init()
    {
        reduction = Reduction();
        model = new TotalizerListModel(reduction);
        tester = new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    }

    void cleanup()
    {
        delete model;
        model = nullptr;
    }

    // A row goes in before the current one, and the views hear where; the current
    // row and the gross sales are told after it.
    void addTellsWhereTheRowWent()
    {
        add(u"Isento ICMS"_s, 0, 100_cents);
        add(u"Isento ISSQN"_s, 0, 200_cents);
        model->setCurrentRow(1);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy current(model, &TotalizerListModel::currentRowChanged);
        QSignalSpy summed(model, &TotalizerListModel::grossSalesSummed);
        add(u"Desconto ICMS"_s, 0, 50_cents);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        QCOMPARE(cell(1, TotalizerListModel::Totalizador), u"Desconto ICMS"_s);
        QCOMPARE(current.size(), 1);
        QCOMPARE(current.at(0).at(0).toInt(), 1);
        QCOMPARE(summed.size(), 1);
        QCOMPARE(summed.at(0).at(0).value<Money>(), 350_cents);

        // A row outside the gross sales leaves the sum as it stands.
        add(u"OPNF"_s, 0, 10_cents);
        QCOMPARE(summed.size(), 1);

        // A rate the rule refuses adds nothing and tells nothing.
        QVERIFY(!model->addRow({u"Tributado ICMS"_s, Rate(), 100_cents}));
        QCOMPARE(inserted.size(), 2);
    }

    void cellsShowTheListsTextForms()
    {
        add(u"Tributado ICMS"_s, 1800, 123450_cents);
        model->replaceRows({{u"Tributado ISSQN"_s, Rate::fromHundredths(500, 2), 123450_cents},
            {u"Isento ICMS"_s, Rate(), std::nullopt}});
        QCOMPARE(model->currentRow(), 0);
        QCOMPARE(cell(0, TotalizerListModel::Aliquota), u"05,00"_s);
        QCOMPARE(cell(0, TotalizerListModel::Valor), QLocale().toCurrencyString(1234.5));
        QCOMPARE(cell(0, TotalizerListModel::Valor, Qt::EditRole), u"1234,5"_s);
        QCOMPARE(cell(1, TotalizerListModel::Valor), QString());
        QCOMPARE(model->headerData(TotalizerListModel::Valor, Qt::Horizontal).toString(), u"Valor"_s);
    }

    // An edit in place goes through the list's rules: taken, it changes the whole
    // row and sums again; refused, it is told and changes nothing.
    void editsKeepTheRules_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal"); // empty: taken
        QTest::addColumn<QString>("row");
        QTest::newRow("value") << int(TotalizerListModel::Valor) << u"1.007,5"_s << QString()
                               << u"Tributado ICMS|18,00|1007,5"_s;
        QTest::newRow("value no amount") << int(TotalizerListModel::Valor) << u"x"_s
                                         << u"'x' não é um valor numérico válido."_s << u"Tributado ICMS|18,00|2"_s;
        QTest::newRow("rate") << int(TotalizerListModel::Aliquota) << u"7"_s << QString() << u"Tributado ICMS|7,00|2"_s;
        QTest::newRow("zero rate") << int(TotalizerListModel::Aliquota) << u"0"_s
                                   << u"O Campo Alíquota é de preenchimento obrigatório para esse totalizador"_s
                                   << u"Tributado ICMS|18,00|2"_s;
        QTest::newRow("category without a rate")
            << int(TotalizerListModel::Totalizador) << u"OPNF"_s << QString() << u"OPNF|0,00|2"_s;
    }
    void editsKeepTheRules()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QFETCH(QString, row);
        add(u"Tributado ICMS"_s, 1800, 200_cents);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy refused(model, &TotalizerListModel::editRefused);
        QSignalSpy summed(model, &TotalizerListModel::grossSalesSummed);
        QCOMPARE(model->setData(model->index(0, column), text), refusal.isEmpty());
        QCOMPARE(QStringList({cell(0, 0), cell(0, 1), cell(0, 2, Qt::EditRole)}).join(u'|'), row);
        QCOMPARE(changed.size(), refusal.isEmpty() ? 1 : 0);
        QCOMPARE(summed.size(), refusal.isEmpty() ? 1 : 0);
        QCOMPARE(refused.isEmpty() ? QString() : refused.at(0).at(0).toString(), refusal);
        if (!refusal.isEmpty())
            return;
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model->index(0, 0));
        QCOMPARE(changed.at(0).at(1).toModelIndex(), model->index(0, TotalizerListModel::ColumnCount - 1));
    }

    // A row changed to a taxed category it has no rate for waits for its rate: shown
    // with the new category and an empty rate, whose cell is asked for, while the
    // list keeps the row; the rate the rule takes makes the change, a change of the
    // rows or dropping it shows the row as it was.
    void categoryWaitsForItsRate()
    {
        add(u"Isento ICMS"_s, 0, 100_cents);
        add(u"Isento ISSQN"_s, 0, 200_cents);
        QSignalSpy asked(model, &TotalizerListModel::rateAsked);
        QSignalSpy refused(model, &TotalizerListModel::editRefused);
        QVERIFY(model->setData(model->index(1, TotalizerListModel::Totalizador), u"Tributado ICMS"_s));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(0).toModelIndex(), model->index(1, TotalizerListModel::Aliquota));
        QCOMPARE(cell(1, 0) + u'|' + cell(1, 1), u"Tributado ICMS|"_s);
        QVERIFY(model->flags(model->index(1, TotalizerListModel::Aliquota)) & Qt::ItemIsEditable);
        QCOMPARE(reduction.rows().at(1).category, u"Isento ICMS"_s);

        for (const QString &rate : {u""_s, u"0"_s, u"100"_s})
            QVERIFY(!model->setData(model->index(1, TotalizerListModel::Aliquota), rate));
        QCOMPARE(refused.size(), 3);
        QCOMPARE(cell(1, 0), u"Tributado ICMS"_s);
        QVERIFY(model->setData(model->index(1, TotalizerListModel::Aliquota), u"12"_s));
        QCOMPARE(reduction.rows().at(1), (TotalizerRow{u"Tributado ICMS"_s, Rate::fromHundredths(1200), 100_cents}));
        QVERIFY(!model->hasWaitingCategory());

        // Dropped, or gone with a change of the rows.
        QVERIFY(model->setData(model->index(0, TotalizerListModel::Totalizador), u"Tributado ISSQN"_s));
        model->dropWaitingCategory();
        QCOMPARE(cell(0, 0) + u'|' + cell(0, 1), u"Isento ISSQN|0,00"_s);
        QVERIFY(model->setData(model->index(0, TotalizerListModel::Totalizador), u"Tributado ISSQN"_s));
        add(u"OPNF"_s, 0, 10_cents);
        QVERIFY(!model->hasWaitingCategory());
        QCOMPARE(cell(1, 0), u"Isento ISSQN"_s);
    }

    // Only a taxed row's rate opens for editing.
    void rateEditableOnlyWhenTaxed()
    {
        add(u"Isento ICMS"_s, 0, 100_cents);
        add(u"Tributado ICMS"_s, 1800, 100_cents);
        QVERIFY(model->flags(model->index(0, TotalizerListModel::Aliquota)) & Qt::ItemIsEditable);
        QVERIFY(!(model->flags(model->index(1, TotalizerListModel::Aliquota)) & Qt::ItemIsEditable));
        QVERIFY(model->flags(model->index(1, TotalizerListModel::Valor)) & Qt::ItemIsEditable);
    }

    // A removal makes the following row current; on an empty list it is refused.
    void removalTellsTheFollowingRow()
    {
        add(u"Isento ICMS"_s, 0, 100_cents);
        add(u"Isento ISSQN"_s, 0, 200_cents);
        add(u"Desconto ICMS"_s, 0, 50_cents);
        QSignalSpy current(model, &TotalizerListModel::currentRowChanged);
        QSignalSpy summed(model, &TotalizerListModel::grossSalesSummed);
        QVERIFY(model->removeRows(2, 1));
        QCOMPARE(current.takeFirst().at(0).toInt(), 1);
        QCOMPARE(summed.takeFirst().at(0).value<Money>(), 250_cents);
        QVERIFY(model->deleteCurrentRow().ok());
        QVERIFY(model->deleteCurrentRow().ok());
        QCOMPARE(model->rowCount(), 0);
        QSignalSpy refused(model, &TotalizerListModel::editRefused);
        QVERIFY(!model->removeRows(0, 1));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(model->deleteCurrentRow().refusal().message, Reduction::NoRowToDelete.toString());
    }
};

QTEST_GUILESS_MAIN(TestTotalizerListModel)
#include "tst_totalizerlistmodel.moc"
