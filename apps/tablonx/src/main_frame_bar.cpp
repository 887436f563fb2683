// The main frame's command bar (see main_frame.h): its application menu, categories and panels,
// the design category of the selected draw objects, the colour lists of its colour buttons, and
// the steps that keep its controls in step with the active form.
#include <platform/com/color.h>
#include <platform/com/memory.h>
#include <platform/frame/app.h>
#include <platform/frame/command.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/menu.h>
#include <platform/ui/qt.h>

#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QWidget>

#include <string>
#include <vector>

#include "main_frame.h"
#include "paper_size.h"
#include "ribbon_list_button.h"
#include "tablon_commands.h"
#include "tablon_view_tables.h"
#include "tablonx_ids.h"
#include "tablonx_view.h"
#include "theme_colors.h"

namespace tablonx {

using platform::ComPtr;
using platform::frame::ButtonElement;
using platform::frame::CheckBoxElement;
using platform::frame::ColorButtonElement;
using platform::frame::ComboBoxElement;
using platform::frame::CommandCategory;
using platform::frame::CommandPanel;
using platform::frame::GalleryElement;
using platform::frame::MenuButtonElement;

namespace {

// The design category's context: its id, name and tab colour (orange).
constexpr int kDesignContext = 1;
// A COLORREF keeps blue in the high byte and red in the low one, so 0x0080FF is red 255, green
// 128, blue 0.
constexpr COLORREF kDesignContextColor = 0x0080FF;
constexpr COLORREF kBlack = 0;
// The profile section of the panels the user hid.
constexpr char16_t kBarSection[] = u"CommandBar";

// The paste button with the arrow carries the paste command's own id, so a click on its face
// pastes at once and only the arrow leads to the other choices.
constexpr UINT ID_FILE_PASTE_MENU = ID_EDIT_PASTE;

// The ten labels go row by row with the ten pictures of line_strip and its weights table. A width
// added here needs a weight there and a larger count in BuildDesignCategory.
const std::vector<std::u16string> kLineWidthLabels = {u"0.1mm", u"0.2mm", u"0.3mm", u"0.5mm", u"0.7mm",
                                                      u"1.0mm", u"1.2mm", u"1.5mm", u"2.0mm", u"3.0mm"};
// The position in this list is the line type itself: UpdateRibbonFromSelection passes the value of
// get_LineType straight to SelectItem, so 0 is the solid line and 5 is "なし". Reordering the labels
// would show the wrong type.
const std::vector<std::u16string> kLineTypeLabels = {u"実線", u"点線", u"破線", u"一点鎖線", u"二点鎖線", u"なし"};

// QString::number writes plain digits without group separators, so the boxes' text can be turned
// back into a number with toInt.
std::u16string decimal(int value)
{
    return QString::number(value).toStdU16String();
}

// Takes the channels apart from the low byte upwards, red first: 0x0080FF gives QColor(255, 128,
// 0). The top byte is ignored, so "no colour" values such as -1 have to be sorted out before the
// call.
QColor qcolor_of(COLORREF c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// A strip of line pictures, one per choice: each width drawn at its weight, or each line type in
// its pattern (the last type, "なし", left empty).
QImage line_strip(int count, int width, int height, bool widths)
{
    // The pictures lie side by side in one image, which the image list later cuts by its own
    // picture width: 10 widths of 96 pixels make a strip of 960.
    QImage strip(width * count, height, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before anything is drawn on it.
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    // One entry per choice, read by index without a check: count may be at most 10 for widths and
    // 6 for types. The first two widths share weight 1, so only their labels tell them apart.
    const qreal weights[] = {1, 1, 1.5, 2, 2.5, 3, 3.5, 4, 5, 6};
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DotLine, Qt::DashLine, Qt::DashDotLine, Qt::DashDotDotLine,
                                   Qt::NoPen};
    for (int i = 0; i < count; ++i) {
        QPen pen(Qt::black);
        pen.setWidthF(widths ? weights[i] : 1.5);
        pen.setStyle(widths ? Qt::SolidLine : styles[i]);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        const int y = height / 2;
        // Four pixels stay free at both ends of each cell, which keeps neighbouring lines from
        // running together after the cut: with a width of 96, picture 1 runs from x = 100 to 188.
        if (pen.style() != Qt::NoPen) p.drawLine(QPointF(i * width + 4, y), QPointF((i + 1) * width - 4, y));
    }
    return strip;
}

// The sample styles as swatches: fill, frame and a text mark in the style's colours.
std::vector<QIcon> sample_icons(QSize size)
{
    // The icons keep the order of SampleStyleTable, so an item's position in the gallery is the
    // index of its style in the table.
    std::vector<QIcon> icons;
    for (const apps_common::SampleStyle& style : apps_common::SampleStyleTable) {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // The outline drawn by drawRect reaches one pixel beyond the rectangle's width, hence 7
        // and not 6: at 40 pixels the box starts at 3 and its outline ends at 36, leaving three
        // pixels on either side.
        const QRect box(3, 3, size.width() - 7, size.height() - 7);
        // In the table -1 stands for no frame or no fill and must not reach qcolor_of, which would
        // turn it into white.
        p.setPen(style.frame == -1 ? QPen(Qt::NoPen) : QPen(qcolor_of(static_cast<COLORREF>(style.frame)), 1.5));
        p.setBrush(style.fill == -1 ? QBrush(Qt::NoBrush) : QBrush(qcolor_of(static_cast<COLORREF>(style.fill))));
        p.drawRect(box);
        p.setPen(qcolor_of(static_cast<COLORREF>(style.text)));
        p.drawText(box, Qt::AlignCenter, QStringLiteral("Aa"));
        // The painter is ended before the icon takes the pixmap, so the icon shares a finished
        // picture and not one still being painted.
        p.end();
        icons.emplace_back(pixmap);
    }
    return icons;
}

// The nine text positions as a box with a mark where the text goes (row by row).
std::vector<QIcon> text_position_icons(QSize size)
{
    std::vector<QIcon> icons;
    for (int i = 0; i < 9; ++i) {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        const QRect box(2, 2, size.width() - 5, size.height() - 5);
        p.setPen(QPen(Qt::gray, 1));
        p.drawRect(box);
        // The box is divided into three columns and three rows, with i % 3 as the column and i / 3
        // as the row. At 32 pixels the box is 27 wide and a cell 9, so the middle position (i = 4)
        // gets a bar 5 wide and 3 high at (13, 14).
        const int cw = box.width() / 3, ch = box.height() / 3;
        const QRect mark(box.left() + (i % 3) * cw + 2, box.top() + (i / 3) * ch + ch / 2 - 1, cw - 4, 3);
        p.fillRect(mark, Qt::black);
        p.end();
        icons.emplace_back(pixmap);
    }
    return icons;
}

// Adds a colour button with the three colour lists to the panel and returns it for further set-up;
// the panel owns it. The frame's lists have to be filled first, which is why BuildRibbon starts
// with CreateDocumentColors. Black is the colour until a selection or the user sets another.
ColorButtonElement* add_color_button(CommandPanel* panel, UINT id, const CMainFrame& frame)
{
    auto* e = panel->Add(std::make_unique<ColorButtonElement>(id, u""));
    e->EnableOtherButton(u"他の色を選択(&M)...", u"他の色を選択");
    e->SetColumns(10);
    e->AddColorGroup(u"テーマ", frame.m_lstMainColors);
    e->AddColorGroup(u"", frame.m_lstAdditionalColors);
    e->AddColorGroup(u"標準", frame.m_lstStandardColors);
    e->SetColor(kBlack);
    return e;
}

// The pictures of a category's buttons, from the suite's icon set: each gets an image index of
// its own in the category, above the indexes of the category's own tables.
class Pictures {
public:
    // One object serves a whole category. A second one for the same category would hand out 100
    // again and replace pictures already in use.
    explicit Pictures(CommandCategory* category) : category_(category) {}
    // The image index of the named picture (-1, no picture, for none).
    int operator()(const char16_t* name)
    {
        // No index is used up for a button without a picture, so the numbering stays without gaps.
        if (!name) return -1;
        category_->SetIcon(next_, platform::ui::suite_icon(name));
        return next_++;
    }

private:
    CommandCategory* category_;
    // The first picture gets 100, the next 101. The design category also fills indexes 0 to 6 from
    // its own table, and the two ranges must not meet.
    int next_ = 100;
};

struct Button {
    UINT id;
    const char16_t* text;
    const char16_t* picture;  // a name of the icon set, or null for a caption alone
};

// Adds the buttons in the order given. The braces at the call sites build only a temporary list,
// so nothing may keep a pointer to a Button; the texts are literals and outlast it.
void add_buttons(CommandPanel* panel, Pictures& pictures, std::initializer_list<Button> buttons)
{
    for (const Button& b : buttons) {
        // The index is drawn once and passed for both picture sizes. The history panel passes it a
        // single time instead, for buttons with the small picture alone.
        const int image = pictures(b.picture);
        panel->Add(std::make_unique<ButtonElement>(b.id, b.text, image, image));
    }
}

// Returns the button, which the panel owns, so that the caller can chain SetDefaultCommand(true).
// With that the face sends the button's own id and the arrow opens the items. An image of -1 means
// a caption alone.
MenuButtonElement* add_menu(CommandPanel* panel, int image, UINT id, const char16_t* text,
                            std::initializer_list<std::pair<UINT, const char16_t*>> items)
{
    auto* menu = panel->Add(std::make_unique<MenuButtonElement>(id, text, image, image));
    for (const auto& [item, label] : items)
        menu->AddButton(item, label);
    return menu;
}

}  // namespace

// Records the strip for the frame to destroy and hands the same handle back, so the call can stand
// inside an expression. A null handle passes through unrecorded.
HIMAGELIST CMainFrame::keep_strip(HIMAGELIST strip)
{
    if (strip) m_strips.push_back(strip);
    return strip;
}

void CMainFrame::CreateDocumentColors()
{
    // The program library's seventy colours, named for every palette of the program.
    apps_common::register_color_names();
    // These members feed every colour button, so they are assigned before the first
    // add_color_button call.
    m_lstMainColors = apps_common::base_colors();
    m_lstAdditionalColors = apps_common::document_colors();
    m_lstStandardColors = apps_common::standard_colors();
}

// Builds the whole bar once, in an order that matters: the colour lists before the buttons that
// show them, all categories before the steps that look panels up by caption, and the saved panel
// state only when every panel is there. The layout is computed last.
void CMainFrame::BuildRibbon()
{
    using namespace platform::frame;
    CreateDocumentColors();

    // The application menu: the file commands, the form options and the end of the program.
    m_hAppMenu = CreatePopupMenu();
    AppendMenu(m_hAppMenu, MF_STRING, ID_FILE_NEW, u"新規作成(&N)");
    HMENU open = CreatePopupMenu();
    AppendMenu(open, MF_STRING, ID_FILE_OPEN, u"標準形式");
    AppendMenu(open, MF_STRING, ID_FILE_OPEN_JSON, u"Json形式");
    // For a popup entry the id argument carries the submenu's handle. Once appended, the submenu
    // belongs to the menu above it and is destroyed with it, so it needs no member of its own.
    AppendMenu(m_hAppMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(open), u"開く(&O)...");
    AppendMenu(m_hAppMenu, MF_STRING, ID_FILE_SAVE, u"保存(&S)");
    HMENU save_as = CreatePopupMenu();
    AppendMenu(save_as, MF_STRING, ID_FILE_SAVE_AS, u"標準形式");
    AppendMenu(save_as, MF_STRING, ID_FILE_SAVE_JSON, u"Json形式");
    AppendMenu(m_hAppMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(save_as), u"名前を付けて保存(&A)...");
    HMENU print = CreatePopupMenu();
    AppendMenu(print, MF_STRING, ID_FILE_PRINT, u"印刷");
    AppendMenu(print, MF_SEPARATOR, 0, nullptr);
    AppendMenu(print, MF_STRING, ID_FILE_PRINT_SETUP, u"印刷設定(&U)");
    AppendMenu(m_hAppMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(print), u"印刷");
    AppendMenu(m_hAppMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m_hAppMenu, MF_STRING, ID_FILE_CLOSE, u"閉じる(&C)");
    AppendMenu(m_hAppMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m_hAppMenu, MF_STRING, ID_FILE_MRU_FILE1, u"最近使ったドキュメント");
    AppendMenu(m_hAppMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m_hAppMenu, MF_STRING, ID_FORM_OPTIONS, u"書式オプション");
    AppendMenu(m_hAppMenu, MF_STRING, ID_RIBBON_CUSTOMIZE, u"オプション...");
    AppendMenu(m_hAppMenu, MF_STRING, ID_APP_EXIT, u"Tablonの終了");
    m_wndRibbonBar.SetApplicationMenu(m_hAppMenu, u"ファイル");
    m_wndRibbonBar.SetApplicationKeys(u"f");

    // Panels the window has no room for in full stack their elements in three rows, as many as
    // the height of a picture with its caption below it holds.
    m_wndRibbonBar.SetCompactRows(2);
    CommandCategory* home = m_wndRibbonBar.AddCategory(u"ホーム");
    // Shared by all panels of this category, so the picture indexes run on from panel to panel.
    Pictures home_pictures(home);
    CommandPanel* clipboard = home->AddPanel(u"クリップボード");
    add_menu(clipboard, home_pictures(u"edit-paste"), ID_FILE_PASTE_MENU, u"貼り付け\nV",
             {{ID_EDIT_PASTE, u"貼り付け(&P)"}, {ID_EDIT_PASTE_SPECIAL, u"形式を選択して貼り付け(&S)..."}})
        ->SetDefaultCommand(true);
    add_buttons(clipboard, home_pictures,
                {{ID_EDIT_CUT, u"切り取り\nX", u"edit-cut"},
                 {ID_EDIT_COPY, u"コピー\nC", u"edit-copy"},
                 {ID_EDIT_SELECT_ALL, u"すべて選択\nA", u"edit-select-all"}});
    // Undo and redo stacked, each with its small picture: the row keeps its room for the
    // captions of the panels to the right.
    CommandPanel* history = home->AddPanel(u"履歴");
    history->SetRows(2);
    for (const Button& b : {Button{ID_EDIT_UNDO, u"元に戻す", u"edit-undo"}, Button{ID_EDIT_REDO, u"やり直し", u"edit-redo"}})
        history->Add(std::make_unique<ButtonElement>(b.id, b.text, home_pictures(b.picture)));
    CommandPanel* elements = home->AddPanel(u"要素");
    add_buttons(elements, home_pictures,
                {{ID_TOOL_SELECT, u"選択", u"input-select"},
                 {ID_TOOL_HLINE, u"横線", u"draw-hline"},
                 {ID_TOOL_VLINE, u"縦線", u"draw-vline"},
                 {ID_TOOL_LINE, u"直線", u"draw-line"},
                 {ID_TOOL_RECT, u"矩形", u"draw-rect"},
                 {ID_TOOL_ROUNDRECT, u"角丸矩形", u"draw-roundrect"},
                 {ID_TOOL_ELLIPSE, u"楕円", u"draw-ellipse"},
                 {ID_TOOL_ARC, u"扇形", u"draw-pie"},
                 {ID_TOOL_TEXT, u"文字", u"draw-text"},
                 {ID_TOOL_DATE, u"日付", u"draw-date"},
                 {ID_TOOL_PICTURE, u"ピクチャー", u"file-image"},
                 {ID_TOOL_OLE, u"オブジェクト", u"draw-object"},
                 {ID_INSERT_GRAPH, u"資源累積線", u"draw-graph"}});
    // The item ids are command ids in menu order, not in numeric order. The face sends
    // ID_TOOL_SYSTEXT, an id apart from all the items, so that command needs handling of its own.
    add_menu(elements, home_pictures(u"draw-systext"), ID_TOOL_SYSTEXT, u"システム文字",
             {{32823, u"指定なし"},
              {32852, u"表題"},
              {32843, u"タイトル"},
              {32849, u"期間"},
              {32845, u"提出先"},
              {32853, u"ページ"},
              {32851, u"注釈"},
              {32854, u"名称"},
              {32855, u"郵便番号"},
              {32846, u"住所"},
              {32847, u"会社名"},
              {32848, u"代表者"},
              {32850, u"ファイル名"},
              {32856, u"作成者"}})
        ->SetDefaultCommand(true);
    add_menu(elements, home_pictures(u"draw-sysdate"), ID_TOOL_SYSDATE, u"システム日付",
             {{32824, u"指定なし"},
              {32830, u"開始日"},
              {32831, u"終了日"},
              {32832, u"印刷開始日"},
              {32833, u"印刷終了日"},
              {32834, u"提出日"}})
        ->SetDefaultCommand(true);
    add_buttons(home->AddPanel(u"編集"), home_pictures,
                {{ID_NAVIGATE, u"リンク先移動", u"nav-link"}, {ID_VIEW_EDITLOCK, u"編集ロック", u"edit-lock"}});

    CommandCategory* paper = m_wndRibbonBar.AddCategory(u"用紙/表示");
    Pictures paper_pictures(paper);
    CommandPanel* sheet = paper->AddPanel(u"用紙");
    // Fetched into a variable because the button takes the index twice; calling paper_pictures in
    // each argument would register the picture under two indexes.
    const int size_picture = paper_pictures(u"paper-size");
    auto* sizes =
        sheet->Add(std::make_unique<CPaperSizeButton>(ID_PAPER_SIZE, u"用紙サイズ\ntf", size_picture, size_picture));
    // The A sizes go in before the B sizes, because OnBeforeShowRibbonItemMenu picks an item by
    // position: 0 to 5 for A0 to A5 and from 6 on for B0. Another order or another number of A
    // items needs a change there too.
    sizes->AddGroup(u"A版", PaperItemsA());
    sizes->AddGroup(u"B版", PaperItemsB());
    sizes->SetItemsPerRow(3);
    sizes->AddExtraEntry(ID_PAPER_OTHER, u"任意のサイズ(&O)...");
    const int orientation_picture = paper_pictures(u"paper-orientation");
    // OnBeforeShowRibbonItemMenu counts on item 0 being the lying paper and item 1 the upright
    // one.
    sheet
        ->Add(std::make_unique<CPaperSizeButton>(ID_PAPER_ORIENTATION, u"用紙の向き", orientation_picture,
                                                 orientation_picture))
        ->AddGroup(u"", OrientationItems());
    add_buttons(paper->AddPanel(u"ズーム"), paper_pictures,
                {{ID_VIEW_FULL, u"全体表示", u"zoom-fit"},
                 {ID_VIEW_ZOOMIN, u"拡大", u"zoom-in"},
                 {ID_VIEW_ZOOMOUT, u"縮小", u"zoom-out"}});
    CommandPanel* display = paper->AddPanel(u"表示");
    for (const auto& [id, text] : {std::pair{ID_VIEW_GRID, u"グリッド"}, std::pair{ID_VIEW_MARGIN, u"余白線"},
                                   std::pair{ID_VIEW_CENTER, u"中心線"}, std::pair{ID_VIEW_CURSORPOS, u"マウス座標"},
                                   std::pair{ID_VIEW_MULTIPAPER, u"分割線"}})
        display->Add(std::make_unique<CheckBoxElement>(id, text));
    // The two grid boxes offer 10 to 200 in steps of 10, twenty entries. A form's value outside
    // the list, such as 25, is still shown, because SelectGridCombo sets the text and does not
    // look for an item.
    for (const auto& [id, text] : {std::pair{ID_GRID_WIDTH, u"横グリッド"}, std::pair{ID_GRID_HEIGHT, u"縦グリッド"}}) {
        auto* box = display->Add(std::make_unique<ComboBoxElement>(id, text, true, 50));
        for (int value = 10; value <= 200; value += 10)
            box->AddItem(decimal(value));
    }
    add_menu(display, paper_pictures(u"pane-property"), ID_VIEW_PANES, u"ビューの表示",
             {{ID_PANE_PROPERTIES, u"プロパティ"}, {ID_PANE_LIBRARY, u"ライブラリ"}, {ID_PANE_PRINT, u"印刷"}});
    // The face opens the windows dialog, the arrow the menu.
    add_menu(paper->AddPanel(u"ウィンドウ"), paper_pictures(u"window-list"), ID_WINDOW_MANAGER, u"ウィンドウ",
             {{ID_WINDOW_NEW, u"新しいウィンドウを開く(&N)"}})
        ->SetDefaultCommand(true);

    CommandCategory* help = m_wndRibbonBar.AddCategory(u"ヘルプ");
    CommandPanel* documents = help->AddPanel(u"ドキュメント");
    const std::pair<UINT, const char16_t*> pages[] = {
        {ID_HELP_MANUAL, u"マニュアル"}, {ID_HELP_SERVICE, u"サービスサイト"}, {ID_HELP_TECH, u"テクニカルサイト"}};
    // Runs parallel to the pages above: entry i is the picture of page i, and the loop's 3 is the
    // length of both.
    const char16_t* const page_icons[] = {u"help-manual", u"help-support", u"help-tech"};
    for (int i = 0; i < 3; ++i) {
        // This category uses no Pictures object; its icons sit at 0 to 2, and the buttons name the
        // same numbers.
        help->SetIcon(i, platform::ui::suite_icon(page_icons[i]));
        documents->Add(std::make_unique<ButtonElement>(pages[i].first, pages[i].second, i, i));
    }

    // Beside the tabs: the quick commands, and at the right the looks and the about button.
    for (const auto& [id, text] : {std::pair{ID_FILE_NEW, u"新規作成"}, std::pair{ID_FILE_OPEN, u"開く"},
                                   std::pair{ID_FILE_SAVE, u"保存"}, std::pair{ID_PANE_PRINT, u"印刷 ビュー"}})
        m_wndRibbonBar.QuickAccess()->Add(std::make_unique<ButtonElement>(id, text));
    // The button has id 0 and no default command, as it only opens its menu. The item ids are the
    // look numbers themselves; 215, the blue one, is also the start value of m_nAppLook.
    auto* looks = add_menu(m_wndRibbonBar.TabRow(), -1, 0, u"スタイル",
                           {{215, u"ブルー(&B)"}, {216, u"ブラック(&L)"}, {217, u"シルバー(&S)"}, {218, u"アクア(&A)"}});
    looks->SetToolTip(u"表示スタイルの変更");
    // The caption before the line break is empty, so the button shows only its picture. Image
    // index 0 refers to the icon set on the button itself in the next statement.
    auto* about = m_wndRibbonBar.TabRow()->Add(std::make_unique<ButtonElement>(ID_APP_ABOUT, u"\na", 0));
    about->SetOwnIcons({{0, platform::ui::suite_icon(u"help-version")}});
    about->SetToolTip(u"バージョン情報");

    // The design category has to exist before the table below is applied, since four of its rows
    // name panels of that category.
    BuildDesignCategory();
    // The pictures the panels show when the window is too narrow for them and each folds into a
    // button: the picture of the panel's main command, or one drawn for the panel.
    const struct {
        // Category and panel are given by caption and must match the texts passed to AddCategory
        // and AddPanel exactly. Both are needed: "編集" is a panel of the home category and of the
        // design category.
        const char16_t* category;
        const char16_t* panel;
        const char16_t* icon;
    } panel_pictures[] = {
        {u"ホーム", u"クリップボード", u"edit-paste"}, {u"ホーム", u"履歴", u"edit-undo"},
        {u"ホーム", u"要素", u"draw-shapes"},          {u"ホーム", u"編集", u"edit-lock"},
        {u"用紙/表示", u"用紙", u"file-generic"},      {u"用紙/表示", u"ズーム", u"nav-search"},
        {u"用紙/表示", u"表示", u"view-grid"},         {u"用紙/表示", u"ウィンドウ", u"property-dialog"},
        {u"ヘルプ", u"ドキュメント", u"help-manual"},  {u"デザイン", u"フォント", u"font"},
        {u"デザイン", u"スタイル", u"form-sample"},    {u"デザイン", u"配置", u"object-order"},
        {u"デザイン", u"編集", u"object-group"},
    };
    for (const auto& p : panel_pictures)
        m_wndRibbonBar.SetPanelImage(p.category, p.panel, platform::ui::suite_icon(p.icon));
    // Numbers the categories from 1 in the order they were added: home 1, paper 2, help 3, design
    // 4. Zero is left out, so no category carries it.
    for (int i = 0; i < m_wndRibbonBar.GetCategoryCount(); ++i)
        m_wndRibbonBar.GetCategory(i)->SetData(static_cast<DWORD_PTR>(i + 1));
    // Reads the choice that OnRibbonCustomize saved under the same section, so both must use
    // kBarSection.
    m_wndRibbonBar.LoadPanelState(kBarSection);
    // The callback holds a plain pointer to the frame. That works because the bar is a member of
    // the frame and does not outlive it.
    m_wndRibbonBar.SetBeforeShowMenu([this](UINT id) { OnBeforeShowRibbonItemMenu(id); });
    m_wndRibbonBar.RecalcLayout();
}

// Builds the category for selected draw objects. BuildRibbon calls it after the colour lists are
// filled; UpdateRibbonFromSelection later finds the controls by their ids, so an element's id
// matters more here than its place.
void CMainFrame::BuildDesignCategory()
{
    CommandCategory* design = m_wndRibbonBar.AddCategory(u"デザイン");
    design->SetKeys(u"jd");
    design->SetContext(kDesignContext, u"描画要素", kDesignContextColor);
    // The position in this table is the image index used below: 0 text colour, 1 fill, 2 frame, 3
    // line width, 4 line type, 5 samples, 6 text position. Insert new pictures at the end or
    // adjust those numbers.
    const char16_t* const icons[] = {u"font-color", u"fill-color", u"frame-color", u"line-width",
                                     u"line-type",  u"form-sample", u"text-align"};
    for (int i = 0; i < static_cast<int>(std::size(icons)); ++i)
        design->SetIcon(i, platform::ui::suite_icon(icons[i]));

    CommandPanel* font = design->AddPanel(u"フォント");
    auto* names = font->Add(std::make_unique<ComboBoxElement>(ID_FORMAT_FONTNAME, u"", true, 150));
    for (const QString& family : QFontDatabase::families())
        names->AddItem(family.toStdU16String());
    auto* sizes = font->Add(std::make_unique<ComboBoxElement>(ID_FORMAT_FONTSIZE, u"", true, 48));
    // Only suggestions: a selection with another size, say 13, shows as text in the box.
    for (int size : {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        sizes->AddItem(decimal(size));
    // Continues beside the table above, from index 100, so the buttons' pictures leave 0 to 6
    // untouched.
    Pictures pictures(design);
    // The letters are the pictures of the type faces.
    add_buttons(font, pictures,
                {{ID_FORMAT_BOLD, u"B", nullptr},
                 {ID_FORMAT_ITALIC, u"I", nullptr},
                 {ID_FORMAT_UNDERLINE, u"U", nullptr},
                 {ID_FORMAT_STRIKE, u"S", nullptr}});
    add_color_button(font, ID_FORMAT_TEXTCOLOR, *this)->SetImageIndex(0, false);

    CommandPanel* style = design->AddPanel(u"スタイル");
    auto* samples = style->Add(std::make_unique<GalleryElement>(ID_FORMAT_STYLE, u"サンプル設定", -1, 5));
    samples->AddIconGroup(u"", sample_icons(QSize(40, 40)), QSize(40, 40));
    samples->SetItemsPerRow(7);
    samples->AddExtraEntry(ID_FORMAT_TEXTONLY, u"文字列のみ(&N)\nn");
    auto* fill = add_color_button(style, ID_FORMAT_FILLCOLOR, *this);
    // "なし" removes the fill. It sends ID_FORMAT_REFRESH, and the same entry of the frame button
    // sends ID_FORMAT_REPAINT, so these two ids must not be given to other commands.
    fill->AddExtraEntry(ID_FORMAT_REFRESH, u"なし(&N)\nn");
    fill->SetImageIndex(1, false);
    auto* frame = add_color_button(style, ID_FORMAT_FRAMECOLOR, *this);
    frame->AddExtraEntry(ID_FORMAT_REPAINT, u"なし(&N)\nn");
    frame->SetImageIndex(2, false);
    constexpr int kLineWidth = 96, kLineHeight = 16;
    // Makes an image list of count pictures from one painted strip. The cell size has to equal the
    // one line_strip paints with, or the cuts would fall inside the lines. keep_strip passes the
    // list to the frame, so the buttons only borrow it.
    const auto strip = [this](int count, bool widths) {
        HIMAGELIST list = ImageList_Create(kLineWidth, kLineHeight, ILC_COLOR32, count, 0);
        platform::ui::image_list_add(list, line_strip(count, kLineWidth, kLineHeight, widths));
        return keep_strip(list);
    };
    // The count of 10 must equal the number of width labels, as each row pairs a picture with a
    // label; the type list below does the same with 6.
    style->Add(std::make_unique<apps_common::CRibbonListButton>(ID_FORMAT_LINEWIDTH, u"枠線の太さ\nsw", 3, 3,
                                                                strip(10, true), kLineWidth, kLineWidthLabels));
    style->Add(std::make_unique<apps_common::CRibbonListButton>(ID_FORMAT_LINETYPE, u"枠線の種類\nsw", 4, 4,
                                                                strip(6, false), kLineWidth, kLineTypeLabels));

    CommandPanel* place = design->AddPanel(u"配置");
    // Three items a row lay the nine icons out as the 3 by 3 field they depict. An item's position
    // is not the object's align code; AlignIndexOfCode translates when the gallery opens.
    auto* positions = place->Add(std::make_unique<GalleryElement>(ID_FORMAT_ALIGN, u"文字位置", -1, 6));
    positions->AddIconGroup(u"", text_position_icons(QSize(32, 32)), QSize(32, 32));
    positions->SetItemsPerRow(3);
    add_buttons(place, pictures,
                {{ID_MOVE_TOFRONT, u"最前面\nmf", u"order-top"},
                 {ID_MOVE_FRONT, u"前面\nmw", u"order-forward"},
                 {ID_MOVE_BACK, u"背面\nmd", u"order-backward"},
                 {ID_MOVE_TOBACK, u"最背面\nmb", u"order-bottom"}});
    add_menu(place, pictures(u"align-objects"), ID_LAYOUT_LEFT, u"整列",
             {{32862, u"左揃え"},
              {32864, u"左右中央揃え"},
              {32866, u"右揃え"},
              {32868, u"上揃え"},
              {32870, u"上下中央揃え"},
              {32872, u"下揃え"}});

    CommandPanel* edit = design->AddPanel(u"編集");
    add_buttons(edit, pictures, {{ID_EDIT_DELETE, u"削除", u"edit-delete"}});
    add_menu(edit, pictures(u"object-group"), ID_OBJECT_GROUP, u"グループ化",
             {{ID_OBJECT_GROUP, u"グループ化(&G)"}, {ID_OBJECT_UNGROUP, u"グループ解除(&U)"}})
        ->SetDefaultCommand(true);
    add_buttons(edit, pictures, {{ID_TEXT_FITSIZE, u"最適領域", u"text-fit"}});
}

// The answer for "no button" is 0xFFFFFFFF, which no plain RGB value equals, so a caller can tell
// it from black, which is 0.
COLORREF CMainFrame::GetRibbonColor(UINT id) const
{
    auto* button = m_wndRibbonBar.FindByIDAs<ColorButtonElement>(id);
    return button ? button->GetColor() : static_cast<COLORREF>(-1);
}

void CMainFrame::FillFontNameOptions(platform::frame::PropertyGridProperty* prop) const
{
    apps_common::FillFontNameOptions(m_wndRibbonBar, ID_FORMAT_FONTNAME, prop);
}

void CMainFrame::SelectGridCombo(bool horizontal, SHORT value)
{
    auto* box = m_wndRibbonBar.FindByIDAs<ComboBoxElement>(horizontal ? ID_GRID_WIDTH : ID_GRID_HEIGHT);
    if (box) box->SetEditText(decimal(value));
}

SHORT CMainFrame::ReadGridCombo(bool horizontal) const
{
    auto* box = m_wndRibbonBar.FindByIDAs<ComboBoxElement>(horizontal ? ID_GRID_WIDTH : ID_GRID_HEIGHT);
    // Empty text or text that is not a number also gives 0, because toInt answers 0 when it fails.
    // Callers cannot tell that from a missing box.
    return box ? static_cast<SHORT>(QString::fromStdU16String(box->GetEditText()).toInt()) : 0;
}

// The record is lent by the property pane, which owns it. Ask for it anew each time and do not
// keep the pointer, since AttachView can bind another one.
apps_common::CMultiSelDrawObj* CMainFrame::SelectionRecord() const
{
    return m_wndProperties.m_pMultiSel.get();
}

// Copies the state of the selected objects into the design controls. The getters' answers are told
// apart throughout: S_OK is one value for all objects, S_FALSE a mixed selection, and a failure
// mostly leaves the control as it is. Frame and fill come first, then the text colour, then the
// font.
void CMainFrame::UpdateRibbonFromSelection()
{
    auto* name_box = m_wndRibbonBar.FindVisibleByIDAs<ComboBoxElement>(ID_FORMAT_FONTNAME);
    auto* size_box = m_wndRibbonBar.FindVisibleByIDAs<ComboBoxElement>(ID_FORMAT_FONTSIZE);
    auto* text_button = m_wndRibbonBar.FindVisibleByIDAs<ColorButtonElement>(ID_FORMAT_TEXTCOLOR);
    // These three stand for the design category being on show. If one of them is not visible,
    // nothing is updated, not even the fill and line controls.
    if (!name_box || !size_box || !text_button) return;
    apps_common::CMultiSelDrawObj* record = SelectionRecord();
    if (!record) return;
    // The selection read afresh: the reads below are answered from what the record keeps, and
    // the record stays clean for the commands' update handlers.
    record->MarkDirty();
    record->UpdateSelection();
    SHORT count = 0;
    // Without a selection the font boxes are emptied and the text colour returns to black. The
    // fill, frame and line controls keep what they last showed.
    if (!record->view() || FAILED(record->view()->get_SelCount(&count)) || count == 0) {
        name_box->SelectItem(-1);
        size_box->SelectItem(-1);
        text_button->SetColor(kBlack);
        return;
    }
    ComPtr<IQDrawObj> object;
    if (FAILED(record->QueryDrawObj(object.put())) || !object) return;
    // An OLE_COLOR may name a system colour instead of an RGB value; OleTranslateColor resolves it
    // to the real colour. What cannot be resolved becomes black.
    const auto translate = [](OLE_COLOR color) {
        COLORREF rgb = 0;
        return SUCCEEDED(OleTranslateColor(color, nullptr, &rgb)) ? rgb : kBlack;
    };

    // The frame: mixed gives the window-text colour and no line width or type.
    bool frame_known = false, frame_color_known = false;
    COLORREF frame_color = kBlack;
    // -1 selects no item in the lists. It stays in place for a mixed frame, which reads neither
    // value.
    SHORT line_type = -1, line_width = -1;
    LONG with = 0;
    HRESULT answer = object->get_WithFrame(&with);
    if (answer == S_FALSE) {
        // Two flags, because the colour can fail to read while the line lists can still be set. If
        // no object has a frame, both stay false and the controls keep their state.
        frame_known = frame_color_known = true;
        frame_color = GetSysColor(COLOR_WINDOWTEXT);
    } else if (answer == S_OK && with) {
        // A colour that cannot be read leaves the buttons as they are (the lists still follow).
        frame_known = true;
        OLE_COLOR color = 0;
        frame_color_known = SUCCEEDED(object->get_FrameColor(&color));
        frame_color = translate(color);
        // Anything but S_OK sets the value back to -1, as a mixed answer may have written some
        // object's value into it.
        if (object->get_LineType(&line_type) != S_OK) line_type = -1;
        if (object->get_LineWidth(&line_width) != S_OK) line_width = -1;
    }
    // The fill: mixed gives the window colour.
    bool fill_known = false;
    COLORREF fill_color = kBlack;
    // Reuses the variable of the frame query; it holds the fill's answer from here on.
    answer = object->get_WithFill(&with);
    if (answer == S_FALSE) {
        fill_known = true;
        fill_color = GetSysColor(COLOR_WINDOW);
    } else if (answer == S_OK && with) {
        OLE_COLOR color = 0;
        fill_known = SUCCEEDED(object->get_BackColor(&color));
        fill_color = translate(color);
    }
    if (fill_known)
        for (auto* button : m_wndRibbonBar.FindAllByIDAs<ColorButtonElement>(ID_FORMAT_FILLCOLOR))
            button->SetColor(fill_color);
    if (frame_color_known)
        for (auto* button : m_wndRibbonBar.FindAllByIDAs<ColorButtonElement>(ID_FORMAT_FRAMECOLOR))
            button->SetColor(frame_color);
    if (frame_known) {
        // The width needs LineWidthListItem to become a list position, while the line type below
        // already is one.
        for (auto* list : m_wndRibbonBar.FindAllByIDAs<GalleryElement>(ID_FORMAT_LINEWIDTH))
            list->SelectItem(apps_common::LineWidthListItem(line_width));
        for (auto* list : m_wndRibbonBar.FindAllByIDAs<GalleryElement>(ID_FORMAT_LINETYPE))
            list->SelectItem(line_type);
    }

    // The text colour: mixed colours give black.
    LONG has_font = 0;
    if (SUCCEEDED(object->get_HasFont(&has_font)) && has_font) {
        OLE_COLOR color = 0;
        answer = object->get_TextColor(&color);
        // A colour that cannot be read shows as the window-text colour; a mixed one is turned to
        // black in the loop. A button already showing the right colour is not set again.
        const COLORREF text = answer == S_OK ? translate(color) : GetSysColor(COLOR_WINDOWTEXT);
        for (auto* button : m_wndRibbonBar.FindAllByIDAs<ColorButtonElement>(ID_FORMAT_TEXTCOLOR)) {
            if (answer == S_FALSE)
                button->SetColor(kBlack);
            else if (button->GetColor() != text)
                button->SetColor(text);
        }
    }

    // The font name and size: mixed clears the boxes; a size the list lacks shows as text.
    platform::Bstr face;
    answer = object->get__fontName(face.put());
    // Taken whatever the answer was, but used below only after S_OK.
    const std::u16string name = face.str();
    for (auto* box : m_wndRibbonBar.FindAllByIDAs<ComboBoxElement>(ID_FORMAT_FONTNAME)) {
        if (answer == S_FALSE)
            box->SelectItem(-1);
        else if (answer == S_OK && box->GetItem(box->GetCurSel()) != name)
            box->SetEditText(name);
    }
    SHORT points = 0;
    answer = object->get__fontSize(&points);
    // The box's text is compared as a number, so a box already showing the size is left alone.
    // Otherwise SetEditText also covers sizes outside the list: 13 points appear as "13".
    for (auto* box : m_wndRibbonBar.FindAllByIDAs<ComboBoxElement>(ID_FORMAT_FONTSIZE)) {
        if (answer == S_FALSE)
            box->SelectItem(-1);
        else if (answer == S_OK && QString::fromStdU16String(box->GetEditText()).toInt() != points)
            box->SetEditText(decimal(points));
    }
    // The bar has no widget until it is created, so the repaint is asked for only when there is
    // one.
    if (QWidget* bar = m_wndRibbonBar.widget()) bar->update();
}

// Called through the callback set in BuildRibbon with the id of the element about to open. Ids
// that belong to no gallery return at once, and galleries without a case open with the item they
// last had.
void CMainFrame::OnBeforeShowRibbonItemMenu(UINT id)
{
    auto* gallery = m_wndRibbonBar.FindByIDAs<GalleryElement>(id);
    if (!gallery) return;
    ITablonView* view = m_wndProperties.view();
    // Both sizes stay 0 without an active form; the cases below test the view before they rely on
    // them.
    LONG width = 0, height = 0;
    if (view) {
        view->get_PaperWidth(&width);
        view->get_PaperHeight(&height);
    }
    switch (id) {
    case ID_FORMAT_ALIGN: {
        apps_common::CMultiSelDrawObj* record = SelectionRecord();
        if (!record) return;
        // Forces a fresh read, because the selection may have changed since the record was last
        // filled.
        record->MarkDirty();
        record->UpdateSelection();
        ComPtr<IQDrawObj> object;
        if (FAILED(record->QueryDrawObj(object.put())) || !object) return;
        SHORT align = 0;
        // Only one position shared by all objects is marked; a mixed or failed answer selects
        // nothing.
        gallery->SelectItem(object->get_TextAlign(&align) == S_OK ? AlignIndexOfCode(align) : -1);
        break;
    }
    case ID_PAPER_SIZE: {
        // The printer's name of the form's paper chooses the item: "A0".."A5", "B0".."B5".
        int item = -1;
        ComPtr<IUnknown> unknown;
        ComPtr<ISpooleryService> service;
        LONG paper = -1;
        BSTR name = nullptr;
        // Each step needs the result of the one before, so the chain stops at the first failure
        // and item stays -1. The size leads to the service's paper id and the id to its name,
        // whose length is checked because two characters are read below.
        if (view && SUCCEEDED(view->get_PrintService(unknown.put())) && unknown &&
            SUCCEEDED(unknown->QueryInterface(IID_ISpooleryService, service.put_void())) && service &&
            SUCCEEDED(service->GetLogPaperID(width, height, &paper)) &&
            SUCCEEDED(service->GetLogPaperName(static_cast<SHORT>(paper), &name)) && name && SysStringLen(name) >= 2) {
            // Only the first two characters count: "A4" gives 0 + 4 = 4 and "B5" gives 6 + 5 = 11,
            // matching the order in which BuildRibbon adds the groups. Any other series or digit
            // leaves nothing selected.
            const char16_t series = name[0], number = name[1];
            if ((series == u'A' || series == u'B') && number >= u'0' && number <= u'5')
                item = (series == u'A' ? 0 : 6) + (number - u'0');
        }
        // The caller owns the returned string. It is freed on every way through the chain, and
        // SysFreeString accepts null if the name was never fetched.
        SysFreeString(name);
        gallery->SelectItem(item);
        break;
    }
    // Paper of 210 by 297 is upright and selects item 1, 297 by 210 selects item 0, and without a
    // form nothing is selected.
    case ID_PAPER_ORIENTATION:
        // A square paper counts as lying.
        gallery->SelectItem(!view ? -1 : width < height ? 1 : 0);
        break;
    default:
        break;
    }
}

void CMainFrame::OnRibbonCustomize()
{
    m_wndRibbonBar.ShowCustomizeDialog();
    // Saved whenever the dialog returns, without asking how it was closed, so the next BuildRibbon
    // finds the state the bar has now.
    m_wndRibbonBar.SavePanelState(kBarSection);
}

}  // namespace tablonx
