#include "ui/TForm1.h"

#include "core/Errors.h"
#include "core/HeaderRules.h"
#include "core/TextForms.h"
#include "export/OutputFolder.h"
#include "export/XmlExport.h"
#include "import/ConsecutiveReductions.h"
#include "import/FiscalMemoryReader.h"
#include "import/RecordLayout.h"
#include "import/ReductionChoice.h"
#include "import/TotalizerCodes.h"
#include "ui/Accessibility.h"
#include "ui/Artwork.h"
#include "ui/BrandModels.h"
#include "ui/ComboBox.h"
#include "ui/CutText.h"
#include "ui/DBGrid.h"
#include "ui/DateTimePicker.h"
#include "ui/Edit.h"
#include "ui/FileDrop.h"
#include "ui/FocusRing.h"
#include "ui/FormLayout.h"
#include "ui/HeaderBinding.h"
#include "ui/IdleStart.h"
#include "ui/KeyPreview.h"
#include "ui/MaskEdit.h"
#include "ui/PNGButton.h"
#include "ui/StagedReductionsModel.h"
#include "ui/TitleBar.h"
#include "ui/TotalizerListModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QFont formFont()
{
    QFont font;
    // Where the designed face is missing, Lato Light comes closest to its metrics.
    // Only a family the machine has is named: a missing one would send every font
    // made from this one through the search for fallbacks again.
    const QStringList installed = QFontDatabase::families();
    for (const QString &family : {u"Segoe UI Light"_s, u"Lato"_s}) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            font.setFamily(family);
            break;
        }
    }
    font.setWeight(QFont::Light);
    font.setPixelSize(15);
    return font;
}

// The text a control holds, as the reduction reads it.
QString textOf(const QWidget *control)
{
    if (const auto *mask = qobject_cast<const TMaskEdit *>(control))
        return mask->maskedText();
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    return {};
}

// Puts a text into a control, unless it holds that text already (so nothing changes
// and no change is reported). A text given by the program is shown from its
// beginning, as the operator reads it, not scrolled to its end where Qt leaves the
// cursor.
void showText(QWidget *control, const QString &text)
{
    if (textOf(control) == text)
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    } else if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->isEditable()) {
        combo->setEditText(text);
        combo->lineEdit()->setCursorPosition(0);
    } else if (combo) {
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

// A date the picker cannot hold was refused before it came here (refusedDates); an
// invalid date is no date given, and the picker keeps its own.
void showDate(QDateEdit *picker, const QDate &date)
{
    Q_ASSERT(!date.isValid() || (date >= picker->minimumDate() && date <= picker->maximumDate()));
    if (date.isValid() && date != picker->date())
        picker->setDate(date);
}

// A widget that is the control or one of its parts (a grid's cell editor, say).
bool within(const QWidget *widget, const QWidget *control)
{
    return widget && (widget == control || control->isAncestorOf(widget));
}

// Shows the whole text of a label that cuts it as its tooltip, measured when the
// tooltip is asked for.
class CutTextTooltip : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QObject::eventFilter(watched, event);
        auto *label = static_cast<QLabel *>(watched);
        CutText::answer(static_cast<QHelpEvent *>(event), label->text(), label->width(), label);
        return true;
    }
};

void openInFileManager(const QString &folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    installAccessibility();
    setObjectName(u"Form1"_s);
    setWindowTitle(u"Gera XML Redução Z"_s);
    const QFont font = formFont();
    setFont(font);
    setFixedSize(FormLayout::FormWidth, FormLayout::FormHeight);
    QPalette greyed = palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        greyed.setColor(QPalette::Disabled, role, DisabledTextColour);
    setPalette(greyed);

    // A box lays out its text in the application's font before it takes the window's:
    // the window's font stands in for the application's while the controls are made,
    // so that no face but the window's is loaded for them. Dialogs and lists made
    // later keep the application's own.
    const QFont applicationFont = QApplication::font();
    QApplication::setFont(font);
    m_controls = FormLayout::build(this);
    QApplication::setFont(applicationFont);
    bindControls();
    FormCreate();
    showHeader(ReductionHeader());
    connectHandlers();

    m_reportError = [this](const QString &message) { QMessageBox::critical(this, windowTitle(), message); };
    m_exportEnvironment = {QCoreApplication::applicationDirPath(), openInFileManager, OutputFolder::userDocuments()};
    m_chooseFile = [this] {
        QFileDialog *dialog = fileDialog();
        return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    };

    Cb_Marca->setFocus();
}

// The file dialog is made once, and then keeps the folder the operator went to.
QFileDialog *TForm1::fileDialog()
{
    if (!m_fileDialog) {
        m_fileDialog = new QFileDialog(this);
        m_fileDialog->setFileMode(QFileDialog::ExistingFile);
    }
    return m_fileDialog;
}

void TForm1::prepareWhenIdle()
{
    new TIdleStart(this, {[this] { layOutCharacters(this); }, [this] { fileDialog(); }});
}

TForm1::~TForm1()
{
    // Closing the window moves the focus once more; no handler may run on a window
    // that is going away.
    for (QWidget *widget : std::as_const(m_controls))
        widget->blockSignals(true);
    // The grids and their models go before the reduction and the staged tables they
    // show.
    delete DBGrid1;
    delete DBGrid2;
    delete Cds_Aliq;
    delete Ds_import_mf;
}

QWidget *TForm1::control(QStringView name) const
{
    QWidget *widget = m_controls.value(name.toString());
    if (!widget)
        throw ReducaoError(u"A janela não tem o controle '%1'."_s.arg(name));
    return widget;
}

void TForm1::bindControls()
{
    auto bind = [this](auto *&member, QStringView name) {
        member = qobject_cast<std::remove_reference_t<decltype(member)>>(control(name));
        Q_ASSERT(member);
    };
    bind(Panel1, u"Panel1");
    bind(Image1, u"Image1");
    bind(Label16, u"Label16");
    bind(PNGButton1, u"PNGButton1");
    bind(Panel2, u"Panel2");
    bind(PNGButton2, u"PNGButton2");
    bind(PNGButton3, u"PNGButton3");
    bind(Panel3, u"Panel3");
    bind(Label21, u"Label21");
    bind(PNGButton4, u"PNGButton4");
    bind(Cb_Marca, u"Cb_Marca");
    bind(Cb_Modelo, u"Cb_Modelo");
    bind(ed_codUser, u"ed_codUser");
    bind(DateTimePicker1, u"DateTimePicker1");
    bind(ed_Cro, u"ed_Cro");
    bind(ed_Crz, u"ed_Crz");
    bind(DateTimePicker2, u"DateTimePicker2");
    bind(medt_HoraEmissao, u"medt_HoraEmissao");
    bind(ed_VendaBruta, u"ed_VendaBruta");
    bind(PNGButton6, u"PNGButton6");
    bind(ed_gtFinal, u"ed_gtFinal");
    bind(ed_cooInicial, u"ed_cooInicial");
    bind(ed_CooFinal, u"ed_CooFinal");
    bind(ed_nFabricacao, u"ed_nFabricacao");
    bind(ed_nECF, u"ed_nECF");
    bind(Cb_TotParcial, u"Cb_TotParcial");
    bind(ed_aliq, u"ed_aliq");
    bind(ed_valor, u"ed_valor");
    bind(DBGrid1, u"DBGrid1");
    bind(Label5, u"Label5");
    bind(PNGButton5, u"PNGButton5");
    bind(GroupBox1, u"GroupBox1");
    bind(DBGrid2, u"DBGrid2");
    bind(Memo1, u"Memo1");
    bind(Edit1, u"Edit1");

    Image1->setPixmap(QPixmap::fromImage(Artwork::logo(Image1->width(), devicePixelRatioF())));
    Image1->setAlignment(Qt::AlignCenter);
    // A press on the logo or the title moves nothing: only the bar's own surface does.
    Image1->setAttribute(Qt::WA_NoMousePropagation);
    Label16->setAttribute(Qt::WA_NoMousePropagation);

    // The counters' boxes take digits only, by the rule that the command line's
    // options follow, and say so of a text pasted or dropped into them.
    for (const HeaderBinding::Header &binding : HeaderBinding::HeaderControls) {
        const HeaderField field = binding.field;
        if (!HeaderRules::isCounter(field))
            continue;
        auto *box = qobject_cast<TEdit *>(control(binding.control));
        box->setInputRule([field](const QString &text) -> std::optional<QString> {
            const std::optional<Refusal> refused = HeaderRules::refusedCounterText(field, text);
            return refused ? std::optional(refused->message) : std::nullopt;
        });
        connect(box, &TEdit::inputRefused, this,
            [this](const QString &message) { showStatus(message, StatusTone::Failure); });
    }

    // In a grid the chosen cell looks the same with the focus elsewhere.
    new TFocusRing(DBGrid1);
    new TFocusRing(DBGrid2);

    showStatus(QString(), StatusTone::Failure);
    // A path can make a sentence on the status line longer than the line; the whole
    // of it can be read where the line cuts it.
    Label21->installEventFilter(new CutTextTooltip(Label21));
}

// The list of totalizers and the staged tables live as long as the window, and the
// grids show them from the start.
void TForm1::FormCreate()
{
    Cds_Aliq = new TotalizerListModel(m_reduction, this);
    Cds_Aliq->setObjectName(u"Cds_Aliq"_s);
    DBGrid1->setDataSource(Cds_Aliq, {130, DBGrid1->digitsWide(5), 100});
    connect(Cds_Aliq, &TotalizerListModel::currentRowChanged, DBGrid1, &TDBGrid::setCurrentRow);
    connect(DBGrid1, &TDBGrid::currentRowChanged, Cds_Aliq, &TotalizerListModel::setCurrentRow);
    // The list's cells keep its rules and its sums, as the entry boxes and the
    // delete button do.
    connect(Cds_Aliq, &TotalizerListModel::editRefused, this, &TForm1::showError);
    connect(Cds_Aliq, &TotalizerListModel::editRefused, DBGrid1, &TDBGrid::commitRefused);
    connect(Cds_Aliq, &TotalizerListModel::grossSalesSummed, this, &TForm1::showGrossSales);
    QStringList categories;
    for (const QStringView category : Totalizers::Categories)
        categories << category.toString();
    DBGrid1->setColumnChoices(TotalizerListModel::Totalizador, categories);

    // The reductions are shown as the file gives them, to be chosen, not edited.
    Ds_import_mf = new StagedReductionsModel(this);
    Ds_import_mf->setObjectName(u"Ds_import_mf"_s);
    DBGrid2->setReadOnly(true);
}

// The grid of reductions takes its table, and measures its columns, when it is first
// shown: most starts import nothing.
void TForm1::prepareChooser()
{
    if (DBGrid2->dataSource())
        return;
    // The COO columns are as wide as ten digits, the ECF number's as two.
    const auto wide = [this](int digits) { return DBGrid2->digitsWide(digits); };
    DBGrid2->setDataSource(Ds_import_mf, {80, 95, 200, 80, 100, 60, 60, wide(10), wide(10), 100, wide(2)});
}

void TForm1::connectHandlers()
{
    connect(Panel1, &TTitleBar::mouseDown, this, &TForm1::Panel1MouseDown);
    connect(PNGButton1, &TPNGButton::clicked, this, &TForm1::PNGButton1Click);
    connect(PNGButton2, &TPNGButton::clicked, this, &TForm1::PNGButton2Click);
    connect(PNGButton3, &TPNGButton::clicked, this, &TForm1::PNGButton3Click);
    connect(PNGButton4, &TPNGButton::clicked, this, &TForm1::PNGButton4Click);
    connect(PNGButton5, &TPNGButton::clicked, this, &TForm1::PNGButton5Click);
    connect(PNGButton6, &TPNGButton::clicked, this, &TForm1::PNGButton6Click);

    connect(Cb_Marca, &TComboBox::itemChosen, this, &TForm1::Cb_MarcaClick);
    // As for the edit boxes, every change of the text counts, also one the program
    // makes (the import's choice fills the brand and the model).
    connect(Cb_Marca, &QComboBox::currentTextChanged, this, &TForm1::Cb_MarcaChange);
    connect(Cb_Modelo, &QComboBox::currentTextChanged, this, &TForm1::Cb_ModeloChange);
    connect(Cb_TotParcial, &TComboBox::itemChosen, this, &TForm1::Cb_TotParcialClick);
    connect(Cb_TotParcial, &QComboBox::currentTextChanged, this, &TForm1::Cb_TotParcialChange);

    connect(ed_codUser, &QLineEdit::textChanged, this, &TForm1::ed_codUserChange);
    connect(ed_Cro, &QLineEdit::textChanged, this, &TForm1::ed_CroChange);
    connect(ed_Crz, &QLineEdit::textChanged, this, &TForm1::ed_CrzChange);
    connect(ed_gtFinal, &QLineEdit::textChanged, this, &TForm1::ed_gtFinalChange);
    connect(ed_cooInicial, &QLineEdit::textChanged, this, &TForm1::ed_cooInicialChange);
    connect(ed_CooFinal, &QLineEdit::textChanged, this, &TForm1::ed_CooFinalChange);
    connect(ed_nFabricacao, &QLineEdit::textChanged, this, &TForm1::ed_nFabricacaoChange);
    connect(ed_nECF, &QLineEdit::textChanged, this, &TForm1::ed_nECFChange);
    connect(ed_VendaBruta, &QLineEdit::textChanged, this, &TForm1::ed_VendaBrutaChange);
    connect(medt_HoraEmissao, &QLineEdit::textChanged, this, &TForm1::medt_HoraEmissaoChange);
    connect(medt_HoraEmissao, &TMaskEdit::inputRefused, this, &TForm1::showError);
    connect(DateTimePicker1, &TDateTimePicker::inputRefused, this, &TForm1::showError);
    connect(DateTimePicker2, &TDateTimePicker::inputRefused, this, &TForm1::showError);

    connect(ed_aliq, &TEdit::exited, this, &TForm1::ed_aliqExit);
    connect(ed_gtFinal, &TEdit::exited, this, &TForm1::ed_gtFinalExit);
    connect(ed_valor, &TEdit::exited, this, &TForm1::ed_valorExit);
    connect(ed_VendaBruta, &TEdit::exited, this, &TForm1::ed_VendaBrutaExit);

    connect(DBGrid2, &QAbstractItemView::clicked, this, &TForm1::DBGrid2CellClick);

    // A fiscal memory file dropped on the window is imported as one named to the
    // program; once the drop is over, so that the file manager is not kept waiting.
    connect(new TFileDrop(this), &TFileDrop::fileDropped, this, &TForm1::importFile, Qt::QueuedConnection);

    // Every key is seen by the window before the control with the focus, also while
    // one of its lists or calendars is open.
    // The lists and calendars are made when first opened.
    m_keyPreview = new TKeyPreview(this);
    for (QWidget *control :
        std::initializer_list<QWidget *>{Cb_Marca, Cb_Modelo, Cb_TotParcial, DateTimePicker1, DateTimePicker2})
        m_keyPreview->watchPopupsOf(control);
    connect(m_keyPreview, &TKeyPreview::keyPressed, this, [this](QKeyEvent *event) {
        // The import grid sees a key before it acts on it, and again when the key
        // comes up.
        const bool inChooser = keyGoesToChooser();
        FormKeyDown(event);
        if (inChooser)
            DBGrid2KeyDown(event);
    });
    connect(m_keyPreview, &TKeyPreview::keyReleased, this, [this](QKeyEvent *event) {
        if (keyGoesToChooser())
            DBGrid2KeyUp(event);
    });
}

bool TForm1::inGrid(const QWidget *target) const
{
    return within(target, DBGrid1) || within(target, DBGrid2);
}

bool TForm1::keyGoesToChooser() const
{
    return within(focusWidget(), DBGrid2);
}

// ---- The controls and the reduction's values

Outcome<ReductionHeader> TForm1::readHeader() const
{
    ReductionHeader header;
    header.fileFacts = m_fileFacts;
    for (const auto &[field, name] : HeaderBinding::HeaderControls) {
        switch (HeaderFields::kindOf(field)) {
        case HeaderFields::Kind::Date:
            HeaderFields::setDate(header, field, qobject_cast<const QDateEdit *>(control(name))->date());
            break;
        case HeaderFields::Kind::Text:
            HeaderFields::setText(header, field, textOf(control(name)));
            break;
        case HeaderFields::Kind::Amount: {
            const Outcome<std::optional<Money>> amount = TextForms::readBoxAmount(textOf(control(name)));
            if (!amount)
                return amount.refusal();
            HeaderFields::setAmount(header, field, *amount);
            break;
        }
        }
    }
    return header;
}

void TForm1::showHeader(const ReductionHeader &header)
{
    if (refuseDates(header))
        return;
    for (const auto &binding : HeaderBinding::HeaderControls)
        showField(header, binding.field);
}

void TForm1::showField(const ReductionHeader &header, HeaderField field)
{
    QWidget *box = control(HeaderBinding::controlOf(field));
    switch (HeaderFields::kindOf(field)) {
    case HeaderFields::Kind::Date:
        showDate(qobject_cast<QDateEdit *>(box), HeaderFields::date(header, field));
        break;
    case HeaderFields::Kind::Text:
        showText(box, HeaderFields::text(header, field));
        break;
    case HeaderFields::Kind::Amount: {
        const std::optional<Money> amount = HeaderFields::amount(header, field);
        showText(box, amount ? TextForms::FormatAmount(*amount) : QString());
        break;
    }
    }
}

// A date no date box can hold is refused before anything of its reduction is shown,
// so the boxes never hold one reduction with the date of another.
bool TForm1::refuseDates(const ReductionHeader &header)
{
    const std::optional<Refusal> refused = HeaderRules::refusedDates(header);
    if (refused)
        showStatus(refused->message, StatusTone::Failure);
    return refused.has_value();
}

Outcome<TotalizerEntry> TForm1::readEntry() const
{
    using HeaderBinding::EntryField;
    const auto text = [this](EntryField field) { return textOf(control(HeaderBinding::controlOf(field))); };
    return TotalizerEntry::fromBoxes(text(EntryField::Category), text(EntryField::Rate), text(EntryField::Value));
}

// The cursor goes where the operator corrects what was refused: the value it names,
// else the first highlighted one in the keyboard's order that can take it.
void TForm1::focusOn(const Refusal &refusal)
{
    const QList<HeaderField> fields = refusal.focus ? QList<HeaderField>{*refusal.focus} : refusal.highlight;
    for (const QStringView name : FormLayout::KeyboardOrder) {
        QWidget *box = control(name);
        const bool named = std::any_of(fields.begin(), fields.end(),
            [name](HeaderField field) { return HeaderBinding::controlOf(field) == name; });
        if (named && box->isEnabled() && box->isVisible()) {
            box->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void TForm1::highlight(const QList<HeaderField> &fields)
{
    for (const HeaderField field : fields)
        paint(control(HeaderBinding::controlOf(field)), HighlightColour);
}

// The highlight of a refused value is told to assistive technology too.
void TForm1::paint(QWidget *widget, const QColor &colour)
{
    setColour(widget, QPalette::Base, colour);
    markInvalid(widget, colour == HighlightColour);
}

// A control given a colour that it has been given already keeps its palette: setting
// it again would have it and its parts repainted for nothing.
void TForm1::setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    bool given = true;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        given = given && palette.isBrushSet(group, role) && palette.color(group, role) == colour;
    if (given)
        return;
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// The lines are kept as they are; the hidden memo shows them, each followed by
// CR LF as the document has them.
void TForm1::showTotalizerLines(const QStringList &lines)
{
    m_totalizerLines = lines;
    QString memo;
    for (const QString &line : lines)
        memo += line + u"\r\n"_s;
    Memo1->setPlainText(memo);
}

// ---- Operations

int TForm1::ValidaCampos()
{
    // Only whether each box is empty counts: an amount box with any text is not.
    ReductionHeader header;
    for (const auto &[field, name] : HeaderBinding::HeaderControls) {
        const QString text = textOf(control(name));
        if (HeaderFields::kindOf(field) == HeaderFields::Kind::Amount)
            HeaderFields::setAmount(header, field, text.isEmpty() ? std::nullopt : std::optional(Money()));
        else
            HeaderFields::setText(header, field, text);
    }
    const QList<HeaderField> empty = HeaderFields::ValidaCampos(header);
    highlight(empty);
    return int(empty.size());
}

bool TForm1::ValidaHora(const QString &v) const
{
    return TextForms::ValidaHora(v);
}

QString TForm1::TiraPonto(const QString &v) const
{
    return TextForms::TiraPonto(v);
}

QString TForm1::TiraPontoeColocaVirgula(const QString &valor) const
{
    return TextForms::TiraPontoeColocaVirgula(valor);
}

void TForm1::SetaValorNoCds_Aliq()
{
    const Outcome<TotalizerEntry> entry = readEntry();
    if (!entry) {
        showConversionError(entry.refusal().message);
        return;
    }
    Cds_Aliq->insertGiven({entry->category, entry->rate, entry->value});
    showAdded();
}

// After an add (whose gross sales the list has told): the category keeps its choice
// and takes the focus, and the rate and the value start again from zero.
void TForm1::showAdded()
{
    Cb_TotParcial->setFocus(Qt::OtherFocusReason);
    showText(ed_aliq, u"0,00"_s);
    showText(ed_valor, u"0,00"_s);
    showStatus(QString(), StatusTone::Report);
}

// A sum of the list goes into the gross-sales box as its general number text.
void TForm1::showGrossSales(Money sum)
{
    showText(ed_VendaBruta, TextForms::generalNumberText(sum));
}

QString TForm1::TotalTot()
{
    showGrossSales(m_reduction.grossSales());
    return m_reduction.TotalGeral();
}

AdjustmentTotals TForm1::CalculaTotais() const
{
    return m_reduction.CalculaTotais();
}

void TForm1::GeraXml()
{
    const Outcome<ReductionHeader> read = readHeader();
    if (!read) {
        showConversionError(read.refusal().message);
        return;
    }
    const ReductionHeader &header = *read;
    // The amount boxes show what the document will carry, as leaving them would.
    showHeader(header);
    const OutputFolder::Choice where
        = OutputFolder::choose(m_exportEnvironment.folder, m_exportEnvironment.documentsFolder);
    const XmlExport::ExportOutcome outcome = XmlExport::GeraXml(m_reduction.rows(), header, where);
    showTotalizerLines(outcome.totalizadores);
    if (outcome.refusal) {
        highlight(outcome.refusal->highlight);
        showStatus(outcome.refusal->message, StatusTone::Failure);
        focusOn(*outcome.refusal);
        return;
    }
    // Said on the window itself: the folder may not open where no file manager is.
    const QString path = QDir::toNativeSeparators(outcome.path);
    showStatus(where.documents ? u"%1; arquivo gravado em \"%2\"."_s.arg(OutputFolder::ProgramFolderClosed, path)
                               : u"Arquivo gravado em \"%1\"."_s.arg(path),
        StatusTone::Report);
    if (m_exportEnvironment.openFolder)
        m_exportEnvironment.openFolder(QDir::toNativeSeparators(where.folder + u'/'));
}

void TForm1::GeraTotalizadores()
{
    showTotalizerLines(XmlExport::GeraTotalizadores(m_reduction.rows()));
}

QString TForm1::RetornaTotalizadorCorreto(const QString &v) const
{
    return XmlExport::RetornaTotalizadorCorreto(v);
}

QString TForm1::FormataData(const QString &v) const
{
    return RecordLayout::FormataData(v);
}

QString TForm1::RetornaTotalizadorCorretoImportado(const QString &v) const
{
    return TotalizerCodes::RetornaTotalizadorCorretoImportado(v);
}

QString TForm1::RetornaAliquota(const QString &v) const
{
    return TotalizerCodes::RetornaAliquota(v);
}

// Empties the list of totalizers.
void TForm1::ClientDataSet(TotalizerListModel &table)
{
    table.replaceRows({});
}

// The reduction in the current row of the import grid, taken into the window. An
// empty grid takes a reduction that no row has: the list and the fields empty.
void TForm1::ObtemTotalizadores()
{
    const int row = DBGrid2->currentRow();
    const bool staged = row >= 0 && row < cds_import_E12.reductionCount();
    const ReductionId id = staged ? cds_import_E12.reduction(row).id : ReductionId();
    ReductionChoice::TakenReduction taken = ReductionChoice::take(cds_import_E12, id);
    if (refuseDates(taken.header))
        return;
    const std::optional<QString> notCarried = carryOver(taken, id);
    Cds_Aliq->replaceRows(taken.rows);
    m_fileFacts = taken.header.fileFacts;
    showTaken(taken, notCarried);
    m_chosen = staged ? std::optional(id) : std::nullopt;
}

// What the operator gave for the reduction chosen before, where it holds for the one
// chosen now. A grand total belongs to one day: the chosen day's is derived from the
// one in its box by the days between them, and where it cannot be (nothing chosen
// before, no amount in the box, a CRZ missing between the two, another user or
// another printer, a total below zero or past 15 digits) the box is emptied for the
// operator to fill; returned is why, where a grand total was given. The ECF number
// belongs to the printer, and stays while the reductions chosen are of the same one.
std::optional<QString> TForm1::carryOver(ReductionChoice::TakenReduction &taken, const ReductionId &id) const
{
    taken.header.gtFinal.reset();
    if (!m_chosen)
        return std::nullopt;
    if (m_chosen->serial == id.serial && taken.header.nEcf.isEmpty())
        taken.header.nEcf = ed_nECF->text();
    const Outcome<std::optional<Money>> typed = TextForms::readBoxAmount(ed_gtFinal->text());
    if (!typed || !*typed)
        return std::nullopt;
    const auto totals = ConsecutiveReductions::grandTotals(cds_import_E12, *m_chosen, **typed, id);
    if (!totals)
        return u"O Gt Final ficou em branco. %1"_s.arg(totals.refusal().message);
    taken.header.gtFinal = totals->of(id.crz);
    return std::nullopt;
}

void TForm1::showTaken(const ReductionChoice::TakenReduction &taken, const std::optional<QString> &notCarried)
{
    for (const HeaderField field : ReductionChoice::TakenFields) {
        if (field == HeaderField::VendaBruta)
            showGrossSales(taken.header.vendaBruta.value_or(Money()));
        else
            showField(taken.header, field);
    }
    showField(taken.header, HeaderField::GtFinal);
    // The operator learns when the printer recorded other gross sales than the
    // chosen reduction's totalizers add up to; a sentence about another reduction
    // chosen before does not stay.
    QStringList warnings = taken.warnings;
    if (notCarried)
        warnings << *notCarried;
    if (!warnings.isEmpty()) {
        showStatus(warnings.join(u' '), StatusTone::Failure);
        m_statusTellsChoice = true;
    } else if (m_statusTellsChoice) {
        showStatus(QString(), StatusTone::Report);
    }
}

void TForm1::setErrorReporter(std::function<void(const QString &)> reporter)
{
    m_reportError = std::move(reporter);
}

void TForm1::setExportEnvironment(ExportEnvironment environment)
{
    m_exportEnvironment = std::move(environment);
}

void TForm1::setFileChooser(std::function<QString()> chooser)
{
    m_chooseFile = std::move(chooser);
}

void TForm1::showError(const QString &message)
{
    m_reportError(message);
}

// The sentence quotes a text that is no amount. The box that holds it takes the
// focus back, also from the control the operator was leaving it for, with the text
// selected: what the operator types next corrects it, and goes nowhere else.
void TForm1::showConversionError(const QString &message)
{
    for (TEdit *box : {ed_gtFinal, ed_VendaBruta, ed_aliq, ed_valor}) {
        if (box->isEnabled() && TextForms::conversionErrorMessage(box->text()) == message) {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
            break;
        }
    }
    showError(message);
}

void TForm1::showStatus(const QString &sentence, StatusTone tone)
{
    setColour(Label21, QPalette::WindowText,
        tone == StatusTone::Failure ? FailureColour : palette().color(QPalette::WindowText));
    Label21->setText(sentence);
    setAlert(Label21, tone == StatusTone::Failure && !sentence.isEmpty());
    m_statusTellsChoice = false;
}

// Where an operator's action enters the program: whatever the command throws ends it
// and is told in an error box.
template <typename Command> void TForm1::guarded(Command &&command)
{
    if (const std::optional<QString> failure = guard(std::forward<Command>(command)))
        showError(*failure);
}

// ---- Window events

// The place is set before the native window exists, so the window system maps it
// there: moved after mapping, pop-ups and the first drag would still see the place
// the window manager chose.
void TForm1::setVisible(bool visible)
{
    if (visible && !isVisible())
        FormShow();
    QWidget::setVisible(visible);
}

// The design place (from the corner of the window's screen: the screen's own corner
// on the usual single screen) where the window fits; else as close to it as the
// screen allows, so the whole window, its bottom bar included, is in view.
void TForm1::FormShow()
{
    const QPoint corner = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry().topLeft();
    const QRect designed(corner + QPoint(FormLayout::FormLeft, FormLayout::FormTop), size());
    move(FormLayout::placeWithin(designed, availableArea()).topLeft());
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    FormLayout::alignToEdges(m_controls, width(), height());
    QWidget::resizeEvent(event);
}

// Ctrl+Enter adds a row and goes on to the control. The other keys are the window's
// own and go no further: Ctrl+S exports as the disk button does, F2 unlocks the
// gross sales as the pencil does and puts the cursor there (except in a grid, where
// F2 opens the current cell, as it always has), Alt+F4 closes as the close button
// does (also where no window manager closes the window).
void TForm1::FormKeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers
        = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::ControlModifier) {
        PNGButton2Click();
    } else if (key == Qt::Key_S && modifiers == Qt::ControlModifier) {
        event->accept();
        // A key held down exports once.
        if (!event->isAutoRepeat())
            PNGButton4Click();
    } else if (key == Qt::Key_F2 && modifiers == Qt::NoModifier && !inGrid(focusWidget())) {
        event->accept();
        PNGButton6Click();
        ed_VendaBruta->setFocus(Qt::ShortcutFocusReason);
        ed_VendaBruta->selectAll();
    } else if (key == Qt::Key_F4 && modifiers == Qt::AltModifier) {
        event->accept();
        PNGButton1Click();
    }
}

void TForm1::Panel1MouseDown(QMouseEvent *event)
{
    Panel1->startMove(event->globalPosition());
}

// ---- Commands

void TForm1::PNGButton1Click()
{
    QCoreApplication::exit(0);
}

// The list commands read the list as the grid shows it: a value still open in a
// cell editor is stored first, and a value the table refuses stops the command.
void TForm1::PNGButton2Click()
{
    guarded([this] {
        if (!DBGrid1->commitEdit())
            return;
        const Outcome<TotalizerEntry> entry = readEntry();
        if (!entry) {
            showConversionError(entry.refusal().message);
            return;
        }
        const Outcome<Added> added = Cds_Aliq->addRow(*entry);
        if (added)
            showAdded();
        else
            showStatus(added.refusal().message, StatusTone::Failure);
    });
}

void TForm1::PNGButton3Click()
{
    guarded([this] {
        if (!DBGrid1->commitEdit())
            return;
        if (const Outcome<Money> sum = Cds_Aliq->deleteCurrentRow(); !sum)
            showError(sum.refusal().message);
    });
}

// A date still being typed ends first, as leaving its box would end it.
void TForm1::PNGButton4Click()
{
    guarded([this] {
        if (DBGrid1->commitEdit() && DateTimePicker1->finishTyping() && DateTimePicker2->finishTyping())
            GeraXml();
    });
}

void TForm1::PNGButton5Click()
{
    runImport(m_chooseFile);
}

void TForm1::importFile(const QString &path)
{
    runImport([path] { return path; });
}

// The import command with the file chosen by chooseFile.
void TForm1::runImport(const std::function<QString()> &chooseFile)
{
    guarded([this, &chooseFile] {
        // The grid's first row is current before the file is chosen, also when the
        // choice is cancelled.
        DBGrid2->setCurrentRow(0);
        const QString path = chooseFile();
        if (path.isEmpty())
            return;
        // Made once the file is chosen, so that its half second counts from the
        // start of the reading.
        std::unique_ptr<QProgressDialog> progress;
        FiscalMemoryReader::ReadOptions options;
        options.progress = [this, &progress](double share) {
            if (!progress) {
                progress = std::make_unique<QProgressDialog>(u"Lendo o arquivo…"_s, u"Cancelar"_s, 0, 1000, this);
                progress->setWindowTitle(windowTitle());
                progress->setWindowModality(Qt::WindowModal);
                progress->setMinimumDuration(500);
                progress->setAutoReset(false);
            }
            progress->setValue(int(share * 1000));
            // Once shown, the modal dialog takes the events itself; until then the
            // window repaints, and the operator's input waits for the command's end.
            if (!progress->isVisible())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return progress->wasCanceled() ? FiscalMemoryReader::Progress::Cancel
                                           : FiscalMemoryReader::Progress::Continue;
        };
        const auto summary = FiscalMemoryReader::importFile(path, cds_import_E12, options);
        if (!summary.holdsReductions) {
            showStatus(FiscalMemoryReader::NoReductionMessage.toString(), StatusTone::Failure);
            return;
        }
        if (summary.cancelled)
            return;
        Ds_import_mf->setReductions(cds_import_E12.reductions());
        if (summary.showsChooser())
            showChooser();
        DBGrid2->setCurrentRow(0);
    });
}

// The window grows to show the grid of reductions; on a short screen the grid gives
// up height, so the bottom bar with its status line and export button stays in view.
void TForm1::showChooser()
{
    const QRect area = availableArea();
    const int height = std::clamp(area.height(), FormLayout::ChooserMinimumHeight, FormLayout::ChooserHeight);
    setFixedSize(width(), height);
    FormLayout::fitChooser(m_controls, height);
    prepareChooser();
    GroupBox1->setVisible(true);
    move(FormLayout::placeWithin(frameGeometry(), area).topLeft());
}

// The part of the window's screen that panels and docks leave free. At a fractional
// scale factor Qt rounds the screen's size to whole pixels of its own, which can
// overstate it by less than one (1366 / 1.25 gives 1093 for 1092.8); the area is
// taken a pixel smaller, so that no edge of the window lands off the screen.
QRect TForm1::availableArea() const
{
    const QScreen *on = screen() ? screen() : QGuiApplication::primaryScreen();
    QRect area = on->availableGeometry();
    const qreal ratio = on->devicePixelRatio();
    if (ratio != std::floor(ratio))
        area.adjust(0, 0, -1, -1);
    return area;
}

void TForm1::PNGButton6Click()
{
    ed_VendaBruta->setEnabled(true);
}

// ---- Data entry

void TForm1::Cb_MarcaChange()
{
    paint(Cb_Marca, Qt::white);
}
void TForm1::Cb_ModeloChange()
{
    paint(Cb_Modelo, Qt::white);
}
void TForm1::Cb_TotParcialChange()
{
    paint(Cb_TotParcial, Qt::white);
}
void TForm1::ed_codUserChange()
{
    paint(ed_codUser, Qt::white);
}
void TForm1::ed_CroChange()
{
    paint(ed_Cro, Qt::white);
}
void TForm1::ed_CrzChange()
{
    paint(ed_Crz, Qt::white);
}
void TForm1::ed_gtFinalChange()
{
    paint(ed_gtFinal, Qt::white);
}
void TForm1::ed_cooInicialChange()
{
    paint(ed_cooInicial, Qt::white);
}
void TForm1::ed_CooFinalChange()
{
    paint(ed_CooFinal, Qt::white);
}
void TForm1::ed_nFabricacaoChange()
{
    paint(ed_nFabricacao, Qt::white);
}
void TForm1::ed_nECFChange()
{
    paint(ed_nECF, Qt::white);
}
void TForm1::ed_VendaBrutaChange()
{
    paint(ed_VendaBruta, Qt::white);
}
void TForm1::medt_HoraEmissaoChange()
{
    paint(medt_HoraEmissao, Qt::white);
}

void TForm1::reformat(TEdit *box)
{
    const Outcome<QString> text = TextForms::reformatAmount(box->text());
    if (text)
        showText(box, *text);
    else
        showConversionError(text.refusal().message);
}

void TForm1::ed_aliqExit()
{
    reformat(ed_aliq);
}
void TForm1::ed_gtFinalExit()
{
    reformat(ed_gtFinal);
}
void TForm1::ed_valorExit()
{
    reformat(ed_valor);
}
void TForm1::ed_VendaBrutaExit()
{
    reformat(ed_VendaBruta);
}

void TForm1::Cb_MarcaClick()
{
    Cb_Modelo->clear();
    for (const QStringView model : BrandModels::modelsOf(Cb_Marca->currentText()))
        Cb_Modelo->addItem(model.toString());
    Cb_Modelo->setCurrentIndex(-1);
    Cb_Modelo->clearEditText();
}

// Only a choice takes a reduction into the window, over what the operator typed: a
// click on a row, Enter, or a key that moved the current row to another one. The
// focus coming into the grid or leaving it, and any other key, take nothing.
void TForm1::DBGrid2CellClick()
{
    guarded([this] { ObtemTotalizadores(); });
}

void TForm1::DBGrid2KeyDown(QKeyEvent *event)
{
    m_chooserKey = {event->key(), DBGrid2->currentRow()};
    const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == 0;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        event->accept();
        guarded([this] { ObtemTotalizadores(); });
    }
}

// The grid has moved its current row when the key comes up; a key whose press the
// grid did not see (the Tab that brought the focus here) takes nothing.
void TForm1::DBGrid2KeyUp(QKeyEvent *event)
{
    static constexpr std::array RowKeys{
        Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    const ChooserKey pressed = std::exchange(m_chooserKey, {});
    const bool rowKey = std::find(RowKeys.begin(), RowKeys.end(), event->key()) != RowKeys.end();
    if (rowKey && event->key() == pressed.key && DBGrid2->currentRow() != pressed.row)
        guarded([this] { ObtemTotalizadores(); });
}

void TForm1::Cb_TotParcialClick()
{
    ed_aliq->setEnabled(Totalizers::isTaxed(Cb_TotParcial->currentText()));
}
