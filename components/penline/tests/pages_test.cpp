// The line and box pages hosted offscreen: their lists, the width table, the fill radios, the
// shadow tick and offsets, dirty and clean reporting, and what Apply writes.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/ui.h>
#include <platform/ui/pagehost.h>

#include "line1_pages.h"
#include "line2_pages.h"
#include "q_line.h"
#include "q_line2.h"
#include "q_rect2.h"
#include "test_util.h"

using namespace penline;
using namespace penline_test;
using platform::ComPtr;

namespace {

std::u16string combo_text(const platform::ui::Dialog& page, int id, int index)
{
    const auto len = page.SendDlgItemMessage(id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (len < 0) return {};
    std::u16string text(static_cast<size_t>(len) + 1, u'\0');
    page.SendDlgItemMessage(id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(len));
    return text;
}

int selection(const platform::ui::Dialog& page, int id)
{
    return static_cast<int>(page.SendDlgItemMessage(id, CB_GETCURSEL));
}

void command(platform::ui::Dialog& page, int id, WORD code)
{
    SendMessage(page.hwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                reinterpret_cast<LPARAM>(page.GetDlgItem(id)));
}

void choose(platform::ui::Dialog& page, int id, int index)
{
    page.SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(index));
    command(page, id, CBN_SELCHANGE);
}

void click(platform::ui::Dialog& page, int id)
{
    if (id >= QRect2Prop::kSolid && id <= QRect2Prop::kNone)
        page.CheckRadioButton(QRect2Prop::kSolid, QRect2Prop::kNone, id);
    else
        page.CheckDlgButton(id, page.IsDlgButtonChecked(id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    command(page, id, BN_CLICKED);
}

std::string draw_item(platform::ui::Dialog& page, int id, UINT item, UINT type = ODT_COMBOBOX)
{
    HDC dc = platform::CreateRecordingDC(400, 100);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = static_cast<UINT>(id);
    dis.itemID = item;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = page.GetDlgItem(id);
    dis.hDC = dc;
    dis.rcItem = RECT{0, 0, 200, 24};
    SendMessage(page.hwnd(), WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&dis));
    std::string calls = platform::GetRecordedCalls(dc);
    DeleteDC(dc);
    return calls;
}

class PagesTest : public testing::Test {
protected:
    void SetUp() override { host_.resize(600, 450); }
    void TearDown() override { host_.close_page(); }

    template <typename P> ComPtr<P> open(IUnknown* object)
    {
        auto page = P::make();
        IUnknown* objects[] = {object};
        EXPECT_EQ(host_.set_page(page.get(), object ? objects : nullptr, object ? 1 : 0), S_OK);
        return page;
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    platform::ui::PropertyPageHost host_;
};

TEST(WidthTable, EntriesAndWidths)
{
    const std::pair<int, int> to_entry[] = {{0, -1}, {1, 0},  {2, 1},  {3, 2},  {4, 2},  {6, 3},   {9, 4},
                                            {11, 5}, {14, 6}, {19, 7}, {29, 8}, {30, 9}, {31, -1}, {-2, -1}};
    for (auto [width, entry] : to_entry)
        EXPECT_EQ(entry_of_width(width), entry) << width;
    const SHORT widths[] = {1, 2, 3, 5, 7, 10, 12, 15, 20, 30};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(width_of_entry(i), widths[i]);
    EXPECT_EQ(width_of_entry(10), 1);
    EXPECT_EQ(width_of_entry(-1), 1);
}

TEST_F(PagesTest, StyleListsFollowTheLineKind)
{
    auto line = CQLine2::make();
    line->put_IsExType(1);
    auto page = open<QLine2Prop>(line->controlling_unknown());
    EXPECT_EQ(combo_text(*page, QLine2Prop::kStyle, 1), u"破線");
    EXPECT_EQ(combo_text(*page, QLine2Prop::kStyle, 5), u"なし");
    host_.close_page();

    line->put_IsExType(0);
    page = open<QLine2Prop>(line->controlling_unknown());
    EXPECT_EQ(combo_text(*page, QLine2Prop::kStyle, 1), u"点線");
    host_.close_page();

    auto box = CQRect2::make();
    auto box_page = open<QRect2Prop>(box->controlling_unknown());
    EXPECT_EQ(combo_text(*box_page, QRect2Prop::kStyle, 1), u"点線");
    EXPECT_EQ(combo_text(*box_page, QRect2Prop::kWidth, 9), u"3.0mm");
}

TEST_F(PagesTest, LinePageShowsTheWidthAndAppliesOnlyWhenDirty)
{
    auto line = CQLine2::make();
    line->SetProperty(2, 4, RGB(255, 0, 0));
    auto page = open<QLine2Prop>(line->controlling_unknown());
    EXPECT_EQ(selection(*page, QLine2Prop::kWidth), 2);  // 0.3mm
    EXPECT_EQ(selection(*page, QLine2Prop::kStyle), 2);
    EXPECT_FALSE(host_.dirty());
    EXPECT_EQ(host_.apply(), S_OK);
    SHORT width = 0;
    line->get_Width(&width);
    EXPECT_EQ(width, 4);  // a clean page writes nothing

    choose(*page, QLine2Prop::kStyle, 3);
    EXPECT_TRUE(host_.dirty());
    EXPECT_EQ(host_.apply(), S_OK);
    EXPECT_FALSE(host_.dirty());
    SHORT style = 0;
    line->get_Style(&style);
    line->get_Width(&width);
    EXPECT_EQ(style, 3);
    EXPECT_EQ(width, 3);
    host_.close_page();

    line->put_Width(31);
    page = open<QLine2Prop>(line->controlling_unknown());
    EXPECT_EQ(selection(*page, QLine2Prop::kWidth), -1);
}

TEST_F(PagesTest, WithoutAnAttributeTheListsAreDisabled)
{
    auto page = open<QLine2Prop>(nullptr);
    EXPECT_FALSE(IsWindowEnabled(page->GetDlgItem(QLine2Prop::kStyle)));
    EXPECT_FALSE(IsWindowEnabled(page->GetDlgItem(QLine2Prop::kWidth)));
    host_.close_page();
    auto box_page = open<QRect2Prop>(nullptr);
    EXPECT_FALSE(IsWindowEnabled(box_page->GetDlgItem(QRect2Prop::kShadowCheck)));
    EXPECT_EQ(host_.apply(), S_OK);
}

TEST_F(PagesTest, StyleEntriesAreDrawnThroughTheDrawingObject)
{
    auto line = CQLine2::make();
    line->SetProperty(0, 1, RGB(0, 0, 255));
    auto page = open<QLine2Prop>(line->controlling_unknown());
    // The wavy style: the drawing object writes it as a polyline.
    const std::string wavy = draw_item(*page, QLine2Prop::kStyle, 4);
    EXPECT_NE(wavy.find("Polyline("), std::string::npos) << wavy;
    EXPECT_NE(wavy.find("DrawTextW("), std::string::npos) << wavy;
    const std::string thick = draw_item(*page, QLine2Prop::kWidth, 9);
    EXPECT_NE(thick.find("pen style=0x0 width=10 color=#FF0000"), std::string::npos) << thick;
}

TEST_F(PagesTest, FillRadiosEnableTheirLists)
{
    auto box = CQRect2::make();
    box->put_FillPattern(1);
    box->put_PatternExt(4);
    auto page = open<QRect2Prop>(box->controlling_unknown());
    EXPECT_EQ(page->IsDlgButtonChecked(QRect2Prop::kGradient), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(selection(*page, QRect2Prop::kGradientList), 4);
    EXPECT_TRUE(IsWindowEnabled(page->GetDlgItem(QRect2Prop::kGradientList)));
    EXPECT_FALSE(IsWindowEnabled(page->GetDlgItem(QRect2Prop::kHatchList)));

    click(*page, QRect2Prop::kHatch);
    EXPECT_TRUE(host_.dirty());
    EXPECT_EQ(selection(*page, QRect2Prop::kGradientList), -1);
    EXPECT_FALSE(IsWindowEnabled(page->GetDlgItem(QRect2Prop::kGradientList)));
    EXPECT_TRUE(IsWindowEnabled(page->GetDlgItem(QRect2Prop::kHatchList)));
    choose(*page, QRect2Prop::kHatchList, 2);

    const std::string swatch = draw_item(*page, QRect2Prop::kHatchList, 2);
    EXPECT_NE(swatch.find("hatch=2"), std::string::npos) << swatch;

    EXPECT_EQ(host_.apply(), S_OK);
    SHORT pattern = 0, ext = 0;
    box->get_FillPattern(&pattern);
    box->get_PatternExt(&ext);
    EXPECT_EQ(pattern, 3);
    EXPECT_EQ(ext, 2);

    click(*page, QRect2Prop::kNone);
    EXPECT_FALSE(IsWindowEnabled(page->GetDlgItem(QRect2Prop::kHatchList)));
    host_.apply();
    box->get_FillPattern(&pattern);
    box->get_PatternExt(&ext);
    EXPECT_EQ(pattern, 5);
    EXPECT_EQ(ext, -1);
}

TEST_F(PagesTest, ShadowTickFillsThreeAndOffsetsAreClamped)
{
    auto box = CQRect2::make();
    auto page = open<QRect2Prop>(box->controlling_unknown());
    EXPECT_FALSE(IsWindowEnabled(page->GetDlgItem(QRect2Prop::kOffsetX)));
    click(*page, QRect2Prop::kShadowCheck);
    EXPECT_TRUE(IsWindowEnabled(page->GetDlgItem(QRect2Prop::kOffsetX)));
    EXPECT_EQ(page->GetDlgItemInt(QRect2Prop::kOffsetX), 3);
    EXPECT_EQ(page->GetDlgItemInt(QRect2Prop::kOffsetY), 3);

    page->SetDlgItemInt(QRect2Prop::kOffsetX, 15);
    EXPECT_EQ(host_.apply(), S_OK);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].caption, u"Velta-X");
    EXPECT_EQ(ui_->boxes[0].text, u"影の<横> オフセット値が範囲を超えたため\n自動的に修正されます(-10～10)");
    EXPECT_EQ(page->GetDlgItemInt(QRect2Prop::kOffsetX), 10);
    VARIANT_BOOL shadow = 0;
    SHORT x = 0, y = 0;
    box->get_IsShadow(&shadow);
    box->get_ShadowOffsetX(&x);
    box->get_ShadowOffsetY(&y);
    EXPECT_EQ(shadow, -1);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 3);
}

TEST_F(PagesTest, OlderPagesListTenPensAndApplyTheSelection)
{
    auto line = CQLine::make();
    line->put_Style(6);
    auto page = open<QLineProp>(line->controlling_unknown());
    EXPECT_EQ(page->SendDlgItemMessage(QLineProp::kList, LB_GETCOUNT), 10);
    EXPECT_EQ(page->SendDlgItemMessage(QLineProp::kList, LB_GETCURSEL), 6);
    const std::string dashed = draw_item(*page, QLineProp::kList, 6, ODT_LISTBOX);
    EXPECT_NE(dashed.find("pen style=0x1 width=1"), std::string::npos) << dashed;
    EXPECT_FALSE(host_.dirty());
    page->SendDlgItemMessage(QLineProp::kList, LB_SETCURSEL, 2);
    command(*page, QLineProp::kList, LBN_SELCHANGE);
    EXPECT_TRUE(host_.dirty());
    host_.apply();
    SHORT style = 0;
    line->get_Style(&style);
    EXPECT_EQ(style, 2);
    host_.close_page();

    auto box = CQRect::make();
    box->put_Hatch(0);
    auto box_page = open<QRectProp>(box->controlling_unknown());
    EXPECT_EQ(box_page->IsDlgButtonChecked(QRectProp::kFill), static_cast<UINT>(BST_UNCHECKED));
    click(*box_page, QRectProp::kFill);
    EXPECT_FALSE(host_.dirty());  // the check box alone does not make the page dirty
    box_page->SendDlgItemMessage(QRectProp::kList, LB_SETCURSEL, 5);
    command(*box_page, QRectProp::kList, LBN_SELCHANGE);
    host_.apply();
    LONG hatch = 0;
    box->get_Hatch(&hatch);
    box->get_Style(&style);
    EXPECT_EQ(hatch, 1);
    EXPECT_EQ(style, 5);
}

}  // namespace
