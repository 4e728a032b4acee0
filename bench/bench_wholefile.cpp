// How long a run of whole files takes: runs of 1, 100 and 1,000 documents of the size
// the export writes (about 1.2 KB), each file synced to disk before it takes its name,
// into free names and over the files of the run before, with files that have no name
// until they take their own (Linux) and with named temporary files.
#include "core/WholeFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A run of documents named as the export names them.
QList<WholeFile::File> documentsOf(int files)
{
    const QByteArray document = QByteArray("<Totalizador><Valor>1.234,56</Valor></Totalizador>\n").repeated(24);
    QList<WholeFile::File> documents;
    for (int i = 0; i < files; ++i)
        documents << WholeFile::File{u"Atualizado_DadosReducaoZ_%1.xml"_s.arg(i, 6, 10, QChar(u'0')), document};
    return documents;
}

} // namespace

class BenchWholeFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runs_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("named");
        for (const int files : {1, 100, 1000}) {
            QTest::addRow("%d files, without names", files) << files << false;
            QTest::addRow("%d files, named", files) << files << true;
        }
    }

    void intoFreeNames_data() { runs_data(); }
    void intoFreeNames()
    {
        QFETCH(int, files);
        QFETCH(bool, named);
        const QList<WholeFile::File> documents = documentsOf(files);
        QTemporaryDir scratch;
        int folders = 0;
        QBENCHMARK
        {
            const QString folder = scratch.filePath(QString::number(++folders));
            QDir().mkdir(folder);
            WholeFile::write(folder, documents, {named, {}});
        }
    }

    void overEarlierFiles_data() { runs_data(); }
    void overEarlierFiles()
    {
        QFETCH(int, files);
        QFETCH(bool, named);
        const QList<WholeFile::File> documents = documentsOf(files);
        QTemporaryDir folder;
        WholeFile::write(folder.path(), documents);
        QBENCHMARK
        {
            WholeFile::write(folder.path(), documents, {named, {}});
        }
    }
};

QTEST_GUILESS_MAIN(BenchWholeFile)
#include "bench_wholefile.moc"
