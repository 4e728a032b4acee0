/*
 * Turns the program's arguments into a checked request, runs it without a window and turns the
 * outcome into an exit code. runsWithoutWindow and missingDisplay look at the raw argv to tell
 * whether a window is wanted and possible. For the rest, run calls parse, in which walk takes the
 * arguments apart, notText checks the bytes of the values, and selectCrz and give fill the
 * Request; execute then hands it to the command that does the work. Bad usage travels back as a
 * Refusal, which run prints. The Overrides table in the header feeds the options, their help and
 * the checks alike.
 */
#include "cli/CommandLine.h"

#include "cli/ExportCommand.h"
#include "cli/ListCommand.h"
#include "core/Errors.h"
#include "core/HeaderRules.h"
#include "core/Interruption.h"
#include "core/SystemReason.h"
#include "core/TextForms.h"
#include "export/XmlExport.h"
#include "import/ConsecutiveReductions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QIODevice>
#include <QTextStream>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace CommandLine {

namespace {

// Options that Qt's windowing reads itself; they keep the window.
struct WindowOption
{
    // With its single dash, as windowOption compares the whole argument with it.
    const char *name;
    // True when the next argument belongs to this option. runsWithoutWindow steps over that
    // argument, so that in "-platform offscreen a.txt" one file is counted and not two.
    bool takesValue;
};
constexpr WindowOption WindowOptions[] = {{"-platform", true}, {"-platformpluginpath", true}, {"-platformtheme", true},
    {"-plugin", true}, {"-qwindowgeometry", true}, {"-qwindowtitle", true}, {"-qwindowicon", true}, {"-reverse", false},
    {"-session", true}, {"-display", true}, {"-geometry", true}, {"-style", true}, {"-stylesheet", true},
    {"-widgetcount", false}, {"-nograb", false}, {"-dograb", false}, {"-sync", false}};

// The pointer leads into the constant table, so it stays valid and is not to be freed; null means
// that the window does not know the argument.
const WindowOption *windowOption(const char *argument)
{
    const auto found = std::find_if(std::begin(WindowOptions), std::end(WindowOptions),
        [argument](const WindowOption &option) { return std::strcmp(argument, option.name) == 0; });
    return found != std::end(WindowOptions) ? found : nullptr;
}

// The options by name, built anew by parse and by helpText. Walked keys its values by the
// addresses of these members and of the elements of overrides, so an Options must outlive the
// Walked made from it and must not be copied or changed in between. An option without a value name
// is a flag: walk decides by that alone whether a value is due.
struct Options
{
    QCommandLineOption listar{u"listar"_s,
        u"Lista as reduções do ARQUIVO, uma por linha, separadas por tabulação: nº de fabricação, CRZ, data, "
        u"modelo, nº do usuário, CRO, COO inicial, COO final, venda bruta, número de totalizadores e a soma "
        u"dos totalizadores que entram na venda bruta. Um caractere de controle num texto aparece escrito como "
        u"\\x1B, e a barra invertida como \\\\. O que o arquivo diz das reduções (um código de totalizador "
        u"fora da tabela, uma redução ou um código repetido com outros valores, um arquivo cortado) vai para a "
        u"saída de erros. Um arquivo que leva mais de um segundo para ser lido mostra o andamento na saída de "
        u"erros, quando ela é um terminal."_s};
    QCommandLineOption exportar{u"exportar"_s,
        u"Grava o XML da redução do ARQUIVO escolhida por --crz, ou de cada redução escolhida por --todas ou "
        u"por uma faixa de CRZs, como a janela o grava."_s};
    QCommandLineOption todas{u"todas"_s, u"Exporta todas as reduções do arquivo (de um só ECF)."_s};
    QCommandLineOption crz{
        u"crz"_s, u"O CRZ da redução a exportar (102 acha 000102), ou uma faixa de CRZs seguidos (120-130)."_s, u"N"_s};
    // The header values, in the order of their table.
    QList<QCommandLineOption> overrides = [] {
        QList<QCommandLineOption> options;
        // One option for each row, in the same order: of() finds an option by its row's index, so
        // no row may be skipped or moved here.
        for (const Override &value : Overrides)
            options.append({value.option.toString(), value.help.toString(), value.valueName.toString()});
        return options;
    }();
    QCommandLineOption serie{
        u"serie"_s, u"O nº de fabricação do ECF, quando o arquivo tem reduções de mais de um ECF."_s, u"NÚMERO"_s};
    QCommandLineOption aceitarDivergencia{u"aceitar-divergencia"_s,
        u"Grava também as reduções cuja venda bruta registrada pelo ECF (linha E12) não bate com a soma dos "
        u"seus totalizadores (um arquivo cortado, uma linha E13 perdida); o XML leva a soma dos totalizadores. "
        u"Sem ela, uma redução assim faz a exportação recusar tudo."_s};
    QCommandLineOption pasta{u"pasta"_s, u"Grava o XML nesta pasta, em vez da pasta do programa."_s, u"PASTA"_s};
    QCommandLineOption help{{u"h"_s, u"help"_s}, u"Mostra esta ajuda."_s};
    QCommandLineOption version{{u"v"_s, u"version"_s}, u"Mostra a versão do programa."_s};

    // Every option that walk recognises and that the help lists, in the help's order. An option
    // added as a member but left out here would be refused as unknown.
    QList<const QCommandLineOption *> all() const
    {
        QList<const QCommandLineOption *> options{&listar, &exportar, &todas, &crz};
        for (const QCommandLineOption &option : overrides)
            options << &option;
        return options << QList<const QCommandLineOption *>{&serie, &aceitarDivergencia, &pasta, &help, &version};
    }
    // The options that only an export takes.
    QList<const QCommandLineOption *> ofExport() const
    {
        // parse refuses each of these when --exportar is absent, so an option that makes sense
        // without an export must stay out of this list.
        QList<const QCommandLineOption *> options{&todas, &crz};
        for (const QCommandLineOption &option : overrides)
            options << &option;
        return options << QList<const QCommandLineOption *>{&serie, &aceitarDivergencia, &pasta};
    }
    // The index comes from the address, so value must be a reference to an element of Overrides
    // itself. A loop that copies the rows ("for (Override value : Overrides)") would make the
    // subtraction meaningless.
    const QCommandLineOption &of(const Override &value) const { return overrides.at(&value - Overrides.data()); }
};

// An option as the messages name it: its long name.
QString shown(const QCommandLineOption &option)
{
    // Takes the last name, so an option with several names must give the long one last: {"h",
    // "help"} is shown as --help.
    return u"--"_s + option.names().constLast();
}

// Fills a parser that serves helpText alone. The arguments are taken apart by walk under its own
// rules, so a changed rule has to be changed there and in this text.
void describe(QCommandLineParser &parser, const Options &o)
{
    parser.setApplicationDescription(
        u"Grava o XML de uma Redução Z de ECF.\n\n"
        u"  gera-xml-reducao-z                 abre a janela\n"
        u"  gera-xml-reducao-z ARQUIVO         abre a janela com as reduções do arquivo da memória fiscal\n"
        u"  gera-xml-reducao-z --listar ARQUIVO\n"
        u"  gera-xml-reducao-z --exportar ARQUIVO --crz N --gt-final VALOR --ecf NÚMERO\n"
        u"                     [--coo-inicial COO] [--coo-final COO] [--serie NÚMERO]\n"
        u"                     [--aceitar-divergencia] [--pasta PASTA]\n"
        u"  gera-xml-reducao-z --exportar ARQUIVO --todas --gt-final VALOR --ecf NÚMERO\n"
        u"                     [--coo-inicial COO] [--serie NÚMERO] [--aceitar-divergencia] [--pasta PASTA]\n"
        u"  gera-xml-reducao-z --exportar ARQUIVO --crz N-M --gt-final VALOR --ecf NÚMERO\n"
        u"                     [--coo-inicial COO] [--serie NÚMERO] [--aceitar-divergencia] [--pasta PASTA]\n\n"
        u"Valores na forma brasileira: 98765,43 ou 98.765,43 (vírgula decimal, pontos só entre\n"
        u"grupos de três dígitos, sem sinal nem expoente, até 15 dígitos).\n\n"
        u"Várias reduções de uma vez (--todas, ou --crz 120-130): --gt-final é o Gt Final da\n"
        u"última redução, a mais recente. O grande total cresce a cada dia pela venda bruta do\n"
        u"dia; por isso o Gt Final de cada redução anterior é o da seguinte menos a venda bruta\n"
        u"que o XML da seguinte leva. Por exemplo, com --gt-final 10.000,00 para a redução\n"
        u"125, que vendeu 0,99, a 124 recebe 9.999,01; se a 124 vendeu 1.234,56, a 123 recebe\n"
        u"8.764,45. Os CRZs precisam ser seguidos, sem faltar nenhum, e do mesmo nº de usuário.\n"
        u"Todas as reduções são conferidas antes de gravar: se uma for recusada, nada é gravado.\n"
        u"Os caminhos gravados aparecem um por linha, do mais antigo ao mais recente.\n\n"
        u"A venda bruta é a soma dos totalizadores, menos os acréscimos (AT, AS), as operações não\n"
        u"fiscais (OPNF) com os seus cancelamentos, descontos e acréscimos (Can-O, DO, AO) e o IOF.\n"
        u"Uma redução cuja venda bruta registrada pelo ECF (linha E12) não bate com essa soma não\n"
        u"é gravada, nem as outras da vez, sem --aceitar-divergencia.\n\n"
        u"O COO final de uma redução é o da sua linha E12, o da própria Redução Z. O COO inicial é\n"
        u"o seguinte ao COO final da redução anterior (o CRZ anterior, do mesmo ECF e nº de\n"
        u"usuário), quando o arquivo a traz; senão, o primeiro COO da última Fita Detalhe (linha\n"
        u"E10) que contém o COO da redução; sem nenhuma das duas, --coo-inicial o informa (com\n"
        u"--todas ou uma faixa, o da redução mais antiga).\n\n"
        u"Saída: 0 gravado ou listado; 1 uma conferência recusou a redução, ou a sua venda bruta\n"
        u"não bate com a soma dos totalizadores; 2 uso incorreto, arquivo ilegível, linha\n"
        u"inválida, CRZ desconhecido ou que falta, ou erro de gravação."_s);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The help lists the options in the order they are added, which is the order of all().
    for (const QCommandLineOption *option : o.all())
        parser.addOption(*option);
    parser.addPositionalArgument(u"ARQUIVO"_s, u"O arquivo texto da memória fiscal do ECF."_s);
}

// An argument that is an option rather than a value: it cannot be the value of
// the option before it, which then has none.
bool looksLikeOption(QStringView argument)
{
    // A dash before a digit counts as the start of a value, so "--gt-final -5" reaches the
    // amount's own check and is told what is wrong with the amount, instead of that a value is
    // missing. A lone "-" is a value too, while "--" is not.
    return argument == u"--" || (argument.size() > 1 && argument[0] == u'-' && !argument[1].isDigit());
}

// The arguments taken apart: each option once, with its value; the files with
// their places among the arguments.
struct Walked
{
    QHash<const QCommandLineOption *, QString> values; // every option given; a flag's value is empty
    // Where each value stands: its argument, and where in it it starts ("--name=value").
    QHash<const QCommandLineOption *, std::pair<qsizetype, qsizetype>> valuePlaces;
    QStringList files;
    QList<qsizetype> filePlaces;

    // Presence is the key's being there, not the value's being non-empty: a flag stores an empty
    // text, and so does "--pasta=".
    bool isSet(const QCommandLineOption &option) const { return values.contains(&option); }
    // Empty for an option that was not given as well as for one given empty; ask isSet or optional
    // where the two differ.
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
Outcome<Walked> walk(const QStringList &arguments, const Options &o)
{
    // The pointers stored in it are those of o, which the caller keeps alive for as long as it
    // uses the result.
    Walked walked;
    bool onlyFiles = false;
    // Starts at 1, since the first argument is the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // An empty argument and a lone "-" count as files, as they do in runsWithoutWindow; after
        // "--" everything does, whatever it starts with.
        if (onlyFiles || argument.size() < 2 || argument[0] != u'-') {
            walked.files << argument;
            walked.filePlaces << i;
            continue;
        }
        if (argument == u"--") {
            onlyFiles = true;
            continue;
        }
        // One dash or two are cut off, so that -crz and --crz find the same option.
        const QStringView body = QStringView(argument).sliced(argument.startsWith(u"--") ? 2 : 1);
        const qsizetype equals = body.indexOf(u'=');
        const QStringView name = equals < 0 ? body : body.first(equals);
        const auto options = o.all();
        const auto found = std::find_if(options.begin(), options.end(),
            [name](const QCommandLineOption *option) { return option->names().contains(name); });
        // Has to come before the search's result is tested: the name is in no list, and the
        // general sentence about an unknown option would answer in its place.
        if (name == u"venda-bruta") {
            return Refusal{u"A opção --venda-bruta não existe mais: a Venda Bruta é sempre a soma dos totalizadores "
                           u"da redução."_s};
        }
        if (found == options.end()) {
            // Names the option with its dashes as typed but without its value: for "--foo=3" the
            // sizes are 7 - 5 + 3 = 5, which gives "--foo".
            return Refusal{u"A opção %1 não existe; veja --help."_s.arg(
                QStringView(argument).first(argument.size() - body.size() + name.size()))};
        }
        const QCommandLineOption &option = **found;
        if (walked.isSet(option))
            return Refusal{u"A opção %1 foi dada mais de uma vez."_s.arg(shown(option))};
        if (option.valueName().isEmpty()) {
            // Tests for the equals sign rather than for a text after it, so "--todas=" is refused
            // as well.
            if (equals >= 0)
                return Refusal{u"A opção %1 não leva valor."_s.arg(shown(option))};
            walked.values.insert(&option, QString());
        } else if (equals >= 0) {
            // With an equals sign the value is taken as it stands, so this is the way to give one
            // that starts with a dash and a letter. It may be empty here; what an empty value
            // means is left to the checks in parse.
            walked.values.insert(&option, body.sliced(equals + 1).toString());
            // The value's first character within the whole argument: for "--ecf=12" it is 8 - 6 +
            // 3 + 1 = 6, the place of the "1". notText cuts the native bytes at the same place.
            walked.valuePlaces.insert(&option, {i, argument.size() - body.size() + equals + 1});
        } else if (i + 1 < arguments.size() && !looksLikeOption(arguments.at(i + 1))) {
            // The increment uses up the value, so the loop does not meet it again as a file; the
            // next line relies on i standing at the value already.
            walked.values.insert(&option, arguments.at(++i));
            walked.valuePlaces.insert(&option, {i, 0});
        } else {
            return Refusal{u"A opção %1 pede um valor (%2)."_s.arg(shown(option), option.valueName())};
        }
    }
    return walked;
}

// A CRZ, or a range of CRZs "120-130", into the selection.
std::optional<Refusal> selectCrz(ReductionSelection::Criteria &selection, const QString &text)
{
    using Kind = ReductionSelection::Criteria::Kind;
    selection.crzAsGiven = text;
    const qsizetype dash = text.indexOf(u'-');
    // No dash, or one in the first place, is not a range: the whole text goes to crzNumber, and
    // its failure is told as a bad number instead of a bad range.
    if (dash <= 0) {
        const auto crz = ConsecutiveReductions::crzNumber(text);
        if (!crz)
            return Refusal{u"O CRZ \"%1\" não é um número."_s.arg(text)};
        selection.kind = Kind::One;
        // One reduction is stored as a range whose ends are equal, so both ends are set in either
        // kind.
        selection.firstCrz = selection.lastCrz = *crz;
        return std::nullopt;
    }
    // Both ends must be plain ASCII digits before crzNumber sees them. This refuses "120-" for its
    // empty end, "120 - 130" for the spaces, and "120-130-140", whose second part is "130-140"
    // because the cut is made at the first dash.
    const auto digits = [](QStringView part) {
        return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })
            ? ConsecutiveReductions::crzNumber(part)
            : std::nullopt;
    };
    const auto first = digits(QStringView(text).first(dash));
    const auto last = digits(QStringView(text).sliced(dash + 1));
    if (!first || !last)
        return Refusal{u"A faixa de CRZs \"%1\" não está na forma 120-130."_s.arg(text)};
    // Equal ends pass: "120-120" is a range of one reduction, and its kind is still Range.
    if (*first > *last)
        return Refusal{u"A faixa de CRZs %1 termina antes de começar."_s.arg(text)};
    selection.kind = Kind::Range;
    selection.firstCrz = *first;
    selection.lastCrz = *last;
    return std::nullopt;
}

// An option's value into the header value it gives.
std::optional<Refusal> give(Request &request, const Override &value, const QString &text)
{
    // The form picks the check: an amount is read into Money, while a text is kept character by
    // character, with its leading zeros.
    if (value.form == Override::Form::Amount) {
        const Outcome<Money> amount = TextForms::readAmount(text, TextForms::AmountSource::Option);
        if (!amount) {
            return Refusal{u"O valor de --%1 não serve: %2 A forma é 98765,43 ou 98.765,43 (vírgula decimal, "
                           u"pontos só entre grupos de três dígitos, sem sinal nem expoente, até 15 dígitos)."_s.arg(
                               value.option, amount.refusal().message)};
        }
        HeaderFields::setAmount(request.given, value.field, *amount);
    } else {
        // The document carries the text as it stands: a character it cannot carry is
        // refused here, naming the option.
        if (const std::optional<char32_t> character = XmlExport::unwritableCharacter(text)) {
            return Refusal{u"O valor de --%1 contém um caractere que o XML não aceita (%2)."_s.arg(
                value.option, XmlExport::codePoint(*character))};
        }
        // A counter takes the window's rule for its box, and its sentence.
        if (const std::optional<Refusal> refused
            = HeaderRules::isCounter(value.field) ? HeaderRules::refusedCounterText(value.field, text) : std::nullopt)
            return Refusal{u"O valor de --%1 não serve: %2"_s.arg(value.option, refused->message)};
        HeaderFields::setText(request.given, value.field, text);
    }
    // Marks the field as coming from an option; Request::gives answers from this list, which tells
    // a value that was given from one that merely stands in the header.
    request.givenFields << value.field;
    return std::nullopt;
}

// A value given as bytes that are no UTF-8 text: the arguments' decoding would put
// U+FFFD in their place, and the document would carry what was never typed. The
// bytes are shown, those outside ASCII as \xHH.
std::optional<Refusal> notText(
    const Walked &walked, const QStringList &arguments, const QList<QByteArray> &nativeArguments)
{
    // Without one native argument for each decoded one the indexes of valuePlaces would not fit,
    // so the check needs equal sizes. The default empty list takes this way out too.
    if (nativeArguments.size() != arguments.size())
        return std::nullopt; // the system gave text (Windows)
    // The first such value among the arguments.
    std::optional<std::pair<qsizetype, const QCommandLineOption *>> first;
    // A hash has no order of its own, so the whole of it is searched for the lowest argument
    // index. With two bad values the sentence thus names the one typed first, in every run.
    for (auto place = walked.valuePlaces.cbegin(); place != walked.valuePlaces.cend(); ++place) {
        const QByteArray &argument = nativeArguments.at(place.value().first);
        // The prefix "--name=" is ASCII: as many bytes as characters.
        if (!argument.sliced(std::min(place.value().second, argument.size())).isValidUtf8()
            && (!first || place.value().first < first->first))
            first = std::pair{place.value().first, place.key()};
    }
    if (!first)
        return std::nullopt;
    const auto [index, option] = *first;
    const QByteArray &argument = nativeArguments.at(index);
    QString shownValue;
    for (const char byte : argument.sliced(std::min(walked.valuePlaces.value(option).second, argument.size()))) {
        // Through uchar, as char may be signed: the byte E7 would otherwise be negative, count as
        // ASCII in the next test and not come out as \xE7.
        const uchar code = uchar(byte);
        shownValue += code < 0x80 ? QString(QChar(char16_t(code)))
                                  : u"\\x"_s + QString::number(code, 16).toUpper().rightJustified(2, u'0');
    }
    // ASCII control characters were copied unchanged into shownValue, so they are escaped here;
    // the \xHH already written consists of printable characters and stays as it is.
    return Refusal{u"O valor de %1 (\"%2\") não é texto em UTF-8; escreva-o como texto."_s.arg(
        shown(*option), escapeControls(shownValue))};
}

// The standard output as a device that keeps the system's reason of the first
// write that failed, so that it is told in the program's words however much the
// text stream had written before.
class StandardOutput : public QIODevice
{
public:
    // Unbuffered, so that each write of the text stream goes straight to writeData and its failure
    // comes back to the stream, which records it in its status.
    StandardOutput() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    // The errno of the first failed write, 0 while none has failed. Ask after the stream's flush,
    // since text still in its buffer has not been tried.
    int systemError() const { return m_error; }

protected:
    // The base class requires it; the device is opened for writing only, so there is nothing to
    // read.
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 size) override
    {
        // After a failure nothing more is tried: a later write could succeed and leave a gap in
        // the output, or fail for another reason and hide the first one.
        if (m_error != 0)
            return -1;
#ifdef Q_OS_WIN
        const int stream = ::_fileno(stdout);
#else
        const int stream = ::fileno(stdout);
#endif
        // The system may take less than it was offered, so the loop goes on from where it stopped
        // until everything is written or a write fails.
        for (qint64 written = 0; written < size;) {
            // At most 1 GiB at a time, which fits the unsigned count of _write and the int it
            // returns; a larger size would be cut off by the conversion.
            const qint64 part = std::min<qint64>(size - written, qint64(1) << 30);
#ifdef Q_OS_WIN
            const qint64 count = ::_write(stream, data + written, unsigned(part));
#else
            const qint64 count = ::write(stream, data + written, size_t(part));
#endif
            // A signal that arrived before anything was written is no failure of the output; the
            // same part is offered again.
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                // A count of 0 sets no errno, so a full disk is put in its place. Without a
                // nonzero value here the failure would look like none, both to the test at the top
                // and to systemError.
                m_error = count < 0 ? errno : ENOSPC;
                return -1;
            }
            written += count;
        }
        return size;
    }

private:
    int m_error = 0;
};

// Asks about the error output, where the progress is shown, and not about the standard output: a
// listing redirected into a file can still show its progress on the terminal.
bool errorIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

} // namespace

// Decides from the first argument that settles it. One that is neither a file nor an option of the
// window gives true at once, so a mistyped option ends in walk's refusal on the terminal instead
// of an open window.
bool runsWithoutWindow(int argc, char *argv[])
{
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (argument[0] != '-' || std::strcmp(argument, "-") == 0) {
            ++files;
            continue;
        }
        // Everything after "--" is a file, so it need not be looked at: in "prog a -- b c" argc is
        // 5 and i is 2, which leaves 5 - 2 - 1 = 2 files after it and, with the one before, 3.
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
    // Stops one short of the end, as both options need a value after them. A later -platform
    // replaces an earlier one, and any of them replaces the environment's.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            platform = argv[i + 1];
        else if (std::strcmp(argv[i], "-display") == 0)
            displayNamed = true;
    }
    // A -display option counts as an X display even when DISPLAY is not set.
    const bool x11 = displayNamed || !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Qt tries each of a list "wayland;xcb"; a name may carry options "offscreen:...".
    bool usable = platform.isEmpty() ? x11 || wayland : false;
    // One usable entry is enough: "wayland;xcb" with DISPLAY alone set fails on the first and
    // passes on the second. An empty platform yields one empty entry, which changes nothing, so
    // the answer found from the displays stands.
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

const Override *overrideOf(HeaderField field)
{
    const auto found = std::find_if(
        Overrides.begin(), Overrides.end(), [field](const Override &value) { return value.field == field; });
    return found != Overrides.end() ? found : nullptr;
}

// The checks run from the arguments' form to their meaning: walk, the bytes, help and version, the
// file, the command, then the export's own options. Each stage relies on the ones before it, and
// the first refusal ends the parsing.
Outcome<Request> parse(const QStringList &arguments, const QList<QByteArray> &nativeArguments)
{
    const Options o;
    const Outcome<Walked> walkedOutcome = walk(arguments, o);
    if (!walkedOutcome)
        return walkedOutcome.refusal();
    const Walked &walked = *walkedOutcome;
    if (const std::optional<Refusal> refused = notText(walked, arguments, nativeArguments))
        return *refused;

    Request request;
    // Comes before the checks of files and commands, so --help answers even beside options that
    // contradict each other. A malformed argument is refused earlier, by walk. Help wins over
    // --version.
    if (walked.isSet(o.help)) {
        request.kind = Request::Kind::Help;
        return request;
    }
    if (walked.isSet(o.version)) {
        request.kind = Request::Kind::Version;
        return request;
    }
    if (walked.files.size() > 1)
        return Refusal{u"Informe um só arquivo; foram dados %1."_s.arg(walked.files.size())};
    // Empty when no file was given, which the window accepts and the two commands refuse below.
    request.file = walked.files.value(0);
    // filePlaces holds indexes into arguments, which fit nativeArguments only when the two lists
    // run in parallel.
    if (!walked.files.isEmpty() && nativeArguments.size() == arguments.size())
        request.nativeFile = nativeArguments.at(walked.filePlaces.constFirst());

    const bool list = walked.isSet(o.listar);
    const bool exportSome = walked.isSet(o.exportar);
    if (list && exportSome)
        return Refusal{u"Use --listar ou --exportar, não os dois."_s};
    // Applies to --listar and to the window alike: an export option there would have no effect, so
    // it is refused rather than ignored.
    if (!exportSome) {
        for (const QCommandLineOption *option : o.ofExport()) {
            if (walked.isSet(*option))
                return Refusal{u"A opção %1 só vale com --exportar."_s.arg(shown(*option))};
        }
    }
    if ((list || exportSome) && request.file.isEmpty())
        return Refusal{
            u"Informe o arquivo da memória fiscal depois de --%1."_s.arg(list ? u"listar"_s : u"exportar"_s)};

    if (list) {
        request.kind = Request::Kind::List;
        return request;
    }
    // Neither command was given: kind still has its initial value, Window.
    if (!exportSome)
        return request;

    request.kind = Request::Kind::Export;
    if (walked.isSet(o.crz) && walked.isSet(o.todas))
        return Refusal{u"Use --crz ou --todas, não os dois."_s};
    // Gathers all that is missing before refusing, so that one sentence names everything: with
    // --exportar and a file alone, it lists --crz (ou --todas), --gt-final and --ecf.
    QStringList missing;
    if (!walked.isSet(o.crz) && !walked.isSet(o.todas))
        missing << u"--crz (ou --todas)"_s;
    for (const Override &value : Overrides) {
        if (value.required && !walked.isSet(o.of(value)))
            missing << shown(o.of(value));
    }
    if (!missing.isEmpty())
        return Refusal{u"Para exportar, informe também %1."_s.arg(missing.join(u", "_s))};

    request.selection.fileName = request.file;
    // One of the two options is set by now, as the check above has refused their absence, so
    // selectCrz gets a text that was really given.
    if (walked.isSet(o.todas))
        request.selection.kind = ReductionSelection::Criteria::Kind::All;
    else if (const auto refused = selectCrz(request.selection, walked.value(o.crz)))
        return *refused;
    // Judged by the kind and not by the number of reductions: "--crz 120-120" is a run as well,
    // and refuses --coo-final. It needs the kind set just above.
    const bool run = request.selection.kind != ReductionSelection::Criteria::Kind::One;
    for (const Override &value : Overrides) {
        const QCommandLineOption &option = o.of(value);
        if (!walked.isSet(option))
            continue;
        if (run && value.inRun == Override::InRun::Refused) {
            return Refusal{
                u"A opção %1 vale só para uma redução, não com --todas ou uma faixa de CRZs."_s.arg(shown(option))};
        }
        if (const auto refused = give(request, value, walked.value(option)))
            return *refused;
    }
    // Stays without a value when --serie is absent, which differs from a serial given as an empty
    // text.
    request.selection.serial = walked.optional(o.serie);
    request.acceptDivergence = walked.isSet(o.aceitarDivergencia);
    request.pasta = walked.optional(o.pasta);
    // "--pasta=" passes walk with an empty value; it is caught here, so that an empty text does
    // not stand for a folder.
    if (request.pasta && request.pasta->isEmpty())
        return Refusal{u"A opção --pasta pede uma pasta, e veio um texto vazio."_s};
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
    // Reads the application's name and version at the time of the call, so they must have been set
    // before it.
    return QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
}

namespace {

// By Unicode category, so line breaks and tabs are escaped as well as ESC, and so are format
// characters outside ASCII, such as the right-to-left override U+202E.
bool escaped(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

// The character that starts at a unit, and its units; a lone surrogate stands for
// the replacement character.
std::pair<char32_t, qsizetype> characterAt(QStringView text, qsizetype at)
{
    // The unit at a low surrogate without its high one, or at a high one that the text ends on, is
    // taken alone as U+FFFD, one unit long. The count is at least 1, so the loops that step by it
    // always advance.
    const QChar unit = text[at];
    if (!unit.isSurrogate())
        return {unit.unicode(), 1};
    if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text[at + 1]), 2};
    return {QChar::ReplacementCharacter, 1};
}

// Where the first character to escape starts, the text's size when there is none.
// Printable ASCII, nearly every text a file holds, is passed over a unit at a time.
qsizetype firstEscaped(QStringView text)
{
    for (qsizetype at = 0; at < text.size();) {
        const char16_t unit = text[at].unicode();
        // 7F is left out of the quick way because it is DEL, a control character.
        if (unit >= 0x20 && unit < 0x7F) {
            ++at;
            continue;
        }
        const auto [c, units] = characterAt(text, at);
        // Stops at U+FFFD too, though escaped does not name it: characterAt gives it for a lone
        // surrogate, and such a text must be rewritten instead of being handed back with the
        // broken unit in it.
        if (escaped(c) || c == QChar::ReplacementCharacter)
            return at;
        at += units;
    }
    return text.size();
}

} // namespace

QString escapeControls(QStringView text)
{
    const qsizetype first = firstEscaped(text);
    if (first == text.size())
        return text.toString();
    QString result;
    result.reserve(text.size() + 8);
    result += text.first(first);
    // Starts at the first character that needs work; what stands before it was copied whole.
    for (qsizetype at = first; at < text.size();) {
        const auto [c, units] = characterAt(text, at);
        if (escaped(c)) {
            const QString hex = QString::number(uint(c), 16).toUpper();
            result += c < 0x100 ? u"\\x"_s + hex.rightJustified(2, u'0') : u"\\u"_s + hex.rightJustified(4, u'0');
        } else {
            result += QStringView(QChar::fromUcs4(c));
        }
        at += units;
    }
    return result;
}

QString escapeControls(const QString &text)
{
    // An unchanged text is returned as a QString that shares its data. The explicit QStringView
    // picks the other overload; passing text itself would call this function again without end.
    return firstEscaped(text) == text.size() ? text : escapeControls(QStringView(text));
}

Ran execute(const Request &request, QTextStream &out, QTextStream &err, const ErrorOutput &errorOutput)
{
    switch (request.kind) {
    case Request::Kind::Help:
        out << helpText();
        return {Done, {}};
    case Request::Kind::Version:
        out << versionText();
        return {Done, {}};
    case Request::Kind::List:
        return ListCommand::execute(request, out, err, errorOutput);
    case Request::Kind::Export:
        return ExportCommand::execute(request, out, err, errorOutput);
    case Request::Kind::Window:
        break;
    }
    // Reached for the Window kind alone, which has nothing to do here: for example when a file is
    // named without a command.
    err << u"Sem --listar ou --exportar, o programa abre a janela."_s << Qt::endl;
    return {Failed, {}};
}

int run(const QStringList &arguments, const QList<QByteArray> &nativeArguments)
{
    // Declared before the stream that writes to it, so that it is destroyed after it: the stream
    // flushes what is left when it goes.
    StandardOutput output;
    QTextStream out(&output);
    QTextStream err(stderr);
    // Starts with the exit code Failed and no files. A refusal by parse leaves it so, and the code
    // is replaced when execute returns.
    Ran ran;
    const std::optional<QString> failure = guard([&] {
        // Parsing stands inside the guard as well, so a failure there becomes a sentence like one
        // in the command itself.
        const Outcome<Request> request = parse(arguments, nativeArguments);
        if (request)
            ran = execute(*request, out, err, {.terminal = errorIsTerminal()});
        else
            err << escapeControls(request.refusal().message) << Qt::endl;
    });
    if (failure) {
        // Messages quote the file's texts.
        err << escapeControls(*failure) << Qt::endl;
        // execute gave nothing back in this case, so ran.written is empty even if the command had
        // got as far as writing.
        ran.exitCode = Failed;
    }
    // A stop that came while the files were written waited for them: a run that it
    // ended said so above; one that was whole by then is said here. The command ends
    // as the stop asked.
    const int stop = Interruption::pending();
    if (stop != 0 && !failure) {
        err << u"O programa recebeu %1 depois de gravar os arquivos, que ficaram gravados."_s.arg(
            Interruption::signalName(stop))
            << Qt::endl;
    }
    // A stop that was asked for decides the exit code, even when the command itself succeeded.
    const int exitCode = stop != 0 ? Interruption::exitCode(stop) : ran.exitCode;
    // What the command wrote is its result: output that did not all arrive (a full
    // disk, a closed pipe) is a failure, not a success with a short listing. Files
    // written all the same are said, since the list of them is what went missing.
    out.flush();
    // Has to follow the flush: the stream holds text back in its buffer, and a short listing would
    // show no failure before it is written out.
    if (out.status() != QTextStream::Ok) {
        // The system's reason in the program's words, whatever the C library speaks.
        const QString reason = SystemReason::sentenceEnd(SystemReason::fromErrno(output.systemError()));
        if (ran.written.isEmpty()) {
            err << u"Não foi possível escrever a saída do comando: %1"_s.arg(reason) << Qt::endl;
        } else {
            err << u"Os arquivos foram gravados, mas não foi possível escrever a lista deles na saída: %1 "
                   u"Foram gravados:"_s.arg(reason)
                << Qt::endl;
            for (const QString &path : std::as_const(ran.written))
                err << QDir::toNativeSeparators(path) << Qt::endl;
        }
        // The failed output turns a success into Failed, but does not replace the exit code of a
        // stop.
        return stop != 0 ? exitCode : Failed;
    }
    return exitCode;
}

} // namespace CommandLine
