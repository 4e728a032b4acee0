// The grand totals of consecutive reductions, derived from the one known for one of
// them by the gross sales their documents carry: what the command line's runs and
// the window's choice both ask of the staged file.
#include "core/TextForms.h"
#include "import/ConsecutiveReductions.h"
#include "import/StagedFile.h"
#include "support/Locale.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString Serial = u"QB0911BR000000275968"_s;
const QString OtherSerial = u"QB0911BR000000400001"_s;

// A staged day: its CRZ, its gross sales (of its one totalizer, and of its E12 line
// unless recorded says otherwise), its user number.
struct Day
{
    qint64 crz;
    qint64 grossSales;
    QString user = u"01"_s;
    std::optional<qint64> recorded = std::nullopt;
};

// The days of the printer staged in the order of their lines, each the grid's row.
StagedFile staged(const QList<Day> &days)
{
    QList<StagedReduction> reductions;
    std::vector<StagedTotalizer> totalizers;
    for (const Day &day : days) {
        StagedReduction reduction;
        reduction.id = {Serial, day.crz};
        reduction.user = day.user;
        reduction.grossSales = Money::fromCents(day.recorded.value_or(day.grossSales));
        reduction.firstTotalizer = qsizetype(totalizers.size());
        reduction.totalizerCount = 1;
        totalizers.push_back({0, Money::fromCents(day.grossSales)});
        reductions.prepend(reduction);
    }
    return StagedFile(reductions, std::move(totalizers), {{u"I1"_s, u"Isento ICMS"_s, Rate()}}, std::nullopt);
}

// Days of CRZ first on, each with the same gross sales.
QList<Day> run(qint64 first, qint64 count, qint64 grossSales)
{
    QList<Day> days;
    for (qint64 crz = first; crz < first + count; ++crz)
        days.append({crz, grossSales});
    return days;
}

QString amount(qint64 cents)
{
    return TextForms::FormatAmount(Money::fromCents(cents));
}

} // namespace

Q_DECLARE_METATYPE(QList<Day>)

class TestGrandTotals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pinBrazilianLocale(); }

    // Each case: the days staged, the reduction whose grand total is known and that
    // total, the other end of the run; the grand totals derived ("CRZ=total" from
    // the oldest), or the refusal.
    void derivedFromTheKnownOne_data()
    {
        QTest::addColumn<QList<Day>>("days");
        QTest::addColumn<qint64>("known");
        QTest::addColumn<qint64>("knownTotal");
        QTest::addColumn<QString>("otherSerial");
        QTest::addColumn<qint64>("other");
        QTest::addColumn<QString>("expected");

        const QList<Day> three{{10, 100'00}, {11, 250}, {12, 400'00}};
        QTest::newRow("forwards") << three << qint64(10) << qint64(1000'00) << Serial << qint64(12)
                                  << u"10=1.000,00 11=1.002,50 12=1.402,50"_s;
        QTest::newRow("backwards") << three << qint64(12) << qint64(1402'50) << Serial << qint64(10)
                                   << u"10=1.000,00 11=1.002,50 12=1.402,50"_s;
        // A day cut short: the printer recorded more than its totalizers hold, and
        // the documents carry what they hold.
        const QList<Day> cut{{10, 100'00}, {11, 250, u"01"_s, 999'99}, {12, 400'00}};
        QTest::newRow("the gross sales of the documents")
            << cut << qint64(10) << qint64(1000'00) << Serial << qint64(12) << u"10=1.000,00 11=1.002,50 12=1.402,50"_s;
        QTest::newRow("the same day") << three << qint64(11) << qint64(7'00) << Serial << qint64(11) << u"11=7,00"_s;
        QTest::newRow("days staged in any order")
            << QList<Day>{{12, 400'00}, {10, 100'00}, {11, 250}} << qint64(12) << qint64(1402'50) << Serial
            << qint64(10) << u"10=1.000,00 11=1.002,50 12=1.402,50"_s;
        QTest::newRow("zero at the oldest")
            << three << qint64(12) << qint64(402'50) << Serial << qint64(10) << u"10=0,00 11=2,50 12=402,50"_s;

        const QString missing = u"O arquivo não tem a redução de CRZ %1 do ECF %2: o Gt Final de cada redução vem da "
                                u"seguinte, e por isso as reduções precisam ser seguidas."_s;
        QTest::newRow("a gap") << QList<Day>{{10, 1}, {11, 1}, {13, 1}, {14, 1}} << qint64(10) << qint64(100) << Serial
                               << qint64(14) << missing.arg(u"12"_s, Serial);
        QTest::newRow("the known one not staged")
            << three << qint64(13) << qint64(100) << Serial << qint64(10) << missing.arg(u"13"_s, Serial);

        // The first problem going up the CRZs is told.
        const QList<Day> users{{10, 1}, {11, 1}, {12, 1, u"02"_s}, {14, 1, u"02"_s}};
        const QString userChange = u"O nº do usuário muda de 01 para 02 na redução de CRZ 12: o grande total de outro "
                                   u"usuário começa de novo; exporte as reduções de cada usuário separadamente."_s;
        QTest::newRow("another user") << users << qint64(10) << qint64(100) << Serial << qint64(12) << userChange;
        QTest::newRow("another user before a gap")
            << users << qint64(14) << qint64(100) << Serial << qint64(10) << userChange;
        QTest::newRow("a gap before another user")
            << QList<Day>{{10, 1}, {11, 1}, {13, 1, u"02"_s}} << qint64(10) << qint64(100) << Serial << qint64(13)
            << missing.arg(u"12"_s, Serial);
        QTest::newRow("another printer") << three << qint64(10) << qint64(100) << OtherSerial << qint64(12)
                                         << u"O grande total de um ECF não vem do de outro."_s;

        // Named is the newest reduction whose grand total falls below zero, the
        // first on the way down.
        const QString below = u"O Gt Final informado é menor que a venda bruta das reduções seguintes: o da redução "
                              u"de CRZ %1 ficaria em %2."_s;
        QTest::newRow("below zero at the oldest")
            << three << qint64(12) << qint64(402'49) << Serial << qint64(10) << below.arg(u"10"_s, u"-0,01"_s);
        QTest::newRow("below zero on the way")
            << three << qint64(12) << qint64(399'00) << Serial << qint64(10) << below.arg(u"11"_s, u"-1,00"_s);
        QTest::newRow("a grand total given below zero")
            << three << qint64(10) << qint64(-5'00) << Serial << qint64(11) << below.arg(u"11"_s, u"-2,50"_s);

        const qint64 largest = TextForms::LargestAmount.cents();
        const QString past = u"O Gt Final da redução de CRZ %1 ficaria em %2, mais que os 15 dígitos de um valor."_s;
        QTest::newRow("up to the largest amount")
            << three << qint64(10) << largest - 402'50 << Serial << qint64(12)
            << u"10=%1 11=%2 12=%3"_s.arg(amount(largest - 402'50), amount(largest - 400'00), amount(largest));
        QTest::newRow("past 15 digits") << three << qint64(10) << largest - 402'49 << Serial << qint64(12)
                                        << past.arg(u"12"_s, u"10.000.000.000.000,00"_s);
        // A printer's CRZs run to 999999, each day's gross sales to 14 digits: their
        // sums pass 64 bits. These add up to 2^64 cents after the first day.
        QList<Day> long64 = run(1, 184'468, 99'999'999'999'999);
        long64.append({184'469, 44'073'709'736'083});
        QTest::newRow("sums past 64 bits") << long64 << qint64(1) << qint64(0) << Serial << qint64(184'469)
                                           << past.arg(u"12"_s, u"10.999.999.999.999,89"_s);
        QTest::newRow("sums past 64 bits, backwards")
            << long64 << qint64(184'469) << qint64(5'00) << Serial << qint64(1)
            << below.arg(u"184468"_s, amount(5'00 - 44'073'709'736'083));
    }
    void derivedFromTheKnownOne()
    {
        QFETCH(QList<Day>, days);
        QFETCH(qint64, known);
        QFETCH(qint64, knownTotal);
        QFETCH(QString, otherSerial);
        QFETCH(qint64, other);
        QFETCH(QString, expected);

        const StagedFile file = staged(days);
        const Outcome<ConsecutiveReductions::GrandTotals> totals = ConsecutiveReductions::grandTotals(
            file, {Serial, known}, Money::fromCents(knownTotal), {otherSerial, other});
        if (!totals) {
            QCOMPARE(totals.refusal().message, expected);
            return;
        }
        QStringList derived;
        for (qint64 crz = totals->first(); crz <= totals->last(); ++crz)
            derived << u"%1=%2"_s.arg(crz).arg(TextForms::FormatAmount(totals->of(crz)));
        QCOMPARE(derived.join(u' '), expected);
    }
};

QTEST_GUILESS_MAIN(TestGrandTotals)
#include "tst_grandtotals.moc"
