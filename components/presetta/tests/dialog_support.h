#pragma once
// Driving the calendar dialogs and pages offscreen: controls found by their ids, user choices
// sent as the notifications the controls would send, and a fixed clock for the samples.
#include <platform/com/variant.h>
#include <platform/testing/when_shown.h>
#include <platform/ui.h>
#include <platform/ui/pagehost.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cal_row_list.h"
#include "cal_row_text.h"
#include "test_util.h"

namespace presetta_test {

using platform::testing::when_shown;

inline HWND item_of(const QWidget* parent, int id)
{
    auto* w = parent->findChild<QWidget*>(QString::number(id));
    return w ? platform::ui::window_from_widget(w) : nullptr;
}

inline std::u16string text_in(const QWidget* parent, int id)
{
    return platform::ui::window_text(item_of(parent, id));
}

inline bool enabled(const QWidget* parent, int id)
{
    return IsWindowEnabled(item_of(parent, id));
}

inline bool shown(const QWidget* parent, int id)
{
    HWND item = item_of(parent, id);
    return item && !item->widget()->isHidden();
}

inline void click(const QWidget* parent, int id)
{
    if (auto* b = parent->findChild<QAbstractButton*>(QString::number(id))) b->click();
}

inline void command(HWND item, WORD code)
{
    SendMessage(GetParent(item), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(item), code), reinterpret_cast<LPARAM>(item));
}

// Picks entry `index` of a drop-down list as the user would.
inline void choose(const QWidget* parent, int id, int index)
{
    HWND item = item_of(parent, id);
    SendMessage(item, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    command(item, CBN_SELCHANGE);
}

// Types a text into the edit field of a combo box.
inline void type_into(const QWidget* parent, int id, const std::u16string& text)
{
    HWND item = item_of(parent, id);
    SetWindowText(item, text.c_str());
    command(item, CBN_EDITUPDATE);
}

// Types a text into an open label editor of a tree and ends the editing with Return.
inline bool edit_label(HWND tree, const QString& text)
{
    auto* editor = tree->widget()->findChild<QLineEdit*>();
    if (!editor) return false;
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

inline std::vector<std::u16string> entries_of(const QWidget* parent, int id)
{
    HWND item = item_of(parent, id);
    std::vector<std::u16string> out;
    const auto n = SendMessage(item, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i)
        out.push_back(platform::ui::combo_box_text(item, i));
    return out;
}

inline int selection_of(const QWidget* parent, int id)
{
    return static_cast<int>(SendMessage(item_of(parent, id), CB_GETCURSEL, 0, 0));
}

inline DATE date_of(int year, int month, int day, int hour = 0, int minute = 0)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    DATE d = 0;
    SystemTimeToVariantTime(&st, &d);
    return d;
}

// The date a picker shows, at midnight; 0 when it shows none.
inline DATE picker_day(const QWidget* parent, int id)
{
    SYSTEMTIME st{};
    if (SendMessage(item_of(parent, id), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID) return 0;
    return date_of(st.wYear, st.wMonth, st.wDay);
}

inline void set_picker(const QWidget* parent, int id, DATE date)
{
    SYSTEMTIME st{};
    VariantTimeToSystemTime(date, &st);
    SendMessage(item_of(parent, id), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

// Tuesday 2024-03-05 09:07: every sample in the tests is rendered for it.
inline const DATE kSampleNow = date_of(2024, 3, 5, 9, 7);

// A row of every kind (and one of a kind no row knows) with its sample in each page: the set
// page counts the counting kinds with the day of the month, the display page renders every
// pattern as a date pattern.
struct RowSample {
    SHORT kind;
    const char* pattern;
    std::u16string set_page;
    std::u16string display_page;
};
inline const std::vector<RowSample> kRowSamples = {
    {0, "%gggc", u"令和5年度", u"令和5年度"},
    {1, "%ggge年", u"令和6年", u"令和6年"},
    {2, "%mm月", u"3月", u"3月"},
    {3, "%dヶ月", u"5ヶ月", u"05ヶ月"},
    {4, "%ggd", u"上旬", u"上旬"},
    {5, "第%W週", u"第10週", u"第10週"},
    {6, "第%d週", u"第5週", u"第05週"},
    {7, "%mm/%dd", u"3/5", u"3/5"},
    {8, "%m月%d日", u"03月05日", u"03月05日"},
    {9, "%d日", u"5日", u"05日"},
    {10, "%s", u"?????", u"??"},
    {11, "%aa", u"火", u"火"},
    {12, "%H時", u"09時", u"09時"},
    {13, "%H時%M分", u"09時07分", u"09時07分"},
    {20, "%Y", u"2024", u"2024"},
};

// A page in a shown host, its row list read back, and the samples at the fixed clock.
class PageTest : public PresettaTest {
protected:
    using L = presetta::CalRowList;

    void SetUp() override
    {
        PresettaTest::SetUp();
        window_ = std::make_unique<QWidget>();
        window_->resize(700, 500);
        host_ = new platform::ui::PropertyPageHost(window_.get());
        host_->resize(700, 500);
        window_->show();
    }
    void TearDown() override
    {
        host_->close_page();
        window_.reset();
        PresettaTest::TearDown();
    }
    template <typename Page> void open(std::vector<IUnknown*> objects)
    {
        ComPtr<IPropertyPage> page;
        ASSERT_EQ(Page::create_instance(nullptr, IID_IPropertyPage, page.put_void()), S_OK);
        ASSERT_EQ(host_->set_page(page.get(), objects.data(), static_cast<ULONG>(objects.size())), S_OK);
    }

    HWND list() const { return item_of(host_, L::kList); }
    int rows() const { return static_cast<int>(SendMessage(list(), LVM_GETITEMCOUNT, 0, 0)); }
    int selected() const
    {
        return static_cast<int>(SendMessage(list(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }
    std::u16string cell(int row, int column) const
    {
        char16_t buf[300] = {};
        LVITEMW it{};
        it.iSubItem = column;
        it.pszText = buf;
        it.cchTextMax = 300;
        SendMessage(list(), LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
        return buf;
    }
    // Selects the row alone, as a click would.
    void select(int row) const
    {
        LVITEMW it{};
        it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        for (int other = 0; other < rows(); ++other)
            SendMessage(list(), LVM_SETITEMSTATE, static_cast<WPARAM>(other), reinterpret_cast<LPARAM>(&it));
        it.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessage(list(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
    }
    // Clicks a button of the page and runs `step` in the dialog it shows; answers whether a
    // dialog was shown.
    bool click_into(int id, std::function<void(QDialog*)> step)
    {
        bool ran = false;
        when_shown([&](QDialog* d) {
            ran = true;
            step(d);
        });
        click(host_, id);
        return ran;
    }

    presetta::ScopedSampleClock clock_{kSampleNow};
    std::unique_ptr<QWidget> window_;
    platform::ui::PropertyPageHost* host_ = nullptr;
};

}  // namespace presetta_test
