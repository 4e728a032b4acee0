#pragma once

#include <QHash>
#include <QRect>
#include <QString>
#include <QStringView>

#include <array>

class QWidget;

// The main window's controls: kind, parent, place and size in pixels at 96 dpi,
// caption or start text, and the settings that matter. Controls are created in
// this order, so a later one lies above an earlier one.
namespace FormLayout {

enum class Kind {
    TitleBar, // a panel that moves the window
    Panel,
    Picture,
    Label,
    StatusLine, // a label of sentences on as many lines as it holds
    ImageButton,
    Edit,
    DigitsEdit, // a counter's box: the window gives it the rule of digits only
    MaskEdit,
    EditCombo, // a list that also accepts typed text
    ListCombo, // choosing from the list only
    DatePicker,
    Grid,
    GroupBox,
    Memo,
};

enum Flag {
    NoFlags = 0,
    Hidden = 1,
    Disabled = 2,
    HandCursor = 4,
    AlignTop = 8, // keeps to the top edge, full width
    AlignBottom = 16, // keeps to the bottom edge, full width
    FitText = 32, // a label at least as wide as its text
};

struct Control
{
    QStringView name;
    Kind kind;
    QStringView parent; // empty: the window itself
    int left, top, width, height;
    QStringView text = {};
    int flags = NoFlags;
};

inline constexpr int FormWidth = 931;
inline constexpr int FormHeight = 337;
// Where the window opens, in screen pixels, wherever it fits.
inline constexpr int FormLeft = 350;
inline constexpr int FormTop = 100;
// The window's height once a fiscal memory file has been read: room for the grid
// of reductions. It keeps its width, so the buttons at its right edge (close,
// delete, export) stay in view. On a screen too short for it, the window takes the
// screen's height, but no less than the least height, which still shows a few rows.
inline constexpr int ChooserHeight = 742;
inline constexpr int ChooserMinimumHeight = 480;

// clang-format off
inline constexpr auto Controls = std::to_array<Control>({
    // The title bar
    {u"Panel1",     Kind::TitleBar,    {},        0,   0,   931, 41, {}, AlignTop | HandCursor},
    {u"Image1",     Kind::Picture,     u"Panel1", 3,   1,   40,  40},
    {u"Label16",    Kind::Label,       u"Panel1", 49,  5,   194, 28, u"Gera XML Redução Z", FitText},
    {u"PNGButton1", Kind::ImageButton, u"Panel1", 904, 7,   23,  25, {}, HandCursor},
    // The button strip under the grid
    {u"Panel2",     Kind::Panel,       {},        612, 221, 306, 26},
    {u"PNGButton2", Kind::ImageButton, u"Panel2", 242, -1,  33,  25, {}, HandCursor},
    {u"PNGButton3", Kind::ImageButton, u"Panel2", 273, -1,  33,  25, {}, HandCursor},
    // The bottom bar and its status line
    {u"Panel3",     Kind::Panel,       {},        0,   296, 931, 41, {}, AlignBottom},
    {u"Label21",    Kind::StatusLine,  u"Panel3", 7,   0,   880, 41},
    {u"PNGButton4", Kind::ImageButton, u"Panel3", 901, 9,   23,  23},
    // Row 1
    {u"Label3",     Kind::Label,       {},        49,  59,  41,  20, u"Marca:", FitText},
    {u"Cb_Marca",   Kind::EditCombo,   {},        96,  55,  111, 28},
    {u"Label4",     Kind::Label,       {},        232, 59,  50,  20, u"Modelo:", FitText},
    {u"Cb_Modelo",  Kind::EditCombo,   {},        287, 57,  111, 28},
    {u"Label6",     Kind::Label,       {},        403, 58,  79,  20, u"Cód Usuário:", FitText},
    {u"ed_codUser", Kind::DigitsEdit,  {},        488, 54,  83,  28},
    // Row 2
    {u"Label1",     Kind::Label,       {},        25,  93,  65,  20, u"Data Hora:", FitText},
    {u"DateTimePicker1", Kind::DatePicker, {},    96,  89,  111, 28},
    {u"Label2",     Kind::Label,       {},        254, 89,  25,  20, u"Cro:", FitText},
    {u"ed_Cro",     Kind::DigitsEdit,  {},        287, 89,  111, 28},
    {u"Label17",    Kind::Label,       {},        454, 90,  24,  20, u"Crz:", FitText},
    {u"ed_Crz",     Kind::DigitsEdit,  {},        488, 88,  83,  28},
    // Row 3
    {u"Label7",     Kind::Label,       {},        5,   124, 85,  20, u"Data Emissão:", FitText},
    {u"DateTimePicker2", Kind::DatePicker, {},    96,  122, 111, 28},
    {u"Label8",     Kind::Label,       {},        249, 124, 33,  20, u"Hora:", FitText},
    {u"medt_HoraEmissao", Kind::MaskEdit, {},     287, 123, 111, 28},
    {u"Label9",     Kind::Label,       {},        404, 124, 78,  20, u"Venda Bruta:", FitText},
    {u"ed_VendaBruta", Kind::Edit,     {},        488, 122, 83,  28, {}, Disabled},
    {u"PNGButton6", Kind::ImageButton, {},        578, 124, 23,  23},
    // Row 4
    {u"Label10",    Kind::Label,       {},        41,  161, 49,  20, u"Gt Final:", FitText},
    {u"ed_gtFinal", Kind::Edit,        {},        96,  155, 111, 28},
    {u"Label11",    Kind::Label,       {},        213, 162, 66,  20, u"Coo Inicial:", FitText},
    {u"ed_cooInicial", Kind::DigitsEdit, {},     287, 156, 111, 28},
    {u"Label12",    Kind::Label,       {},        422, 159, 60,  20, u"Coo Final:", FitText},
    {u"ed_CooFinal", Kind::DigitsEdit, {},       488, 156, 83,  28},
    // Row 5
    {u"Label18",    Kind::Label,       {},        2,   191, 89,  20, u"Nº Fabricação:", FitText},
    {u"ed_nFabricacao", Kind::Edit,    {},        96,  189, 111, 28},
    {u"Label19",    Kind::Label,       {},        233, 193, 45,  20, u"Nº ECF", FitText},
    {u"ed_nECF",    Kind::DigitsEdit,  {},        287, 189, 111, 28},
    // Row 6: the totalizer entry
    {u"Label13",    Kind::Label,       {},        18,  226, 64,  20, u"Tot Parcial:", FitText},
    {u"Cb_TotParcial", Kind::ListCombo, {},       96,  222, 176, 28},
    {u"Label14",    Kind::Label,       {},        278, 225, 53,  20, u"Aliquota:", FitText},
    {u"ed_aliq",    Kind::Edit,        {},        334, 222, 111, 28, u"0,00", Disabled},
    {u"Label15",    Kind::Label,       {},        452, 225, 34,  20, u"Valor:", FitText},
    {u"ed_valor",   Kind::Edit,        {},        488, 221, 83,  28, u"0,00"},
    // The totalizer list
    {u"DBGrid1",    Kind::Grid,        {},        612, 54,  306, 165},
    {u"Label5",     Kind::Label,       {},        614, 250, 147, 13, u"Dica: (Ctrl+Enter) Para Adicionar.", FitText},
    // The file import, hidden
    {u"PNGButton5", Kind::ImageButton, {},        -10, 264, 199, 23, u"Importar Arquivo MF", Hidden},
    {u"GroupBox1",  Kind::GroupBox,    {},        8,   297, 897, 396, u"Selecione os Registros que Deseja Importar:", Hidden},
    {u"DBGrid2",    Kind::Grid,        u"GroupBox1", 4, 20, 889, 369},
    {u"Memo1",      Kind::Memo,        {},        700, 663, 20,  25, {}, Hidden},
    {u"Edit1",      Kind::Edit,        {},        287, 256, 121, 28, u"Edit1", Hidden},
});
// clang-format on

// The picture of each image button, the name a screen reader announces for it, and
// its tooltip: what it does and the key that does the same.
struct ImageButton
{
    QStringView name;
    QStringView picture;
    QStringView accessibleName;
    QStringView toolTip;
};

inline constexpr std::array<ImageButton, 6> ImageButtons{{
    {u"PNGButton1", u":/icons/cross.png", u"Fechar", u"Fechar o programa (Alt+F4)"},
    {u"PNGButton2", u":/icons/plus.png", u"Adicionar", u"Adicionar o totalizador à lista (Ctrl+Enter)"},
    {u"PNGButton3", u":/icons/bin.png", u"Excluir", u"Excluir a linha selecionada da lista (Ctrl+Delete na lista)"},
    {u"PNGButton4", u":/icons/floppy.png", u"Gerar XML", u"Gravar o arquivo XML (Ctrl+S)"},
    {u"PNGButton5", u":/icons/folder.png", u"Importar Arquivo MF",
        u"Importar um arquivo da memória fiscal (ou arraste o arquivo para a janela)"},
    {u"PNGButton6", u":/icons/pencil.png", u"Desbloquear Venda Bruta", u"Liberar a Venda Bruta para digitação (F2)"},
}};

// Each caption names the control beside it, so a screen reader announces "Cro:"
// for ed_Cro. The grids have no caption of their own.
inline constexpr std::array<std::pair<QStringView, QStringView>, 17> Captions{{
    {u"Label3", u"Cb_Marca"},
    {u"Label4", u"Cb_Modelo"},
    {u"Label6", u"ed_codUser"},
    {u"Label1", u"DateTimePicker1"},
    {u"Label2", u"ed_Cro"},
    {u"Label17", u"ed_Crz"},
    {u"Label7", u"DateTimePicker2"},
    {u"Label8", u"medt_HoraEmissao"},
    {u"Label9", u"ed_VendaBruta"},
    {u"Label10", u"ed_gtFinal"},
    {u"Label11", u"ed_cooInicial"},
    {u"Label12", u"ed_CooFinal"},
    {u"Label18", u"ed_nFabricacao"},
    {u"Label19", u"ed_nECF"},
    {u"Label13", u"Cb_TotParcial"},
    {u"Label14", u"ed_aliq"},
    {u"Label15", u"ed_valor"},
}};
inline constexpr std::array<std::pair<QStringView, QStringView>, 2> GridNames{{
    {u"DBGrid1", u"Totalizadores"},
    {u"DBGrid2", u"Reduções importadas"},
}};

// Tab and Shift+Tab walk the fields in this order; hidden and disabled ones are skipped.
inline constexpr std::array<QStringView, 19> KeyboardOrder{
    u"Cb_Marca",
    u"Cb_Modelo",
    u"ed_codUser",
    u"DateTimePicker1",
    u"ed_Cro",
    u"ed_Crz",
    u"DateTimePicker2",
    u"medt_HoraEmissao",
    u"ed_VendaBruta",
    u"ed_gtFinal",
    u"ed_cooInicial",
    u"ed_CooFinal",
    u"ed_nFabricacao",
    u"ed_nECF",
    u"Cb_TotParcial",
    u"ed_aliq",
    u"ed_valor",
    u"DBGrid1",
    u"DBGrid2",
};

// Creates every control on the form, by name. The header values' controls start
// empty; the window shows a fresh reduction in them.
QHash<QString, QWidget *> build(QWidget *form);

// Decodes the pictures of the image buttons and the logo at a device pixel ratio,
// before the window is made (the start does it while it waits for the fonts).
void decodePicturesAhead(qreal ratio);

// Keeps the controls aligned to an edge of the form at its new size.
void alignToEdges(const QHash<QString, QWidget *> &controls, int width, int height);

// Fits the import's group box and its grid of reductions to the window enlarged to
// a height: the box keeps its top and its distance to the bottom bar, and the grid
// fills the box as it does at the full height.
void fitChooser(const QHash<QString, QWidget *> &controls, int formHeight);

// Where a window goes in an area of the screen: where it stands when it lies inside
// the area; otherwise moved, keeping its size, just inside the edges it crossed. A
// window wider or taller than the area keeps to its left or top edge.
QRect placeWithin(const QRect &window, const QRect &area);

} // namespace FormLayout
