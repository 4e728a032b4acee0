#include "cli/CommandLine.h"

#include "cli/ExportCommand.h"
#include "cli/ListCommand.h"
#include "core/TextConventions.h"
#include "core/WholeFile.h"
#include "import/ConsecutiveReductions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QIODevice>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace CommandLine {

namespace {

// Options that Qt's windowing reads itself; they keep the window.
struct WindowOption
{
    const char *name;
    bool takesValue;
};
constexpr WindowOption WindowOptions[] = {{"-platform", true}, {"-platformpluginpath", true}, {"-platformtheme", true},
    {"-plugin", true}, {"-qwindowgeometry", true}, {"-qwindowtitle", true}, {"-qwindowicon", true}, {"-reverse", false},
    {"-session", true}, {"-display", true}, {"-geometry", true}, {"-style", true}, {"-stylesheet", true},
    {"-widgetcount", false}, {"-nograb", false}, {"-dograb", false}, {"-sync", false}};

const WindowOption *windowOption(const char *argument)
{
    const auto found = std::find_if(std::begin(WindowOptions), std::end(WindowOptions),
        [argument](const WindowOption &option) { return std::strcmp(argument, option.name) == 0; });
    return found != std::end(WindowOptions) ? found : nullptr;
}

struct Options
{
    QCommandLineOption listar{u"listar"_s,
        u"Lista as reduções do ARQUIVO, uma por linha, separadas por tabulação: nº de fabricação, CRZ, data, "
        u"modelo, nº do usuário, CRO, COO inicial, COO final, venda bruta, número de totalizadores e a soma "
        u"dos totalizadores sem OPNF. Um caractere de controle num texto aparece escrito como \\x1B, e a "
        u"barra invertida como \\\\."_s};
    QCommandLineOption exportar{u"exportar"_s,
        u"Grava o XML da redução do ARQUIVO escolhida por --crz, ou de cada redução escolhida por --todas ou "
        u"por uma faixa de CRZs, como a janela o grava."_s};
    QCommandLineOption todas{u"todas"_s, u"Exporta todas as reduções do arquivo (de um só ECF)."_s};
    QCommandLineOption crz{
        u"crz"_s, u"O CRZ da redução a exportar (102 acha 000102), ou uma faixa de CRZs seguidos (120-130)."_s, u"N"_s};
    QCommandLineOption gtFinal{u"gt-final"_s,
        u"O Gt Final (98765,43 ou 98.765,43); com --todas ou uma faixa, o da última redução."_s, u"VALOR"_s};
    QCommandLineOption ecf{u"ecf"_s, u"O Nº ECF."_s, u"NÚMERO"_s};
    QCommandLineOption vendaBruta{u"venda-bruta"_s,
        u"A Venda Bruta, em vez da soma dos totalizadores da redução; só para uma redução."_s, u"VALOR"_s};
    QCommandLineOption cooInicial{
        u"coo-inicial"_s, u"O COO inicial, em vez do que o arquivo traz (linha E10); só para uma redução."_s, u"COO"_s};
    QCommandLineOption cooFinal{
        u"coo-final"_s, u"O COO final, em vez do que o arquivo traz (linha E10); só para uma redução."_s, u"COO"_s};
    QCommandLineOption serie{
        u"serie"_s, u"O nº de fabricação do ECF, quando o arquivo tem reduções de mais de um ECF."_s, u"NÚMERO"_s};
    QCommandLineOption pasta{u"pasta"_s, u"Grava o XML nesta pasta, em vez da pasta do programa."_s, u"PASTA"_s};
    QCommandLineOption help{{u"h"_s, u"help"_s}, u"Mostra esta ajuda."_s};
    QCommandLineOption version{{u"v"_s, u"version"_s}, u"Mostra a versão do programa."_s};

    QList<const QCommandLineOption *> all() const
    {
        return {&listar, &exportar, &todas, &crz, &gtFinal, &ecf, &vendaBruta, &cooInicial, &cooFinal, &serie, &pasta,
            &help, &version};
    }
    // The options that only an export takes.
    QList<const QCommandLineOption *> ofExport() const
    {
        return {&todas, &crz, &gtFinal, &ecf, &vendaBruta, &cooInicial, &cooFinal, &serie, &pasta};
    }
    // The options that replace a value of one reduction.
    QList<const QCommandLineOption *> ofOneReduction() const { return {&vendaBruta, &cooInicial, &cooFinal}; }
};

// An option as the messages name it: its long name.
QString shown(const QCommandLineOption &option)
{
    return u"--"_s + option.names().constLast();
}

void describe(QCommandLineParser &parser, const Options &o)
{
    parser.setApplicationDescription(
        u"Grava o XML de uma Redução Z de ECF.\n\n"
        u"  gera-xml-reducao-z                 abre a janela\n"
        u"  gera-xml-reducao-z ARQUIVO         abre a janela com as reduções do arquivo da memória fiscal\n"
        u"  gera-xml-reducao-z --listar ARQUIVO\n"
        u"  gera-xml-reducao-z --exportar ARQUIVO --crz N --gt-final VALOR --ecf NÚMERO\n"
        u"                     [--venda-bruta VALOR] [--coo-inicial COO] [--coo-final COO]\n"
        u"                     [--serie NÚMERO] [--pasta PASTA]\n"
        u"  gera-xml-reducao-z --exportar ARQUIVO --todas --gt-final VALOR --ecf NÚMERO\n"
        u"                     [--serie NÚMERO] [--pasta PASTA]\n"
        u"  gera-xml-reducao-z --exportar ARQUIVO --crz N-M --gt-final VALOR --ecf NÚMERO\n"
        u"                     [--serie NÚMERO] [--pasta PASTA]\n\n"
        u"Valores na forma brasileira: 98765,43 ou 98.765,43 (vírgula decimal, pontos só entre\n"
        u"grupos de três dígitos, sem sinal nem expoente, até 15 dígitos).\n\n"
        u"Várias reduções de uma vez (--todas, ou --crz 120-130): --gt-final é o Gt Final da\n"
        u"última redução, a mais recente. O grande total cresce a cada dia pela venda bruta do\n"
        u"dia; por isso o Gt Final de cada redução anterior é o da seguinte menos a venda bruta\n"
        u"da seguinte, a da sua linha E12. Por exemplo, com --gt-final 10.000,00 para a redução\n"
        u"125, que vendeu 0,99, a 124 recebe 9.999,01; se a 124 vendeu 1.234,56, a 123 recebe\n"
        u"8.764,45. Os CRZs precisam ser seguidos, sem faltar nenhum, e do mesmo nº de usuário.\n"
        u"Todas as reduções são conferidas antes de gravar: se uma for recusada, nada é gravado.\n"
        u"Os caminhos gravados aparecem um por linha, do mais antigo ao mais recente.\n\n"
        u"Saída: 0 gravado ou listado; 1 uma conferência recusou a redução; 2 uso incorreto,\n"
        u"arquivo ilegível, linha inválida, CRZ desconhecido ou que falta, ou erro de gravação."_s);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QCommandLineOption *option : o.all())
        parser.addOption(*option);
    parser.addPositionalArgument(u"ARQUIVO"_s, u"O arquivo texto da memória fiscal do ECF."_s);
}

// An argument that is an option rather than a value: it cannot be the value of
// the option before it, which then has none.
bool looksLikeOption(QStringView argument)
{
    return argument == u"--" || (argument.size() > 1 && argument[0] == u'-' && !argument[1].isDigit());
}

// The arguments taken apart: each option once, with its value; the files with
// their places among the arguments.
struct Walked
{
    QHash<const QCommandLineOption *, QString> values; // every option given; a flag's value is empty
    QStringList files;
    QList<qsizetype> filePlaces;

    bool isSet(const QCommandLineOption &option) const { return values.contains(&option); }
    QString value(const QCommandLineOption &option) const { return values.value(&option); }
    std::optional<QString> optional(const QCommandLineOption &option) const
    {
        return isSet(option) ? std::optional(value(option)) : std::nullopt;
    }
};

// "--name value", "--name=value", the same with one dash, "--" before files only.
// Strict where a guess would surprise: an option given twice, an option without
// its value (also when the next argument is another option) and a value given to
// a flag are refused.
Walked walk(const QStringList &arguments, const Options &o)
{
    Walked walked;
    bool onlyFiles = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (onlyFiles || argument.size() < 2 || argument[0] != u'-') {
            walked.files << argument;
            walked.filePlaces << i;
            continue;
        }
        if (argument == u"--") {
            onlyFiles = true;
            continue;
        }
        const QStringView body = QStringView(argument).sliced(argument.startsWith(u"--") ? 2 : 1);
        const qsizetype equals = body.indexOf(u'=');
        const QStringView name = equals < 0 ? body : body.first(equals);
        const auto options = o.all();
        const auto found = std::find_if(options.begin(), options.end(),
            [name](const QCommandLineOption *option) { return option->names().contains(name); });
        if (found == options.end()) {
            throw UsageError(u"A opção %1 não existe; veja --help."_s.arg(
                QStringView(argument).first(argument.size() - body.size() + name.size())));
        }
        const QCommandLineOption &option = **found;
        if (walked.isSet(option))
            throw UsageError(u"A opção %1 foi dada mais de uma vez."_s.arg(shown(option)));
        if (option.valueName().isEmpty()) {
            if (equals >= 0)
                throw UsageError(u"A opção %1 não leva valor."_s.arg(shown(option)));
            walked.values.insert(&option, QString());
        } else if (equals >= 0) {
            walked.values.insert(&option, body.sliced(equals + 1).toString());
        } else if (i + 1 < arguments.size() && !looksLikeOption(arguments.at(i + 1))) {
            walked.values.insert(&option, arguments.at(++i));
        } else {
            throw UsageError(u"A opção %1 pede um valor (%2)."_s.arg(shown(option), option.valueName()));
        }
    }
    return walked;
}

// An amount option's value, in cents.
qint64 amount(const QCommandLineOption &option, const QString &value)
{
    if (const auto cents = TextForms::brazilianAmountCents(value))
        return *cents;
    throw UsageError(
        u"O valor de %1, \"%2\", não está na forma 98765,43 ou 98.765,43 (vírgula decimal, pontos só "
        u"entre grupos de três dígitos, sem sinal nem expoente, até 15 dígitos)."_s.arg(shown(option), value));
}

// A CRZ, or a range of CRZs "120-130", into the request.
void selectCrz(Request &request, const QString &text)
{
    request.crz = text;
    const qsizetype dash = text.indexOf(u'-');
    if (dash <= 0) {
        const auto crz = ConsecutiveReductions::crzNumber(text);
        if (!crz)
            throw UsageError(u"O CRZ \"%1\" não é um número."_s.arg(text));
        request.selection = Request::Selection::One;
        request.firstCrz = request.lastCrz = *crz;
        return;
    }
    const auto digits = [](QStringView part) {
        return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })
            ? ConsecutiveReductions::crzNumber(part)
            : std::nullopt;
    };
    const auto first = digits(QStringView(text).first(dash));
    const auto last = digits(QStringView(text).sliced(dash + 1));
    if (!first || !last)
        throw UsageError(u"A faixa de CRZs \"%1\" não está na forma 120-130."_s.arg(text));
    if (*first > *last)
        throw UsageError(u"A faixa de CRZs %1 termina antes de começar."_s.arg(text));
    request.selection = Request::Selection::Range;
    request.firstCrz = *first;
    request.lastCrz = *last;
}

} // namespace

bool runsWithoutWindow(int argc, char *argv[])
{
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (argument[0] != '-' || std::strcmp(argument, "-") == 0) {
            ++files;
            continue;
        }
        if (std::strcmp(argument, "--") == 0)
            return argc - i - 1 + files > 1;
        const WindowOption *option = windowOption(argument);
        if (!option)
            return true;
        if (option->takesValue)
            ++i;
    }
    // The window takes one file at most.
    return files > 1;
}

std::optional<QString> missingDisplay(int argc, char *argv[])
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    // The windowing is chosen as Qt chooses it: the -platform option, else
    // QT_QPA_PLATFORM, else the system's display.
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    bool displayNamed = false;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            platform = argv[i + 1];
        else if (std::strcmp(argv[i], "-display") == 0)
            displayNamed = true;
    }
    const bool x11 = displayNamed || !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Qt tries each of a list "wayland;xcb"; a name may carry options "offscreen:...".
    bool usable = platform.isEmpty() ? x11 || wayland : false;
    for (const QByteArray &entry : platform.split(';')) {
        const QByteArray name = entry.split(':').constFirst().trimmed();
        if (name == "xcb")
            usable = usable || x11;
        else if (name.startsWith("wayland"))
            usable = usable || wayland;
        else if (!name.isEmpty())
            usable = true; // offscreen, a framebuffer, VNC: windowings that need no display
    }
    if (!usable) {
        return u"Não há tela para abrir a janela (nem DISPLAY nem WAYLAND_DISPLAY); sem ela, use --listar ARQUIVO "
               u"ou --exportar ARQUIVO, como mostra --help."_s;
    }
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
#endif
    return std::nullopt;
}

Request parse(const QStringList &arguments, const QList<QByteArray> &nativeArguments)
{
    const Options o;
    const Walked walked = walk(arguments, o);

    Request request;
    if (walked.isSet(o.help)) {
        request.kind = Request::Kind::Help;
        return request;
    }
    if (walked.isSet(o.version)) {
        request.kind = Request::Kind::Version;
        return request;
    }
    if (walked.files.size() > 1)
        throw UsageError(u"Informe um só arquivo; foram dados %1."_s.arg(walked.files.size()));
    request.file = walked.files.value(0);
    if (!walked.files.isEmpty() && nativeArguments.size() == arguments.size())
        request.nativeFile = nativeArguments.at(walked.filePlaces.constFirst());

    const bool list = walked.isSet(o.listar);
    const bool exportSome = walked.isSet(o.exportar);
    if (list && exportSome)
        throw UsageError(u"Use --listar ou --exportar, não os dois."_s);
    if (!exportSome) {
        for (const QCommandLineOption *option : o.ofExport()) {
            if (walked.isSet(*option))
                throw UsageError(u"A opção %1 só vale com --exportar."_s.arg(shown(*option)));
        }
    }
    if ((list || exportSome) && request.file.isEmpty())
        throw UsageError(
            u"Informe o arquivo da memória fiscal depois de --%1."_s.arg(list ? u"listar"_s : u"exportar"_s));

    if (list) {
        request.kind = Request::Kind::List;
        return request;
    }
    if (!exportSome)
        return request;

    request.kind = Request::Kind::Export;
    if (walked.isSet(o.crz) && walked.isSet(o.todas))
        throw UsageError(u"Use --crz ou --todas, não os dois."_s);
    QStringList missing;
    if (!walked.isSet(o.crz) && !walked.isSet(o.todas))
        missing << u"--crz (ou --todas)"_s;
    for (const QCommandLineOption *option : {&o.gtFinal, &o.ecf}) {
        if (!walked.isSet(*option))
            missing << shown(*option);
    }
    if (!missing.isEmpty())
        throw UsageError(u"Para exportar, informe também %1."_s.arg(missing.join(u", "_s)));

    if (walked.isSet(o.todas))
        request.selection = Request::Selection::All;
    else
        selectCrz(request, walked.value(o.crz));
    if (request.selection != Request::Selection::One) {
        for (const QCommandLineOption *option : o.ofOneReduction()) {
            if (walked.isSet(*option))
                throw UsageError(u"A opção %1 vale só para uma redução, não com --todas ou uma faixa de CRZs."_s.arg(
                    shown(*option)));
        }
    }
    request.gtFinal = amount(o.gtFinal, walked.value(o.gtFinal));
    if (walked.isSet(o.vendaBruta))
        request.vendaBruta = amount(o.vendaBruta, walked.value(o.vendaBruta));
    request.ecf = walked.value(o.ecf);
    request.cooInicial = walked.optional(o.cooInicial);
    request.cooFinal = walked.optional(o.cooFinal);
    request.serie = walked.optional(o.serie);
    request.pasta = walked.optional(o.pasta);
    if (request.pasta && request.pasta->isEmpty())
        throw UsageError(u"A opção --pasta pede uma pasta, e veio um texto vazio."_s);
    return request;
}

QString helpText()
{
    const Options o;
    QCommandLineParser parser;
    describe(parser, o);
    return parser.helpText();
}

QString versionText()
{
    return QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
}

QString escapeControls(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format) {
            const QString hex = QString::number(uint(c), 16).toUpper();
            result += c < 0x100 ? u"\\x"_s + hex.rightJustified(2, u'0') : u"\\u"_s + hex.rightJustified(4, u'0');
        } else {
            result += QStringView(QChar::fromUcs4(c));
        }
    }
    return result;
}

int execute(const Request &request, QTextStream &out, QTextStream &err)
{
    switch (request.kind) {
    case Request::Kind::Help:
        out << helpText();
        return Done;
    case Request::Kind::Version:
        out << versionText();
        return Done;
    case Request::Kind::List:
        return ListCommand::execute(request, out, err);
    case Request::Kind::Export:
        return ExportCommand::execute(request, out, err);
    case Request::Kind::Window:
        break;
    }
    err << u"Sem --listar ou --exportar, o programa abre a janela."_s << Qt::endl;
    return Failed;
}

int run(const QStringList &arguments, const QList<QByteArray> &nativeArguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    int code = Failed;
    try {
        code = execute(parse(arguments, nativeArguments), out, err);
    } catch (const ReducaoError &error) {
        // Messages quote the file's texts.
        err << escapeControls(error.message()) << Qt::endl;
    }
    // What the command wrote is its result: output that did not all arrive (a full
    // disk, a closed pipe) is a failure, not a success with a short listing.
    out.flush();
    if (out.status() != QTextStream::Ok) {
        err << u"Não foi possível escrever a saída do comando: %1"_s.arg(
            WholeFile::sentenceEnd(out.device() ? out.device()->errorString() : QString()))
            << Qt::endl;
        return Failed;
    }
    return code;
}

} // namespace CommandLine
