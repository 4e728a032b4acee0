/*
 * Exports rows and header values to an XML file in a scratch folder and compares the result byte
 * for byte with stored documents. Each test builds its own Export, fills rows with add(), alters
 * the header where needed and calls run(). Bad input comes back as a refusal inside the outcome,
 * with a message and the fields to highlight, while a file that cannot be written raises
 * ReducaoError; the tests treat these two ways apart. After either, the folder is listed to show
 * that nothing was left behind, except where the target folder itself is missing.
 */
#include "core/Errors.h"
#include "core/SystemReason.h"
#include "export/XmlExport.h"
#include "support/Documents.h"
#include "support/Locale.h"
#include "support/ReductionFixture.h"
#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>

using XmlExport::ExportOutcome;

namespace {

// The name joins a fixed beginning, the date 26072018, the serial number DR0911BR000000275968 and
// the CRZ 0123, so a test that exports with other values for these would need another name.
const QString FileName = u"Atualizado_Quillbrook_DadosReducaoZ_26072018DR0911BR000000275968_0123.xml"_s;

// A reduction with every header value filled, exported into a scratch folder.
struct Export : ReductionFixture
{
    // The rows of the worked example, listed as "Tributado ICMS", "OPNF", "Desconto ICMS".
    void addExampleRows()
    {
        // Added in the reverse of the listed order, because a new row goes in above the current
        // one and becomes current itself: the discount first, OPNF above it, the taxed row on top.
        add(u"Desconto ICMS"_s, u"0,00"_s, u"5"_s);
        add(u"OPNF"_s, u"0,00"_s, u"50"_s);
        add(u"Tributado ICMS"_s, u"18,00"_s, u"100"_s);
    }

    // Writes to target, not directly to folder, so a test can point the export elsewhere while the
    // scratch folder stays valid.
    ExportOutcome run() { return XmlExport::GeraXml(reduction.rows(), header, target); }
    // Judges the outcome alone: no refusal and the expected path. What is on the disk is read by
    // the overload without arguments, so most tests use the two together.
    bool written(const ExportOutcome &outcome) const { return !outcome.refusal && outcome.path == path(); }
    QString path(const QString &name = FileName) const { return QDir(folder.path()).filePath(name); }
    QByteArray written() const { return readDocument(path()); }
    // Hidden and system entries are listed too, so a temporary file left by the export would show
    // up whatever its name.
    QStringList filesInFolder() const
    {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Has to be declared before target: members are initialised in the order of declaration, and
    // target takes its path from this one. The folder is removed from the disk when the Export
    // goes out of scope.
    QTemporaryDir folder;
    QString target = folder.path();
};

} // namespace

// Lets the table columns hold these types, which Qt Test stores as QVariant. The macro specialises
// a Qt template and so has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::function<void(Export &)>)
Q_DECLARE_METATYPE(QList<HeaderField>)
Q_DECLARE_METATYPE(HeaderField)

class TestXmlExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Amounts are typed with a decimal comma, as in 18,00, while the document carries a point; the
    // locale is set once, before any test, so the machine's own does not matter.
    void initTestCase() { pinBrazilianLocale(); }

    void writesTheDocumentBesideTheProgram()
    {
        Export e;
        e.addExampleRows();
        QCOMPARE(e.labels(), (QStringList{u"Tributado ICMS"_s, u"OPNF"_s, u"Desconto ICMS"_s}));
        const ExportOutcome outcome = e.run();
        QVERIFY(e.written(outcome));
        QCOMPARE(e.written(), golden("export-taxed-opnf-discount.xml"));
        // The folder holds the document and nothing else, so no intermediate file outlives a
        // successful export.
        QCOMPARE(e.filesInFolder(), QStringList{FileName});

        // Three rows go in and two elements come out: the discount has no type code and is left
        // out.
        QCOMPARE(outcome.totalizadores.size(), 2);
    }

    // The export reads the rows and moves nothing: the row current before it stays
    // current, so the next row goes where it would have gone without the export.
    void exportLeavesTheListAsItWas()
    {
        Export e;
        e.addExampleRows();
        // Row 1 is OPNF, the middle one, chosen so that a current row reset to the first or the
        // last would be noticed.
        e.reduction.setCurrentRow(1);
        const TotalizerList before = e.reduction.totalizers();
        QVERIFY(e.written(e.run()));
        QCOMPARE(e.reduction.totalizers(), before);
        e.add(u"Isento ICMS"_s, u"0,00"_s, u"1"_s);
        // The new row stands directly above OPNF, which proves that row 1 was still current after
        // the export.
        QCOMPARE(e.labels(), (QStringList{u"Tributado ICMS"_s, u"Isento ICMS"_s, u"OPNF"_s, u"Desconto ICMS"_s}));
    }

    // A day without sales: no row ever added, or the last one deleted; the empty list
    // sums to zero, which the gross sales of 0,00 agree with.
    void documentWithoutExportedRows()
    {
        Export never;
        // Nothing is added, so the header's gross sales keep the fixture's starting value, which
        // agrees with an empty list.
        const ExportOutcome outcome = never.run();
        QVERIFY(never.written(outcome));
        QCOMPARE(never.written(), golden("export-no-rows.xml"));
        QCOMPARE(outcome.totalizadores, QStringList{});

        Export deleted;
        deleted.add(u"Isento ICMS"_s, u"0,00"_s, u"1"_s);
        // deleteRow() returns the new sum, and the test stores it in the header itself. With the
        // old sum of 1,00 left there the export would be refused, as the empty list now sums to
        // zero.
        deleted.header.vendaBruta = *deleted.reduction.deleteRow();
        QVERIFY(deleted.written(deleted.run()));
        QCOMPARE(deleted.written(), golden("export-no-rows.xml"));
    }

    // An empty code stands for a label that is not exported. The match is exact, so "tributado
    // icms" in small letters gets none, while the typed and the imported spelling of the not
    // incident category share one code.
    void typeCodes_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("code");
        QTest::newRow("Tributado ICMS") << u"Tributado ICMS"_s << u"IcmsTributado"_s;
        QTest::newRow("Substituição ICMS") << u"Substituição ICMS"_s << u"IcmsSubstituicaoTributaria1"_s;
        QTest::newRow("Isento ICMS") << u"Isento ICMS"_s << u"IcmsIsento1"_s;
        QTest::newRow("typed not incident") << u"Não icidencia ICMS"_s << u"IcmsNaoTributado1"_s;
        QTest::newRow("imported not incident") << u"Não icidencia"_s << u"IcmsNaoTributado1"_s;
        QTest::newRow("Tributado ISSQN") << u"Tributado ISSQN"_s << u"IssTributado1"_s;
        QTest::newRow("Substituição ISSQN") << u"Substituição ISSQN"_s << u"IssSubstituicaoTributaria1"_s;
        QTest::newRow("Isento ISSQN") << u"Isento ISSQN"_s << u"IssIsento"_s;
        QTest::newRow("Não Icidencia ISSQN") << u"Não Icidencia ISSQN"_s << u"IssNaoTributado1"_s;
        QTest::newRow("OPNF") << u"OPNF"_s << u"OPNF"_s;
        QTest::newRow("discount is not exported") << u"Desconto ICMS"_s << QString();
        QTest::newRow("case counts") << u"tributado icms"_s << QString();
        QTest::newRow("empty label") << QString() << QString();
    }
    void typeCodes()
    {
        QFETCH(QString, label);
        QFETCH(QString, code);
        QCOMPARE(XmlExport::RetornaTotalizadorCorreto(label), code);
        // isExported() must agree with the code for each label; if the two drifted apart, a row
        // could be numbered without a type or dropped although it has one.
        QCOMPARE(XmlExport::isExported(label), !code.isEmpty());
    }

    // Of the four rows only the first and the last listed have a code. They are numbered 1 and 2,
    // not 1 and 4, so the rows left out between them leave no gap in Id or Indice.
    void totalizerElementsNumberOnlyExportedRows()
    {
        Export e;
        e.add(u"Não icidencia ICMS"_s, u"0,00"_s, u"1234567,89"_s);
        e.add(u"Cancelamento ISSQN"_s, u"0,00"_s, u"2"_s);
        e.add(QString(), u"0,00"_s, u"3"_s);
        e.add(u"Tributado ISSQN"_s, u"5,00"_s, u"100"_s);
        // The rate keeps two decimals, 5.00 and 0.00, while the value is written without needless
        // ones: 100 stays 100, and 1234567,89 becomes 1234567.89 with no thousands mark.
        QCOMPARE(XmlExport::GeraTotalizadores(e.reduction.rows()),
            (QStringList{u"<Totalizadores><Id>1</Id><Indice>1</Indice><Percentual>5.00</Percentual>"
                         u"<Tipo>IssTributado1</Tipo><Valor>100</Valor></Totalizadores>"_s,
                u"<Totalizadores><Id>2</Id><Indice>2</Indice><Percentual>0.00</Percentual>"
                u"<Tipo>IcmsNaoTributado1</Tipo><Valor>1234567.89</Valor></Totalizadores>"_s}));
    }

    void fileNameFromDateSerialAndCrz()
    {
        Export e;
        // chopped(4) takes off ".xml", as NomeXml() gives the name without its ending.
        QCOMPARE(XmlExport::NomeXml(e.header), FileName.chopped(4));
    }

    // Each check stops the export with its message; nothing is written or opened.
    void checksRefuseInOrder_data()
    {
        // The change is a function stored in the table, so each row can spoil a different part of
        // the export. checksRefuseInOrder() adds no rows of its own; a change that needs them
        // calls addExampleRows() first.
        QTest::addColumn<std::function<void(Export &)>>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<HeaderField>>("highlighted");

        // One cent against an empty list that sums to zero is already a mismatch; there is no
        // tolerance.
        QTest::newRow("gross sales of a day without rows")
            << std::function<void(Export &)>([](Export &e) { e.header.vendaBruta = 1_cents; })
            << XmlExport::SumMessage.toString() << QList<HeaderField>{};
        // reset() leaves no amount at all, which is not the same as 0,00: this counts as an empty
        // field, whereas zero is a valid figure for a day without sales.
        QTest::newRow("no gross sales") << std::function<void(Export &)>([](Export &e) {
            e.addExampleRows();
            e.header.vendaBruta.reset();
        }) << XmlExport::OneFieldMessage.toString()
                                        << QList<HeaderField>{HeaderField::VendaBruta};
        QTest::newRow("one empty field") << std::function<void(Export &)>([](Export &e) {
            e.addExampleRows();
            e.header.cro = QString();
        }) << XmlExport::OneFieldMessage.toString()
                                         << QList<HeaderField>{HeaderField::Cro};
        // A time with just blanks between its colons counts as empty. With two fields empty the
        // message changes to the plural one and both are highlighted, in the order given here.
        QTest::newRow("two empty fields") << std::function<void(Export &)>([](Export &e) {
            e.addExampleRows();
            e.header.cro = QString();
            e.header.horaEmissao = u"  :  :  "_s;
        }) << XmlExport::FieldsMessage.toString()
                                          << QList<HeaderField>{HeaderField::Cro, HeaderField::HoraEmissao};
        QTest::newRow("time 25:00:00") << std::function<void(Export &)>([](Export &e) {
            e.addExampleRows();
            e.header.horaEmissao = u"25:00:00"_s;
        }) << XmlExport::TimeMessage.toString()
                                       << QList<HeaderField>{};
        // Compare with the blank time above: once some digits are typed the field is no longer
        // empty, so the time check answers, and it highlights nothing.
        QTest::newRow("partly typed time") << std::function<void(Export &)>([](Export &e) {
            e.addExampleRows();
            e.header.horaEmissao = u"14:05:  "_s;
        }) << XmlExport::TimeMessage.toString()
                                           << QList<HeaderField>{};
        // 10499_cents is 104,99, which the example rows do not add up to.
        QTest::newRow("gross sales changed by hand") << std::function<void(Export &)>([](Export &e) {
            e.addExampleRows();
            e.header.vendaBruta = 10499_cents;
        }) << XmlExport::SumMessage.toString() << QList<HeaderField>{};
        // The serial number becomes part of the file name, where a slash would make the name point
        // into another folder.
        QTest::newRow("slash in the serial number") << std::function<void(Export &)>([](Export &e) {
            e.addExampleRows();
            e.header.nFabricacao = u"../../etc/x"_s;
        }) << XmlExport::FileNameMessage.toString() << QList<HeaderField>{};
        QTest::newRow("colon in the CRZ") << std::function<void(Export &)>([](Export &e) {
            e.addExampleRows();
            e.header.crz = u"C:0123"_s;
        }) << XmlExport::FileNameMessage.toString()
                                          << QList<HeaderField>{};
        // U+202E reverses the direction in which the text after it is shown, so the name would
        // read differently from what it is.
        QTest::newRow("right-to-left override in the serial number") << std::function<void(Export &)>([](Export &e) {
            e.addExampleRows();
            e.header.nFabricacao = u"DR0911\u202EBR000000275968"_s;
        }) << XmlExport::FileNameMessage.toString() << QList<HeaderField>{};
        // U+E0001 lies above U+FFFF and takes two UTF-16 units in a QString, so a check that
        // looked at single units would see two surrogates and miss the character.
        QTest::newRow("invisible character outside the basic plane in the CRZ") << std::function<void(Export &)>(
            [](Export &e) {
                e.addExampleRows();
                e.header.crz = u"01\U000E0001"
                               "23"_s;
            }) << XmlExport::FileNameMessage.toString() << QList<HeaderField>{};
        QTest::newRow("control character in the CRZ") << std::function<void(Export &)>([](Export &e) {
            e.addExampleRows();
            e.header.crz = u"01\n23"_s;
        }) << XmlExport::FileNameMessage.toString() << QList<HeaderField>{};
    }
    // A text the document cannot carry as it stands is refused before anything is
    // written, naming the field and highlighting its box.
    void unwritableTexts_data()
    {
        // The changes here touch just the header, because unwritableTexts() adds the example rows
        // before applying them.
        QTest::addColumn<std::function<void(Export &)>>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<HeaderField>>("highlighted");
        QTest::newRow("escape in the model")
            << std::function<void(Export &)>([](Export &e) { e.header.modelo = u"\x1b[31mRED"_s; })
            << u"O campo Modelo contém um caractere que o XML não aceita (U+001B)."_s
            << QList<HeaderField>{HeaderField::Modelo};
        // A \x escape reads on for as long as hexadecimal digits follow; it ends here because m is
        // not one. Another letter in its place could change the character.
        QTest::newRow("bell in the brand")
            << std::function<void(Export &)>([](Export &e) { e.header.marca = u"Daru\x07ma"_s; })
            << u"O campo Marca contém um caractere que o XML não aceita (U+0007)."_s
            << QList<HeaderField>{HeaderField::Marca};
        // An XML reader turns a literal carriage return into a line feed, so the text would not
        // come back as it was entered.
        QTest::newRow("carriage return after the ECF number")
            << std::function<void(Export &)>([](Export &e) { e.header.nEcf = u"001\r"_s; })
            << u"O campo Nº ECF contém um caractere que o XML não aceita (U+000D)."_s
            << QList<HeaderField>{HeaderField::NEcf};
        // XML itself allows a tab, but this export refuses it too; the code in the message is the
        // character's own, U+0009.
        QTest::newRow("tab in the first COO")
            << std::function<void(Export &)>([](Export &e) { e.header.cooInicial = u"004\t400"_s; })
            << u"O campo Coo Inicial contém um caractere que o XML não aceita (U+0009)."_s
            << QList<HeaderField>{HeaderField::CooInicial};
        QTest::newRow("U+FFFF in the user number")
            << std::function<void(Export &)>([](Export &e) { e.header.codUser = u"1\uFFFF"_s; })
            << u"O campo Cód Usuário contém um caractere que o XML não aceita (U+FFFF)."_s
            << QList<HeaderField>{HeaderField::CodUser};
        QTest::newRow("half a surrogate pair in the serial number")
            << std::function<void(Export &)>([](Export &e) { e.header.nFabricacao = QString(QChar(0xD800)); })
            << u"O campo Nº Fabricação contém um caractere que o XML não aceita (U+D800)."_s
            << QList<HeaderField>{HeaderField::NFabricacao};
        // This value is named in the message, but no field is highlighted for it.
        QTest::newRow("a control character in the file's additional memory letter")
            << std::function<void(Export &)>([](Export &e) { e.header.fileFacts.mfAdicional = u"\x01"_s; })
            << u"O campo MF Adicional contém um caractere que o XML não aceita (U+0001)."_s << QList<HeaderField>{};
    }
    void unwritableTexts()
    {
        QFETCH(std::function<void(Export &)>, change);
        QFETCH(QString, message);
        QFETCH(QList<HeaderField>, highlighted);
        Export e;
        e.addExampleRows();
        change(e);
        const ExportOutcome outcome = e.run();
        // On failure QVERIFY leaves the test, so the lines below can read the refusal without
        // finding it empty.
        QVERIFY(outcome.refusal);
        QCOMPARE(outcome.refusal->message, message);
        QCOMPARE(outcome.refusal->highlight, highlighted);
        QCOMPARE(e.filesInFolder(), QStringList{});
    }

    void checksRefuseInOrder()
    {
        QFETCH(std::function<void(Export &)>, change);
        QFETCH(QString, message);
        QFETCH(QList<HeaderField>, highlighted);
        Export e;
        // Applied to a fresh Export that has no rows yet, unlike in unwritableTexts().
        change(e);
        const ExportOutcome outcome = e.run();
        QVERIFY(outcome.refusal);
        QCOMPARE(outcome.refusal->message, message);
        QCOMPARE(outcome.refusal->highlight, highlighted);
        // A refused export gives no path, so a caller cannot mistake it for a written file.
        QCOMPARE(outcome.path, QString());
        QCOMPARE(e.filesInFolder(), QStringList{});
    }

    // The amounts go into the document as the boxes show them: the grand total with
    // both decimals, the gross sales as the general number text.
    void amountsAsTheBoxesShowThem()
    {
        Export e;
        e.add(u"Isento ICMS"_s, u"0,00"_s, u"1234,5"_s);
        // The third decimal does not survive: 1.234,504 counts as 1.234,50, agrees with the row's
        // 1234,5 in the sum check and is written as 1234.5.
        e.header.vendaBruta = amount(u"1.234,504"_s);
        QVERIFY(e.written(e.run()));
        QCOMPARE(e.written(), golden("export-gross-sales-typed.xml"));
        QVERIFY(e.written().contains("<VendaBruta>1234.5</VendaBruta>"));
    }

    // The documents of the list's own rules: a non-taxed row carries no rate, and a
    // cell edited in place is summed again.
    void listRulesReachTheDocument()
    {
        Export nonTaxed;
        nonTaxed.add(u"Tributado ISSQN"_s, u"5,00"_s, u"100"_s);
        nonTaxed.add(u"OPNF"_s, u"5,00"_s, u"50"_s); // the disabled rate box still shows 5,00
        QVERIFY(nonTaxed.written(nonTaxed.run()));
        QCOMPARE(nonTaxed.written(), golden("export-non-taxed-rate.xml"));

        Export edited;
        edited.add(u"Isento ICMS"_s, u"0,00"_s, u"10"_s);
        edited.add(u"Tributado ICMS"_s, u"18,00"_s, u"100"_s);
        // The row added last is listed first, so index 0 is the taxed row and index 1 the exempt
        // one. Each edit returns the new sum, which has to go into the header or the sum check
        // would refuse the export.
        edited.header.vendaBruta = *edited.reduction.setRowValue(0, amount(u"1.000,25"_s));
        edited.header.vendaBruta = *edited.reduction.setRowCategory(1, u"Isento ISSQN"_s);
        QVERIFY(edited.written(edited.run()));
        QCOMPARE(edited.written(), golden("export-cell-edited.xml"));
    }

    void failedAttemptThenSuccessWritesFullTotals()
    {
        Export e;
        e.addExampleRows();
        e.header.nEcf = QString();
        // The refused attempt must leave nothing behind in the rows or totals, or the document
        // written next would differ from the stored one.
        QVERIFY(e.run().refusal);
        e.header.nEcf = u"001"_s;
        QVERIFY(e.written(e.run()));
        QCOMPARE(e.written(), golden("export-taxed-opnf-discount.xml"));

        // A second export with unchanged data writes the same file again.
        QFile::remove(e.path());
        // The first file has been removed, so what is compared below can only come from this
        // second run.
        QVERIFY(e.written(e.run()));
        QCOMPARE(e.written(), golden("export-taxed-opnf-discount.xml"));
    }

    void overwritesAnEarlierFile()
    {
        Export e;
        e.addExampleRows();
        QFile earlier(e.path());
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier, longer export of the same reduction ............................................");
        // Closed before the export so that the earlier text is on the disk and no open handle
        // stands in the way of replacing the file.
        earlier.close();
        QVERIFY(e.written(e.run()));
        QCOMPARE(e.written(), golden("export-taxed-opnf-discount.xml"));
    }

    // Markup and characters outside ASCII reach the reader intact whatever encoding it assumes.
    void headerTextsAreEscaped()
    {
        Export e;
        e.addExampleRows();
        e.header.marca = u"Ação & <Cia>"_s;
        e.header.modelo = u"Ω \U0001F600"_s;
        QVERIFY(e.written(e.run()));
        const QByteArray bytes = e.written();
        // Characters outside ASCII are written as decimal references: ç is U+00E7, so &#231;, and
        // ã is U+00E3, so &#227;. The ampersand and the angle brackets take their named forms.
        QVERIFY(bytes.contains("<Marca>A&#231;&#227;o &amp; &lt;Cia&gt;</Marca>"));
        // U+1F600 is 128512 and must come out as one reference, although the QString holds it as
        // two surrogates; a reference to each half would not be valid XML.
        QVERIFY(bytes.contains("<Modelo>&#937; &#128512;</Modelo>"));
        // The cast matters: where char is signed, a byte of 0x80 or more is negative and would
        // pass the comparison unnoticed.
        for (const char c : bytes)
            QVERIFY(uchar(c) < 0x80);

        // Reading the document back shows that the references stand for the original texts, which
        // the byte checks alone do not prove.
        QXmlStreamReader reader(bytes);
        QString marca, modelo;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == u"Marca")
                marca = reader.readElementText();
            else if (reader.isStartElement() && reader.name() == u"Modelo")
                modelo = reader.readElementText();
        }
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QCOMPARE(marca, u"Ação & <Cia>"_s);
        QCOMPARE(modelo, u"Ω \U0001F600"_s);
    }

    // The file cannot be written: the error names the file, the folder and the
    // reason, and no stray file is left.
    void unwritableTargetFails()
    {
        Export e;
        // The folder holds another one, kept, so it is not empty and cannot simply be replaced by
        // the new file.
        e.addExampleRows();
        // A folder standing where the file should go: the new file cannot take its name.
        QVERIFY(QDir(e.folder.path()).mkpath(FileName + u"/kept"_s));
        try {
            e.run();
            // Reached only if run() returns without raising; QFAIL then leaves the test and does
            // not pass through the catch below.
            QFAIL("no error raised");
        } catch (const ReducaoError &error) {
            const QString sentence = u"Não foi possível gravar o arquivo \"%1\" na pasta \"%2\": "_s.arg(
                FileName, QDir::toNativeSeparators(e.folder.path()));
            // The reason comes from the system and can vary, so just its shape is checked: some
            // text must follow the sentence, and it must end with one full stop, not two.
            QVERIFY2(error.message().startsWith(sentence) && error.message().size() > sentence.size() + 2
                    && error.message().endsWith(u'.') && !error.message().endsWith(u".."_s),
                qPrintable(error.message()));
        }
        // The one entry is the blocking folder itself, untouched; a temporary file left by the
        // failed attempt would appear beside it.
        QCOMPARE(e.filesInFolder(), QStringList{FileName});
        QVERIFY(QFileInfo(e.path() + u"/kept"_s).isDir());
    }

#ifdef Q_OS_UNIX
    // The name is taken by a regular file in the folder: a link standing under it is
    // replaced, and what it pointed to is left as it was.
    void linkUnderTheNameIsReplaced_data()
    {
        QTest::addColumn<QString>("target"); // in another folder
        QTest::newRow("a file elsewhere") << u"alvo.txt"_s;
        QTest::newRow("a link to nothing") << u"ausente.txt"_s;
        QTest::newRow("a folder elsewhere") << u"pasta"_s;
    }
    void linkUnderTheNameIsReplaced()
    {
        QFETCH(QString, target);
        Export e;
        e.addExampleRows();
        QTemporaryDir elsewhere;
        const QString pointed = elsewhere.filePath(target);
        // Nothing is created for ausente.txt, so in that case the link points to a name that does
        // not exist.
        if (target == u"alvo.txt") {
            QFile file(pointed);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("do not touch");
        } else if (target == u"pasta") {
            QVERIFY(QDir(elsewhere.path()).mkdir(target));
        }
        // The first argument is what the link points to, the second the link's own name, here the
        // one the export is about to use.
        QVERIFY(QFile::link(pointed, e.path()));

        QVERIFY(e.written(e.run()));
        const QFileInfo written(e.path());
        // isFile() follows links and would be true for a link to a file as well, so isSymLink()
        // has to be ruled out first.
        QVERIFY(!written.isSymLink() && written.isFile());
        QCOMPARE(e.written(), golden("export-taxed-opnf-discount.xml"));
        QCOMPARE(e.filesInFolder(), QStringList{FileName});
        // Each kind of target shows a write through the link in its own way: changed text in the
        // file, an entry in the folder, or a file where there was none.
        if (target == u"alvo.txt")
            QCOMPARE(readBytes(pointed), QByteArray("do not touch"));
        else if (target == u"pasta")
            QCOMPARE(QDir(pointed).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList{});
        else
            QVERIFY(!QFileInfo::exists(pointed));
    }
#endif

    void reasonEndsTheSentenceOnce_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("end");
        // Whatever the reason ends with, one full stop comes out: it is added when absent, kept
        // when there, and a line break after it is dropped. Windows ends its own messages with a
        // stop and such a break.
        QTest::newRow("without a stop") << u"No space left on device"_s << u"No space left on device."_s;
        QTest::newRow("with one") << u"Acesso negado."_s << u"Acesso negado."_s;
        QTest::newRow("with a stop and a line break") << u"Disco cheio.\r\n"_s << u"Disco cheio."_s;
    }
    void reasonEndsTheSentenceOnce()
    {
        QFETCH(QString, reason);
        QFETCH(QString, end);
        QCOMPARE(SystemReason::sentenceEnd(reason), end);
    }

    void missingProgramFolderFails()
    {
        Export e;
        e.addExampleRows();
        // Only target is changed. The scratch folder exists, but the folder under it does not, and
        // the export must report this and not create it.
        e.target = e.folder.path() + u"/missing"_s;
        try {
            e.run();
            QFAIL("no error raised");
        } catch (const ReducaoError &error) {
            // The message ends with the missing folder in the system's own notation and a fixed
            // Portuguese reason, so unlike in unwritableTargetFails() the wording can be compared
            // in full.
            QVERIFY2(error.message().endsWith(
                         u"\"%1\": o arquivo ou a pasta não existe."_s.arg(QDir::toNativeSeparators(e.target))),
                qPrintable(error.message()));
        }
    }
};

// Makes a QCoreApplication and no windows, so these tests need no display; code under test that
// used widgets could not run here.
QTEST_GUILESS_MAIN(TestXmlExport)
#include "tst_xmlexport.moc"
