// The frame as every caller reaches it: the library is found through the colour page's
// registration, loaded, and its export called; this test program does not link the library's
// export.
#include <common/stock_frame.h>

#include <gtest/gtest.h>

#include "frame_support.h"
#include "test_objects.h"

using platform::ComPtr;
using namespace stockpage_test;

namespace {

class Loaded : public testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
    RegisteredTestPages registered;
    platform::ui::ScopedUiService ui{std::make_shared<platform::ui::RecordingUiService>()};
};

TEST_F(Loaded, TheRegisteredLibraryShowsTheObjectsPagesAndTheColourPage)
{
    const std::u16string path = common::StockPageLibraryPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), u'/');
    EXPECT_TRUE(path.ends_with(u"libstockpage.so"));

    auto shape = TestShape::make();
    IUnknown* objects[] = {shape->controlling_unknown()};
    const CLSID pages[] = {CLSID_TestPageA, CLSID_QStd64ColorProp};
    for (const int button : {IDOK, IDCANCEL}) {
        std::u16string caption, colour_tab;
        when_shown([&](QDialog* d) {
            caption = platform::ui::window_text(platform::ui::window_from_widget(d));
            colour_tab = tab_text(d, 1);
            select_tab(d, 1);
            press(d, button);
        });
        const HRESULT hr = common::ShowStockPropertyFrame(nullptr, u"時間軸", objects, 1, pages, 2, nullptr,
                                                          uR"([{"key":"LineColor","alias":"線色"}])", nullptr);
        EXPECT_EQ(hr, button == IDOK ? S_OK : S_FALSE);
        EXPECT_EQ(caption, u"時間軸のプロパティ");
        EXPECT_EQ(colour_tab, u"色");
    }
    EXPECT_TRUE(live_test_pages().empty());
}

TEST_F(Loaded, ThePagesAreRegisteredByClassIdAndProgId)
{
    struct Case {
        const CLSID* clsid;
        const char16_t* prog_id;
        const char16_t* vi_prog_id;
        const char16_t* title;
    };
    const Case cases[] = {
        {&CLSID_QStd64ColorProp, u"StockpageLib.QStd64ColorProp.1", u"StockpageLib.QStd64ColorProp", u"色"},
        {&CLSID_QStd64FontProp, u"StockpageLib.QStd64FontProp.1", u"StockpageLib.QStd64FontProp", u"フォント"},
        {&CLSID_QStd64PictureProp, u"StockpageLib.QStd64PictureProp.1", u"StockpageLib.QStd64PictureProp",
         u"ピクチャー"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::guid_to_string(*c.clsid));
        for (const char16_t* name : {c.prog_id, c.vi_prog_id}) {
            CLSID found{};
            EXPECT_EQ(CLSIDFromProgID(name, &found), S_OK);
            EXPECT_EQ(found, *c.clsid);
        }
        ComPtr<IPropertyPage> page;
        ASSERT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.put_void()), S_OK);
        PROPPAGEINFO info{};
        ASSERT_EQ(page->GetPageInfo(&info), S_OK);
        EXPECT_EQ(std::u16string(info.pszTitle), c.title);
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszDocString);
        CoTaskMemFree(info.pszHelpFile);
        // Aggregatable: an outer object receives the inner unknown.
        auto outer = TestShape::make();
        ComPtr<IUnknown> inner;
        EXPECT_EQ(CoCreateInstance(*c.clsid, outer->controlling_unknown(), CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   inner.put_void()),
                  S_OK);
    }
}

}  // namespace
