#include "cli/CommandLine.h"
#include "core/Interruption.h"
#include "core/TextForms.h"
#include "ui/Artwork.h"
#include "ui/FontStart.h"
#include "ui/FormLayout.h"
#include "ui/TForm1.h"
#include "ui/Translations.h"
#include "ui/WindowScale.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <memory>

#ifdef Q_OS_WIN
#include <cstdio>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

void nameApplication()
{
    QCoreApplication::setApplicationName(u"Gera XML Redução Z"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(REDUCAOZ_VERSION));
}

#ifdef Q_OS_WIN
// A command writes to the console of the prompt that started it. The console build
// (gera-xml-reducao-z.com) has that console already; the window's build attaches to
// it. The window's build set up its C streams before that, with no descriptor where
// nothing was redirected: those are opened on the console, and a file or pipe that
// the prompt redirected them to is kept. (Windows 8 and later fill in the empty
// standard handles on attaching, so the handles cannot tell the two apart.) The texts
// are UTF-8; the console's code page is given back when the command ends, so the
// programs run after it at the same prompt print as before.
class ParentConsole
{
public:
    ParentConsole()
    {
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
            return; // started where no console is, from Explorer say
        reopen(stdout);
        reopen(stderr);
        m_codePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
    }
    ~ParentConsole()
    {
        if (m_codePage == 0)
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        SetConsoleOutputCP(m_codePage);
    }
    ParentConsole(const ParentConsole &) = delete;
    ParentConsole &operator=(const ParentConsole &) = delete;

private:
    static void reopen(FILE *stream)
    {
        if (_fileno(stream) >= 0)
            return;
        FILE *reopened = nullptr;
        freopen_s(&reopened, "CONOUT$", "w", stream);
    }

    UINT m_codePage = 0;
};
#endif

#ifdef Q_OS_UNIX
// A standard stream that the caller closed (">&-") is held by /dev/null, open for
// reading only: no file the program opens takes its number, and writing to it fails
// as writing to a closed one does.
void holdClosedStandardStreams()
{
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != stream) {
            ::dup2(held, stream);
            ::close(held);
        }
    }
}
#endif

// The commands that need no window run on the core application alone, which loads
// no windowing plugin, so they work where no display is.
int runWithoutWindow(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    const ParentConsole console;
#else
    // A reader that closed the output (| head) makes writing it fail, which is told,
    // instead of ending the program without a word.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // A stop while files are written waits for them, and the command says what
    // became of them.
    Interruption::install(Interruption::AfterHeld::Report);
    // A Unix file name is bytes, and one that is not text in the locale's encoding
    // would not survive the arguments' decoding; the command line finds the file by
    // its bytes. The core application leaves argv as it was.
    QList<QByteArray> nativeArguments;
#ifdef Q_OS_UNIX
    for (int i = 0; i < argc; ++i)
        nativeArguments << QByteArray(argv[i]);
#endif
    QCoreApplication app(argc, argv);
    nameApplication();
    installToolkitTranslations(app);
    return CommandLine::run(QCoreApplication::arguments(), nativeArguments);
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    // A file-size limit (ulimit -f) fails the write that passes it, which is told
    // like a full disk, instead of ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef Q_OS_UNIX
    holdClosedStandardStreams();
#endif
    // The same number and date forms on every machine, set before anything reads them.
    TextForms::useProgramLocale();
    if (CommandLine::runsWithoutWindow(argc, argv))
        return runWithoutWindow(argc, argv);
    FontStart fonts;
    // Without a display Qt would abort, in English, with advice to reinstall it.
    if (const std::optional<QString> missing = CommandLine::missingDisplay(argc, argv)) {
        QTextStream(stderr) << *missing << Qt::endl;
        return CommandLine::Failed;
    }

    // A stop while the window writes files waits for them, then ends the program.
    Interruption::install(Interruption::AfterHeld::End);
    const std::unique_ptr<QApplication> app = WindowScale::startApplication(argc, argv);
    nameApplication();
    installToolkitTranslations(*app);
    const Outcome<CommandLine::Request> request = CommandLine::parse(QCoreApplication::arguments());
    if (!request) {
        QTextStream(stderr) << CommandLine::escapeControls(request.refusal().message) << Qt::endl;
        return CommandLine::Failed;
    }
    QGuiApplication::setDesktopFileName(u"gera-xml-reducao-z"_s);
    // One look on every desktop, and one that honours the fields' background colours.
    QApplication::setStyle(u"Fusion"_s);

    QIcon icon;
    for (const QImage &size : Artwork::windowIcon())
        icon.addPixmap(QPixmap::fromImage(size));
    QApplication::setWindowIcon(icon);

    // While the fonts are read.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        FormLayout::decodePicturesAhead(screen->devicePixelRatio());
    fonts.join();
    TForm1 Form1;
    Form1.show();
    Form1.prepareWhenIdle();
    // A file named to the program is imported as the import button imports it,
    // once the window is up to carry its messages.
    if (!request->file.isEmpty())
        QTimer::singleShot(0, &Form1, [&Form1, file = request->file] { Form1.importFile(file); });
    return QApplication::exec();
}
