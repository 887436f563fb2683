// The property frame: pages created by class id over the objects, dirty state and Apply, and
// the answers of OK, Cancel, a page that cannot be made and a frame with no page at all.
#include <gtest/gtest.h>

#include <optional>

#include "frame_support.h"
#include "property_frame.h"
#include "test_objects.h"

using platform::ComPtr;
using namespace stockpage_test;

namespace {

class Frame : public testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }

    HRESULT show(std::vector<CLSID> pages, const char16_t* caption = u"線", IUnknown* context = nullptr)
    {
        IUnknown* objects[] = {shape->controlling_unknown()};
        return stockpage::show_property_frame(nullptr, caption, 1, objects, static_cast<ULONG>(pages.size()),
                                              pages.data(), context, nullptr, nullptr);
    }

    RegisteredTestPages registered;
    platform::ui::ScopedUiService ui{std::make_shared<platform::ui::RecordingUiService>()};
    ComPtr<TestShape> shape = TestShape::make();
};

TEST_F(Frame, OkAppliesTheDirtyPageAndAnswersSOk)
{
    std::u16string caption, first_tab, second_tab;
    bool apply_enabled_before = true, apply_enabled_after = false, same_object = false;
    when_shown([&](QDialog* d) {
        caption = platform::ui::window_text(platform::ui::window_from_widget(d));
        first_tab = tab_text(d, 0);
        second_tab = tab_text(d, 1);
        ASSERT_EQ(live_test_pages().size(), 2u);
        TestPage* first = live_test_pages()[0];
        same_object = first->objects().size() == 1 &&
                      platform::same_object(first->objects()[0].get(), shape->controlling_unknown());
        apply_enabled_before = IsWindowEnabled(frame_item(d, 6));
        first->edit(u"変更");
        apply_enabled_after = IsWindowEnabled(frame_item(d, 6));
        press(d, IDOK);
    });
    EXPECT_EQ(show({CLSID_TestPageA, CLSID_TestPageB}), S_OK);
    EXPECT_EQ(caption, u"線のプロパティ");
    EXPECT_EQ(first_tab, u"一般");
    EXPECT_EQ(second_tab, u"詳細");
    EXPECT_TRUE(same_object);
    EXPECT_FALSE(apply_enabled_before);
    EXPECT_TRUE(apply_enabled_after);
    EXPECT_EQ(shape->label, u"変更");
    EXPECT_TRUE(live_test_pages().empty()) << "the frame releases its pages";
}

TEST_F(Frame, CancelAfterSwitchingTabsKeepsWhatTheLeftPageApplied)
{
    int applies_of_second = -1;
    bool apply_enabled_after_switch = true;
    when_shown([&](QDialog* d) {
        live_test_pages()[0]->edit(u"一枚目");
        select_tab(d, 1);
        apply_enabled_after_switch = IsWindowEnabled(frame_item(d, 6));
        live_test_pages()[1]->edit(u"二枚目");
        applies_of_second = live_test_pages()[1]->applies;
        press(d, IDCANCEL);
    });
    EXPECT_EQ(show({CLSID_TestPageA, CLSID_TestPageB}), S_FALSE);
    EXPECT_EQ(shape->label, u"一枚目");
    EXPECT_FALSE(apply_enabled_after_switch);
    EXPECT_EQ(applies_of_second, 0);
}

TEST_F(Frame, ApplyButtonAppliesAndDisablesItself)
{
    bool enabled_after_apply = true;
    std::u16string label_after_apply;
    when_shown([&](QDialog* d) {
        live_test_pages()[0]->edit(u"適用済み");
        press(d, 6);
        enabled_after_apply = IsWindowEnabled(frame_item(d, 6));
        label_after_apply = shape->label;
        press(d, IDCANCEL);
    });
    EXPECT_EQ(show({CLSID_TestPageA}), S_FALSE);
    EXPECT_EQ(label_after_apply, u"適用済み");
    EXPECT_FALSE(enabled_after_apply);
}

TEST_F(Frame, OkWithAFailingApplyKeepsTheFrameOpen)
{
    bool still_open = false;
    when_shown([&](QDialog* d) {
        TestPage* page = live_test_pages()[0];
        page->apply_result = E_INVALIDARG;
        page->edit(u"不正");
        press(d, IDOK);
        still_open = visible_dialog() == d;
        press(d, IDCANCEL);
    });
    EXPECT_EQ(show({CLSID_TestPageA, CLSID_TestPageB}), S_FALSE);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(shape->label, u"初期");
}

TEST_F(Frame, APageThatCannotBeMadeIsLeftOutAndTheOthersAreShown)
{
    // Missing pages before, between and after the ones that can be made.
    std::vector<std::u16string> tabs;
    when_shown([&](QDialog* d) {
        for (int i = 0; !tab_text(d, i).empty(); ++i) tabs.push_back(tab_text(d, i));
        live_test_pages()[0]->edit(u"変更");
        press(d, IDOK);
    });
    EXPECT_EQ(show({CLSID_NoSuchPage, CLSID_TestPageA, CLSID_NoSuchPage, CLSID_TestPageB, CLSID_NoSuchPage}), S_OK);
    EXPECT_EQ(tabs, (std::vector<std::u16string>{u"一般", u"詳細"}));
    EXPECT_EQ(shape->label, u"変更") << "the pages that were made work as usual";
    EXPECT_TRUE(live_test_pages().empty());
}

TEST_F(Frame, AFrameWithoutAnyPageFailsWithoutShowingAnything)
{
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (QDialog* d = visible_dialog()) {
            shown = true;
            d->reject();
        }
    });
    EXPECT_EQ(show({CLSID_NoSuchPage, CLSID_NoSuchPage}), E_FAIL);
    platform::ui::pump_messages();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(live_test_pages().empty());
    EXPECT_EQ(show({}), E_FAIL);
}

TEST_F(Frame, TheNewProjectPageHidesApply)
{
    for (const bool with_new_page : {false, true}) {
        std::optional<bool> apply_visible;  // stays empty unless the step ran on a shown frame
        when_shown([&](QDialog* d) {
            apply_visible = IsWindowVisible(frame_item(d, 6));
            press(d, IDCANCEL);
        });
        std::vector<CLSID> pages{CLSID_TestPageA};
        if (with_new_page) pages.push_back(stockpage::CLSID_ProjNewProp);
        EXPECT_EQ(show(pages), S_FALSE);
        ASSERT_TRUE(apply_visible.has_value()) << "the frame was never shown; with_new_page=" << with_new_page;
        EXPECT_EQ(*apply_visible, !with_new_page) << with_new_page;
    }
}

}  // namespace
