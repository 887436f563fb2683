#include <platform/ui/pagehost.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "test_support.h"

using namespace platform::ui;
using platform::ComPtr;

namespace {

class SamplePage : public PropertyPageImpl<SamplePage> {
public:
    SamplePage() : PropertyPageImpl(make_template(), u"作業", u"作業のプロパティ") {}

    static DialogTemplate make_template()
    {
        DialogTemplate t;
        t.cx = 285;
        t.cy = 185;
        t.controls = {
            control(1035, ControlKind::Static, 7, 9, 40, 8, u"作業名"),
            control(1036, ControlKind::Edit, 50, 7, 120, 14, u"", WS_TABSTOP | ES_AUTOHSCROLL),
            control(1037, ControlKind::Button, 50, 25, 80, 10, u"表示する", BS_AUTOCHECKBOX | WS_TABSTOP),
        };
        return t;
    }

    std::vector<WORD> edit_notices;
    std::u16string applied;
    int objects_seen = 0;

protected:
    BOOL OnInitDialog() override
    {
        initialising_ = true;
        SetDlgItemText(1036, u"基礎工事");
        CheckDlgButton(1037, BST_CHECKED);
        initialising_ = false;
        SetDirty(false);
        return TRUE;
    }
    bool OnCommand(WORD id, WORD code, HWND) override
    {
        if (initialising_) return true;  // notices of the controls being filled
        if (id == 1036 && code == EN_UPDATE) {
            edit_notices.push_back(code);
            SetDirty(true);
            return true;
        }
        if (id == 1037 && code == BN_CLICKED) {
            SetDirty(true);
            return true;
        }
        return false;
    }
    HRESULT OnApply() override
    {
        applied = GetDlgItemText(1036);
        return S_OK;
    }
    void OnObjectsChanged() override { objects_seen = static_cast<int>(objects().size()); }

private:
    bool initialising_ = false;
};

TEST(PropertyPage, TypingMarksThePageDirtyOnceAndApplyMakesItClean)
{
    PropertyPageHost host;
    host.resize(480, 320);
    host.show();
    auto page = SamplePage::make();
    ASSERT_TRUE(page);
    ASSERT_EQ(host.set_page(page.get()), S_OK);

    auto* edit = host.findChild<QLineEdit*>("1036");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QString::fromUtf16(u"基礎工事"));
    EXPECT_TRUE(host.status_log().empty());  // initialisation is not a change
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, "AB");
    EXPECT_EQ(page->edit_notices.size(), 2u);
    EXPECT_TRUE(host.dirty());
    EXPECT_EQ(host.status_log(), std::vector<DWORD>{PROPPAGESTATUS_DIRTY});
    EXPECT_EQ(page->IsPageDirty(), S_OK);

    EXPECT_EQ(host.apply(), S_OK);
    EXPECT_EQ(page->applied, u"基礎工事AB");
    EXPECT_FALSE(host.dirty());
    EXPECT_EQ(host.status_log(), (std::vector<DWORD>{PROPPAGESTATUS_DIRTY, PROPPAGESTATUS_CLEAN}));
    // A clean page applies nothing.
    page->applied.clear();
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_TRUE(page->applied.empty());

    host.close_page();
    EXPECT_FALSE(IsWindow(page->hwnd()));
}

TEST(PropertyPage, ProtocolAnswers)
{
    auto page = SamplePage::make();
    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(info.cb, sizeof(PROPPAGEINFO));
    EXPECT_EQ(std::u16string(info.pszTitle), u"作業");
    EXPECT_EQ(std::u16string(info.pszDocString), u"作業のプロパティ");
    EXPECT_GT(info.size.cx, 285);
    EXPECT_GT(info.size.cy, 185);
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    EXPECT_EQ(page->GetPageInfo(nullptr), E_POINTER);

    // The page keeps one reference to each object and drops an earlier list.
    auto other = SamplePage::make();
    IUnknown* objs[] = {static_cast<IPropertyPage*>(other.get())};
    const ULONG before = other->ref_count();
    EXPECT_EQ(page->SetObjects(1, objs), S_OK);
    EXPECT_EQ(other->ref_count(), before + 1);
    EXPECT_EQ(page->objects_seen, 1);
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
    EXPECT_EQ(other->ref_count(), before);
    EXPECT_EQ(page->SetObjects(2, nullptr), E_POINTER);

    // Show and Move need an active page; Activate needs a parent window.
    EXPECT_EQ(page->Show(SW_SHOW), E_UNEXPECTED);
    const RECT r{0, 0, 100, 100};
    EXPECT_EQ(page->Activate(nullptr, &r, TRUE), E_INVALIDARG);
    EXPECT_EQ(page->Deactivate(), E_UNEXPECTED);
}

TEST(PropertyPage, PagesAskForWsExControlParent)
{
    PropertyPageHost host;
    auto page = SamplePage::make();
    ASSERT_EQ(host.set_page(page.get()), S_OK);
    SetWindowLongPtr(page->hwnd(), GWL_EXSTYLE, 0);
    EXPECT_TRUE(GetWindowLongPtr(page->hwnd(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    // The frame's check box click reaches the page as BN_CLICKED.
    SendDlgItemMessage(page->hwnd(), 1037, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(page->hwnd(), 1037), BST_UNCHECKED);
    EXPECT_TRUE(host.dirty());
}

}  // namespace

namespace {

TEST(PropertyFrame, OkAppliesDirtyPagesAndApplyFollowsTheirState)
{
    auto first = SamplePage::make();
    auto second = SamplePage::make();
    std::vector<ComPtr<IPropertyPage>> pages{ComPtr<IPropertyPage>(first.get()), ComPtr<IPropertyPage>(second.get())};
    bool apply_was_enabled_before = true, apply_enabled_after_typing = false;
    QTimer::singleShot(0, [&] {
        QDialog* frame = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) frame = d;
        ASSERT_NE(frame, nullptr);
        auto* apply = frame->findChild<QPushButton*>("apply");
        apply_was_enabled_before = apply->isEnabled();
        auto* edit = first->widget()->findChild<QLineEdit*>("1036");
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, "X");
        apply_enabled_after_typing = apply->isEnabled();
        frame->findChild<QPushButton*>(QString::number(IDOK))->click();
    });
    EXPECT_EQ(show_property_frame(nullptr, u"プロパティ", pages, nullptr, 0), IDOK);
    EXPECT_FALSE(apply_was_enabled_before);
    EXPECT_TRUE(apply_enabled_after_typing);
    EXPECT_EQ(first->applied, u"基礎工事X");
    EXPECT_TRUE(second->applied.empty());   // a clean page applies nothing
    EXPECT_FALSE(IsWindow(first->hwnd()));  // the pages are deactivated
}

}  // namespace
