#include "cli/CommandLine.h"

#include "cli/ExportCommand.h"
#include "cli/ListCommand.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace CommandLine {

namespace {

// Options that Qt's windowing reads itself; they keep the window.
constexpr const char *WindowOptions[] = {"-platform", "-platformpluginpath", "-platformtheme", "-plugin",
    "-qwindowgeometry", "-qwindowtitle", "-qwindowicon", "-reverse", "-session", "-display", "-geometry", "-style",
    "-stylesheet", "-widgetcount", "-nograb", "-dograb", "-sync"};

struct Options
{
    QCommandLineOption listar{u"listar"_s,
        u"Lista as reduções do ARQUIVO, uma por linha, separadas por tabulação: nº de fabricação, CRZ, data, "
        u"modelo, nº do usuário, CRO, COO inicial, COO final, venda bruta, número de totalizadores e a soma "
        u"dos totalizadores sem OPNF."_s};
    QCommandLineOption exportar{
        u"exportar"_s, u"Grava o XML da redução do ARQUIVO escolhida por --crz, como a janela o grava."_s};
    QCommandLineOption crz{u"crz"_s, u"O CRZ da redução a exportar (102 acha 000102)."_s, u"N"_s};
    QCommandLineOption gtFinal{u"gt-final"_s, u"O Gt Final, como na janela (98765,43)."_s, u"VALOR"_s};
    QCommandLineOption ecf{u"ecf"_s, u"O Nº ECF."_s, u"NÚMERO"_s};
    QCommandLineOption vendaBruta{
        u"venda-bruta"_s, u"A Venda Bruta, em vez da soma dos totalizadores da redução."_s, u"VALOR"_s};
    QCommandLineOption serie{
        u"serie"_s, u"O nº de fabricação do ECF, quando reduções de mais de um ECF têm o mesmo CRZ."_s, u"NÚMERO"_s};
    QCommandLineOption pasta{u"pasta"_s, u"Grava o XML nesta pasta, em vez da pasta do programa."_s, u"PASTA"_s};
    QCommandLineOption help{{u"h"_s, u"help"_s}, u"Mostra esta ajuda."_s};
    QCommandLineOption version{{u"v"_s, u"version"_s}, u"Mostra a versão do programa."_s};
};

void describe(QCommandLineParser &parser, const Options &o)
{
    parser.setApplicationDescription(
        u"Grava o XML de uma Redução Z de ECF.\n\n"
        u"  gera-xml-reducao-z                 abre a janela\n"
        u"  gera-xml-reducao-z ARQUIVO         abre a janela com as reduções do arquivo da memória fiscal\n"
        u"  gera-xml-reducao-z --listar ARQUIVO\n"
        u"  gera-xml-reducao-z --exportar ARQUIVO --crz N --gt-final VALOR --ecf NÚMERO\n"
        u"                     [--venda-bruta VALOR] [--serie NÚMERO] [--pasta PASTA]\n\n"
        u"Valores na forma brasileira: 98765,43.\n"
        u"Saída: 0 gravado ou listado; 1 uma conferência recusou a redução; 2 uso incorreto,\n"
        u"arquivo ilegível, linha inválida ou CRZ desconhecido."_s);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(
        {o.listar, o.exportar, o.crz, o.gtFinal, o.ecf, o.vendaBruta, o.serie, o.pasta, o.help, o.version});
    parser.addPositionalArgument(u"ARQUIVO"_s, u"O arquivo texto da memória fiscal do ECF."_s);
}

std::optional<QString> optional(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    return parser.isSet(option) ? std::optional(parser.value(option)) : std::nullopt;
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
        const bool windowOption = std::any_of(std::begin(WindowOptions), std::end(WindowOptions),
            [argument](const char *option) { return std::strcmp(argument, option) == 0; });
        if (!windowOption)
            return true;
        ++i; // its value
    }
    // The window takes one file at most.
    return files > 1;
}

Request parse(const QStringList &arguments)
{
    const Options o;
    QCommandLineParser parser;
    describe(parser, o);
    if (!parser.parse(arguments))
        throw UsageError(parser.errorText());

    Request request;
    if (parser.isSet(o.help)) {
        request.kind = Request::Kind::Help;
        return request;
    }
    if (parser.isSet(o.version)) {
        request.kind = Request::Kind::Version;
        return request;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        throw UsageError(u"Informe um só arquivo; foram dados %1."_s.arg(files.size()));
    request.file = files.value(0);

    const bool list = parser.isSet(o.listar);
    const bool exportOne = parser.isSet(o.exportar);
    if (list && exportOne)
        throw UsageError(u"Use --listar ou --exportar, não os dois."_s);
    if (!exportOne) {
        for (const QCommandLineOption *option : {&o.crz, &o.gtFinal, &o.ecf, &o.vendaBruta, &o.serie, &o.pasta}) {
            if (parser.isSet(*option))
                throw UsageError(u"A opção --%1 só vale com --exportar."_s.arg(option->names().constFirst()));
        }
    }
    if ((list || exportOne) && request.file.isEmpty())
        throw UsageError(
            u"Informe o arquivo da memória fiscal depois de --%1."_s.arg(list ? u"listar"_s : u"exportar"_s));

    if (list) {
        request.kind = Request::Kind::List;
    } else if (exportOne) {
        request.kind = Request::Kind::Export;
        QStringList missing;
        for (const QCommandLineOption *option : {&o.crz, &o.gtFinal, &o.ecf}) {
            if (!parser.isSet(*option))
                missing << u"--"_s + option->names().constFirst();
        }
        if (!missing.isEmpty())
            throw UsageError(u"Para exportar, informe também %1."_s.arg(missing.join(u", "_s)));
        request.crz = parser.value(o.crz);
        request.gtFinal = parser.value(o.gtFinal);
        request.ecf = parser.value(o.ecf);
        request.vendaBruta = optional(parser, o.vendaBruta);
        request.serie = optional(parser, o.serie);
        request.pasta = optional(parser, o.pasta);
    }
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
        return ListCommand::execute(request.file, out, err);
    case Request::Kind::Export:
        return ExportCommand::execute(request, out, err);
    case Request::Kind::Window:
        break;
    }
    err << u"Sem --listar ou --exportar, o programa abre a janela."_s << Qt::endl;
    return Failed;
}

int run(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        return execute(parse(arguments), out, err);
    } catch (const ReducaoError &error) {
        err << error.message() << Qt::endl;
    }
    return Failed;
}

} // namespace CommandLine
