// The organise dialogs of both library kinds, driven offscreen from inside their modal loop:
// preselection, creating, copying, renaming and deleting entries, toggling flags in the editor
// control, Cancel restoring the library, OK answering the chosen name; and the library members
// that run them.
#include <platform/testing/when_shown.h>

#include <QDialog>
#include <QLineEdit>
#include <QTreeWidget>

#include "master_lib.h"
#include "view_fixture.h"

using platform::Bstr;
using platform::ComPtr;
using platform::testing::when_shown;
using namespace calrest_test;

namespace {

// What differs between the kinds: the library, its editor control and where its first flag
// (1 January, or the Sunday of week 0) sits in that control.
struct YearKind {
    using Library = calrest::CYMasterLib;
    // Dialog control id of the editor, used to ask whether it is enabled.
    static constexpr int kEditor = 219;
    // Start of the name the dialog gives a new entry; the number and the closing bracket are
    // appended by numbered().
    static constexpr const char16_t* kPattern = u"年間休日名(";
    // Returns a reference the caller owns. QueryInterface adds it, so the object outlives the
    // local smart pointer. Clearing comes before the flag is set, so the requested flag is what
    // remains.
    static IUnknown* master(bool first_flag)
    {
        auto m = calrest::CYMaster::make();
        m->Clear();
        m->put_IsHoliday(1, 1, first_flag ? 1 : 0);
        IUnknown* unk = nullptr;  // the reference Add takes over
        m->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
        return unk;
    }
    static LONG first_flag(IUnknown* m)
    {
        // The -1 makes a call that stores nothing distinguishable from a flag of 0 or 1.
        LONG v = -1;
        ComPtr<IUnknown>::borrow(m).query<IYMaster>()->get_IsHoliday(1, 1, &v);
        return v;
    }
    // Clicks the first cell as a user would. Selection and current row are dropped first so that
    // an earlier click cannot influence this one, and the click goes to the viewport because that
    // is where Qt item views receive mouse events.
    static void toggle_first(QDialog* d)
    {
        auto* grid = d->findChild<QListWidget*>(QStringLiteral("1013"));
        ASSERT_TRUE(grid);
        grid->clearSelection();
        grid->setCurrentRow(-1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0)).center());
    }
};

struct WeekKind {
    using Library = calrest::CWMasterLib;
    static constexpr int kEditor = 216;
    static constexpr const char16_t* kPattern = u"週間休日名(";
    static IUnknown* master(bool first_flag)
    {
        auto m = calrest::CWMaster::make();
        // The weekday comes first, counted from Sunday as 0, and the week second; Wednesday of
        // week 0 is therefore (3, 0).
        m->put_IsHoliday(0, 0, first_flag ? 1 : 0);
        IUnknown* unk = nullptr;  // the reference Add takes over
        m->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
        return unk;
    }
    static LONG first_flag(IUnknown* m)
    {
        LONG v = -1;
        ComPtr<IUnknown>::borrow(m).query<IWMaster>()->get_IsHoliday(0, 0, &v);
        return v;
    }
    static void toggle_first(QDialog* d)
    {
        // Buttons are found by object name, which is the control id as text. In week 0 the id is
        // 1000 plus the weekday, so 1000 is Sunday and 1003 is Wednesday.
        auto* button = d->findChild<QAbstractButton*>(QStringLiteral("1000"));
        ASSERT_TRUE(button);
        button->click();
    }
};

// The open label editor of the dialog's tree, if any.
QLineEdit* label_editor(QDialog* d)
{
    // Qt creates the inline editor as a descendant of the tree only while a label is being edited,
    // so a null result means that no edit is in progress.
    auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("220"));
    return tree ? tree->findChild<QLineEdit*>() : nullptr;
}

// Runs the same dialog tests for both library kinds, with K supplying whatever differs. Each test
// gets a fresh, empty library, which the dialog edits and the test inspects after it closes.
template <typename K> class OrganiseTest : public CalrestTest {
protected:
    void SetUp() override
    {
        CalrestTest::SetUp();
        lib_ = K::Library::make();
    }
    void add(const char16_t* name, bool first_flag = false)
    {
        // Add takes over the reference that K::master returns, so nothing is released here.
        ASSERT_EQ(lib_->Add(Bstr(name).get(), K::master(first_flag)), S_OK);
    }
    std::vector<std::u16string> names() { return lib_->names(); }
    static std::u16string numbered(int n)
    {
        // The digits are plain ASCII, so widening them one by one is enough; numbered(2) is the
        // pattern followed by "2)".
        const std::string digits = std::to_string(n);
        return std::u16string(K::kPattern) + std::u16string(digits.begin(), digits.end()) + u")";
    }
    LONG flag_of(int position)
    {
        IUnknown* m = nullptr;
        EXPECT_EQ(lib_->FindIndex(static_cast<SHORT>(position), &m), S_OK);
        // A position without an entry gives -1, which matches neither flag value.
        return m ? K::first_flag(m) : -1;
    }
    // Runs DoOrganize with `step` acting on the open dialog; the step must close it.
    HRESULT organise(std::function<void(QDialog*)> step)
    {
        bool ran = false;
        // The step has to be registered before DoOrganize, which does not return until the dialog
        // is closed. Capturing by reference works because the step runs inside that call, while
        // these locals are still alive.
        when_shown([&](QDialog* d) {
            step(d);
            ran = true;
        });
        const HRESULT hr = lib_->DoOrganize(nullptr);
        // Fails the test if no dialog ever appeared, in which case the checks inside the step
        // would have been skipped silently.
        EXPECT_TRUE(ran);
        return hr;
    }

    static QTreeWidget* tree(QDialog* d) { return d->findChild<QTreeWidget*>(QStringLiteral("220")); }
    // The ids used by these tests are 221 to create, 222 to rename, 223 to delete, 224 to copy, 6
    // for OK and IDCANCEL. Pending events are processed after the click so that its effects, such
    // as an opened label editor, are in place for the next action.
    static void press(QDialog* d, int id)
    {
        auto* button = d->findChild<QAbstractButton*>(QString::number(id));
        ASSERT_TRUE(button) << id;
        button->click();
        QApplication::processEvents();
    }
    static std::u16string current_text(QDialog* d)
    {
        QTreeWidgetItem* item = tree(d)->currentItem();
        return item ? item->text(0).toStdU16String() : u"";
    }
    // Selects with a real click, so the dialog's own reaction to a selection change is exercised.
    // The row must exist, and rows are renumbered after a deletion.
    static void select(QDialog* d, int row)
    {
        QTreeWidget* t = tree(d);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->topLevelItem(row)).center());
        QApplication::processEvents();
    }
    // Types a new label into the open label editor and commits it.
    static void type_label(QDialog* d, const char* text)
    {
        auto* editor = label_editor(d);
        ASSERT_TRUE(editor);
        // Selecting everything makes the typed text replace the old label instead of being added
        // to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    static bool editor_enabled(QDialog* d)
    {
        return IsWindowEnabled(GetDlgItem(platform::ui::window_from_widget(d), K::kEditor));
    }

    ComPtr<typename K::Library> lib_;
};

using Kinds = testing::Types<YearKind, WeekKind>;
// Every TYPED_TEST below is run once per kind. Inside them, fixture members need this-> because
// the base class depends on the type parameter.
TYPED_TEST_SUITE(OrganiseTest, Kinds);

TYPED_TEST(OrganiseTest, PreselectsTheDefaultEntryAndOkAnswersItsName)
{
    this->add(u"A");
    this->add(u"B");
    this->lib_->put_Default(Bstr(u"B").get());
    EXPECT_EQ(this->organise([&](QDialog* d) {
        EXPECT_EQ(this->current_text(d), u"B");
        EXPECT_TRUE(this->editor_enabled(d));
        TypeParam::toggle_first(d);  // the editor shows B's master
        this->press(d, 6);
    }),
              S_OK);
    // Both masters start with the flag off. Only B changed, which shows that the editor was bound
    // to the preselected entry and not to the first one.
    EXPECT_EQ(this->flag_of(0), 0);
    EXPECT_EQ(this->flag_of(1), 1);
    EXPECT_EQ(this->lib_->default_name(), u"B");

    // A default name that no entry carries selects and shows the first entry; an entry chosen
    // with the mouse is shown in its turn.
    this->lib_->put_Default(Bstr(u"C").get());
    EXPECT_EQ(this->organise([&](QDialog* d) {
        EXPECT_EQ(this->current_text(d), u"A");
        TypeParam::toggle_first(d);
        this->select(d, 1);
        TypeParam::toggle_first(d);
        this->press(d, 6);
    }),
              S_OK);
    // The flags carry over from the first dialog: A goes from 0 to 1, and B, already 1, goes back
    // to 0. The default becomes B because it was the entry selected at OK.
    EXPECT_EQ(this->flag_of(0), 1);
    EXPECT_EQ(this->flag_of(1), 0);
    EXPECT_EQ(this->lib_->default_name(), u"B");
}

TYPED_TEST(OrganiseTest, CreateInAnEmptyLibraryNamesTheEntryByCountAndEditsItsLabel)
{
    EXPECT_EQ(this->organise([&](QDialog* d) {
        EXPECT_FALSE(this->editor_enabled(d));
        EXPECT_EQ(this->tree(d)->topLevelItemCount(), 0);
        this->press(d, 221);
        EXPECT_TRUE(this->editor_enabled(d));
        // The number is the entry count plus one, so an empty library gives 1.
        EXPECT_EQ(this->current_text(d), this->numbered(1));
        EXPECT_TRUE(label_editor(d)) << "the new label is being edited";
        this->type_label(d, "Kyu");
        this->press(d, 6);
    }),
              S_OK);
    EXPECT_EQ(this->names(), std::vector<std::u16string>{u"Kyu"});
    EXPECT_EQ(this->lib_->default_name(), u"Kyu");
}

// Two entries minus one leaves one, so the new entry is numbered 2 although that name is already
// taken. Names in a library may therefore repeat and cannot serve as unique keys.
TYPED_TEST(OrganiseTest, CreateAfterDeleteTakesCountPlusOne)
{
    this->add(this->numbered(1).c_str());
    this->add(this->numbered(2).c_str());
    this->organise([&](QDialog* d) {
        this->select(d, 0);
        this->press(d, 223);
        this->press(d, 221);
        // Escape ends the label edit and keeps the proposed name.
        QTest::keyClick(label_editor(d), Qt::Key_Escape);
        this->press(d, 6);
    });
    EXPECT_EQ(this->names(), (std::vector<std::u16string>{this->numbered(2), this->numbered(2)}));
}

TYPED_TEST(OrganiseTest, CopyNamesTheNewEntryByCountAndKeepsTheFlags)
{
    this->add(u"X", true);
    this->organise([&](QDialog* d) {
        // No selection is needed first, because the only entry is preselected. The copy becomes
        // the second entry and so is numbered 2.
        this->press(d, 224);
        QTest::keyClick(label_editor(d), Qt::Key_Escape);
        this->press(d, 6);
    });
    EXPECT_EQ(this->names(), (std::vector<std::u16string>{u"X", this->numbered(2)}));
    EXPECT_EQ(this->flag_of(1), 1);
    IUnknown* original = nullptr;
    IUnknown* copy = nullptr;
    this->lib_->FindIndex(0, &original);
    this->lib_->FindIndex(1, &copy);
    // The copy must be a separate object; with a shared master, editing one entry would change the
    // other.
    EXPECT_NE(original, copy);
}

TYPED_TEST(OrganiseTest, RenameAfterDeleteRenamesTheEntryThatWasThird)
{
    this->add(u"one");
    this->add(u"two");
    this->add(u"three");
    this->organise([&](QDialog* d) {
        this->select(d, 0);
        this->press(d, 223);
        ASSERT_EQ(this->tree(d)->topLevelItemCount(), 2);
        // After the deletion, row 1 shows "three", which began at index 2. A dialog that kept
        // using the original positions would rename the wrong entry or none.
        this->select(d, 1);
        this->press(d, 222);
        this->type_label(d, "last");
        this->press(d, 6);
    });
    EXPECT_EQ(this->names(), (std::vector<std::u16string>{u"two", u"last"}));
}

TYPED_TEST(OrganiseTest, CancelRestoresNamesFlagsAndEntries)
{
    this->add(u"A");
    this->add(u"B");
    this->lib_->put_Default(Bstr(u"A").get());
    EXPECT_EQ(this->organise([&](QDialog* d) {
        // Touches each thing Cancel has to undo: A's name, A's flag, the presence of B, and a
        // newly created entry whose label is still being edited when Cancel is pressed.
        this->press(d, 222);
        this->type_label(d, "renamed");
        TypeParam::toggle_first(d);
        this->select(d, 1);
        this->press(d, 223);
        this->press(d, 221);
        this->press(d, IDCANCEL);
    }),
              S_FALSE);
    EXPECT_EQ(this->names(), (std::vector<std::u16string>{u"A", u"B"}));
    // The flag was switched on in the dialog, so 0 here shows that the contents of the masters are
    // restored along with the list of names.
    EXPECT_EQ(this->flag_of(0), 0);
    EXPECT_EQ(this->lib_->default_name(), u"A");
}

// ---- the library members ------------------------------------------------------------------

using OrganiseMembers = CalrestTest;

TEST_F(OrganiseMembers, FileLibraryIsWrittenAfterOkAndReadByTheNextRun)
{
    const std::u16string path = path16("week.hol");
    auto lib = calrest::CWMasterLib::make();
    when_shown([](QDialog* d) {
        d->findChild<QAbstractButton*>(QStringLiteral("221"))->click();
        QApplication::processEvents();
        d->findChild<QAbstractButton*>(QStringLiteral("1003"))->click();  // Wednesday of week 0
        d->findChild<QAbstractButton*>(QStringLiteral("6"))->click();
    });
    EXPECT_EQ(lib->DoOrganizeDlg(nullptr, Bstr(path).get()), S_OK);
    EXPECT_EQ(lib->default_name(), u"週間休日名(1)");
    // Cleared so that the check for no messages further down covers the second run alone.
    ui_->boxes.clear();  // the missing file was reported

    // A new library object starts empty, so whatever its dialog shows can only have come from the
    // file.
    auto again = calrest::CWMasterLib::make();
    std::vector<std::u16string> seen;
    when_shown([&](QDialog* d) {
        auto* t = d->findChild<QTreeWidget*>(QStringLiteral("220"));
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            seen.push_back(t->topLevelItem(i)->text(0).toStdU16String());
        d->findChild<QAbstractButton*>(QString::number(IDCANCEL))->click();
    });
    EXPECT_EQ(again->DoOrganizeDlg(nullptr, Bstr(path).get()), S_FALSE);
    EXPECT_EQ(seen, std::vector<std::u16string>{u"週間休日名(1)"});
    // Cancel goes back to the state after the file was read, not to the empty library from before
    // the call, so the loaded entry is still there.
    ASSERT_EQ(again->names().size(), 1u);
    LONG wednesday = 0;
    ComPtr<IUnknown>(again->masters()[0]).query<IWMaster>()->get_IsHoliday(3, 0, &wednesday);
    EXPECT_EQ(wednesday, 1);
    EXPECT_TRUE(ui_->boxes.empty());

    // A file that cannot be written after OK is answered with the failure.
    const std::u16string unwritable = path16("no-such-folder/week.hol");
    when_shown([](QDialog* d) { d->findChild<QAbstractButton*>(QStringLiteral("6"))->click(); });
    EXPECT_EQ(again->DoOrganizeDlg(nullptr, Bstr(unwritable).get()), E_FAIL);
    // No step is registered for this call: a null path has to be refused before a dialog opens.
    EXPECT_EQ(again->DoOrganizeDlg(nullptr, nullptr), E_INVALIDARG);
}

TEST_F(OrganiseMembers, DefaultsLibraryIsSavedBeforeTheChosenNameIsStored)
{
    // Points the defaults at a document belonging to this test. The wrapper is needed because a
    // fatal check inside a helper ends only the helper, not the test calling it.
    ASSERT_NO_FATAL_FAILURE(name_defaults_file("<dataRoot/>"));
    auto lib = calrest::CYMasterLib::make();
    lib->Add(Bstr(u"A").get(), YearKind::master(false));
    lib->Add(Bstr(u"B").get(), YearKind::master(false));
    lib->put_Default(Bstr(u"A").get());
    ASSERT_EQ(lib->SaveDefault(nullptr), S_OK);

    // Nothing is added to this library, so the second row clicked below exists only if the call
    // has loaded the saved defaults first.
    auto organised = calrest::CYMasterLib::make();
    when_shown([](QDialog* d) {
        auto* t = d->findChild<QTreeWidget*>(QStringLiteral("220"));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->topLevelItem(1)).center());
        d->findChild<QAbstractButton*>(QStringLiteral("6"))->click();
    });
    EXPECT_EQ(organised->DoOrganizeFromReg(nullptr, nullptr), S_OK);
    // The new choice is held in memory only. The document was written while A was still the
    // default, which the separate load below confirms.
    EXPECT_EQ(organised->default_name(), u"B");
    auto saved = calrest::CYMasterLib::make();
    ASSERT_EQ(saved->LoadDefault(nullptr), S_OK);
    EXPECT_EQ(saved->default_name(), u"A") << "the document keeps the name from before the dialog";
    EXPECT_EQ(saved->names(), (std::vector<std::u16string>{u"A", u"B"}));
}

TEST_F(OrganiseMembers, OkOverAnEmptyLibraryChoosesTheEmptyName)
{
    auto lib = calrest::CWMasterLib::make();
    // Starting from a name that is not empty proves that OK really overwrites it when there is no
    // entry to select.
    lib->put_Default(Bstr(u"Z").get());
    when_shown([](QDialog* d) { d->findChild<QAbstractButton*>(QStringLiteral("6"))->click(); });
    EXPECT_EQ(lib->DoOrganize(nullptr), S_OK);
    EXPECT_EQ(lib->default_name(), u"");
}

TEST_F(OrganiseMembers, CancelAnswersFalseAndKeepsTheDefaultName)
{
    auto lib = calrest::CYMasterLib::make();
    lib->Add(Bstr(u"A").get(), YearKind::master(false));
    // No entry is called Z, so the dialog preselects A. Keeping Z afterwards shows that a
    // preselection alone does not change the stored name.
    lib->put_Default(Bstr(u"Z").get());
    when_shown([](QDialog* d) { d->reject(); });
    EXPECT_EQ(lib->DoOrganize(nullptr), S_FALSE);
    EXPECT_EQ(lib->default_name(), u"Z");
}

}  // namespace
