// Adding a search or a tool through the helper's dialogs, the file-open dialog's filters and the
// file-choice dialog with its history in the registry, driven as the user drives them.
#include <platform/registry/registry.h>
#include <platform/testing/shared_file.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/ime.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QApplication>

#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <shellmate/favorites.h>

#include "dialogs.h"
#include "helper_fixture.h"
#include "shell_helper.h"
#include "shellmate_strings.h"

namespace {

using shellmate::CAddEntryDlg;
using shellmate::CSelectFileDlg;

// Drives a shown dialog without owning it. Controls are found by object name, which must be the
// control id in decimal. The ASSERTs in press() and set() leave only the helper itself, so after a
// missing control the calling step still runs on, with the failure recorded.
struct Driver {
    QDialog* dialog;
    QLineEdit* edit(int id) const { return dialog->findChild<QLineEdit*>(QString::number(id)); }
    QTreeWidget* tree() const { return dialog->findChild<QTreeWidget*>(QString::number(CAddEntryDlg::kFolderTree)); }
    // Null on a dialog without the combo box, which items() allows for.
    QComboBox* combo() const { return dialog->findChild<QComboBox*>(QString::number(CSelectFileDlg::kCombo)); }
    void press(int id) const
    {
        auto* b = dialog->findChild<QPushButton*>(QString::number(id));
        ASSERT_TRUE(b) << id;
        b->click();
    }
    void set(int id, const QString& text) const
    {
        QLineEdit* e = edit(id);
        ASSERT_TRUE(e) << id;
        e->setText(text);
    }
    QStringList items() const
    {
        QStringList out;
        // combo() is asked before each count, so a dialog without the combo gives an empty list
        // rather than a crash.
        for (int i = 0; combo() && i < combo()->count(); ++i)
            out << combo()->itemText(i);
        return out;
    }
};

}  // namespace

// Each test hands over a step first and makes the blocking helper call second; the step then plays
// the user while the dialog is up. Names, tokens and buttons go in through the real controls, and
// the result is read back from the disk, the recorded boxes or the registry.
class AddDialogsTest : public shellmate_test::ShellHelperTest {
protected:
    void SetUp() override
    {
        ShellHelperTest::SetUp();
        shellmate_test::settle_modal_loops();
        platform::Bstr searches(u"VeltaSearches"), tools(u"VeltaTools");
        // Both folder names are set before any dialog opens; the paths below home/ that the tests
        // read, such as home/VeltaSearches, depend on them.
        ASSERT_EQ(helper_->put_SearchDirectory(searches.get()), S_OK);
        ASSERT_EQ(helper_->put_ToolDirectory(tools.get()), S_OK);
    }
    // Runs `step` on the dialog the call shows; answers whether it showed.
    bool on_dialog(std::function<void(Driver&)> step)
    {
        // Cleared on each call, so that a dialog shown earlier in the same test cannot make a
        // later expectation on shown_ pass.
        shown_ = false;
        // This only registers the step; it runs later, inside the helper call that opens the
        // dialog. The callback holds its own copy of the step because on_dialog() has returned by
        // then.
        platform::testing::when_shown([this, step](QDialog* d) {
            shown_ = true;
            Driver driver{d};
            step(driver);
        });
        return true;
    }
    HRESULT add_search(const char16_t* address, const char16_t* title, std::function<void(Driver&)> step)
    {
        // Must come before AddSearch(), which does not return until the dialog is closed.
        on_dialog(std::move(step));
        platform::Bstr url(address);
        VARIANT name;
        VariantInit(&name);
        name.vt = VT_BSTR;
        // detach() hands the string over to the VARIANT, and VariantClear() below frees it.
        // Keeping it in a Bstr as well would free it twice.
        name.bstrVal = platform::Bstr(title).detach();
        const HRESULT hr = helper_->AddSearch(url.get(), &name, nullptr);
        VariantClear(&name);
        return hr;
    }
    QByteArray file(const QString& rel) const
    {
        QFile f(QString::fromStdU16String(folders_.at(rel)));
        // A file that cannot be opened reads as "<missing>", so a comparison tells it from a file
        // that is there but empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList files(const QString& rel) const
    {
        const QString root = QString::fromStdU16String(folders_.at(rel));
        QStringList out;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(root).relativeFilePath(it.next());
        // QDirIterator promises no order, so the paths are sorted to compare the same on every
        // file system.
        out.sort();
        return out;
    }

    // Declared before scoped_ui_, which is initialised from it: members are built in declaration
    // order and destroyed in reverse.
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_ui_{ui_};
    bool shown_ = false;
};

TEST_F(AddDialogsTest, ASearchIsFiledWithItsParameterInTheChosenFolder)
{
    folders_.folder("home/VeltaSearches/Maps");
    platform::Bstr d(u"名称"), t(u"%NAME%");
    // The added parameter becomes the first item of the parameter menu, ahead of the built-in
    // run-time input; the second half of the test picks both by id.
    ASSERT_EQ(helper_->AddParamMenu(d.get(), t.get()), S_OK);

    // The root selected and an empty parameter: the address ends in the bare mark.
    EXPECT_EQ(add_search(u"https://example.org/find?q=", u"百科", [](Driver& d) {
                  EXPECT_EQ(d.dialog->windowTitle(), QStringLiteral("検索の追加"));
                  EXPECT_EQ(d.edit(CAddEntryDlg::kCommandEdit)->text(), QStringLiteral("https://example.org/find?q="));
                  EXPECT_EQ(d.edit(CAddEntryDlg::kNameEdit)->text(), QStringLiteral("百科"));
                  ASSERT_EQ(d.tree()->topLevelItemCount(), 1);
                  EXPECT_EQ(d.tree()->topLevelItem(0)->text(0), QStringLiteral("VeltaSearches"));
                  EXPECT_EQ(d.tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("Maps"));
                  // OK ends the modal loop. Without it, or Cancel, AddSearch() would not return to
                  // the test.
                  d.press(IDOK);
              }),
              S_OK);
    EXPECT_TRUE(shown_);
    // The file holds the address, the mark "?P=" and then the parameter. With an empty parameter,
    // "find?q=" becomes "find?q=?P=" and the mark is still written.
    EXPECT_EQ(file("home/VeltaSearches/百科.url"), "[InternetShortcut]\r\nURL=https://example.org/find?q=?P=\r\n");

    // "<<" appends the token after the tab of the chosen item; a new folder goes below the
    // selected one and takes the entry.
    ui_->menu_choices = {UINT(shellmate::kFirstParamId), UINT(shellmate::kFirstParamId + 1)};
    EXPECT_EQ(add_search(u"https://maps.example.org/?q=", u"地図", [](Driver& d) {
                  d.set(CAddEntryDlg::kParamEdit, QStringLiteral("x"));
                  // Each press takes the next of the two queued menu choices: "x" grows to
                  // "x%NAME%" and then to "x%NAME%%INP%". The text already typed is kept.
                  d.press(CAddEntryDlg::kParamMenu);
                  d.press(CAddEntryDlg::kParamMenu);
                  EXPECT_EQ(d.edit(CAddEntryDlg::kParamEdit)->text(), QStringLiteral("x%NAME%%INP%"));
                  // Selecting Maps first decides where the new folder goes; with the root selected
                  // it would be made beside Maps.
                  d.tree()->setCurrentItem(d.tree()->topLevelItem(0)->child(0));
                  // Registered before the button is pressed, since the press opens a second modal
                  // dialog on top of the first. Matching by title keeps the step off the outer
                  // dialog.
                  shellmate_test::when_titled(QStringLiteral("新規フォルダの作成"), [](QDialog* nd) {
                      // The slash is replaced by an underscore, so "駅/周辺" makes the one folder
                      // "駅_周辺" and not two nested ones.
                      Driver{nd}.set(shellmate::CNewFolderDlg::kNameEdit, QStringLiteral("駅/周辺"));
                      Driver{nd}.press(IDOK);
                  });
                  d.press(CAddEntryDlg::kNewFolder);
                  // The new folder becomes the current item, and OK files the entry in whichever
                  // item is current.
                  ASSERT_TRUE(d.tree()->currentItem());
                  EXPECT_EQ(d.tree()->currentItem()->text(0), QStringLiteral("駅_周辺"));
                  d.press(IDOK);
              }),
              S_OK);
    ASSERT_EQ(ui_->menus.size(), 2u);
    EXPECT_EQ(ui_->menus[0].back(), u"実行時入力\t%INP%");
    EXPECT_EQ(file("home/VeltaSearches/Maps/駅_周辺/地図.url"),
              "[InternetShortcut]\r\nURL=https://maps.example.org/?q=?P=x%NAME%%INP%\r\n");
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(AddDialogsTest, NamesThatLeaveNothingAreRefusedAndAFailedWriteIsShownAndAnswered)
{
    // A name or a new folder that leaves nothing usable: a message, and the dialog stays.
    EXPECT_EQ(add_search(u"https://example.org/", u"..", [](Driver& d) {
                  // The title ".." came in through AddSearch() and stands in the name field. OK
                  // refuses it with the first recorded box and leaves the dialog open for another
                  // try.
                  d.press(IDOK);
                  EXPECT_TRUE(d.dialog->isVisible());
                  shellmate_test::when_titled(QStringLiteral("新規フォルダの作成"), [](QDialog* nd) {
                      Driver{nd}.set(shellmate::CNewFolderDlg::kNameEdit, QStringLiteral(" .. "));
                      Driver{nd}.press(IDOK);
                  });
                  d.press(CAddEntryDlg::kNewFolder);
                  // The refused folder name must add nothing to the tree, and files() below checks
                  // that no entry reached the disk either.
                  EXPECT_EQ(d.tree()->topLevelItem(0)->childCount(), 0);
                  // Cancelling ends the loop and AddSearch() still answers S_OK, unlike
                  // SelectFile() and CopyFavorites(), which answer S_FALSE.
                  d.press(IDCANCEL);
              }),
              S_OK);
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[0].text, shellmate::strings::kNameMissing);
    EXPECT_EQ(ui_->boxes[1].text, shellmate::strings::kFolderNameMissing);
    EXPECT_TRUE(files("home/VeltaSearches").isEmpty());

    // Something in the way of the entry file: replacing it fails, which is shown and answered.
    folders_.folder("home/VeltaSearches/x.url");
    ui_->boxes.clear();
    // The one queued answer goes to the first box, about replacing what is there. The write then
    // fails because x.url is a folder, so the failure message is the second box.
    ui_->answers = {IDYES};
    EXPECT_EQ(add_search(u"https://example.org/", u"x", [](Driver& d) { d.press(IDOK); }), E_FAIL);
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[1].text, u"「x.url」を書き込めませんでした。");
    EXPECT_EQ(ui_->boxes[1].caption, shellmate::strings::kErrorCaption);
}

TEST_F(AddDialogsTest, AToolIsWrittenWithItsProgramArgumentsAndWorkingFolder)
{
    ui_->file_answers = {{u"/usr/bin/editor"}};
    // The tool list has programs as filter 5, which moves "all files" from 6 to 7. With that
    // filter no extension is added, so "/usr/bin/editor" comes back unchanged.
    ui_->filter_answers = {7};  // all files
    // "ファイルパス", "現在のディレクトリ" (no token: a beep), then "ファイルディレクトリ" for the folder.
    ui_->menu_choices = {33216, 33222, 33219};
    on_dialog([](Driver& d) {
        EXPECT_EQ(d.dialog->windowTitle(), QStringLiteral("ツールの追加"));
        // The name is Japanese text; the command is typed in Latin letters.
        for (const auto& [field, open] : {std::pair{CAddEntryDlg::kNameEdit, TRUE}, std::pair{CAddEntryDlg::kCommandEdit, FALSE}}) {
            d.edit(field)->setFocus();
            // The input method's state follows the focus, so pending events are delivered before
            // it is read.
            QApplication::processEvents();
            const HWND edit = platform::ui::window_from_widget(d.edit(field));
            EXPECT_EQ(ImmGetOpenStatus(ImmGetContext(edit)), open) << field;
        }
        d.press(CAddEntryDlg::kBrowse);
        EXPECT_EQ(d.edit(CAddEntryDlg::kCommandEdit)->text(), QStringLiteral("/usr/bin/editor"));
        d.set(CAddEntryDlg::kNameEdit, QStringLiteral("編集"));
        d.set(CAddEntryDlg::kParamEdit, QStringLiteral("-n "));
        // The first press appends "&P" to "-n ". The second picks the item without a token: it
        // beeps and leaves the field alone, so the file gets "Arguments=-n &P".
        d.press(CAddEntryDlg::kParamMenu);
        d.press(CAddEntryDlg::kParamMenu);
        // Takes the third queued choice, which puts "&D" into the working folder field.
        d.press(CAddEntryDlg::kWorkDirMenu);
        d.press(IDOK);
    });
    EXPECT_EQ(helper_->AddTool(), S_OK);
    EXPECT_TRUE(shown_);
    EXPECT_EQ(ui_->beeps.size(), 1u);
    ASSERT_EQ(ui_->file_dialogs.size(), 1u);
    EXPECT_EQ(ui_->file_dialogs[0].title, u"ファイルの選択");
    EXPECT_EQ(file("home/VeltaTools/編集.tool"),
              "[Tool]\r\nProgram=/usr/bin/editor\r\nArguments=-n &P\r\nWorkingDirectory=&D\r\n");
    // The menu lists it with its answer.
    ASSERT_EQ(helper_->CreateToolMenu(reinterpret_cast<LONG_PTR>(menu_)), S_OK);
    // The menu text is the file's name without ".tool", and this single tool gets the command id
    // 3968.
    EXPECT_EQ(shellmate_test::describe_menu(menu_), "編集=3968");

    // Without a command there is nothing to write: refused.
    on_dialog([](Driver& d) {
        d.set(CAddEntryDlg::kNameEdit, QStringLiteral("空"));
        d.press(IDOK);
        EXPECT_TRUE(d.dialog->isVisible());
        d.press(IDCANCEL);
    });
    // Emptied just before the call, so that the count of one covers only this refusal. AddTool()
    // answers S_OK here too, although the dialog is cancelled in the end.
    ui_->boxes.clear();
    EXPECT_EQ(helper_->AddTool(), S_OK);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, shellmate::strings::kCommandMissing);
    EXPECT_EQ(files("home/VeltaTools"), QStringList{QStringLiteral("編集.tool")});
}

TEST(FileOpenFilterTest, TheChosenFiltersExtensionIsAppendedUnlessThePathEndsInIt)
{
    // Each filter is a label and its patterns parted by bars, with one more bar closing the list.
    // The position in this list, counted from 1, is the index the cases below use.
    EXPECT_EQ(shellmate::FileOpenFilter(shellmate::kOpenFilters),
              u"テキストファイル(*.txt)|*.txt|CSVファイル(*.csv)|*.csv|ＸＭＬファイル(*.xml)|*.xml|"
              u"ＶＥＬＴＡファイル(*.prj)|*.prj|HTMLファイル(*.htm;*.html;*.htx)|*.htm;*.html;*.htx|"
              u"全てのファイル(*.*)|*||");
    // Only the first pattern of the chosen filter counts, compared without regard to case.
    // "NOTES.TXT" already ends in ".txt" and stays, while "page.html" under filter 5 lacks ".htm"
    // and becomes "page.html.htm". An index outside the list adds nothing.
    const struct {
        unsigned mask;
        int index;
        const char16_t* chosen;
        const char16_t* answer;
    } cases[] = {
        {shellmate::kOpenFilters, 1, u"/tmp/notes", u"/tmp/notes.txt"},
        {shellmate::kOpenFilters, 1, u"/tmp/NOTES.TXT", u"/tmp/NOTES.TXT"},
        {shellmate::kOpenFilters, 5, u"/tmp/page.html", u"/tmp/page.html.htm"},
        {shellmate::kOpenFilters, 5, u"/tmp/page.htm", u"/tmp/page.htm"},
        {shellmate::kOpenFilters, 6, u"/tmp/notes", u"/tmp/notes"},       // all files
        {shellmate::kToolFilters, 5, u"/tmp/run", u"/tmp/run.exe"},        // programs only with the tools
        {shellmate::kToolFilters, 9, u"/tmp/run", u"/tmp/run"},            // outside the list
    };
    // This test has no fixture, so it installs its own recording service; without one the calls
    // would not get the queued answers.
    auto ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped(ui);
    for (const auto& c : cases) {
        ui->file_answers = {{c.chosen}};
        ui->filter_answers = {c.index};
        // The string goes in as the starting path and comes back as the chosen one, so it is set
        // anew for each case.
        std::u16string path = u"/start";
        ASSERT_TRUE(shellmate::ShowFileOpenDialog(nullptr, c.mask, path));
        EXPECT_EQ(path, c.answer) << QString::fromStdU16String(c.chosen).toStdString() << " " << c.index;
    }
    EXPECT_EQ(ui->file_dialogs.back().initial, u"/start");
    std::u16string path = u"/start";
    // The queued answers are used up, which counts as Cancel: the call answers false and leaves
    // the path as it was.
    EXPECT_FALSE(shellmate::ShowFileOpenDialog(nullptr, shellmate::kOpenFilters, path));
    EXPECT_EQ(path, u"/start");
}

// ---- the file-choice dialog ----

class SelectFileTest : public AddDialogsTest {
protected:
    static constexpr char16_t kKey[] = u"Software\\ShellmateTest\\Select";
    void SetUp() override
    {
        AddDialogsTest::SetUp();
        // Removed before the test as well as after it, because a run that was cut short could
        // leave a history behind and the first test needs the key to be absent.
        RegDeleteTree(HKEY_CURRENT_USER, u"Software\\ShellmateTest");
        platform::Bstr key(kKey);
        ASSERT_EQ(helper_->put_RegKey(key.get()), S_OK);
    }
    void TearDown() override
    {
        RegDeleteTree(HKEY_CURRENT_USER, u"Software\\ShellmateTest");
        AddDialogsTest::TearDown();
    }
    HRESULT select(std::function<void(Driver&)> step, std::u16string* text = nullptr)
    {
        on_dialog(std::move(step));
        BSTR chosen = nullptr;
        const HRESULT hr = helper_->SelectFile(nullptr, &chosen);
        // The text is copied before the string is freed. SysFreeString() accepts null, so a call
        // that set no text needs no special case.
        if (text) *text = platform::bstr_view(chosen);
        SysFreeString(chosen);
        return hr;
    }
    // The stored history: "Count" and the entries it counts.
    std::vector<std::u16string> stored() const
    {
        platform::RegKey key;
        // Failures come back as marker texts, so a comparison shows whether the key or the count
        // was missing.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, (std::u16string(kKey) + u"\\OpenURL").c_str(), 0, KEY_READ, key.put()) !=
            ERROR_SUCCESS)
            return {u"<no key>"};
        DWORD count = 0, size = sizeof count;
        if (RegQueryValueEx(key.get(), u"Count", nullptr, nullptr, reinterpret_cast<LPBYTE>(&count), &size) !=
            ERROR_SUCCESS)
            return {u"<no count>"};
        std::vector<std::u16string> out;
        // Entries are named from URL1 up to URL followed by the count. One that cannot be read is
        // left out here, whereas ReadHistory() may give an empty text for it.
        for (DWORD n = 1; n <= count; ++n) {
            char16_t text[4096] = {};
            // RegQueryValueEx() overwrites the size with what it read, so it is set to the full
            // buffer again for each entry.
            DWORD bytes = sizeof text;
            const std::u16string name = u"URL" + QString::number(n).toStdU16String();
            if (RegQueryValueEx(key.get(), name.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &bytes) ==
                ERROR_SUCCESS)
                out.emplace_back(text);
        }
        return out;
    }
};

TEST_F(SelectFileTest, TheHistoryIsCreatedOnFirstOkAndKeepsEachTextOnceWhateverItsCase)
{
    // A key that is not there yet: said once; OK with a typed text makes it with one entry.
    std::u16string text;
    EXPECT_EQ(select(
                  [](Driver& d) {
                      EXPECT_EQ(d.dialog->windowTitle(), QStringLiteral("ファイルを開く"));
                      EXPECT_TRUE(d.items().isEmpty());
                      d.combo()->setEditText(QStringLiteral("https://example.org/工程"));
                      d.press(IDOK);
                  },
                  &text),
              S_OK);
    EXPECT_EQ(text, u"https://example.org/工程");
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"サブキー<Software\\ShellmateTest\\Select>がオープンできません");
    EXPECT_EQ(stored(), std::vector<std::u16string>{u"https://example.org/工程"});

    // Read back without a message; the same text in other case is not added again; a text no
    // Japanese code page holds is kept as typed.
    ui_->boxes.clear();
    // Korean letters plus a character outside the basic plane, which takes two UTF-16 units; both
    // must survive the way to the registry and back.
    const QString hangul = QStringLiteral("/home/문서/\U0001F4C5.txt");
    EXPECT_EQ(select([](Driver& d) {
                  EXPECT_EQ(d.items(), QStringList{QStringLiteral("https://example.org/工程")});
                  d.combo()->setEditText(QStringLiteral("HTTPS://EXAMPLE.ORG/工程"));
                  d.press(IDOK);
              }),
              S_OK);
    EXPECT_EQ(select([&hangul](Driver& d) {
                  d.combo()->setEditText(hangul);
                  d.press(IDOK);
              }),
              S_OK);
    EXPECT_TRUE(ui_->boxes.empty());
    // The upper-case address added nothing and did not replace the first spelling. New texts go to
    // the end, so the oldest comes first.
    EXPECT_EQ(stored(), (std::vector<std::u16string>{u"https://example.org/工程", hangul.toStdU16String()}));

    // Clear empties the list only: Cancel after it leaves the history; OK after it stores what
    // is typed, alone.
    ui_->answers = {IDYES};
    // The queued IDYES confirms the clearing. Only the dialog's list is emptied at that point; the
    // registry is written on OK, which is why Cancel still finds both entries.
    EXPECT_EQ(select([](Driver& d) {
                  d.press(CSelectFileDlg::kClear);
                  EXPECT_TRUE(d.items().isEmpty());
                  d.press(IDCANCEL);
              }),
              S_FALSE);
    EXPECT_EQ(ui_->boxes.back().text, u"リストに保存されている履歴を すべて削除します。\n操作を続けますか？");
    EXPECT_EQ(stored().size(), 2u);
    ui_->answers = {IDYES};
    EXPECT_EQ(select([](Driver& d) {
                  d.press(CSelectFileDlg::kClear);
                  d.combo()->setEditText(QStringLiteral("/tmp/a.csv"));
                  d.press(IDOK);
              }),
              S_OK);
    // stored() reads no further than Count, so a value left over beyond the count would not show
    // here.
    EXPECT_EQ(stored(), std::vector<std::u16string>{u"/tmp/a.csv"});
    // Without a place for the result the call is refused; no step is registered because no dialog
    // is expected.
    EXPECT_EQ(helper_->SelectFile(nullptr, nullptr), E_POINTER);
}

TEST_F(SelectFileTest, AKeyWithoutTheHistorySaysSoOnceAndUnreadableEntriesComeBackEmpty)
{
    // The key is there but holds no history yet: the missing count is said once.
    platform::RegKey key;
    // Only the key itself is made, without its OpenURL subkey, so the message names the missing
    // Count and not the key as in the test before.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(select([](Driver& d) { d.press(IDCANCEL); }), S_FALSE);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"整数値<Count>が取得できません");

    // Entries: a number, a text too long, a missing one and a huge count.
    platform::RegKey history;
    ASSERT_EQ(RegCreateKeyEx(key.get(), u"OpenURL", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, history.put(), nullptr),
              ERROR_SUCCESS);
    // The largest DWORD as the count: reading must end after the entries that are there instead of
    // trying some four billion names.
    const DWORD count = 0xFFFFFFFF, number = 7;
    RegSetValueEx(history.get(), u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
    const std::u16string first = u"/tmp/first", too_long(2048, u'a');
    // The size of a REG_SZ value is given in bytes and includes the closing null, hence one more
    // unit, times two.
    RegSetValueEx(history.get(), u"URL1", 0, REG_SZ, reinterpret_cast<const BYTE*>(first.c_str()),
                  static_cast<DWORD>((first.size() + 1) * 2));
    // Right name, wrong type: a number where a text is expected reads as an empty entry and is
    // reported.
    RegSetValueEx(history.get(), u"URL2", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegSetValueEx(history.get(), u"URL4", 0, REG_SZ, reinterpret_cast<const BYTE*>(too_long.c_str()),
                  static_cast<DWORD>((too_long.size() + 1) * 2));
    // "URL07" is not the name of entry 7, which would be "URL7", so it must not turn up in the
    // result.
    RegSetValueEx(history.get(), u"URL07", 0, REG_SZ, reinterpret_cast<const BYTE*>(first.c_str()),
                  static_cast<DWORD>((first.size() + 1) * 2));
    ui_->boxes.clear();
    // URL1 is read, URL2 and URL4 come back empty with a message each, and the absent URL3 is
    // passed over without an entry or a message: three entries, two boxes.
    EXPECT_EQ(shellmate::ReadHistory(key.get()), (std::vector<std::u16string>{u"/tmp/first", u"", u""}));
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[0].text, u"文字列値<URL2>が取得できません");
    EXPECT_EQ(ui_->boxes[1].text, u"文字列値<URL4>が取得できません");
}

TEST_F(AddDialogsTest, TheFavouritesAreExportedAsABookmarksFileWhereTheUserChooses)
{
    // The names and the address carry &, quotes and angle brackets, so the export has to escape
    // both the visible text and the HREF value.
    shortcut("home/VeltaFavorites/工程 & 計画/a.url", "https://example.org/a?x=1&y=\"2\"");
    shortcut("home/VeltaFavorites/<b>.url", "https://example.org/b");
    folders_.folder("home/out");
    const std::u16string target = folders_.at("home/out/bookmarks");

    // The save dialog proposes a name and adds the extension to one typed without it.
    ui_->file_answers = {{target}};
    EXPECT_EQ(helper_->CopyFavorites(), S_OK);
    ASSERT_EQ(ui_->file_dialogs.size(), 1u);
    EXPECT_EQ(ui_->file_dialogs[0].kind, platform::ui::FileDialogRequest::Kind::save);
    // Folders come before shortcuts, each level is indented by four more spaces, and a folder's
    // entries stand in a list of their own below its heading.
    EXPECT_EQ(file("home/out/bookmarks.htm"),
              "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
              "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
              "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
              "    <DT><H3>工程 &amp; 計画</H3>\n"
              "    <DL><p>\n"
              "        <DT><A HREF=\"https://example.org/a?x=1&amp;y=&quot;2&quot;\">a</A>\n"
              "    </DL><p>\n"
              "    <DT><A HREF=\"https://example.org/b\">&lt;b&gt;</A>\n"
              "</DL><p>\n");
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"お気に入りが正しくコピーされました");

    // Cancelled: nothing; a file that cannot be written: said, and answered as a failure.
    EXPECT_EQ(helper_->CopyFavorites(), S_FALSE);
    // A folder takes the place of the file. Its name already ends in ".htm", so nothing is
    // appended and the write meets the folder itself.
    folders_.folder("home/out/taken.htm");
    ui_->file_answers = {{folders_.at("home/out/taken.htm")}};
    EXPECT_EQ(helper_->CopyFavorites(), E_FAIL);
    // One box from the successful export and one from this failure; the cancelled call in between
    // added none.
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[1].text, u"「taken.htm」を書き込めませんでした。");

    // Chosen over a file shared under a second name (another user's, as the superuser): the one
    // file under both names, its owner and permissions kept.
    const std::u16string shared_path = folders_.at("home/out/共有.htm");
    // Created with old content before the export, so the save has an existing file to write over.
    platform::testing::SharedFile shared(QFile::encodeName(QString::fromStdU16String(shared_path)).toStdString(),
                                         "<!DOCTYPE old>\n");
    ui_->file_answers = {{shared_path}};
    EXPECT_EQ(helper_->CopyFavorites(), S_OK);
    // expect_kept() gives back the file's content. The favourites have not changed since the first
    // export, so the two files must match byte for byte.
    EXPECT_EQ(shared.expect_kept(), file("home/out/bookmarks.htm").toStdString());
}
