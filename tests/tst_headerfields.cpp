/*
 * Checks access to the values of a ReductionHeader through HeaderField: which required values are
 * reported empty, and that a field reaches its own member. The data rows hold only the edits made
 * to a filled header, applied in turn through setText before ValidaCampos runs, so an expected
 * list names just what those edits emptied. The member test fills a fresh header field by field,
 * copies it the same way and compares the two whole.
 */
#include "core/ReductionHeader.h"
#include "support/Locale.h"
#include "support/ReductionFixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using TextChanges = QList<std::pair<HeaderField, QString>>;

} // namespace

// The test columns travel in a QVariant, which needs these types declared. The macro has to stand
// at global scope, so it comes after the anonymous namespace closes.
Q_DECLARE_METATYPE(TextChanges)
Q_DECLARE_METATYPE(QList<HeaderField>)

class TestHeaderFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pinBrazilianLocale(); }

    void findsTheEmptyRequiredValues_data()
    {
        QTest::addColumn<TextChanges>("changes");
        QTest::addColumn<QList<HeaderField>>("empty");
        QTest::newRow("all filled") << TextChanges{} << QList<HeaderField>{};
        QTest::newRow("only first COO empty")
            << TextChanges{{HeaderField::CooInicial, QString()}} << QList<HeaderField>{HeaderField::CooInicial};
        QTest::newRow("a blank is not empty") << TextChanges{{HeaderField::Cro, u" "_s}} << QList<HeaderField>{};
        // The time is judged by its mask: two colons among blanks count as empty, while the blank
        // in Cro above counts as filled.
        QTest::newRow("blank time mask") << TextChanges{{HeaderField::HoraEmissao, u"  :  :  "_s}}
                                         << QList<HeaderField>{HeaderField::HoraEmissao};
        QTest::newRow("empty time text") << TextChanges{{HeaderField::HoraEmissao, QString()}}
                                         << QList<HeaderField>{HeaderField::HoraEmissao};
        QTest::newRow("partly typed time")
            << TextChanges{{HeaderField::HoraEmissao, u"14:05:  "_s}} << QList<HeaderField>{};
        // The edits come in another order than the result: NEcf is emptied first and reported
        // last, so ValidaCampos sets the order.
        QTest::newRow("in the order tested")
            << TextChanges{{HeaderField::NEcf, QString()}, {HeaderField::Marca, QString()},
                   {HeaderField::Crz, QString()}, {HeaderField::CooInicial, QString()}}
            << QList<HeaderField>{HeaderField::Marca, HeaderField::CooInicial, HeaderField::Crz, HeaderField::NEcf};
    }
    void findsTheEmptyRequiredValues()
    {
        QFETCH(TextChanges, changes);
        QFETCH(QList<HeaderField>, empty);
        ReductionHeader header = filledHeader();
        for (const auto &[field, text] : changes)
            HeaderFields::setText(header, field, text);
        QCOMPARE(HeaderFields::ValidaCampos(header), empty);
    }

    // A fresh header leaves every required value empty but the gross sales, which
    // start at 0,00; with that emptied too, all twelve and nothing else.
    void everyValueEmptyGivesTwelve()
    {
        ReductionHeader header;
        QCOMPARE(HeaderFields::ValidaCampos(header).size(), 11);
        header.vendaBruta.reset();
        const QList<HeaderField> empty = HeaderFields::ValidaCampos(header);
        QCOMPARE(empty.size(), 12);
        // The two dates are the difference between the fourteen fields and the twelve required
        // ones.
        QVERIFY(!empty.contains(HeaderField::DataHora) && !empty.contains(HeaderField::DataEmissao));
    }

    // Every field reads and writes its own member.
    void fieldsNameTheirMembers()
    {
        const QList<HeaderField> fields{HeaderField::Marca, HeaderField::Modelo, HeaderField::CodUser,
            HeaderField::DataHora, HeaderField::Cro, HeaderField::Crz, HeaderField::DataEmissao,
            HeaderField::HoraEmissao, HeaderField::VendaBruta, HeaderField::GtFinal, HeaderField::CooInicial,
            HeaderField::CooFinal, HeaderField::NFabricacao, HeaderField::NEcf};
        ReductionHeader header;
        using HeaderFields::Kind;
        // Each value is made from the field's place in the list, so a crossed member shows:
        // DataHora, at index 3, gets 4 January 2000, and GtFinal, at 9, gets 9 cents.
        for (qsizetype i = 0; i < fields.size(); ++i) {
            switch (HeaderFields::kindOf(fields[i])) {
            case Kind::Date:
                HeaderFields::setDate(header, fields[i], QDate(2000, 1, int(i) + 1));
                break;
            case Kind::Amount:
                HeaderFields::setAmount(header, fields[i], Money::fromCents(i));
                break;
            case Kind::Text:
                HeaderFields::setText(header, fields[i], QString::number(i));
                break;
            }
        }
        QCOMPARE(header.marca, u"0"_s);
        QCOMPARE(header.dataHora, QDate(2000, 1, 4));
        QCOMPARE(header.dataEmissao, QDate(2000, 1, 7));
        QCOMPARE(header.vendaBruta, 8_cents);
        QCOMPARE(header.gtFinal, 9_cents);
        QCOMPARE(header.nEcf, u"13"_s);
        // Comparing the whole copy also covers the fields not compared one by one above.
        ReductionHeader copied;
        for (qsizetype i = 0; i < fields.size(); ++i)
            HeaderFields::copy(header, copied, fields[i]);
        QCOMPARE(copied, header);
    }
};

QTEST_GUILESS_MAIN(TestHeaderFields)
#include "tst_headerfields.moc"
