/*
 * Feeds error numbers straight into SystemReason and compares the Portuguese phrase that comes
 * back, so no real disk or network failure has to be provoked. Each function ending in _data fills
 * a table of numbers and expected phrases, and Qt Test runs the function of the same name without
 * that ending once per row. Several numbers may share a phrase, also across the errno and the
 * Windows table, so rewording one means changing its rows in both. The last test has no table: it
 * sweeps the low errno numbers and holds each phrase against the words of the C library and of Qt.
 */
#include "core/SystemReason.h"

#include <QTest>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// What the C library says of a number.
QString libraryWords(int error)
{
#ifdef Q_OS_WIN
    // The buffer starts zeroed, so it is a terminated string whatever strerror_s leaves in it.
    char text[256] = {};
    strerror_s(text, sizeof text, error);
    return QString::fromLocal8Bit(text);
#else
    // strerror may reuse its storage on the next call, so the text is copied into a QString at
    // once and the pointer is not kept.
    return QString::fromLocal8Bit(std::strerror(error));
#endif
}

} // namespace

// The system's reasons in the program's Portuguese, one phrase a reason, for the C
// library's numbers and Windows' codes alike.
class TestSystemReason : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The constants are used by name because their values differ between systems; a row thus tests
    // the number of the platform it is built on.
    void errnoPhrases_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        // The helper fixes the types of a row: QTest matches what is streamed in against the
        // columns above, an int first and a QString second.
        const auto row
            = [](const char *name, int error, const QString &reason) { QTest::newRow(name) << error << reason; };
        row("EISDIR", EISDIR, u"esse nome é de uma pasta"_s);
        row("EACCES", EACCES, u"permissão negada"_s);
        row("EPERM", EPERM, u"a operação não é permitida a este usuário"_s);
        row("EROFS", EROFS, u"o sistema de arquivos só permite leitura"_s);
        row("ENOSPC", ENOSPC, u"não há espaço livre no disco"_s);
        row("EFBIG", EFBIG, u"o arquivo passa do tamanho máximo permitido"_s);
#ifdef EDQUOT
        // Not each platform defines this number, so the row exists only where the macro does;
        // without the guard the file would not compile elsewhere.
        row("EDQUOT", EDQUOT, u"a cota de disco do usuário acabou"_s);
#endif
        row("ENOENT", ENOENT, u"o arquivo ou a pasta não existe"_s);
        row("ENOTDIR", ENOTDIR, u"uma parte do caminho não é uma pasta"_s);
        row("EBUSY", EBUSY, u"o arquivo ou a pasta está em uso"_s);
        row("ETXTBSY", ETXTBSY, u"o arquivo ou a pasta está em uso"_s);
        // EMFILE is the limit of the process and ENFILE that of the whole system; both give the
        // user the same phrase.
        row("EMFILE", EMFILE, u"há arquivos abertos demais"_s);
        row("ENFILE", ENFILE, u"há arquivos abertos demais"_s);
        row("ENAMETOOLONG", ENAMETOOLONG, u"o nome ou o caminho é longo demais"_s);
        row("EEXIST", EEXIST, u"já existe um arquivo com esse nome"_s);
        row("EIO", EIO, u"erro de leitura ou gravação no disco"_s);
        row("ELOOP", ELOOP, u"o caminho passa por links simbólicos demais (talvez um link que leva a si mesmo)"_s);
        row("EINVAL", EINVAL, u"o sistema não aceita essa operação com esse arquivo"_s);
        row("EILSEQ", EILSEQ, u"o nome tem caracteres que o sistema de arquivos não aceita"_s);
        row("EBADF", EBADF, u"o arquivo ou a saída não está aberto para isso"_s);
        row("ENXIO", ENXIO, u"o dispositivo não existe ou não está pronto"_s);
        row("ENODEV", ENODEV, u"o dispositivo não existe ou não está pronto"_s);
        row("EXDEV", EXDEV, u"o arquivo e o destino estão em discos diferentes"_s);
        row("EMLINK", EMLINK, u"o arquivo ou a pasta tem links demais"_s);
        row("EPIPE", EPIPE, u"quem recebia a saída a fechou"_s);
        // On Linux EAGAIN and EWOULDBLOCK are the same number, so these two rows must expect the
        // same phrase; elsewhere they may differ and both need their mapping.
        row("EAGAIN", EAGAIN, u"a leitura ficaria esperando dados que não chegam"_s);
        row("EWOULDBLOCK", EWOULDBLOCK, u"a leitura ficaria esperando dados que não chegam"_s);
        row("ENOMEM", ENOMEM, u"não há memória suficiente"_s);
        row("ENOTEMPTY", ENOTEMPTY, u"a pasta não está vazia"_s);
        row("EOPNOTSUPP", EOPNOTSUPP, u"o sistema de arquivos não permite essa operação"_s);
        row("ENOSYS", ENOSYS, u"o sistema de arquivos não permite essa operação"_s);
        row("EINTR", EINTR, u"a operação foi interrompida"_s);
#ifdef ESTALE
        row("ESTALE", ESTALE, u"o arquivo foi mudado ou apagado por outro computador"_s);
#endif
        row("ENOTCONN", ENOTCONN, u"a conexão com a pasta da rede falhou"_s);
        row("ETIMEDOUT", ETIMEDOUT, u"a conexão com a pasta da rede falhou"_s);
        row("ENOLCK", ENOLCK, u"o sistema não tem mais travas de arquivo livres"_s);
        row("EOVERFLOW", EOVERFLOW, u"o arquivo é grande demais para este sistema"_s);
        row("ESPIPE", ESPIPE, u"o arquivo só pode ser lido em sequência (é um canal ou um dispositivo)"_s);
        // The fallback puts the number into the sentence and ends in "do sistema", where the
        // Windows table's fallback ends in "do Windows": the same number means different things in
        // the two lists.
        row("a number without a phrase", 100000, u"o sistema recusou a operação (erro nº 100000 do sistema)"_s);
    }
    void errnoPhrases()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        QCOMPARE(SystemReason::fromErrno(error), reason);
    }

    // Windows' codes by their numbers (winerror.h), in the same phrases.
    void windowsPhrases_data()
    {
        // The column is a qulonglong, wide enough for an unsigned long on any platform; the test
        // narrows it back to the type that fromWindows is called with.
        QTest::addColumn<qulonglong>("error");
        QTest::addColumn<QString>("reason");
        const auto row
            = [](const char *name, qulonglong error, const QString &reason) { QTest::newRow(name) << error << reason; };
        // Plain numbers stand here in place of the ERROR_ macros, so the table needs no Windows
        // header and also runs on other systems. The names serve only as row labels.
        row("ERROR_FILE_NOT_FOUND", 2, u"o arquivo ou a pasta não existe"_s);
        row("ERROR_PATH_NOT_FOUND", 3, u"o arquivo ou a pasta não existe"_s);
        row("ERROR_ACCESS_DENIED", 5, u"permissão negada"_s);
        row("ERROR_INVALID_HANDLE", 6, u"o arquivo ou a saída não está aberto para isso"_s);
        row("ERROR_NOT_SAME_DEVICE", 17, u"o arquivo e o destino estão em discos diferentes"_s);
        row("ERROR_WRITE_PROTECT", 19, u"o sistema de arquivos só permite leitura"_s);
        row("ERROR_NOT_READY", 21, u"o dispositivo não existe ou não está pronto"_s);
        row("ERROR_SHARING_VIOLATION", 32, u"o arquivo ou a pasta está em uso"_s);
        row("ERROR_HANDLE_DISK_FULL", 39, u"não há espaço livre no disco"_s);
        row("ERROR_NETNAME_DELETED", 64, u"a conexão com a pasta da rede falhou"_s);
        row("ERROR_FILE_EXISTS", 80, u"já existe um arquivo com esse nome"_s);
        row("ERROR_INVALID_PARAMETER", 87, u"o sistema não aceita essa operação com esse arquivo"_s);
        row("ERROR_BROKEN_PIPE", 109, u"quem recebia a saída a fechou"_s);
        row("ERROR_DISK_FULL", 112, u"não há espaço livre no disco"_s);
        row("ERROR_INVALID_NAME", 123, u"o nome tem caracteres que o sistema de arquivos não aceita"_s);
        row("ERROR_DIR_NOT_EMPTY", 145, u"a pasta não está vazia"_s);
        row("ERROR_ALREADY_EXISTS", 183, u"já existe um arquivo com esse nome"_s);
        row("ERROR_FILENAME_EXCED_RANGE", 206, u"o nome ou o caminho é longo demais"_s);
        row("ERROR_FILE_TOO_LARGE", 223, u"o arquivo passa do tamanho máximo permitido"_s);
        row("ERROR_VIRUS_INFECTED", 225, u"o antivírus bloqueou o arquivo"_s);
        row("ERROR_NO_DATA", 232, u"quem recebia a saída a fechou"_s);
        row("ERROR_DIRECTORY", 267, u"uma parte do caminho não é uma pasta"_s);
        row("ERROR_IO_DEVICE", 1117, u"erro de leitura ou gravação no disco"_s);
        row("ERROR_TOO_MANY_LINKS", 1142, u"o arquivo ou a pasta tem links demais"_s);
        row("ERROR_UNABLE_TO_MOVE_REPLACEMENT_2", 1177, u"o arquivo ou a pasta está em uso"_s);
        row("ERROR_DISK_QUOTA_EXCEEDED", 1295, u"a cota de disco do usuário acabou"_s);
        row("ERROR_PRIVILEGE_NOT_HELD", 1314, u"a operação não é permitida a este usuário"_s);
        row("ERROR_CANT_RESOLVE_FILENAME", 1921,
            u"o caminho passa por links simbólicos demais (talvez um link que leva a si mesmo)"_s);
        row("a code without a phrase", 4317, u"o sistema recusou a operação (erro nº 4317 do Windows)"_s);
    }
    void windowsPhrases()
    {
        QFETCH(qulonglong, error);
        QFETCH(QString, reason);
        // The cast loses nothing: the codes of the table are far below the 32 bits an unsigned
        // long has at least.
        QCOMPARE(SystemReason::fromWindows((unsigned long)error), reason);
    }

    // No number falls through to the C library's or Qt's words (English here, the
    // user's language elsewhere): each is ours, a phrase or the sentence that names
    // the number.
    void noNumberInTheLibrarysWords()
    {
        // Zero is left out, since errno uses it for no error. The range 1 to 255 also covers
        // numbers the platform gives no name, which have to end in the fallback sentence.
        for (int error = 1; error < 256; ++error) {
            const QString reason = SystemReason::fromErrno(error);
            QVERIFY2(reason != libraryWords(error) && reason != qt_error_string(error), qPrintable(reason));
            // The empty check comes first because at(0) needs a character to look at. A small
            // first letter and no final point let the phrase stand inside a longer sentence, and
            // the fallback must keep to this form as well.
            QVERIFY2(!reason.isEmpty() && reason.at(0).isLower() && !reason.endsWith(u'.'), qPrintable(reason));
        }
    }
};

QTEST_GUILESS_MAIN(TestSystemReason)
#include "tst_systemreason.moc"
