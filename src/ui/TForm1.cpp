#include "ui/TForm1.h"

#include "core/Errors.h"
#include "core/HeaderFields.h"
#include "core/MemTable.h"
#include "core/MemTableModel.h"
#include "core/TextConventions.h"
#include "import/FiscalMemoryReader.h"
#include "import/ReductionChoice.h"
#include "ui/Accessibility.h"
#include "ui/BrandModels.h"
#include "ui/ComboBox.h"
#include "ui/DBGrid.h"
#include "ui/FormLayout.h"
#include "ui/MaskEdit.h"
#include "ui/PNGButton.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QFont formFont()
{
    QFont font;
    // Where the designed face is missing, Lato Light comes closest to its metrics.
    font.setFamilies({u"Segoe UI Light"_s, u"Lato"_s});
    font.setWeight(QFont::Light);
    font.setPixelSize(15);
    return font;
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    installAccessibility();
    setObjectName(u"Form1"_s);
    setWindowTitle(u"Gera XML Redução Z"_s);
    setFont(formFont());
    setFixedSize(FormLayout::FormWidth, FormLayout::FormHeight);

    m_controls = FormLayout::build(this);
    bindControls();
    FormCreate();
    connectHandlers();

    m_reportError = [this](const QString &message) { QMessageBox::critical(this, windowTitle(), message); };
    m_exportEnvironment = {QCoreApplication::applicationDirPath(), XmlExport::openInFileManager};
    m_chooseFile = [this] {
        QFileDialog dialog(this);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };

    // Every key press is seen by the window before the control that has the focus.
    qApp->installEventFilter(this);
    Cb_Marca->setFocus();
}

TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
    // Closing the window moves the focus once more; no handler may run on a window
    // that is going away.
    for (QWidget *widget : std::as_const(m_controls))
        widget->blockSignals(true);
}

QWidget *TForm1::control(QStringView name) const
{
    QWidget *widget = m_controls.value(name.toString());
    if (!widget)
        throw ReducaoError(u"Control '"_s + name.toString() + u"' not found"_s);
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

    const qreal ratio = devicePixelRatioF();
    QPixmap logo
        = QPixmap(u":/logo.png"_s).scaled(Image1->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    logo.setDevicePixelRatio(ratio);
    Image1->setPixmap(logo);
    Image1->setAlignment(Qt::AlignCenter);
    // A press on the logo or the title moves nothing: only the bar's own surface does.
    Image1->setAttribute(Qt::WA_NoMousePropagation);
    Label16->setAttribute(Qt::WA_NoMousePropagation);

    QPalette red = Label21->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label21->setPalette(red);
}

// The tables live as long as the window and are open from the start.
void TForm1::FormCreate()
{
    Cds_Aliq = new MemTable(u"Cds_Aliq"_s, Totalizers::listFields(), this);
    Cds_Aliq->open();
    Cds = new MemTable(u"Cds"_s, Totalizers::copyFields(), this);
    Cds->open();
    cds_import_E12 = new MemTable(u"cds_import_E12"_s, FiscalMemoryReader::e12Fields(), this);
    cds_import_E12->open();
    cdsTemp = new MemTable(u"cdsTemp"_s, FiscalMemoryReader::tempFields(), this);
    cdsTemp->open();

    Ds_Aliq = new MemTableModel(Cds_Aliq,
        {{u"Totalizador"_s, u"Totalizador"_s}, {u"Aliquota"_s, u"Aliquota"_s}, {u"valor"_s, u"Valor"_s, true}}, this);
    Ds_Aliq->setObjectName(u"Ds_Aliq"_s);
    DBGrid1->setDataSource(Ds_Aliq, {130, 0, 100});
    connect(Ds_Aliq, &MemTableModel::editRefused, this, &TForm1::showError);

    // clang-format off
    Ds_import_mf = new MemTableModel(cds_import_E12,
                                     {{u"marca"_s, u"Marca"_s},
                                      {u"modelo"_s, u"Modelo"_s},
                                      {u"nfabricacao"_s, u"Nº Fabricação"_s},
                                      {u"coduser"_s, u"Cód Usuário"_s},
                                      {u"datahora"_s, u"Data"_s},
                                      {u"hora"_s, u"hora"_s},
                                      {u"dataemissao"_s, u"dataemissao"_s},
                                      {u"cro"_s, u"Cro"_s},
                                      {u"crz"_s, u"Crz"_s},
                                      {u"gt_final"_s, u"GT Final"_s},
                                      {u"coo_inicial"_s, u"Coo Inicial"_s},
                                      {u"coo_final"_s, u"Coo Final"_s},
                                      {u"vendabruta"_s, u"Venda Bruta"_s},
                                      {u"numero_ecf"_s, u"Nº do ECF"_s}},
                                     this);
    // clang-format on
    Ds_import_mf->setObjectName(u"Ds_import_mf"_s);
    DBGrid2->setDataSource(Ds_import_mf, {80, 95, 200, 80, 100, 0, 0, 60, 60, 0, 0, 0, 100, 0});
    for (const int hidden : {5, 6, 9}) // hora, dataemissao, gt_final
        DBGrid2->setColumnHidden(hidden, true);
    connect(Ds_import_mf, &MemTableModel::editRefused, this, &TForm1::showError);
}

void TForm1::connectHandlers()
{
    connect(PNGButton1, &TPNGButton::clicked, this, &TForm1::PNGButton1Click);
    connect(PNGButton2, &TPNGButton::clicked, this, &TForm1::PNGButton2Click);
    connect(PNGButton3, &TPNGButton::clicked, this, &TForm1::PNGButton3Click);
    connect(PNGButton4, &TPNGButton::clicked, this, &TForm1::PNGButton4Click);
    connect(PNGButton5, &TPNGButton::clicked, this, &TForm1::PNGButton5Click);
    connect(PNGButton6, &TPNGButton::clicked, this, &TForm1::PNGButton6Click);

    connect(Cb_Marca, &TComboBox::itemChosen, this, &TForm1::Cb_MarcaClick);
    connect(Cb_Marca, &TComboBox::changed, this, &TForm1::Cb_MarcaChange);
    connect(Cb_Modelo, &TComboBox::changed, this, &TForm1::Cb_ModeloChange);
    connect(Cb_TotParcial, &TComboBox::itemChosen, this, &TForm1::Cb_TotParcialClick);
    connect(Cb_TotParcial, &TComboBox::changed, this, &TForm1::Cb_TotParcialChange);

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

    connect(DBGrid2, &QAbstractItemView::clicked, this, &TForm1::DBGrid2CellClick);
}

// ---- The controls as the reduction logic sees them

QString TForm1::fieldText(QStringView name) const
{
    QWidget *widget = control(name);
    if (auto *mask = qobject_cast<TMaskEdit *>(widget))
        return mask->maskedText();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
        return memo->toPlainText();
    if (auto *picker = qobject_cast<QDateEdit *>(widget))
        return picker->text();
    return {};
}

void TForm1::setFieldText(QStringView name, const QString &text)
{
    QWidget *widget = control(name);
    // A text given by the program is shown from its beginning, as the operator
    // reads it, not scrolled to its end where Qt leaves the cursor.
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    } else if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->isEditable()) {
        combo->setEditText(text);
        combo->lineEdit()->setCursorPosition(0);
    } else if (combo)
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    else if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
        memo->setPlainText(text);
}

void TForm1::setFieldColor(QStringView name, const QColor &colour)
{
    QWidget *widget = control(name);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

void TForm1::setFieldFocus(QStringView name)
{
    control(name)->setFocus(Qt::OtherFocusReason);
}

QDate TForm1::fieldDate(QStringView name) const
{
    auto *picker = qobject_cast<QDateEdit *>(control(name));
    return picker ? picker->date() : QDate();
}

void TForm1::setFieldDate(QStringView name, const QDate &date)
{
    // A date the picker cannot show would be moved to its nearest end; it is left out.
    auto *picker = qobject_cast<QDateEdit *>(control(name));
    if (picker && date >= picker->minimumDate() && date <= picker->maximumDate())
        picker->setDate(date);
}

// ---- Operations

int TForm1::ValidaCampos()
{
    return HeaderFields::ValidaCampos(*this);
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
    Totalizers::SetaValorNoCds_Aliq(*this, *Cds_Aliq, *this);
}

QString TForm1::TotalTot()
{
    return Totalizers::TotalTot(*this, *Cds_Aliq, *this);
}

void TForm1::CalculaTotais()
{
    Totalizers::CalculaTotais(*Cds_Aliq, *this);
}

void TForm1::GeraXml()
{
    XmlExport::GeraXml(*this, *Cds_Aliq, *Cds, *this, m_exportEnvironment);
}

void TForm1::GeraTotalizadores()
{
    XmlExport::fillMemo(*this, XmlExport::GeraTotalizadores(*Cds));
}

QString TForm1::RetornaTotalizadorCorreto(const QString &v) const
{
    return XmlExport::RetornaTotalizadorCorreto(v);
}

QString TForm1::FormataData(const QString &v) const
{
    return FiscalMemoryReader::FormataData(v);
}

QString TForm1::RetornaTotalizadorCorretoImportado(const QString &v) const
{
    return FiscalMemoryReader::RetornaTotalizadorCorretoImportado(v);
}

QString TForm1::RetornaAliquota(const QString &v) const
{
    return FiscalMemoryReader::RetornaAliquota(v);
}

void TForm1::ClientDataSet(MemTable &table)
{
    ReductionChoice::ClientDataSet(table);
}

void TForm1::ObtemTotalizadores()
{
    ReductionChoice::ObtemTotalizadores(*this, *cds_import_E12, *cdsTemp, *Cds_Aliq, *this);
}

void TForm1::setErrorReporter(std::function<void(const QString &)> reporter)
{
    m_reportError = std::move(reporter);
}

void TForm1::setExportEnvironment(XmlExport::Environment environment)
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

template <typename Command> void TForm1::guarded(Command &&command)
{
    try {
        command();
    } catch (const ReducaoError &error) {
        showError(error.message());
    } catch (const std::exception &error) {
        showError(QString::fromLocal8Bit(error.what()));
    }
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

void TForm1::FormShow()
{
    move(350, 100);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    FormLayout::alignToEdges(m_controls, width(), height());
    QWidget::resizeEvent(event);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A key reaches the window's native window once, before it is passed to the
        // control with the focus; every later hop of the same key (to that control,
        // then to its parents when ignored) is not a new key, even when a message
        // box in between has left no control with the focus.
        if (watched != windowHandle())
            break;
        QWidget *target = focusWidget() ? focusWidget() : this;
        // The import grid copies its row before it acts on a key and after.
        const bool inChooser = target == DBGrid2 || DBGrid2->isAncestorOf(target);
        if (event->type() == QEvent::KeyRelease) {
            if (inChooser)
                DBGrid2KeyUp();
            break;
        }
        FormKeyDown(static_cast<QKeyEvent *>(event));
        if (inChooser)
            DBGrid2KeyDown();
        break;
    }
    case QEvent::MouseButtonPress:
        if (watched == Panel1)
            Panel1MouseDown(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseMove:
        if (watched == Panel1 && m_dragging)
            move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragOffset);
        break;
    case QEvent::MouseButtonRelease:
        if (watched == Panel1)
            m_dragging = false;
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (watched == ed_aliq)
            ed_aliqExit();
        else if (watched == ed_gtFinal)
            ed_gtFinalExit();
        else if (watched == ed_valor)
            ed_valorExit();
        else if (watched == ed_VendaBruta)
            ed_VendaBrutaExit();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::FormKeyDown(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool onlyCtrl = (modifiers & Qt::ControlModifier) && !(modifiers & (Qt::ShiftModifier | Qt::AltModifier));
    if (enter && onlyCtrl)
        PNGButton2Click();
}

void TForm1::Panel1MouseDown(QMouseEvent *event)
{
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // No window manager to move us: follow the mouse until the button comes up.
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - pos();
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
        if (DBGrid1->commitEdit())
            Totalizers::addCommand(*this, *Cds_Aliq, *this);
    });
}

void TForm1::PNGButton3Click()
{
    guarded([this] {
        if (DBGrid1->commitEdit())
            Totalizers::deleteCommand(*this, *Cds_Aliq, *this);
    });
}

void TForm1::PNGButton4Click()
{
    guarded([this] {
        if (DBGrid1->commitEdit())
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
        const auto summary = FiscalMemoryReader::importCommand(*this, *cds_import_E12, *cdsTemp, chooseFile, options);
        if (summary.showsChooser()) {
            setFixedSize(width(), FiscalMemoryReader::ChooserWindowHeight);
            GroupBox1->setVisible(true);
        }
    });
}

void TForm1::PNGButton6Click()
{
    ed_VendaBruta->setEnabled(true);
}

// ---- Data entry

void TForm1::paintWhite(QWidget *widget)
{
    setFieldColor(widget->objectName(), Qt::white);
}

void TForm1::Cb_MarcaChange()
{
    paintWhite(Cb_Marca);
}
void TForm1::Cb_ModeloChange()
{
    paintWhite(Cb_Modelo);
}
void TForm1::Cb_TotParcialChange()
{
    paintWhite(Cb_TotParcial);
}
void TForm1::ed_codUserChange()
{
    paintWhite(ed_codUser);
}
void TForm1::ed_CroChange()
{
    paintWhite(ed_Cro);
}
void TForm1::ed_CrzChange()
{
    paintWhite(ed_Crz);
}
void TForm1::ed_gtFinalChange()
{
    paintWhite(ed_gtFinal);
}
void TForm1::ed_cooInicialChange()
{
    paintWhite(ed_cooInicial);
}
void TForm1::ed_CooFinalChange()
{
    paintWhite(ed_CooFinal);
}
void TForm1::ed_nFabricacaoChange()
{
    paintWhite(ed_nFabricacao);
}
void TForm1::ed_nECFChange()
{
    paintWhite(ed_nECF);
}
void TForm1::ed_VendaBrutaChange()
{
    paintWhite(ed_VendaBruta);
}
void TForm1::medt_HoraEmissaoChange()
{
    paintWhite(medt_HoraEmissao);
}

void TForm1::reformat(QLineEdit *box)
{
    guarded([this, box] { setFieldText(box->objectName(), TextForms::ReformatAmountText(box->text())); });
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

void TForm1::DBGrid2CellClick()
{
    guarded([this] { ObtemTotalizadores(); });
}

void TForm1::DBGrid2KeyDown()
{
    guarded([this] { ObtemTotalizadores(); });
}

void TForm1::DBGrid2KeyUp()
{
    guarded([this] { ObtemTotalizadores(); });
}

void TForm1::Cb_TotParcialClick()
{
    ed_aliq->setEnabled(Totalizers::isTaxed(Cb_TotParcial->currentText()));
}
