// The form editor's command bar in the started program: its elements by id in each category and
// in the application menu, the seventy colours of its colour buttons, the design controls
// following the selection, the galleries' preselection, the design category shown exactly while
// something is selected, and the readers the property pane uses.
#include <platform/frame/property_grid.h>
#include <platform/storage/font.h>
#include <platform/ui/menu.h>

#include <QScrollArea>
#include <QToolButton>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "command_bar_checks.h"
#include "tablonx_fixture.h"
#include "tablonx_ids.h"
#include "tablonx_view.h"
#include "theme_colors.h"

namespace {

using namespace tablonx;
using platform::ComPtr;
using platform::frame::ColorButtonElement;
using platform::frame::ComboBoxElement;
using platform::frame::CommandCategory;
using platform::frame::GalleryElement;
using tablonx_test::TablonXTest;

class CommandBar : public TablonXTest {
protected:
    platform::frame::CommandBar& bar() const { return main_->m_wndRibbonBar; }
    void idle()
    {
        main_->OnIdleUpdateCmdUI();
        platform::ui::pump_messages();
    }
    // The name of the category that holds the id (empty when none does).
    std::u16string category_of(UINT id) const
    {
        for (int i = 0; i < bar().GetCategoryCount(); ++i) {
            CommandCategory* c = bar().GetCategory(i);
            for (const auto& panel : c->panels())
                for (const auto& e : panel->elements()) {
                    if (e->GetID() == id) return c->GetName();
                    for (const auto& child : e->children())
                        if (child->GetID() == id) return c->GetName();
                }
        }
        return {};
    }
    CommandCategory* design() const
    {
        for (int i = 0; i < bar().GetCategoryCount(); ++i)
            if (bar().GetCategory(i)->GetContextID() == 1) return bar().GetCategory(i);
        return nullptr;
    }
    template <typename E> E& element(UINT id) const
    {
        auto* e = bar().FindByIDAs<E>(id);
        EXPECT_TRUE(e) << id;
        return *e;
    }
    void SetUp() override
    {
        TablonXTest::SetUp();
        ASSERT_TRUE(view() && control());
        // The form emptied: the tests' objects are alone on it.
        control()->SelectAll();
        control()->OnDelete();
        take_off_form(selected());
        idle();
    }
    // The control's selection after selecting all.
    std::vector<ComPtr<IUnknown>> selected()
    {
        control()->SelectAll();
        SHORT n = 0;
        control()->get_SelCount(&n);
        std::vector<ComPtr<IUnknown>> out;
        for (SHORT i = 0; i < n; ++i) {
            IUnknown* item = nullptr;
            if (control()->Selections(i, &item) == S_OK && item) out.emplace_back(item);
        }
        return out;
    }
    // Everything on the form selected by the command, then the idle step.
    void select_all()
    {
        send(ID_EDIT_SELECT_ALL);
        idle();
    }
    // Nothing selected (the selection deleted), then the idle step.
    void delete_selection()
    {
        control()->OnDelete();
        idle();
    }
    ComPtr<IQDrawObj> add_text(RECT at, const char16_t* face, SHORT size, OLE_COLOR color)
    {
        ComPtr<IQDrawObj> text = add_box(doc()->m_pForm.get(), at, 8);
        text->put_WithText(1);
        std::u16string name(face);
        FONTDESC desc{};
        desc.cbSizeofstruct = 40;
        desc.lpstrName = reinterpret_cast<LPOLESTR>(name.data());
        desc.cySize.int64 = size * 10000LL;
        desc.sWeight = 400;
        desc.sCharset = 128;
        ComPtr<IFontDisp> font;
        OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void());
        text->put_TextFont(font.get());
        text->put_TextColor(color);
        text->UpdateCache();
        return text;
    }
};

TEST_F(CommandBar, ElementsAreFoundByIdInTheirCategoriesAndTheApplicationMenu)
{
    const std::pair<const char16_t*, std::vector<UINT>> categories[] = {
        {u"ホーム",
         {57637, 57639, 57635, 57634, 57642, 57643, 57644, 32784, 32785, 32786, 32787, 32788, 32789, 32790, 32791,
          32792, 32794, 32793, 32795, 32796, 32823, 32856, 32797, 32824, 32834, 32880, 32818}},
        {u"用紙/表示",
         {33031, 33032, 32803, 32805, 32807, 32808, 32811, 32813, 32814, 32816, 33056, 33058, 33048, 150, 133, 33036,
          131}},
        {u"ヘルプ", {33050, 33052, 33054}},
        {u"デザイン",
         {32911, 32912, 32916, 32917, 32918, 32919, 32924, 32898, 32894, 32892, 32896, 32890, 33005, 32801, 32799,
          32798, 32800, 32862, 32864, 32866, 32868, 32870, 32872, 32882, 32874, 32876, 32878}},
    };
    for (const auto& [name, ids] : categories)
        for (UINT id : ids)
            EXPECT_EQ(category_of(id), name) << id;
    for (UINT id : {57600u, 57601u, 33041u, 57603u, 57604u, 33046u, 57607u, 57606u, 57602u, 32885u, 57665u})
        EXPECT_TRUE(platform::ui::find_menu_item(main_->m_hAppMenu, id, MF_BYCOMMAND)) << id;
    // Beside the tabs: the quick commands, then the looks' menu and the about button.
    const auto ids = [](const platform::frame::CommandPanel& panel) {
        std::vector<UINT> out;
        for (const auto& e : panel.elements()) {
            out.push_back(e->GetID());
            for (const auto& child : e->children())
                out.push_back(child->GetID());
        }
        return out;
    };
    EXPECT_EQ(ids(*bar().QuickAccess()), (std::vector<UINT>{57600, 57601, 57603, 33036}));
    EXPECT_EQ(ids(*bar().TabRow()), (std::vector<UINT>{0, 215, 216, 217, 218, 57664}));
    EXPECT_TRUE(bar().FindByID(57664));
    // The kinds the commands read: lists, galleries, colour buttons and boxes.
    EXPECT_EQ(element<GalleryElement>(ID_PAPER_SIZE).GetCount(), 12);
    EXPECT_EQ(element<GalleryElement>(ID_PAPER_ORIENTATION).GetCount(), 2);
    EXPECT_EQ(element<GalleryElement>(ID_FORMAT_LINEWIDTH).GetItemLabel(2), u"0.3mm");
    EXPECT_EQ(element<GalleryElement>(ID_FORMAT_LINETYPE).GetItemLabel(5), u"なし");
    EXPECT_EQ(element<GalleryElement>(ID_FORMAT_STYLE).GetCount(), 21);
    EXPECT_EQ(element<GalleryElement>(ID_FORMAT_ALIGN).GetCount(), 9);
    EXPECT_EQ(element<ComboBoxElement>(ID_FORMAT_FONTSIZE).GetItem(0), u"6");
    EXPECT_EQ(element<ComboBoxElement>(ID_GRID_HEIGHT).GetCount(), 20);
    EXPECT_EQ(element<ComboBoxElement>(ID_GRID_WIDTH).GetItem(19), u"200");
}

// In a window 1200 pixels wide every category shows each of its panels in the bar, none collapsed
// and none to be scrolled sideways to; in one 700 pixels wide the panels that do not fit
// collapse from the right and every one is still within the bar.
TEST_F(CommandBar, EveryCategoryShowsEveryPanelInAWindowTwelveHundredPixelsWide)
{
    ASSERT_TRUE(bar().widget());
    QWidget* window = bar().widget()->window();
    bar().ShowContextCategories(1, true);
    for (const int width : {1200, 700}) {
        window->resize(width, 800);
        for (int i = 0; i < bar().GetCategoryCount(); ++i) {
            CommandCategory* category = bar().GetCategory(i);
            const std::string name = QString::fromStdU16String(category->GetName()).toStdString();
            bar().SetActiveCategory(category);
            platform::ui::pump_messages();
            auto* scroller = bar().widget()->findChild<QScrollArea*>(QStringLiteral("category-%1").arg(i));
            ASSERT_TRUE(scroller && scroller->widget()) << i;
            EXPECT_LE(scroller->widget()->sizeHint().width(), scroller->viewport()->width()) << name << " " << width;
            int collapsed = 0;
            for (const auto& panel : category->panels())
                collapsed += panel->layout() == platform::frame::CommandPanel::Layout::collapsed;
            if (width == 1200) { EXPECT_EQ(collapsed, 0) << name; }
        }
    }
    // The drawing tools of the ホーム tab lie in one row where the window is wide enough.
    window->resize(1800, 800);
    bar().SetActiveCategory(bar().GetCategory(0));
    platform::ui::pump_messages();
    EXPECT_EQ(bar().GetCategory(0)->panels()[2]->layout(), platform::frame::CommandPanel::Layout::full);
    EXPECT_EQ(bar().FindByID(ID_TOOL_HLINE)->widget()->y(), bar().FindByID(ID_TOOL_VLINE)->widget()->y());
}

// When the window is too narrow for it, each panel folds into a button with a picture of its own:
// none is without one, and no two panels of a category share one.
TEST_F(CommandBar, EveryPanelFoldsIntoAButtonWithAPictureOfItsOwn)
{
    apps_test::expect_each_panel_folds_into_a_picture_of_its_own(bar());
}

TEST_F(CommandBar, EveryColourButtonOffersTheSeventyNamedColoursInOrder)
{
    for (UINT id : {ID_FORMAT_TEXTCOLOR, ID_FORMAT_FILLCOLOR, ID_FORMAT_FRAMECOLOR}) {
        const auto& groups = element<ColorButtonElement>(id).groups();
        ASSERT_EQ(groups.size(), 3u) << id;
        EXPECT_EQ(groups[0].first, u"テーマ");
        EXPECT_EQ(groups[1].first, u"");
        EXPECT_EQ(groups[2].first, u"標準");
        ASSERT_EQ(groups[0].second.size(), 10u);
        ASSERT_EQ(groups[1].second.size(), 50u);
        ASSERT_EQ(groups[2].second.size(), 10u);
        EXPECT_EQ(groups[0].second[0].name, u"白, 背景 1");
        EXPECT_EQ(groups[0].second[9].color, 0x4696F5u);  // 245, 150, 70
        // The shades run row by row: the first row's white, then its black.
        EXPECT_EQ(groups[1].second[0].color, 0xF2F2F2u);
        EXPECT_EQ(groups[1].second[0].name, u"白, 背景 1, 明度 5%");
        EXPECT_EQ(groups[1].second[1].color, 0x7F7F7Fu);
        EXPECT_EQ(groups[1].second[49].color, 0x2A4D7Eu);  // 126, 77, 42
        EXPECT_EQ(groups[2].second[0].name, u"濃赤");
        EXPECT_EQ(groups[2].second[9].color, 0x9D3272u);  // 114, 50, 157
        // A new button starts black.
        EXPECT_EQ(main_->GetRibbonColor(id), 0u);
    }
    EXPECT_EQ(platform::frame::color_name(0xF2F2F2), u"白, 背景 1, 明度 5%");
    EXPECT_EQ(main_->GetRibbonColor(12345), static_cast<COLORREF>(-1));
}

TEST_F(CommandBar, TheLineListsFollowTheSelectedFrames)
{
    // 0.3 mm and 0.4 mm show 0.3mm; 4.0 mm is beyond the list.
    const std::pair<SHORT, int> widths[] = {{3, 2}, {4, 2}, {40, -1}, {15, 7}};
    ComPtr<IQDrawObj> box = add_box(doc()->m_pForm.get());
    box->put_WithFrame(1);
    for (const auto& [width, item] : widths) {
        box->put_LineWidth(width);
        box->put_LineType(2);
        box->put_FrameColor(0x0000FF);
        select_all();
        EXPECT_EQ(element<GalleryElement>(ID_FORMAT_LINEWIDTH).GetSelectedItem(), item) << width;
        EXPECT_EQ(element<GalleryElement>(ID_FORMAT_LINETYPE).GetSelectedItem(), 2);
        EXPECT_EQ(main_->GetRibbonColor(ID_FORMAT_FRAMECOLOR), 0x0000FFu);
    }
    // Two frames of different widths: the list shows none and the frame colour the window text's.
    ComPtr<IQDrawObj> other = add_box(doc()->m_pForm.get(), {1000, 300, 1400, 700});
    other->put_WithFrame(1);
    other->put_LineWidth(3);
    other->put_WithFill(1);
    other->put_BackColor(0x00FF00);
    box->put_WithFrame(0);
    box->put_WithFill(0);
    select_all();
    EXPECT_EQ(main_->GetRibbonColor(ID_FORMAT_FRAMECOLOR), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(element<GalleryElement>(ID_FORMAT_LINEWIDTH).GetSelectedItem(), -1);
    EXPECT_EQ(main_->GetRibbonColor(ID_FORMAT_FILLCOLOR), GetSysColor(COLOR_WINDOW));
}

TEST_F(CommandBar, TheFontControlsFollowTheSelectedTexts)
{
    auto& names = element<ComboBoxElement>(ID_FORMAT_FONTNAME);
    auto& sizes = element<ComboBoxElement>(ID_FORMAT_FONTSIZE);
    ComPtr<IQDrawObj> a = add_text({300, 300, 900, 600}, u"DejaVu Sans", 15, 0x0000FF);
    ComPtr<IQDrawObj> b = add_text({1000, 300, 1600, 600}, u"DejaVu Sans", 15, 0x0000FF);
    select_all();
    EXPECT_EQ(names.GetEditText(), u"DejaVu Sans");
    // 15 is not in the list: it shows as text.
    EXPECT_EQ(sizes.GetEditText(), u"15");
    EXPECT_EQ(sizes.GetCurSel(), -1);
    EXPECT_EQ(main_->GetRibbonColor(ID_FORMAT_TEXTCOLOR), 0x0000FFu);
    // Different faces clear the name box; different colours give black; different sizes clear the
    // size box.
    b->put__fontName(platform::Bstr(u"DejaVu Serif").get());
    b->put_TextColor(0x00FF00);
    b->put__fontSize(12);
    select_all();
    EXPECT_EQ(names.GetEditText(), u"");
    EXPECT_EQ(names.GetCurSel(), -1);
    EXPECT_EQ(main_->GetRibbonColor(ID_FORMAT_TEXTCOLOR), 0u);
    EXPECT_EQ(sizes.GetEditText(), u"");
    // One text alone: its own values.
    take_off_form({a.get()});
    select_all();
    EXPECT_EQ(names.GetEditText(), u"DejaVu Serif");
    EXPECT_EQ(sizes.GetEditText(), u"12");
    EXPECT_EQ(sizes.GetCurSel(), 5);
    EXPECT_EQ(main_->GetRibbonColor(ID_FORMAT_TEXTCOLOR), 0x00FF00u);
}

TEST_F(CommandBar, TheGalleriesPreselectTheFormsPaperAndTheTextPosition)
{
    auto& sizes = element<GalleryElement>(ID_PAPER_SIZE);
    auto& turns = element<GalleryElement>(ID_PAPER_ORIENTATION);
    const struct {
        LONG width, height;
        int size, turn;
    } papers[] = {
        {2970, 2100, 4, 0},  // A4, lying: "A4版" and 横向き
        {2970, 4200, 3, 1},  // A3 upright
        {1234, 987, -1, 0},  // a custom size: no paper item
        {2000, 2000, -1, 0}, // a square paper lies
    };
    for (const auto& p : papers) {
        control()->SetAspect(p.width, p.height, 0);
        main_->OnBeforeShowRibbonItemMenu(ID_PAPER_SIZE);
        main_->OnBeforeShowRibbonItemMenu(ID_PAPER_ORIENTATION);
        EXPECT_EQ(sizes.GetSelectedItem(), p.size) << p.width << "x" << p.height;
        EXPECT_EQ(turns.GetSelectedItem(), p.turn) << p.width << "x" << p.height;
    }
    EXPECT_EQ(sizes.GetItemLabel(4), u"A4版");
    // The text position gallery shows the selected text's position (code 5 is the middle item).
    ComPtr<IQDrawObj> text = add_text({300, 300, 900, 600}, u"DejaVu Sans", 10, 0);
    text->put_TextAlign(5);
    select_all();
    main_->OnBeforeShowRibbonItemMenu(ID_FORMAT_ALIGN);
    EXPECT_EQ(element<GalleryElement>(ID_FORMAT_ALIGN).GetSelectedItem(), 4);
}

TEST_F(CommandBar, TheDesignCategoryIsShownExactlyWhileSomethingIsSelected)
{
    CommandCategory* d = design();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetName(), u"デザイン");
    idle();
    EXPECT_FALSE(d->IsVisible());
    EXPECT_FALSE(bar().FindVisibleByID(ID_FORMAT_FONTNAME));
    ComPtr<IQDrawObj> box = add_box(doc()->m_pForm.get());
    // A new selection shows it and brings it forward.
    select_all();
    EXPECT_TRUE(d->IsVisible());
    EXPECT_EQ(bar().GetActiveCategory(), d);
    // Another tab chosen while the selection stays: the design category stays shown behind it.
    bar().SetActiveCategory(bar().GetCategory(1));
    idle();
    EXPECT_TRUE(d->IsVisible());
    EXPECT_EQ(bar().GetActiveCategory(), bar().GetCategory(1));
    // Nothing selected: hidden; the tab it was brought over comes back.
    bar().SetActiveCategory(d);
    delete_selection();
    EXPECT_FALSE(d->IsVisible());
    EXPECT_EQ(bar().GetActiveCategory(), bar().GetCategory(0));
    // A collapsed bar shows the category for a new selection but does not bring it forward.
    bar().SetMinimized(true);
    add_box(doc()->m_pForm.get());
    select_all();
    EXPECT_TRUE(d->IsVisible());
    EXPECT_NE(bar().GetActiveCategory(), d);
    bar().SetMinimized(false);
}

TEST_F(CommandBar, TheFontNamesAreOfferedToAPropertyOnlyWhileTheDesignCategoryShows)
{
    platform::frame::PropertyGridProperty hidden(u"フォント", platform::Variant(std::u16string()));
    main_->FillFontNameOptions(&hidden);
    EXPECT_EQ(hidden.GetOptionCount(), 0);
    add_box(doc()->m_pForm.get());
    select_all();
    platform::frame::PropertyGridProperty prop(u"フォント", platform::Variant(std::u16string()));
    prop.AddOption(element<ComboBoxElement>(ID_FORMAT_FONTNAME).GetItem(0));
    main_->FillFontNameOptions(&prop);
    EXPECT_EQ(prop.GetOptionCount(), element<ComboBoxElement>(ID_FORMAT_FONTNAME).GetCount());
    EXPECT_GT(prop.GetOptionCount(), 0);
}

TEST_F(CommandBar, TheBarsChoicesFormatTheSelectionAsOneStepEach)
{
    for (RECT at : {RECT{300, 300, 900, 700}, RECT{1000, 300, 1400, 700}})
        add_box(doc()->m_pForm.get(), at)->put_WithFrame(1);
    select_all();
    const auto frames = [&] {
        std::vector<std::pair<OLE_COLOR, SHORT>> out;
        for (const ComPtr<IUnknown>& item : selected()) {
            ComPtr<IQDrawObj> o;
            item->QueryInterface(IID_IQDrawObj, o.put_void());
            OLE_COLOR color = 0;
            SHORT width = 0;
            o->get_FrameColor(&color);
            o->get_LineWidth(&width);
            out.emplace_back(color, width);
        }
        return out;
    };
    const auto before = frames();
    ASSERT_EQ(before.size(), 2u);
    element<ColorButtonElement>(ID_FORMAT_FRAMECOLOR).choose_color(0x0000FF);
    element<GalleryElement>(ID_FORMAT_LINEWIDTH).choose(4);
    for (const auto& [color, width] : frames()) {
        EXPECT_EQ(color, 0x0000FFu);
        EXPECT_EQ(width, 7);
    }
    // One undo takes the width back from both, the second the colour.
    send(ID_EDIT_UNDO);
    for (const auto& [color, width] : frames()) {
        EXPECT_EQ(color, 0x0000FFu);
        EXPECT_EQ(width, before[0].second);
    }
    send(ID_EDIT_UNDO);
    EXPECT_EQ(frames(), before);
}

TEST_F(CommandBar, AnIdleStepWithoutAChangeLeavesTheControlsAndAChangeNoticeReadsThemAgain)
{
    ComPtr<IQDrawObj> box = add_box(doc()->m_pForm.get());
    box->put_WithFrame(1);
    box->put_LineWidth(3);
    select_all();
    auto& widths = element<GalleryElement>(ID_FORMAT_LINEWIDTH);
    ASSERT_EQ(widths.GetSelectedItem(), 2);
    EXPECT_FALSE(main_->ribbon_stale());
    // Changed behind the frame's back: the next idle steps do not read the selection again.
    box->put_LineWidth(30);
    idle();
    EXPECT_EQ(widths.GetSelectedItem(), 2);
    // A change notice of the form (as a move or an undo sends) does.
    doc()->m_pForm->OnUpdateTablonObject(static_cast<ULONG>(-1), nullptr);
    idle();
    EXPECT_EQ(widths.GetSelectedItem(), 9);
    // So does any command, and a marking by the property pane.
    box->put_LineWidth(10);
    send(ID_FRAME_NOTHING);
    idle();
    EXPECT_EQ(widths.GetSelectedItem(), 5);
    box->put_LineWidth(1);
    main_->MarkRibbonStale();
    idle();
    EXPECT_EQ(widths.GetSelectedItem(), 0);
}

}  // namespace
