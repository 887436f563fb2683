// The colour, font and picture pages: which properties they list and under which labels, how
// an edit makes them dirty, and what Apply writes through the object's IDispatch.
#include <platform/gdi.h>
#include <platform/storage/picture.h>
#include <platform/testing/paths.h>
#include <platform/text/convert.h>
#include <platform/ui.h>
#include <platform/ui/pagehost.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "color_page.h"
#include "common_dialogs.h"
#include "font_page.h"
#include "frame_support.h"
#include "picture_page.h"
#include "test_objects.h"

using platform::ComPtr;
using namespace stockpage_test;
using stockpage::ColorPage;
using stockpage::FontPage;

namespace {

// Draws one item of an owner-drawn list of the page and answers the recorded drawing calls.
std::string draw_list_item(platform::ui::Dialog& page, int list, UINT item)
{
    HDC dc = platform::CreateRecordingDC(400, 100);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = static_cast<UINT>(list);
    dis.itemID = item;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = page.GetDlgItem(list);
    dis.hDC = dc;
    dis.rcItem = RECT{0, 0, 300, 28};
    SendMessage(page.hwnd(), WM_DRAWITEM, static_cast<WPARAM>(list), reinterpret_cast<LPARAM>(&dis));
    std::string calls = platform::GetRecordedCalls(dc);
    DeleteDC(dc);
    return calls;
}

std::u16string list_text(const platform::ui::Dialog& page, int list, int index)
{
    const auto len = page.SendDlgItemMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index));
    if (len < 0) return {};
    std::u16string text(static_cast<std::size_t>(len) + 1, u'\0');
    page.SendDlgItemMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(len));
    return text;
}

void command(platform::ui::Dialog& page, int id, WORD code)
{
    SendMessage(page.hwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                reinterpret_cast<LPARAM>(page.GetDlgItem(id)));
}

class Pages : public testing::Test {
protected:
    void SetUp() override { host.resize(600, 450); }
    void TearDown() override { host.close_page(); }

    // Hosts the page over the shape after handing it the alias list.
    template <typename P> ComPtr<P> open(const char16_t* aliases)
    {
        auto page = P::make();
        EXPECT_TRUE(page);
        page->Help(aliases);
        IUnknown* objects[] = {shape->controlling_unknown()};
        EXPECT_EQ(host.set_page(page.get(), objects, 1), S_OK);
        return page;
    }

    // The colour dialog is the UI service's: the recording service scripts it.
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    ComPtr<TestShape> shape = TestShape::make();
    platform::ui::PropertyPageHost host;
};

TEST_F(Pages, ColorPageListsOnlyAliasedColoursUnderTheirLabels)
{
    auto page = open<ColorPage>(uR"([{"key": "LineColor", "alias": "線色"}, {"key": "Label", "alias": "名前"}])");
    // BackColor is a colour but not in the list; Label is in the list but no colour.
    ASSERT_EQ(page->SendDlgItemMessage(ColorPage::kList, LB_GETCOUNT), 1);
    EXPECT_EQ(list_text(*page, ColorPage::kList, 0), u"LineColor");
    EXPECT_EQ(page->item_label(0), u"線色");
    // The label in the left half, the colour sample in the right half.
    const std::string calls = draw_list_item(*page, ColorPage::kList, 0);
    EXPECT_NE(calls.find("DrawTextW(\"線色\", {2,0,150,28}"), std::string::npos) << calls;
    EXPECT_NE(calls.find("{160,2,290,26}"), std::string::npos) << calls;
}

TEST_F(Pages, ColorPageWithTheDefaultTableListsEveryKnownColour)
{
    auto page = open<ColorPage>(u"[]");
    ASSERT_EQ(page->SendDlgItemMessage(ColorPage::kList, LB_GETCOUNT), 2);
    EXPECT_EQ(list_text(*page, ColorPage::kList, 0), u"LineColor");
    EXPECT_EQ(list_text(*page, ColorPage::kList, 1), u"BackColor");
    EXPECT_EQ(page->item_label(1), u"下地");
    OLE_COLOR back = 0;
    ASSERT_TRUE(page->color_of(u"BackColor", back));
    EXPECT_EQ(back, 0x80000005u) << "a system colour is kept as it is";
}

TEST_F(Pages, ColorPageEditMakesItDirtyAndApplyWritesEveryColour)
{
    auto page = open<ColorPage>(nullptr);
    ui_->color_answers = {RGB(1, 2, 3)};
    page->SendDlgItemMessage(ColorPage::kList, LB_SETCURSEL, 0);
    command(*page, ColorPage::kWell, BN_CLICKED);
    EXPECT_EQ(ui_->color_dialogs, std::vector<COLORREF>{0x000000FFu});
    EXPECT_TRUE(host.dirty());
    EXPECT_EQ(page->IsPageDirty(), S_OK);

    EXPECT_EQ(host.apply(), S_OK);
    EXPECT_EQ(shape->line, RGB(1, 2, 3));
    EXPECT_EQ(shape->back, 0x80000005u);
    EXPECT_EQ(shape->puts, (std::vector<std::u16string>{u"BackColor", u"LineColor"}));
    EXPECT_FALSE(host.dirty());
}

TEST_F(Pages, ColorPageKeepsASystemColourReadAsASignedLong)
{
    auto page = open<ColorPage>(uR"([{"key": "LineColor", "alias": "線"}, {"key": "SignedColor", "alias": "文字"}])");
    OLE_COLOR read = 0;
    ASSERT_TRUE(page->color_of(u"SignedColor", read));
    EXPECT_EQ(read, 0x80000008u);
    ui_->color_answers = {RGB(4, 5, 6)};
    page->SendDlgItemMessage(ColorPage::kList, LB_SETCURSEL, 0);
    command(*page, ColorPage::kWell, BN_CLICKED);
    EXPECT_EQ(host.apply(), S_OK);
    EXPECT_EQ(shape->line, RGB(4, 5, 6));
    EXPECT_EQ(static_cast<OLE_COLOR>(shape->signed_color), 0x80000008u) << "not written back as black";
}

TEST_F(Pages, ColorPageChoosingTheSameColourOrCancellingStaysClean)
{
    auto page = open<ColorPage>(nullptr);
    page->SendDlgItemMessage(ColorPage::kList, LB_SETCURSEL, 0);
    for (const bool confirm : {true, false}) {
        // The colour it starts at confirmed, or Cancel.
        ui_->color_answers = {confirm ? std::optional<COLORREF>(0x0000FF) : std::nullopt};
        command(*page, ColorPage::kList, LBN_DBLCLK);
        EXPECT_EQ(page->IsPageDirty(), S_FALSE) << confirm;
    }
    EXPECT_TRUE(host.status_log().empty());
}

TEST_F(Pages, ColorPageOfAnObjectWithoutBrowsingIsEmpty)
{
    auto page = ColorPage::make();
    page->Help(nullptr);
    auto font = make_font(u"ＭＳ Ｐゴシック", 9);  // answers IDispatch, not IPerPropertyBrowsing
    IUnknown* objects[] = {font.get()};
    ASSERT_EQ(host.set_page(page.get(), objects, 1), S_OK);
    EXPECT_EQ(page->SendDlgItemMessage(ColorPage::kList, LB_GETCOUNT), 0);
}

TEST_F(Pages, FontPageFillsTheControlsAndAppliesANewFont)
{
    shape->font = make_font(u"ＭＳ Ｐゴシック", 12);
    auto page = open<FontPage>(nullptr);
    ASSERT_EQ(page->SendDlgItemMessage(FontPage::kList, LB_GETCOUNT), 1);
    EXPECT_EQ(page->item_label(0), u"文字");
    const std::string calls = draw_list_item(*page, FontPage::kList, 0);
    EXPECT_NE(calls.find("\"文字\""), std::string::npos) << calls;
    EXPECT_NE(calls.find("\"ＭＳ Ｐゴシック 12pt\""), std::string::npos) << calls;
    EXPECT_EQ(page->SendDlgItemMessage(FontPage::kSize, CB_GETCOUNT), 14);

    page->SendDlgItemMessage(FontPage::kList, LB_SETCURSEL, 0);
    command(*page, FontPage::kList, LBN_SELCHANGE);
    EXPECT_EQ(page->GetDlgItemText(FontPage::kSize), u"12");
    EXPECT_EQ(page->GetDlgItemText(FontPage::kFace), u"ＭＳ Ｐゴシック");
    EXPECT_EQ(page->IsDlgButtonChecked(FontPage::kBold), BST_UNCHECKED);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE) << "filling the controls is no edit";

    page->CheckDlgButton(FontPage::kBold, BST_CHECKED);
    command(*page, FontPage::kBold, BN_CLICKED);
    EXPECT_TRUE(host.dirty());
    EXPECT_EQ(host.apply(), S_OK);
    EXPECT_EQ(shape->putrefs, 1);
    auto font = shape->font.query<IFont>();
    ASSERT_TRUE(font);
    BOOL bold = FALSE;
    font->get_Bold(&bold);
    EXPECT_TRUE(bold);
    CY size{};
    font->get_Size(&size);
    EXPECT_EQ(size.int64, 120000);
}

TEST_F(Pages, FontPageApplyWithoutASelectionWritesNothing)
{
    shape->font = make_font(u"ＭＳ Ｐゴシック", 10);
    auto page = open<FontPage>(nullptr);
    page->SendDlgItemMessage(FontPage::kList, LB_SETCURSEL, 0);
    command(*page, FontPage::kList, LBN_SELCHANGE);
    page->CheckDlgButton(FontPage::kItalic, BST_CHECKED);
    command(*page, FontPage::kItalic, BN_CLICKED);
    ASSERT_EQ(page->IsPageDirty(), S_OK);
    page->SendDlgItemMessage(FontPage::kList, LB_SETCURSEL, static_cast<WPARAM>(-1));
    EXPECT_EQ(page->Apply(), S_FALSE);
    EXPECT_TRUE(shape->puts.empty());
}

TEST_F(Pages, PicturePageHelpOpensItsDocumentThroughTheDesktop)
{
    auto recorder = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService ui{recorder};
    auto page = stockpage::PicturePage::make();
    const struct {
        const char16_t* dir;
        std::u16string opened;
    } cases[] = {
        {nullptr, u"https://www.quellar.example/velta-x/manual/"},
        {u"", u"https://www.quellar.example/velta-x/manual/"},
        {u"/usr/share/doc/velta-x", u"file:///usr/share/doc/velta-x/stockpage-picture.html"},
        {u"https://help.example/x/", u"https://help.example/x/stockpage-picture.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(page->Help(c.dir), S_OK);
    ASSERT_EQ(recorder->opened_addresses.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(recorder->opened_addresses[i], cases[i].opened);

    // A desktop that opens nothing makes the call fail.
    platform::ui::ScopedUiService none{std::make_shared<platform::ui::HeadlessUiService>()};
    EXPECT_EQ(page->Help(nullptr), E_FAIL);
}

TEST_F(Pages, PicturePreviewTurnsOnlySquareBitmaps)
{
    for (const auto& [cx, cy, turned] : {std::tuple{100, 100, true}, std::tuple{100, 80, false}}) {
        HBITMAP bitmap = CreateBitmap(cx, cy, 1, 32, nullptr);
        PICTDESC desc{};
        desc.cbSizeofstruct = sizeof desc;
        desc.picType = PICTYPE_BITMAP;
        desc.bmp.hbitmap = bitmap;
        ComPtr<IPictureDisp> picture;
        ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, picture.put_void()), S_OK);
        HDC dc = platform::CreateRecordingDC(300, 300);
        EXPECT_EQ(stockpage::draw_picture_preview(dc, RECT{0, 0, 170, 171}, picture.get()), turned) << cx << "x" << cy;
        EXPECT_EQ(platform::GetRecordedCalls(dc).find("PlgBlt") != std::string::npos, turned)
            << platform::GetRecordedCalls(dc);
        DeleteDC(dc);
    }
}

TEST_F(Pages, PicturePageLoadsAChosenFileAndApplyWritesItAsReference)
{
    // A 2 x 2 pixel, 24-bit bitmap file.
    std::vector<unsigned char> bmp = {'B', 'M', 70,   0,    0, 0, 0,    0,    0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                                      2,   0,   0,    0,    2, 0, 0,    0,    1, 0, 24, 0, 0, 0, 0,  0, 16, 0,
                                      0,   0,   0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    bmp.resize(70, 0x80);
    const std::string file = platform::testing::binary_path() + "/tests/stockpage_picture.bmp";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    }
    auto page = open<stockpage::PicturePage>(nullptr);
    EXPECT_EQ(page->picture(), nullptr);

    // Cancelled, a file that is gone, then the bitmap: only the last one is taken.
    auto ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped{ui};
    const std::u16string path = platform::utf8_to_utf16(file);
    for (const std::u16string& answer : {std::u16string(), path + u".gone", path}) {
        ui->file_answers.push_back(answer.empty() ? std::vector<std::u16string>{} : std::vector{answer});
        command(*page, stockpage::PicturePage::kBrowse, BN_CLICKED);
        EXPECT_EQ(page->IsPageDirty(), answer == path ? S_OK : S_FALSE);
    }
    ASSERT_EQ(ui->file_dialogs.size(), 3u);
    EXPECT_EQ(ui->file_dialogs[0].kind, platform::ui::FileDialogRequest::Kind::open);
    EXPECT_EQ(ui->file_dialogs[0].default_ext, u"bmp");
    EXPECT_TRUE(ui->file_dialogs[0].filter.starts_with(u"画像ファイル (*.bmp;*.jpg;*.jpeg;*.gif;*.png)|"));
    ASSERT_NE(page->picture(), nullptr);

    EXPECT_EQ(host.status_log(), std::vector<DWORD>{PROPPAGESTATUS_DIRTY});
    EXPECT_EQ(host.apply(), S_OK);
    EXPECT_EQ(shape->putrefs, 1);
    EXPECT_TRUE(platform::same_object(shape->picture.get(), page->picture()));
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    EXPECT_EQ(host.status_log(), std::vector<DWORD>{PROPPAGESTATUS_DIRTY}) << "the site hears nothing of Apply";
    std::remove(file.c_str());
}

}  // namespace
