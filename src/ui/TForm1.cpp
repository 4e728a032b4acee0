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
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopedValueRollback>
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

void openInFileManager(const QString &folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// A question answered Sim or Não, in those words whatever Qt's own translations.
// Não is the default and Escape's answer, and neither has a mnemonic: a key the
// operator meant for the window says nothing here.
bool askSimOuNao(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Question, parent->windowTitle(), question, QMessageBox::NoButton, parent);
    const QPushButton *yes = box.addButton(u"Sim"_s, QMessageBox::YesRole);
    QPushButton *no = box.addButton(u"Não"_s, QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

// The values a choice carries over to the next reduction instead of replacing them.
constexpr std::array CarriedFields{HeaderField::GtFinal, HeaderField::NEcf};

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
    m_held = held();
    connectHandlers();

    m_reportError = [this](const QString &message) { QMessageBox::critical(this, windowTitle(), message); };
    m_confirm = [this](const QString &question) { return askSimOuNao(this, question); };
    m_exportEnvironment = {QCoreApplication::applicationDirPath(), openInFileManager, OutputFolder::userDocuments()};
    m_askExport = [this](const QString &question) {
        QMessageBox box(QMessageBox::Question, windowTitle(), question, QMessageBox::NoButton, this);
        QPushButton *yes = box.addButton(u"&Sim"_s, QMessageBox::YesRole);
        QPushButton *no = box.addButton(u"&Não"_s, QMessageBox::NoRole);
        // What Enter or Escape answers writes nothing.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    };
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
    new TIdleStart(
        this, {[this] { layOutCharacters(this); }, [this] { giveBoxesTheirWhite(); }, [this] { fileDialog(); }});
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
    // A row changed to a taxed category has its rate typed before the change is
    // taken; Escape in the rate's cell leaves the row as it was.
    connect(Cds_Aliq, &TotalizerListModel::rateAsked, DBGrid1, &TDBGrid::editCell);
    connect(DBGrid1, &TDBGrid::editAbandoned, Cds_Aliq, &TotalizerListModel::dropWaitingCategory);
    QStringList categories;
    for (const QStringView category : Totalizers::Categories)
        categories << category.toString();
    DBGrid1->setColumnChoices(TotalizerListModel::Totalizador, categories);

    // The reductions are shown as the file gives them, to be chosen, not edited.
    Ds_import_mf = new StagedReductionsModel(this);
    Ds_import_mf->setObjectName(u"Ds_import_mf"_s);
    DBGrid2->setReadOnly(true);
}

// The grid of reductions takes its table when it is first shown: most starts import
// nothing. The model and the printer's texts share what the other columns leave of
// the grid's width, so the list reads without sideways scrolling; a text cut there
// ends with "…" and is shown whole as its tooltip.
void TForm1::prepareChooser()
{
    if (DBGrid2->dataSource())
        return;
    DBGrid2->setDataSource(Ds_import_mf, {});
    for (const int column : {StagedReductionsModel::Modelo, StagedReductionsModel::Marca})
        DBGrid2->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
}

// The columns an operator chooses by, and the serial number that tells printers
// apart, as wide as their longest values in the staged file (the CRZ and the COOs
// six digits, also where the file gives no COO), and no narrower than their titles.
void TForm1::fitChooserColumns()
{
    if (!DBGrid2->dataSource())
        return;
    using Column = StagedReductionsModel::Column;
    QList<int> widths(StagedReductionsModel::ColumnCount);
    for (const Column column : {Column::Crz, Column::CooInicial, Column::CooFinal})
        widths[column] = DBGrid2->textWide(QString(6, u'0'));
    for (const Column column : {Column::Data, Column::VendaBruta, Column::Cro, Column::CodUsuario, Column::NFabricacao})
        widths[column] = DBGrid2->textWide(Ds_import_mf->longestText(column));
    DBGrid2->setColumnWidths(widths);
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
    connect(DBGrid2, &TDBGrid::currentRowChanged, this, &TForm1::DBGrid2RowChanged);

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
        // The import grid sees a key before it acts on it.
        const bool inChooser = keyGoesToChooser();
        FormKeyDown(event);
        if (inChooser)
            DBGrid2KeyDown(event);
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

// A box whose text changes is given white as its own colour (the change handlers
// below). An enabled box that the style shows white already is given it now, which
// shows the same (none of these boxes is disabled once enabled; a disabled one
// keeps the style's colour until its text changes): the first choice, which changes
// most boxes at once, then has no palette to change.
void TForm1::giveBoxesTheirWhite()
{
    const QColor white(Qt::white);
    for (QWidget *box : std::initializer_list<QWidget *>{Cb_Marca, Cb_Modelo, Cb_TotParcial, ed_codUser, ed_Cro, ed_Crz,
             ed_gtFinal, ed_cooInicial, ed_CooFinal, ed_nFabricacao, ed_nECF, ed_VendaBruta, medt_HoraEmissao}) {
        const QPalette &palette = box->palette();
        if (box->isEnabled() && palette.color(QPalette::Active, QPalette::Base) == white
            && palette.color(QPalette::Inactive, QPalette::Base) == white)
            setColour(box, QPalette::Base, white);
    }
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
    const XmlExport::PreparedDocument document = XmlExport::prepare(m_reduction.rows(), header);
    showTotalizerLines(document.totalizadores);
    if (document.refusal) {
        highlight(document.refusal->highlight);
        showStatus(document.refusal->message, StatusTone::Failure);
        focusOn(*document.refusal);
        return;
    }
    if (const std::optional<QString> question = divergenceQuestion(header); question && !m_askExport(*question))
        return;
    // Said on the window itself: the folder may not open where no file manager is.
    const QString path = QDir::toNativeSeparators(XmlExport::write({document}, where).constFirst());
    // What was written is kept: a choice drops nothing of it.
    m_held = held();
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

// The question before writing the reduction chosen last when the gross sales its
// printer recorded are not those the document carries (a file cut short lost
// totalizers); nothing for another reduction, or when the list was made to agree.
std::optional<QString> TForm1::divergenceQuestion(const ReductionHeader &header) const
{
    if (!m_chosen || !m_chosenRecordedGrossSales || header.nFabricacao != m_chosen->serial
        || ConsecutiveReductions::crzNumber(header.crz) != m_chosen->crz
        || header.vendaBruta == m_chosenRecordedGrossSales)
        return std::nullopt;
    return ReductionChoice::divergenceSentence(*m_chosenRecordedGrossSales, header.vendaBruta.value_or(Money()))
        + u" Gravar mesmo assim?"_s;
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
    if (refuseDates(taken.header)) {
        // The marker goes back to the reduction the boxes hold, once the grid has
        // done with the move that brought it here.
        QMetaObject::invokeMethod(
            this, [this] { moveChooserTo(heldRow()); }, Qt::QueuedConnection);
        return;
    }
    const std::optional<QString> notCarried = carryOver(taken, id);
    Cds_Aliq->replaceRows(taken.rows);
    m_fileFacts = taken.header.fileFacts;
    showTaken(taken, notCarried);
    // What the file should give and does not, the operator is asked for at once.
    highlight(taken.missing);
    m_chosen = staged ? std::optional(id) : std::nullopt;
    m_held = held();
    m_chosenRecordedGrossSales = taken.recordedGrossSales;
}

// What the operator gave for the reduction chosen before, where it holds for the one
// chosen now. A grand total belongs to one day: the chosen day's is derived from the
// one in its box by the days between them, and where it cannot be (nothing chosen
// before, a text in the box that is no amount, a CRZ missing between the two,
// another user or another printer, a total below zero or past 15 digits) the box is
// emptied for the operator to fill; returned is why, where the box held anything.
// The ECF number belongs to the printer, and stays while the reductions chosen are
// of the same one.
std::optional<QString> TForm1::carryOver(ReductionChoice::TakenReduction &taken, const ReductionId &id) const
{
    taken.header.gtFinal.reset();
    if (m_chosen && m_chosen->serial == id.serial && taken.header.nEcf.isEmpty())
        taken.header.nEcf = ed_nECF->text();
    const Outcome<std::optional<Money>> typed = TextForms::readBoxAmount(ed_gtFinal->text());
    const auto notCarried = [](const QString &why) { return u"O Gt Final ficou em branco. %1"_s.arg(why); };
    if (!typed)
        return notCarried(typed.refusal().message);
    if (!*typed)
        return std::nullopt;
    if (!m_chosen)
        return notCarried(
            u"Nenhuma redução do arquivo tinha sido escolhida: o Gt Final digitado não é de uma delas."_s);
    const auto totals = ConsecutiveReductions::grandTotals(cds_import_E12, *m_chosen, **typed, id);
    if (!totals)
        return notCarried(totals.refusal().message);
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
    // chosen reduction's totalizers add up to. Whatever the line said before (a
    // file written, a refusal, a warning about another reduction) was about another
    // reduction, and goes.
    QStringList warnings = taken.warnings;
    if (notCarried)
        warnings << *notCarried;
    showStatus(warnings.join(u' '), warnings.isEmpty() ? StatusTone::Report : StatusTone::Failure);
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

void TForm1::setConfirmation(std::function<bool(const QString &)> confirm)
{
    m_confirm = std::move(confirm);
}

void TForm1::setExportQuestion(std::function<bool(const QString &)> ask)
{
    m_askExport = std::move(ask);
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
        // Whatever the status line said was about what came before.
        showStatus(QString(), StatusTone::Report);
        if (!DBGrid1->commitEdit())
            return;
        const Outcome<TotalizerEntry> entry = readEntry();
        if (!entry) {
            showConversionError(entry.refusal().message);
            return;
        }
        const Outcome<Added> added = Cds_Aliq->addRow(*entry);
        if (added) {
            showAdded();
            return;
        }
        // The rate is what an add refuses: the cursor goes there to correct it.
        showStatus(added.refusal().message, StatusTone::Failure);
        if (ed_aliq->isEnabled()) {
            ed_aliq->setFocus(Qt::OtherFocusReason);
            ed_aliq->selectAll();
        }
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
        showStatus(QString(), StatusTone::Report);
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
        Ds_import_mf->setStagedFile(&cds_import_E12);
        if (summary.showsChooser())
            showChooser();
        fitChooserColumns();
        // The marker stands on the reduction the boxes hold, wherever the file just
        // read put it; on the first row while they hold none.
        moveChooserTo(heldRow());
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
// move of the current row to another reduction (a click, an arrow, Page Up or Down,
// Ctrl+Home or Ctrl+End), a click on a row while the boxes hold no reduction of
// the file, or Enter, which takes the current row's reduction again. The focus
// coming into the grid or leaving it, and any other key, take nothing. A choice
// that would drop what the operator changed asks first.
void TForm1::DBGrid2CellClick()
{
    const std::optional<ReductionId> clicked = reductionAt(DBGrid2->currentRow());
    if (!m_choiceWaits && clicked && clicked != m_chosen)
        guarded([this] { chooseCurrentRow(Choice::Again); });
}

void TForm1::DBGrid2KeyDown(QKeyEvent *event)
{
    const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == 0;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        event->accept();
        guarded([this] { chooseCurrentRow(Choice::Again); });
    }
}

// The row that became current decides, whichever key or click moved it there, and
// whenever that key comes up: with keys rolling over, the next press may come
// first. A move back to the reduction the boxes hold takes nothing.
void TForm1::DBGrid2RowChanged(int row)
{
    if (m_movingChooser || reductionAt(row) == m_chosen)
        return;
    guarded([this] { chooseCurrentRow(Choice::Moved); });
}

// Takes the reduction of the grid's current row. Where that drops what the operator
// changed in the reduction the boxes hold, the operator is asked first, and on Não
// the marker goes back to that reduction. The question of a move is asked once the
// grid has done with the key or the click (a modal box amid them would leave the
// grid half through its move); the row current then is the one taken.
void TForm1::chooseCurrentRow(Choice choice)
{
    if (m_choiceWaits)
        return;
    const bool asks = DBGrid1->isEditing() || choiceDropsChanges();
    if (asks && choice == Choice::Moved) {
        m_choiceWaits = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_choiceWaits = false;
                if (reductionAt(DBGrid2->currentRow()) != m_chosen)
                    guarded([this] { chooseCurrentRow(Choice::Again); });
            },
            Qt::QueuedConnection);
        return;
    }
    // A value open in a cell of the list is stored first; one the list refuses
    // stays there to be corrected.
    if (asks && (!DBGrid1->commitEdit() || (choiceDropsChanges() && !m_confirm(discardQuestion())))) {
        moveChooserTo(heldRow());
        return;
    }
    ObtemTotalizadores();
}

bool TForm1::choiceDropsChanges() const
{
    return held() != m_held;
}

TForm1::Held TForm1::held() const
{
    Held now;
    for (const auto &[field, name] : HeaderBinding::HeaderControls) {
        if (std::find(CarriedFields.begin(), CarriedFields.end(), field) != CarriedFields.end())
            continue;
        const QWidget *box = control(name);
        switch (HeaderFields::kindOf(field)) {
        case HeaderFields::Kind::Date:
            now.boxes << qobject_cast<const QDateEdit *>(box)->date().toString(Qt::ISODate);
            break;
        case HeaderFields::Kind::Text:
            now.boxes << textOf(box);
            break;
        case HeaderFields::Kind::Amount: {
            // "1234,5" and "1.234,50" are one amount: a reformat changes nothing.
            const Outcome<std::optional<Money>> amount = TextForms::readBoxAmount(textOf(box));
            now.boxes << (!amount ? u'?' + textOf(box) : *amount ? TextForms::FormatAmount(**amount) : QString());
            break;
        }
        }
    }
    now.rows = m_reduction.rows();
    return now;
}

// "Descartar as alterações da redução de CRZ 000124 (27/07/2018)?", or of the
// reduction typed where the boxes hold none of the file.
QString TForm1::discardQuestion() const
{
    const StagedReduction *chosen = m_chosen ? cds_import_E12.find(*m_chosen) : nullptr;
    if (!chosen)
        return u"Descartar as alterações da redução digitada?"_s;
    return u"Descartar as alterações da redução de CRZ %1 (%2)?"_s.arg(
        ConsecutiveReductions::crzText(chosen->id.crz), QLocale().toString(chosen->date, QLocale::ShortFormat));
}

std::optional<ReductionId> TForm1::reductionAt(int row) const
{
    if (row < 0 || row >= cds_import_E12.reductionCount())
        return std::nullopt;
    return cds_import_E12.reduction(row).id;
}

// The row of the reduction the boxes hold; the first while they hold none.
int TForm1::heldRow() const
{
    const std::optional<qsizetype> row = m_chosen ? cds_import_E12.rowOf(*m_chosen) : std::nullopt;
    return int(row.value_or(0));
}

void TForm1::moveChooserTo(int row)
{
    const QScopedValueRollback moving(m_movingChooser, true);
    DBGrid2->setCurrentRow(row);
}

void TForm1::Cb_TotParcialClick()
{
    ed_aliq->setEnabled(Totalizers::isTaxed(Cb_TotParcial->currentText()));
}
