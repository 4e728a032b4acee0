#include "core/HeaderFields.h"
#include "support/FakeFields.h"
#include "support/Locale.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using TextChanges = QHash<QString, QString>;

// Every required control holding a typical value.
FakeFields filledFields()
{
    FakeFields fields;
    for (const QStringView control : HeaderFields::RequiredControls)
        fields.texts.insert(control.toString(), u"1"_s);
    fields.texts.insert(u"medt_HoraEmissao"_s, u"14:05:00"_s);
    return fields;
}

} // namespace

class TestHeaderFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pinBrazilianLocale(); }

    void countsAndHighlightsEmptyControls_data()
    {
        QTest::addColumn<TextChanges>("changes");
        QTest::addColumn<QStringList>("highlighted");
        QTest::newRow("all filled") << TextChanges{} << QStringList{};
        QTest::newRow("only first COO empty")
            << TextChanges{{u"ed_cooInicial"_s, QString()}} << QStringList{u"ed_cooInicial"_s};
        QTest::newRow("a blank is not empty") << TextChanges{{u"ed_Cro"_s, u" "_s}} << QStringList{};
        QTest::newRow("blank time mask") << TextChanges{{u"medt_HoraEmissao"_s, u"  :  :  "_s}}
                                         << QStringList{u"medt_HoraEmissao"_s};
        QTest::newRow("empty time text") << TextChanges{{u"medt_HoraEmissao"_s, QString()}}
                                         << QStringList{u"medt_HoraEmissao"_s};
        QTest::newRow("partly typed time") << TextChanges{{u"medt_HoraEmissao"_s, u"14:05:  "_s}} << QStringList{};
        QTest::newRow("brand and ECF number") << TextChanges{{u"Cb_Marca"_s, QString()}, {u"ed_nECF"_s, QString()}}
                                              << QStringList{u"Cb_Marca"_s, u"ed_nECF"_s};
    }
    void countsAndHighlightsEmptyControls()
    {
        QFETCH(TextChanges, changes);
        QFETCH(QStringList, highlighted);
        FakeFields fields = filledFields();
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            fields.texts.insert(it.key(), it.value());
        QCOMPARE(HeaderFields::ValidaCampos(fields), highlighted.size());
        QStringList painted = fields.colours.keys();
        painted.sort();
        highlighted.sort();
        QCOMPARE(painted, highlighted);
        for (const QColor &colour : std::as_const(fields.colours))
            QCOMPARE(colour, QColor(255, 221, 221));
    }

    void everyControlEmptyGivesTwelve()
    {
        FakeFields fields;
        fields.texts.insert(u"medt_HoraEmissao"_s, u"  :  :  "_s);
        QCOMPARE(HeaderFields::ValidaCampos(fields), 12);
        QCOMPARE(fields.colours.size(), 12);
        // Other controls are not tested.
        QVERIFY(!fields.colours.contains(u"ed_valor"_s));
        QVERIFY(!fields.colours.contains(u"DateTimePicker1"_s));
    }

    void neverPaintsBack()
    {
        FakeFields fields = filledFields();
        fields.colours.insert(u"ed_Cro"_s, QColor(255, 221, 221));
        QCOMPARE(HeaderFields::ValidaCampos(fields), 0);
        QCOMPARE(fields.colours.value(u"ed_Cro"_s), QColor(255, 221, 221));
    }
};

QTEST_GUILESS_MAIN(TestHeaderFields)
#include "tst_headerfields.moc"
