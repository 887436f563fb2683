// The main frame's command bar: its categories and panels, the colour sets of its colour
// buttons and the elements built in code (see main_frame.h).
#include <platform/frame/command.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/menu.h>
#include <platform/ui/qt.h>

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "doc_commands.h"
#include "frame_home_strings.h"
#include "library_strings.h"
#include "main_frame.h"
#include "main_frame_images.h"
#include "ribbon_list_button.h"
#include "tablon_commands.h"
#include "tablon_view_strings.h"
#include "theme_colors.h"
#include "velta_strings.h"
#include "velta_view_commands.h"

namespace veltax {

using platform::frame::ButtonElement;
using platform::frame::CheckBoxElement;
using platform::frame::ColorButtonElement;
using platform::frame::CommandCategory;
using platform::frame::CommandPanel;
using platform::frame::GalleryElement;
using platform::frame::MenuButtonElement;
using platform::frame::NamedColor;

namespace {

// The file menu's print commands.
constexpr UINT kAppMenuPrint = 57607, kAppMenuPrintDirect = 57608, kAppMenuPrintPreview = 57609;

const std::vector<std::u16string> kLineWidths = {u"0.1mm", u"0.2mm", u"0.3mm", u"0.5mm", u"0.7mm",
                                                 u"1.0mm", u"1.2mm", u"1.5mm", u"2.0mm", u"3.0mm"};

// The pictures of one kind of choice, drawn all at once when the first of them is needed: the
// draw helper is made once for them, and they come out as they would have at start.
class PictureGroup {
public:
    PictureGroup(AttributeChoices choices, QSize size) : choices_(choices), size_(size) {}
    const QIcon& at(std::size_t index)
    {
        if (!drawn_) {
            pictures_ = MakeAttributePictures(choices_, size_);
            drawn_ = true;
        }
        static const QIcon none;
        return index < pictures_.size() ? pictures_[index] : none;
    }

private:
    AttributeChoices choices_;
    QSize size_;
    bool drawn_ = false;
    std::vector<QIcon> pictures_;
};

// One picture of a group, answering as the drawn picture's own pixmaps would.
class PictureOnDemand : public QIconEngine {
public:
    PictureOnDemand(std::shared_ptr<PictureGroup> group, std::size_t index) : group_(std::move(group)), index_(index) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // As a picture of pixmaps paints itself: its pixmap at the device's scale over rect.
        const QPaintDevice* device = painter->device();
        const qreal scale = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * scale, mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // At the scale 1 the picture answers its own engine's pixmap for exactly `size`.
        return picture().pixmap(size, 1.0, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return pixmap(size, mode, state).size();
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return picture().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new PictureOnDemand(group_, index_); }

private:
    const QIcon& picture() const { return group_->at(index_); }
    std::shared_ptr<PictureGroup> group_;
    std::size_t index_;
};

// How many pictures MakeAttributePictures draws for each kind of choice.
std::size_t picture_count(AttributeChoices choices)
{
    switch (choices) {
    case AttributeChoices::line_widths:
        return 10;
    case AttributeChoices::line_types:
    case AttributeChoices::form_line_types:
    case AttributeChoices::patterns_hatch:
        return 6;
    case AttributeChoices::bar_ends:
    case AttributeChoices::patterns_gradient:
        return 8;
    case AttributeChoices::bar_widths:
        return 5;
    case AttributeChoices::patterns_solid:
    case AttributeChoices::patterns_clear:
        return 1;
    case AttributeChoices::comment_shapes:
    case AttributeChoices::text_positions:
        return 9;
    }
    return 0;
}

// Paints the pictures into an empty strip of their size.
void fill_picture_strip(HIMAGELIST list, const std::vector<QIcon>& pictures, QSize size)
{
    const int count = static_cast<int>(pictures.size());
    QImage strip(size.width() * std::max(count, 1), size.height(), QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < count; ++i)
        pictures[static_cast<std::size_t>(i)].paint(&p, QRect(i * size.width(), 0, size.width(), size.height()));
    p.end();
    if (count > 0) platform::ui::image_list_add(list, strip);
}

// A list of drawn choices whose strip is filled when the list first opens or draws a choice.
class PictureListButton : public CRibbonListButton {
public:
    PictureListButton(UINT id, std::u16string text, int image, HIMAGELIST strip, QSize size,
                      std::vector<std::u16string> labels, std::vector<QIcon> pictures)
        : CRibbonListButton(id, std::move(text), image, image, strip, size.width(), std::move(labels)), strip_(strip),
          size_(size), pictures_(std::move(pictures))
    {}
    void OnShowPopupMenu() override
    {
        fill();
        CRibbonListButton::OnShowPopupMenu();
    }
    void DrawChoice(HDC dc, const RECT& cell, int index, const platform::frame::ChoiceState& state,
                    COLORREF text_color) override
    {
        fill();
        CRibbonListButton::DrawChoice(dc, cell, index, state, text_color);
    }

private:
    void fill()
    {
        if (pictures_.empty()) return;
        fill_picture_strip(strip_, pictures_, size_);
        pictures_.clear();
    }
    HIMAGELIST strip_;
    QSize size_;
    std::vector<QIcon> pictures_;
};

CommandPanel* panel_of(CommandCategory* category, std::u16string_view name)
{
    for (const auto& p : category->panels())
        if (p->name() == name) return p.get();
    return category->AddPanel(std::u16string(name));
}

}  // namespace

std::vector<QIcon> AttributePicturesOnDemand(AttributeChoices choices, QSize size)
{
    auto group = std::make_shared<PictureGroup>(choices, size);
    std::vector<QIcon> pictures;
    for (std::size_t i = 0; i < picture_count(choices); ++i)
        pictures.emplace_back(new PictureOnDemand(group, i));
    return pictures;
}

HIMAGELIST CMainFrame::picture_strip(QSize size, int count)
{
    HIMAGELIST list = ImageList_Create(size.width(), size.height(), ILC_COLOR32, count, 0);
    strips_.lists.push_back(list);
    return list;
}

void CMainFrame::CreateDocumentColors()
{
    // The colours come from the program's table, which also names them for every palette.
    register_color_names();
    m_lstMainColors = base_colors();
    m_lstAdditionalColors = document_colors();
    m_lstStandardColors = standard_colors();
}

void CMainFrame::build_command_bar()
{
    // The application menu: the file commands.
    app_menu_ = CreatePopupMenu();
    AppendMenu(app_menu_, MF_STRING, platform::frame::ID_FILE_NEW, u"新規作成(&N)");
    AppendMenu(app_menu_, MF_STRING, ID_FILE_OPEN_DLG, u"開く(&O)...");
    AppendMenu(app_menu_, MF_STRING, platform::frame::ID_FILE_SAVE, u"上書き保存(&S)");
    AppendMenu(app_menu_, MF_STRING, platform::frame::ID_FILE_SAVE_AS, u"名前を付けて保存(&A)...");
    AppendMenu(app_menu_, MF_STRING, ID_FILE_CLOSE_SINGLE, u"閉じる");
    AppendMenu(app_menu_, MF_SEPARATOR, 0, nullptr);
    // The projects opened or saved last: the bar shows the live list under this title.
    AppendMenu(app_menu_, MF_STRING, platform::frame::ID_FILE_MRU_FILE1, u"最近使ったドキュメント");
    AppendMenu(app_menu_, MF_SEPARATOR, 0, nullptr);
    // Printing: the print panes (Ctrl+P), the preview of the pages, printing as the panel is set.
    AppendMenu(app_menu_, MF_STRING, kAppMenuPrint, u"印刷(&P)...\tCtrl+P");
    AppendMenu(app_menu_, MF_STRING, kAppMenuPrintPreview, u"印刷プレビュー(&V)");
    AppendMenu(app_menu_, MF_STRING, kAppMenuPrintDirect, u"クイック印刷(&Q)");
    AppendMenu(app_menu_, MF_SEPARATOR, 0, nullptr);
    // The system defaults and the holiday libraries of new projects.
    AppendMenu(app_menu_, MF_STRING, ID_FILE_DEFAULT_OTHERS, home_text::kSystemSettings);
    AppendMenu(app_menu_, MF_STRING, ID_FILE_DEFAULT_WEEK, home_text::kWeekHolidays);
    AppendMenu(app_menu_, MF_STRING, ID_FILE_DEFAULT_YEAR, home_text::kYearHolidays);
    AppendMenu(app_menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenu(app_menu_, MF_STRING, platform::frame::ID_APP_EXIT, u"終了(&X)");
    m_wndRibbonBar.SetApplicationMenu(app_menu_, u"ファイル");

    // The categories and the panels the frame relies on; the elements of "ホーム" and
    // "デザイン" that carry colours, lists and galleries are built in CreateCodeElements.
    HIMAGELIST small_images = add_strip(0, 16, 16, 100);
    HIMAGELIST large_images = add_strip(1, 32, 32, 100);
    CommandCategory* home = m_wndRibbonBar.AddCategory(strings::kCategoryHome);
    home->SetKeys(u"H");
    home->SetImages(small_images, large_images);
    SetCommandIcons(home, false);
    CommandPanel* input = home->AddPanel(u"入力");
    // Each mode with the picture the mode button shows for it.
    const struct {
        UINT id;
        const char16_t* text;
        int image;
    } modes[] = {
        {ID_INPUT_SELECT, u"選択", 5},
        {ID_INPUT_SELECT + 1, u"単入力", 6},
        {ID_INPUT_SELECT + 2, u"連続入力", 7},
        {ID_INPUT_SELECT + 3, u"注釈入力", 8},
        {ID_INPUT_SELECT + 4, u"進捗線入力", 10},
        {ID_INPUT_SELECT + 7, u"アウトライン入力", 11},
        {ID_INPUT_SELECT + 8, u"イベント入力", 9},
    };
    for (const auto& m : modes)
        input->Add(std::make_unique<ButtonElement>(m.id, m.text, m.image, m.image));
    // The mode button shows the control's current mode.
    input->Add(std::make_unique<ButtonElement>(ID_INPUTS, u"入力モード", 5, 5));
    input->Add(std::make_unique<CheckBoxElement>(ID_INPUT_WORKDAYS, home_text::kWorkDays));
    input->Add(std::make_unique<CheckBoxElement>(ID_INPUT_PROPERTY, home_text::kPropertyBox));

    CommandCategory* view = m_wndRibbonBar.AddCategory(u"表示");
    view->SetImages(small_images, large_images);
    SetCommandIcons(view, false);
    CommandPanel* panes = view->AddPanel(u"ペイン");
    const std::pair<UINT, const char16_t*> pane_commands[] = {
        {ID_VIEW_NAVIGATION, u"ショートカット"},
        {ID_VIEW_PROPERTY_WND, u"プロパティ"},
        {ID_VIEW_WEB, u"ブラウザ"},
        {ID_VIEW_PRINT_WND, u"印刷設定"},
        {ID_VIEW_FORM, u"フォーム"},
        {ID_VIEW_SUBITEM_WND, u"補助項目"},
        {ID_VIEW_ACTLIST, u"作業一覧"},
        {ID_VIEW_HISTGRAM, u"資源／累積線"},
        {ID_VIEW_OUTLINE, u"アウトライン"},
        {ID_VIEW_CAPTION_BAR, u"キャプション バー"},
    };
    for (const auto& [id, text] : pane_commands)
        panes->Add(std::make_unique<CheckBoxElement>(id, text));
    CommandPanel* looks = view->AddPanel(u"スタイル");
    const std::pair<UINT, const char16_t*> look_commands[] = {
        {ID_VIEW_APPLOOK_OFF_2007_BLUE, u"ブルー"},     {ID_VIEW_APPLOOK_OFF_2007_BLACK, u"ブラック"},
        {ID_VIEW_APPLOOK_OFF_2007_SILVER, u"シルバー"}, {ID_VIEW_APPLOOK_OFF_2007_AQUA, u"アクア"},
        {ID_VIEW_APPLOOK_WINDOWS_7, u"標準"},
    };
    for (const auto& [id, text] : look_commands)
        looks->Add(std::make_unique<CheckBoxElement>(id, text));

    CommandCategory* help = m_wndRibbonBar.AddCategory(u"ヘルプ");
    help->SetImages(small_images, large_images);
    SetCommandIcons(help, false);
    CommandPanel* links = help->AddPanel(u"リンク");
    const std::pair<UINT, const char16_t*> link_commands[] = {
        {ID_HELP_START, u"スタートページ"},   {ID_HELP_REFERENCE, u"マニュアル"}, {ID_HELP_SAMPLE, u"サンプル動画"},
        {ID_HELP_XML, u"JSON 形式"},          {ID_HELP_TECH, u"技術情報"},        {ID_HELP_SUPPORT, u"サポート"},
        {ID_HELP_VERSION, u"バージョン情報"},
    };
    int image = 20;
    for (const auto& [id, text] : link_commands)
        links->Add(std::make_unique<ButtonElement>(id, text, image, image++));

    CommandCategory* design = m_wndRibbonBar.AddCategory(strings::kCategoryDesign);
    design->SetImages(add_strip(IDB_DESIGN_SMALL, 16, 16, 16), add_strip(IDB_DESIGN_LARGE, 32, 32, 16));
    SetCommandIcons(design, true);

    // The project's dialogs, its layers, its printing and its options, each a button of its
    // command (the switches as check boxes).
    CommandCategory* project = m_wndRibbonBar.AddCategory(u"プロジェクト");
    project->SetImages(small_images, large_images);
    SetCommandIcons(project, false);
    const struct {
        const char16_t* panel;
        std::vector<std::pair<UINT, const char16_t*>> commands;
    } project_panels[] = {
        {u"プロパティ",
         {{32992, u"プロジェクトプロパティ"},
          {32994, u"補助項目"},
          {33059, u"期間"},
          {33061, u"項目帯"},
          {33062, u"カレンダー"},
          {33063, u"印刷範囲"}}},
        {u"レイヤ",
         {{32962, u"レイヤ設定"},
          {33017, u"レイヤの新規作成"},
          {33018, u"レイヤの削除"},
          {33019, u"レイヤのコピー"},
          {33020, u"レイヤのコピー移動"},
          {32940, u"表示揃え"},
          {33038, u"レイヤプロパティ"},
          {32890, u"レイヤ表示"},
          {32997, u"レイヤ表示切替"}}},
        {u"印刷", {{32892, u"印刷範囲"}, {32963, u"印刷オプション"}, {57605, u"ページ設定"}, {32974, u"指定ページ"}}},
        {u"オプション",
         {{33036, u"進捗線のプロパティ"},
          {32960, u"休日の設定"},
          {32961, u"年休"},
          {32878, u"休日表示"},
          {32900, u"画面フォント"},
          {32927, u"カレントレイヤのみ最適化する"},
          {32928, u"全レイヤの最適化をする"},
          {32964, u"クリティカルパス"}}},
    };
    for (const auto& [name, commands] : project_panels) {
        CommandPanel* panel = project->AddPanel(name);
        for (const auto& [id, text] : commands) {
            // The holiday display and the critical path are switches.
            if (id == 32878 || id == 32964)
                panel->Add(std::make_unique<CheckBoxElement>(id, text));
            else
                panel->Add(std::make_unique<ButtonElement>(id, text));
        }
    }

    AddFormFontElements();
    CreateCodeElements();
    AddLibraryElements();
    // The pictures the panels show when the window is too narrow for them and each folds into a
    // button: the picture of the panel's main command, or one drawn for the panel.
    const struct {
        const char16_t* category;
        const char16_t* panel;
        const char16_t* icon;
    } panel_pictures[] = {
        {strings::kCategoryHome, u"入力", u"input-select"},
        {strings::kCategoryHome, u"工程フォント", u"font"},
        {strings::kCategoryHome, u"ネットワークとバーの枠", u"line-shape"},
        {strings::kCategoryHome, u"バー スタイル", u"bar-shape"},
        {strings::kCategoryHome, home_text::kNodePanel, u"node-shape"},
        {strings::kCategoryHome, u"注釈 スタイル", u"comment-shape"},
        {u"表示", u"ペイン", u"pane-property"},
        {u"表示", u"スタイル", u"app-look"},
        {u"ヘルプ", u"リンク", u"help-start"},
        {strings::kCategoryDesign, tablon_text::kFontPanel, u"font"},
        {strings::kCategoryDesign, tablon_text::kArrangePanel, u"object-order"},
        {strings::kCategoryDesign, u"スタイル", u"form-sample"},
        {strings::kCategoryDesign, u"表示", u"nav-search"},
        {strings::kCategoryDesign, strings::kLibFormCaption, u"pane-library"},
        {strings::kCategoryDesign, strings::kLibItemCaption, u"nav-library"},
        {u"プロジェクト", u"プロパティ", u"property-dialog"},
        {u"プロジェクト", u"レイヤ", u"layers"},
        {u"プロジェクト", u"印刷", u"pane-print"},
        {u"プロジェクト", u"オプション", u"help-tech"},
    };
    for (const auto& p : panel_pictures)
        m_wndRibbonBar.SetPanelImage(p.category, p.panel, SuiteIcon(p.icon));
    // Every category carries its 1-based position.
    for (int i = 0; i < m_wndRibbonBar.GetCategoryCount(); ++i)
        m_wndRibbonBar.GetCategory(i)->SetData(static_cast<DWORD_PTR>(i + 1));
    m_wndRibbonBar.RecalcLayout();
}

void CMainFrame::CreateCodeElements()
{
    auto color_button = [this](CommandPanel* panel, UINT id, std::u16string text, int image) {
        auto* e = panel->Add(std::make_unique<ColorButtonElement>(id, std::move(text), image));
        e->EnableOtherButton(strings::kOtherColors, strings::kOtherColorsTip);
        e->SetColumns(10);
        e->AddColorGroup(strings::kThemeColors, m_lstMainColors);
        e->AddColorGroup(u"", m_lstAdditionalColors);
        e->AddColorGroup(strings::kStandardColors, m_lstStandardColors);
        return e;
    };
    // Lists and galleries of drawing attributes show each choice as the draw helper draws it; a
    // list draws its choices with their labels from a strip of those pictures.
    auto list_button = [this](CommandPanel* panel, UINT id, std::u16string text, int image, AttributeChoices choices,
                              QSize size, std::vector<std::u16string> labels) {
        std::vector<QIcon> pictures = AttributePicturesOnDemand(choices, size);
        HIMAGELIST strip = picture_strip(size, static_cast<int>(pictures.size()));
        return panel->Add(std::make_unique<PictureListButton>(id, std::move(text), image, strip, size,
                                                              std::move(labels), std::move(pictures)));
    };
    struct Group {
        const char16_t* name;
        AttributeChoices choices;
    };
    auto gallery = [](CommandPanel* panel, UINT id, std::u16string text, int small_image, int large_image,
                      std::initializer_list<Group> groups, QSize size, int per_row) {
        auto* e = panel->Add(std::make_unique<GalleryElement>(id, std::move(text), small_image, large_image));
        for (const Group& g : groups)
            e->AddIconGroup(g.name, AttributePicturesOnDemand(g.choices, size), size);
        if (per_row > 0) e->SetItemsPerRow(per_row);
        return e;
    };
    const QSize line_size(96, 16), bar_size(40, 20), box_size(40, 32);
    const std::vector<std::u16string> border_types_home = {u"実線",     u"破線",     u"点線",
                                                           u"一点鎖線", u"二点鎖線", u"なし"};
    const std::vector<std::u16string> border_types_form = {u"実線",     u"点線",     u"破線",
                                                           u"一点鎖線", u"二点鎖線", u"なし"};

    CommandCategory* home = m_wndRibbonBar.GetCategory(0);
    CommandPanel* font = panel_of(home, u"工程フォント");
    // The font names of the system, also the options of the property pane's font-name row.
    auto* names = font->Add(std::make_unique<platform::frame::ComboBoxElement>(ID_FONT_NAME_COMBO, u"", true, 150));
    for (const QString& family : QFontDatabase::families())
        names->AddItem(family.toStdU16String());
    // The selection's font size, a size step up and down, and its four styles.
    auto* sizes = font->Add(std::make_unique<platform::frame::ComboBoxElement>(ID_FONT_SIZE_COMBO, u"", true, 56));
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) {
        const std::string digits = std::to_string(size);
        sizes->AddItem(std::u16string(digits.begin(), digits.end()));
    }
    font->Add(std::make_unique<ButtonElement>(ID_FONT_GROW, home_text::kGrow));
    font->Add(std::make_unique<ButtonElement>(ID_FONT_SHRINK, home_text::kShrink));
    for (const auto& [id, text] :
         {std::pair{ID_FONT_BOLD, home_text::kBold}, std::pair{ID_FONT_ITALIC, home_text::kItalic},
          std::pair{ID_FONT_UNDERLINE, home_text::kUnderline}, std::pair{ID_FONT_STRIKE, home_text::kStrike}})
        font->Add(std::make_unique<ButtonElement>(id, text));
    font->Add(std::make_unique<ButtonElement>(ID_ACT_FONT_DIALOG, u"フォント(&F)...", 61, 61))
        ->SetToolTip(u"作業線などのデフォルトフォントを指定します。");
    color_button(font, ID_ACT_FONT_COLOR, u"", 60);

    CommandPanel* frame = panel_of(home, u"ネットワークとバーの枠");
    // The line shape and line type of the selected activities (else of new ones); each button
    // shows what the selection has, and each entry of its list the choice it makes.
    auto* shapes = frame->Add(std::make_unique<MenuButtonElement>(ID_LINE_SHAPE_MENU, home_text::kLineShape, 2));
    shapes->SetOwnIcons(LineShapeIcons());
    for (UINT i = 0; i < std::size(home_text::kShapeChoices); ++i)
        shapes->AddButton(ID_LINE_SHAPE_FIRST + i, home_text::kShapeChoices[i], static_cast<int>(i) + 2);
    auto* types = frame->Add(std::make_unique<MenuButtonElement>(ID_LINE_STYLE_MENU, home_text::kLineStyle, 22));
    types->SetOwnIcons(LineStyleIcons());
    for (UINT i = 0; i < std::size(home_text::kStyleNames); ++i)
        types->AddButton(ID_LINE_STYLE_FIRST + i, home_text::kStyleNames[i], static_cast<int>(i) + 22);
    list_button(frame, ID_LINE_WIDTH, u"線の太さ\nsw", 54, AttributeChoices::line_widths, line_size, kLineWidths);
    color_button(frame, ID_LINE_COLOR, u"線の色\nsw", 53);

    CommandPanel* bar = panel_of(home, u"バー スタイル");
    gallery(bar, ID_BAR_SHAPE, u"バーの形状\nsw", 29, 29, {{u"端部形状の選択", AttributeChoices::bar_ends}}, bar_size,
            4);
    list_button(bar, ID_BAR_WIDTH, u"バーの太さ\nsw", 97, AttributeChoices::bar_widths, bar_size,
                {u"極細", u"細い", u"標準", u"太い", u"極太"});
    // The items in the order of the fill command: a single colour, eight gradients, six hatchings,
    // transparent.
    gallery(bar, ID_BAR_PATTERN, u"パターン\nsw", 28, 28,
            {{u"単一色", AttributeChoices::patterns_solid},
             {u"グラデーション", AttributeChoices::patterns_gradient},
             {u"ハッチング", AttributeChoices::patterns_hatch},
             {u"透明", AttributeChoices::patterns_clear}},
            box_size, 8);
    color_button(bar, ID_BAR_FILL_COLOR, u"塗潰の色\nsw", 52);

    // The selected nodes' shape, text position, switches and date text.
    CommandPanel* node = panel_of(home, home_text::kNodePanel);
    auto* node_shapes = node->Add(std::make_unique<MenuButtonElement>(ID_NODE_SHAPE_MENU, home_text::kNodeShape, 30));
    for (UINT i = 0; i < std::size(home_text::kNodeShapes); ++i)
        node_shapes->AddButton(ID_NS_SHAPE_FIRST + i, home_text::kNodeShapes[i]);
    auto* node_aligns = node->Add(std::make_unique<MenuButtonElement>(ID_NODE_ALIGN_MENU, home_text::kNodeAlign, 41));
    for (UINT i = 0; i < std::size(home_text::kNodePositions); ++i)
        node_aligns->AddButton(ID_NS_POSITION_FIRST + i, home_text::kNodePositions[i]);
    node->Add(std::make_unique<CheckBoxElement>(ID_CHECK_NODEVERT, home_text::kNodeVertical));
    node->Add(std::make_unique<CheckBoxElement>(ID_CHECK_NODEEVENT, home_text::kNodeEvent));
    node->Add(std::make_unique<CheckBoxElement>(ID_CHECK_NODEFIX, home_text::kNodeFixed));
    auto* dates = node->Add(std::make_unique<MenuButtonElement>(ID_NODE_DATE_MENU, home_text::kDateText));
    dates->AddButton(ID_NODE_DATE_NONE, home_text::kDateNone);
    for (UINT i = 0; i < std::size(home_text::kDateFormatLabels); ++i)
        dates->AddButton(ID_NODE_FORMAT_FIRST + i, home_text::kDateFormatLabels[i]);
    dates->AddButton(ID_NODE_FORMAT_OTHER, home_text::kDateOther);

    CommandPanel* comment = panel_of(home, u"注釈 スタイル");
    gallery(comment, ID_COMMENT_SHAPE, u"注釈の形状\nsw", 51, 51, {{u"選択", AttributeChoices::comment_shapes}},
            box_size, 3);
    gallery(comment, ID_COMMENT_ALIGN, u"文字配置\nsw", 41, 41, {{u"選択", AttributeChoices::text_positions}}, box_size,
            3);
    color_button(comment, ID_COMMENT_FILL_COLOR, u"塗潰の色\nsw", 52)->AddExtraEntry(ID_COMMENT_FILL_NONE, u"透明(&T)");
    list_button(comment, ID_COMMENT_FRAME_TYPE, u"枠線の種類\nsw", 55, AttributeChoices::line_types, line_size,
                border_types_home);
    list_button(comment, ID_COMMENT_FRAME_WIDTH, u"枠線の太さ\nsw", 54, AttributeChoices::line_widths, line_size,
                kLineWidths);
    color_button(comment, ID_COMMENT_FRAME_COLOR, u"枠線の色\nsw", 53);

    CommandCategory* design = m_wndRibbonBar.GetCategory(3);
    CommandPanel* form_font = panel_of(design, u"書式フォント");
    color_button(form_font, ID_FORM_FONT_COLOR, u"", 8)->AddExtraEntry(ID_FORM_COLOR_NONE, u"なし(&N)\nn");
    CommandPanel* style = panel_of(design, u"スタイル");
    auto* samples = style->Add(std::make_unique<GalleryElement>(ID_FORM_SAMPLE, u"サンプル設定", -1, 1));
    samples->AddGroup(u"", add_strip(IDB_FORM_SAMPLES, 40, 40, 14));
    samples->SetItemsPerRow(7);
    samples->AddExtraEntry(ID_FORM_TEXT_ONLY, u"文字列のみ(&N)\nn");
    auto* fill = color_button(style, ID_FORM_FILL_COLOR, u"", 12);
    fill->AddExtraEntry(ID_FORM_FILL_NONE, u"なし(&N)\nn");
    fill->SetColor(m_lstMainColors.front().color);
    color_button(style, ID_FORM_FRAME_COLOR, u"", 13)->AddExtraEntry(ID_FORM_COLOR_NONE, u"なし(&N)\nn");
    list_button(style, ID_FORM_FRAME_WIDTH, u"枠線の太さ\nsw", 14, AttributeChoices::line_widths, line_size,
                kLineWidths);
    list_button(style, ID_FORM_FRAME_TYPE, u"枠線の種類\nsw", 15, AttributeChoices::form_line_types, line_size,
                border_types_form);

    // How the form pane shows the form: the zoom steps, the whole page and the guide lines, each
    // switch ticked while it is on.
    CommandPanel* display = panel_of(design, u"表示");
    display->Add(std::make_unique<ButtonElement>(doc_cmd::kFormZoomIn, u"拡大"));
    display->Add(std::make_unique<ButtonElement>(doc_cmd::kFormZoomOut, u"縮小"));
    const std::pair<UINT, const char16_t*> switches[] = {
        {doc_cmd::kFormFull, u"全体表示"},     {doc_cmd::kFormGrid, u"グリッド"},       {doc_cmd::kFormMargin, u"余白"},
        {doc_cmd::kFormCenterLine, u"中央線"}, {doc_cmd::kFormMultiPaper, u"分割印刷"},
    };
    for (const auto& [id, text] : switches)
        display->Add(std::make_unique<CheckBoxElement>(id, text));
}

void CMainFrame::FillFontNameOptions(platform::frame::PropertyGridProperty* prop) const
{
    apps_common::FillFontNameOptions(m_wndRibbonBar, ID_FONT_NAME_COMBO, prop);
}

}  // namespace veltax
