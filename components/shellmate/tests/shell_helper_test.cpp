// The shell helper, created by class identifier from the build's registry, on temporary list
// folders: the menus list the user's entries then all users', numbered as the pages number them,
// a search's address and parameter come apart at the mark, the list folders stay below the home
// folder, the parameter dialog answers what was typed, and adding a page files a shortcut where
// the user chose.
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <shellmate/favorites.h>
#include <shellmate/shellmate.h>

#include "favorites_test_support.h"
#include "helper_fixture.h"
#include "shell_helper.h"
#include "shellmate_strings.h"

using shellmate_test::FavoritesFolders;
using shellmate_test::ShellHelperTest;


// Drives the helper through its COM methods and compares what comes back with files written just
// before into temporary home and shared folders. Each menu build hands out ids, and the address
// lookups answer for the ids of the latest build, so a test writes its shortcuts, builds the menu
// and only then asks for addresses. Dialog tests queue a callback before the blocking call, and
// the callback finds the widgets by control number, fills them in and closes the dialog. The
// add-favourite tests build on the same fixture with a wrapper for the call, a driver for the
// dialog and a recorder that answers message boxes.
TEST_F(ShellHelperTest, TheFavouritesMenuListsTheUsersThenAllUsersEntriesNumberedAsThePagesNumberThem)
{
    shortcut("home/VeltaFavorites/F/b.url", "https://example.org/b");
    shortcut("home/VeltaFavorites/a.url", "https://example.org/a");
    // A shortcut without an address is no menu entry, but it keeps its number.
    ASSERT_TRUE(folders_.write("home/VeltaFavorites/n.url", "[InternetShortcut]\r\nIconIndex=0\r\n"));
    shortcut("shared/QUELLARCorp/Velta-X/VeltaFavorites/G/e.url", "https://example.org/e");
    shortcut("shared/QUELLARCorp/Velta-X/VeltaFavorites/c.url", "https://example.org/c");

    // Within a folder, sub-folders come before files, and a folder takes no number itself. So b
    // gets 3584 and a 3585, the shortcut without an address uses up 3586 unseen, and all users'
    // entries go on with e at 3587 and c at 3588.
    EXPECT_EQ(favourites_menu(), "F>(b=3584) a=3585 - G>(e=3587) c=3588");
    EXPECT_EQ(favourite(3588), u"https://example.org/c");

    // The favourites page loads the same folders: every entry with an address answers its own.
    shellmate_test::FavoritesTestOwner owner;
    // The numbering restarts here and runs on through both loads, so the user's folder has to be
    // loaded before all users'. In the other order the ids would no longer match those of the menu
    // built above.
    shellmate::ResetFavoriteIds(shellmate::kFirstFavoriteId);
    shellmate::CFavoritesManager user, all;
    ASSERT_TRUE(user.Load(&owner, shellmate::kFavoritesUser));
    ASSERT_TRUE(all.Load(&owner, shellmate::kFavoritesAllUsers));
    int checked = 0;
    // Walks the tree depth first. A folder is entered but not looked up, an entry without an
    // address must be refused, and each remaining entry must answer its own address.
    std::function<void(const shellmate::CFavorit&)> check = [&](const shellmate::CFavorit& node) {
        for (const auto& child : node.m_lstChildren) {
            check(*child);
            if (child->m_bFolder) continue;
            if (child->m_strURL.empty()) {
                favourite(child->m_nID, E_INVALIDARG);
            } else {
                EXPECT_EQ(favourite(child->m_nID), child->m_strURL);
                ++checked;
            }
        }
    };
    check(user.m_root);
    check(all.m_root);
    // The four are a, b, c and e. The count also guards against empty trees, for which the walk
    // would pass without comparing anything.
    EXPECT_EQ(checked, 4);

    // Numbers outside the last menu answer nothing.
    for (LONG id : {3583, 3589, 3840})
        EXPECT_EQ(favourite(id, E_INVALIDARG), u"");
    // 3584 is a valid id here, so the error comes from the null result pointer alone.
    EXPECT_EQ(helper_->GetFavoritesURL(3584, nullptr), E_POINTER);
}

TEST_F(ShellHelperTest, AMenuWithoutEntriesShowsTheGreyedEmptyEntryAndASeparatorOnlyFollowsTheUsersItems)
{
    EXPECT_EQ(favourites_menu(), "登録されていません(grey)");
    // The greyed entry is only a notice: it takes no id, so even the first number answers nothing.
    EXPECT_EQ(favourite(3584, E_INVALIDARG), u"");

    // Sub-folders without entries stay as (empty) sub-menus before the empty entry.
    folders_.folder("home/VeltaFavorites/Empty");
    EXPECT_EQ(favourites_menu(), "Empty>() 登録されていません(grey)");
    // The empty sub-folder has to go first, because it counts as an item of the user's and would
    // bring the separator into the next menu.
    ASSERT_TRUE(QDir(QString::fromStdU16String(folders_.at("home/VeltaFavorites/Empty"))).removeRecursively());

    // Only all users' entries: nothing to separate them from. Rebuilding replaces the items.
    shortcut("shared/QUELLARCorp/Velta-X/VeltaFavorites/c.url", "https://example.org/c");
    EXPECT_EQ(favourites_menu(), "c=3584");
    EXPECT_EQ(favourite(3584), u"https://example.org/c");
    folders_.folder("home/VeltaFavorites/Empty");
    // An empty sub-menu is enough to call for the separator, yet it uses no number, so c keeps
    // 3584.
    EXPECT_EQ(favourites_menu(), "Empty>() - c=3584");
}

TEST_F(ShellHelperTest, SearchesComeFromTheSearchesFolderWithTheirParameterAfterTheMark)
{
    // The mark occurs twice on purpose. The split is at the first one, and the second stays in the
    // parameter as ordinary text.
    shortcut("home/VeltaSearches/wiki.url", "https://ja.example.org/wiki/?P=%NAME%?P=x");
    shortcut("home/VeltaSearches/plain.url", "https://example.org/find");
    // Ends right at the mark, so the address is cut there and the parameter is empty.
    shortcut("shared/QUELLARCorp/Velta-X/VeltaSearches/all.url", "https://example.org/all?P=");
    // The helper reads the searches folder it is told; "DefSearches" until then.
    shortcut("home/DefSearches/def.url", "https://example.org/def?P=%INP%");
    ASSERT_EQ(helper_->CreateSearchesMenu(reinterpret_cast<LONG_PTR>(menu_)), S_OK);
    // all.url lies in the shared VeltaSearches folder but is listed while the helper still reads
    // DefSearches. The setting therefore moves the user's folder only, not all users'.
    EXPECT_EQ(shellmate_test::describe_menu(menu_), "def=3840 - all=3841");

    platform::Bstr folder(u"VeltaSearches");
    ASSERT_EQ(helper_->put_SearchDirectory(folder.get()), S_OK);
    // The new folder shows up once the menu is built again. That build also hands out the ids
    // afresh, so 3840 now means plain instead of def.
    ASSERT_EQ(helper_->CreateSearchesMenu(reinterpret_cast<LONG_PTR>(menu_)), S_OK);
    // The order is by name, not by when the files were written: wiki was created first but follows
    // plain.
    EXPECT_EQ(shellmate_test::describe_menu(menu_), "plain=3840 wiki=3841 - all=3842");

    const struct {
        LONG id;
        const char16_t* address;
        const char16_t* parameter;
    } cases[] = {
        {3840, u"https://example.org/find", u""},
        {3841, u"https://ja.example.org/wiki/", u"%NAME%?P=x"},
        {3842, u"https://example.org/all", u""},
    };
    for (const auto& c : cases) {
        platform::Bstr url;
        VARIANT param;
        VariantInit(&param);
        ASSERT_EQ(helper_->GetSearchesURL(c.id, url.put(), &param), S_OK) << c.id;
        EXPECT_EQ(url.str(), c.address) << c.id;
        // A search without a mark still answers a string variant with no text in it, so a caller
        // can read the parameter without first checking for another type.
        ASSERT_EQ(param.vt, VT_BSTR) << c.id;
        EXPECT_EQ(platform::bstr_view(param.bstrVal), c.parameter) << c.id;
        // The variant owns the string it was given, so it is cleared in each round before the next
        // one starts with a new variant.
        VariantClear(&param);
    }
    platform::Bstr url;
    VARIANT param;
    VariantInit(&param);
    // 3843 is one past the last entry, as the menu holds 3840 to 3842.
    EXPECT_EQ(helper_->GetSearchesURL(3843, url.put(), &param), E_INVALIDARG);
    // The id is valid here, so it is the missing parameter pointer that is refused.
    EXPECT_EQ(helper_->GetSearchesURL(3840, url.put(), nullptr), E_POINTER);
    // The favourites' answers are not the searches'.
    EXPECT_EQ(favourite(3840, E_INVALIDARG), u"");
}

TEST_F(ShellHelperTest, TheListFoldersStayBelowTheHomeFolder)
{
    using Get = HRESULT (STDMETHODCALLTYPE ISLMShelHelper::*)(BSTR*);
    using Put = HRESULT (STDMETHODCALLTYPE ISLMShelHelper::*)(BSTR);
    // Pairs of member pointers let both folder properties go through the same checks. They differ
    // only in the name they start with.
    const struct {
        Get get;
        Put put;
        const char16_t* initial;
    } folders[] = {
        {&ISLMShelHelper::get_SearchDirectory, &ISLMShelHelper::put_SearchDirectory, u"DefSearches"},
        {&ISLMShelHelper::get_ToolDirectory, &ISLMShelHelper::put_ToolDirectory, u"DefTools"},
    };
    for (const auto& f : folders) {
        // Covers an empty name, climbing out with either kind of slash, and absolute paths with
        // either kind. In the third name one step down is followed by two steps up, which ends
        // beside the home folder although the name starts inside it.
        for (const char16_t* bad : {u"", u"../VeltaSearches", u"a\\..\\..\\b", u"/etc", u"\\etc"}) {
            platform::Bstr name(bad);
            EXPECT_EQ((helper_.get()->*f.put)(name.get()), E_INVALIDARG)
                << QString::fromStdU16String(bad).toStdString();
        }
        platform::Bstr value;
        ASSERT_EQ((helper_.get()->*f.get)(value.put()), S_OK);
        // Read after five refused puts: a refusal must leave the earlier name in place.
        EXPECT_EQ(value.str(), f.initial);
        platform::Bstr nested(u"Velta\\Lists");
        ASSERT_EQ((helper_.get()->*f.put)(nested.get()), S_OK);
        ASSERT_EQ((helper_.get()->*f.get)(value.put()), S_OK);
        // The name comes back as it was given, with its backslash. It is turned into a path only
        // when the folder is resolved.
        EXPECT_EQ(value.str(), u"Velta\\Lists");
    }
    // The file-choice history key is empty at first, and is answered as no text.
    // (The text the out-parameter held before is ours: the call overwrites it without freeing it.)
    platform::Bstr before(u"x");
    // Starts as a non-null pointer, so finding null afterwards proves that the call wrote to it.
    BSTR key = before.get();
    ASSERT_EQ(helper_->get_RegKey(&key), S_OK);
    EXPECT_EQ(key, nullptr);
    // A backslash names a sub-folder of the home folder.
    EXPECT_EQ(shellmate::ResolveProfileFolder(u"Velta\\Searches", false), folders_.at("home/Velta/Searches"));
}

TEST_F(ShellHelperTest, TheParameterDialogAnswersTheTypedTextOnlyWhenConfirmed)
{
    shellmate_test::settle_modal_loops();
    for (const int button : {IDOK, IDCANCEL}) {
        bool ran = false;
        // Has to be queued before the call below, which does not return until the dialog is
        // closed.
        platform::testing::when_shown([&](QDialog* d) {
            ran = true;
            EXPECT_EQ(d->windowTitle(), QStringLiteral("検索パラメータの入力"));
            // The controls carry their number, written in decimal, as object name, which is how
            // the tests find them.
            auto* edit = d->findChild<QLineEdit*>(QString::number(shellmate::CParamInputDlg::kParamEdit));
            ASSERT_TRUE(edit);
            // The text is typed in both rounds, so the cancelled one shows that typed text is
            // dropped and not merely missing.
            edit->setText(QStringLiteral("工程 A"));
            auto* b = d->findChild<QPushButton*>(QString::number(button));
            ASSERT_TRUE(b);
            b->click();
        });
        BSTR text = nullptr;
        const HRESULT hr = helper_->DoParamInputDlg(nullptr, &text);
        EXPECT_TRUE(ran);
        // S_FALSE is a success code too, so a caller that tests with SUCCEEDED alone can't tell a
        // cancelled dialog from a confirmed one.
        EXPECT_EQ(hr, button == IDOK ? S_OK : S_FALSE);
        EXPECT_EQ(platform::bstr_view(text), button == IDOK ? u"工程 A" : u"");
        // The caller owns the returned text. SysFreeString accepts null, so this also holds when
        // no text was set.
        SysFreeString(text);
    }
    // No callback is queued here: the call has to fail before showing a dialog, as nothing would
    // close it.
    EXPECT_EQ(helper_->DoParamInputDlg(nullptr, nullptr), E_POINTER);
}

// ---- adding a favourite ----

namespace {

// The add dialog as the user drives it: the folder tree's items by their texts, and its fields.
struct AddFavDialogDriver {
    QDialog* dialog;

    QLineEdit* edit(int id) const { return dialog->findChild<QLineEdit*>(QString::number(id)); }
    QTreeWidget* tree() const { return dialog->findChild<QTreeWidget*>(QString::number(shellmate::CAddFavDlg::kFolderTree)); }
    // A failed assertion here leaves only this function, not the test, so callers go on after a
    // missing button.
    void press(int button) const
    {
        auto* b = dialog->findChild<QPushButton*>(QString::number(button));
        ASSERT_TRUE(b);
        b->click();
    }
    // The tree's items, "text>(children)" as the menus are described.
    static std::string describe(const QTreeWidgetItem* item)
    {
        std::string out = item->text(0).toStdString();
        // An item without children gets no brackets, unlike a menu, where an empty folder reads
        // "Empty>()".
        if (item->childCount() == 0) return out;
        out += ">(";
        for (int i = 0; i < item->childCount(); ++i)
            out += (i ? " " : "") + describe(item->child(i));
        return out + ")";
    }
    // Selects the item reached from the root through the texts.
    bool select(const QStringList& steps) const
    {
        // The root item stands for the favourites folder itself, so an empty list of steps selects
        // that folder.
        QTreeWidgetItem* item = tree()->topLevelItem(0);
        // Each step goes to the first child with exactly that text. If none matches, the item
        // becomes null, the remaining steps find nothing, and the result is false with the
        // selection unchanged.
        for (const QString& step : steps) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; item && i < item->childCount() && !next; ++i)
                if (item->child(i)->text(0) == step) next = item->child(i);
            item = next;
        }
        if (!item) return false;
        tree()->setCurrentItem(item);
        return true;
    }
};

}  // namespace

// Adds to the helper fixture a way to run the add dialog with a scripted user, and a recorder in
// place of real message boxes. Tests set the answers beforehand and read the boxes shown
// afterwards.
class AddFavoriteTest : public ShellHelperTest {
protected:
    void SetUp() override
    {
        // The base part comes first, since the members used here, such as the helper and the
        // temporary folders, belong to it.
        ShellHelperTest::SetUp();
        shellmate_test::settle_modal_loops();
    }
    // Runs one complete add. The step is queued, the call opens the dialog, the step drives it
    // from inside that call, and the result comes back once the dialog is closed. The step must
    // therefore close the dialog itself, or the call does not return.
    HRESULT add(const char16_t* address, const char16_t* title, std::function<void(AddFavDialogDriver&)> step)
    {
        shown_ = false;
        if (step)
            platform::testing::when_shown([this, step](QDialog* d) {
                shown_ = true;
                AddFavDialogDriver driver{d};
                step(driver);
            });
        platform::Bstr url(address);
        VARIANT name;
        VariantInit(&name);
        name.vt = VT_BSTR;
        // Detaching hands the string over to the variant, and VariantClear frees it below. If the
        // temporary kept it, the variant would point to freed memory.
        name.bstrVal = platform::Bstr(title).detach();
        const HRESULT hr = helper_->AddFavorite(url.get(), &name);
        VariantClear(&name);
        return hr;
    }
    // The files below the user's favourites folder, relative to it.
    QStringList favourite_files() const
    {
        const QString root = QString::fromStdU16String(folders_.at("home/VeltaFavorites"));
        QStringList out;
        // Hidden files are included, so leftovers with a leading dot would show up as well.
        // Folders are not listed.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(root).relativeFilePath(it.next());
        // The iterator promises no order, so sorting keeps comparisons with a fixed list stable.
        out.sort();
        return out;
    }

    // Must stay declared before the scope object below, which is built from it: members are
    // initialised in the order of their declaration.
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_ui_{ui_};
    bool shown_ = false;
};

TEST_F(AddFavoriteTest, OkFilesTheShortcutUnderTheChosenFolderAndTheMenuListsIt)
{
    folders_.folder("home/VeltaFavorites/Work/Sub");
    folders_.folder("home/VeltaFavorites/Other");
    const HRESULT hr = add(u"https://example.org/plan?id=7", u"工程/表 ", [](AddFavDialogDriver& d) {
        EXPECT_EQ(d.dialog->windowTitle(), QStringLiteral("お気に入りの追加"));
        ASSERT_TRUE(d.edit(shellmate::CAddFavDlg::kAddressEdit) && d.edit(shellmate::CAddFavDlg::kNameEdit) && d.tree());
        EXPECT_EQ(d.edit(shellmate::CAddFavDlg::kAddressEdit)->text(), QStringLiteral("https://example.org/plan?id=7"));
        // The title comes as a usable file name; the tree starts at the favourites folder.
        EXPECT_EQ(d.edit(shellmate::CAddFavDlg::kNameEdit)->text(), QStringLiteral("工程_表"));
        ASSERT_EQ(d.tree()->topLevelItemCount(), 1);
        EXPECT_EQ(AddFavDialogDriver::describe(d.tree()->topLevelItem(0)), "VeltaFavorites>(Other Work>(Sub))");
        ASSERT_TRUE(d.select({QStringLiteral("Work"), QStringLiteral("Sub")}));
        // A typed name is cleaned as the title was: the backslash becomes an underscore, giving
        // 週間_計画.url.
        d.edit(shellmate::CAddFavDlg::kNameEdit)->setText(QStringLiteral("週間\\計画"));
        d.press(IDOK);
    });
    EXPECT_TRUE(shown_);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(favourite_files(), QStringList{QStringLiteral("Work/Sub/週間_計画.url")});
    const std::u16string file = folders_.at("home/VeltaFavorites/Work/Sub/週間_計画.url");
    QFile f(QString::fromStdU16String(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("[InternetShortcut]\r\nURL=https://example.org/plan?id=7\r\n"));
    EXPECT_EQ(favourites_menu(), "Other>() Work>(Sub>(週間_計画=3584))");
    EXPECT_EQ(favourite(3584), u"https://example.org/plan?id=7");

    // A new folder goes below the selected one (its name made safe) and takes the selection; a
    // folder that is there already is only selected.
    bool made = false;
    EXPECT_EQ(add(u"https://example.org/b", u"b",
                  [&made](AddFavDialogDriver& d) {
                      ASSERT_TRUE(d.select({QStringLiteral("Work")}));
                      for (const char* folder : {"新/規", "Sub"}) {
                          // Queued before the button is pressed, because the press opens a second
                          // dialog and comes back only when that one is closed.
                          shellmate_test::when_titled(QStringLiteral("新規フォルダの作成"), [&made, folder](QDialog* nd) {
                              made = true;
                              auto* edit = nd->findChild<QLineEdit*>(QString::number(shellmate::CNewFolderDlg::kNameEdit));
                              ASSERT_TRUE(edit);
                              edit->setText(QString::fromUtf8(folder));
                              nd->findChild<QPushButton*>(QString::number(IDOK))->click();
                          });
                          d.press(shellmate::CAddFavDlg::kNewFolder);
                          ASSERT_TRUE(d.tree()->currentItem());
                          EXPECT_EQ(d.tree()->currentItem()->text(0), QString::fromUtf8(folder).replace('/', '_'));
                          // The new folder has taken the selection, so Work is selected again.
                          // Otherwise the second round would look for Sub below 新_規 and create it
                          // there.
                          ASSERT_TRUE(d.select({QStringLiteral("Work")}));
                      }
                      // Sub appears once, so asking for a folder that exists added no second item.
                      EXPECT_EQ(AddFavDialogDriver::describe(d.tree()->topLevelItem(0)),
                                "VeltaFavorites>(Other Work>(Sub 新_規))");
                      ASSERT_TRUE(d.select({QStringLiteral("Work"), QStringLiteral("新_規")}));
                      d.press(IDOK);
                  }),
              S_OK);
    EXPECT_TRUE(made);
    EXPECT_TRUE(favourite_files().contains(QStringLiteral("Work/新_規/b.url")));

    // With the folder itself selected the shortcut goes straight into it.
    EXPECT_EQ(add(u"http://example.org/", u"", [](AddFavDialogDriver& d) {
                  // Nothing is selected in the tree first, so this also shows that the favourites
                  // folder is the selection the dialog opens with.
                  d.edit(shellmate::CAddFavDlg::kNameEdit)->setText(QStringLiteral("top"));
                  d.press(IDOK);
              }),
              S_OK);
    EXPECT_TRUE(favourite_files().contains(QStringLiteral("top.url")));
}

TEST_F(AddFavoriteTest, OnlyWebPagesAreOfferedAndNothingIsWrittenForTheOthers)
{
    // 20 characters of address plus 2048 more make 2068. Apart from its length it is an ordinary
    // web address.
    const std::u16string too_long = u"https://example.org/" + std::u16string(2048, u'a');
    bool shown = false;
    // Should a dialog appear after all, it is closed at once, so the test fails on the flag
    // instead of hanging.
    platform::testing::when_shown([&shown](QDialog* d) {
        shown = true;
        d->reject();
    });
    // The address with a line break starts like a web page, but written to the shortcut file it
    // would add a second URL line.
    for (const char16_t* address :
         {u"javascript:alert(1)", u"file:///etc/passwd", u"velta://start/", u"ftp://example.org/",
          u"https://example.org/\r\nURL=file:///x", u"", too_long.c_str()}) {
        platform::Bstr url(address);
        EXPECT_EQ(helper_->AddFavorite(url.get(), nullptr), E_INVALIDARG)
            << QString::fromStdU16String(address).left(40).toStdString();
    }
    EXPECT_FALSE(shown);
    EXPECT_TRUE(favourite_files().isEmpty());
}

TEST_F(AddFavoriteTest, CancelAnEmptyNameAndATakenNameLeaveTheFilesAsTheyWere)
{
    // Cancel: nothing written.
    EXPECT_EQ(add(u"https://example.org/a", u"a", [](AddFavDialogDriver& d) { d.press(IDCANCEL); }), S_FALSE);
    EXPECT_TRUE(shown_);
    EXPECT_TRUE(favourite_files().isEmpty());

    // A name with nothing usable left asks for one and keeps the dialog open.
    for (const char* name : {"", " .. ", "...", "\t"}) {
        // Emptied for each name, so the count of one below belongs to this round alone.
        ui_->boxes.clear();
        EXPECT_EQ(add(u"https://example.org/a", u"a",
                      [this, name](AddFavDialogDriver& d) {
                          d.edit(shellmate::CAddFavDlg::kNameEdit)->setText(QString::fromUtf8(name));
                          d.press(IDOK);
                          EXPECT_TRUE(d.dialog->isVisible()) << name;
                          ASSERT_EQ(ui_->boxes.size(), 1u) << name;
                          EXPECT_EQ(ui_->boxes[0].text, shellmate::strings::kNameMissing);
                          // The refused name has left the dialog open, so it has to be cancelled
                          // for the call to return, hence S_FALSE.
                          d.press(IDCANCEL);
                      }),
                  S_FALSE)
            << name;
    }
    EXPECT_TRUE(favourite_files().isEmpty());

    // A name already taken: No goes back to the dialog, Yes replaces the shortcut.
    shortcut("home/VeltaFavorites/a.url", "https://example.org/old");
    ui_->boxes.clear();
    // Used up in order: the first OK meets No, the second Yes.
    ui_->answers = {IDNO, IDYES};
    EXPECT_EQ(add(u"https://example.org/new", u"a",
                  [this](AddFavDialogDriver& d) {
                      d.press(IDOK);
                      EXPECT_TRUE(d.dialog->isVisible());
                      // Read while the dialog is still open, to show that No left the old shortcut
                      // untouched.
                      EXPECT_EQ(shellmate::ReadShortcutAddress(folders_.at("home/VeltaFavorites/a.url")),
                                u"https://example.org/old");
                      d.press(IDOK);
                  }),
              S_OK);
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[0].text, u"「a」は既に登録されています。\n置き換えますか？");
    // Still a single file: the shortcut was replaced, not stored beside the old one under another
    // name.
    EXPECT_EQ(favourite_files(), QStringList{QStringLiteral("a.url")});
    EXPECT_EQ(shellmate::ReadShortcutAddress(folders_.at("home/VeltaFavorites/a.url")), u"https://example.org/new");
}

TEST(FavoriteNameTest, NamesBecomeSafeFileNames)
{
    // Slashes become underscores, and dots and blanks at the start are dropped. So "../../etc/x"
    // first turns into ".._.._etc_x" and then loses its two leading dots. A name made only of such
    // characters ends up empty, which the dialog treats as missing.
    const struct {
        const char16_t* name;
        const char16_t* file;
    } cases[] = {
        {u"工程表", u"工程表"},
        {u"a/b\\c", u"a_b_c"},
        {u"../../etc/x", u"_.._etc_x"},
        {u"..", u""},
        {u" .hidden ", u"hidden"},
        {u"line\nbreak\x7f", u"line break"},
        {u"\u2028", u""},
        {u"  ", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shellmate::SafeShortcutName(c.name), c.file) << QString::fromStdU16String(c.name).toStdString();
    // A long name is cut between characters to fit a file name with its ".url".
    const std::u16string cut = shellmate::SafeShortcutName(std::u16string(300, u'表'));
    // The limit counts UTF-8 bytes, not characters. This one takes 3 bytes, so 83 make 249, or 253
    // with ".url". One more would give 256, above the usual 255 for a file name.
    EXPECT_EQ(cut, std::u16string(83, u'表'));
    std::u16string emoji;
    for (int i = 0; i < 100; ++i)
        emoji += u"\U0001F4C5";
    const QByteArray kept = QString::fromStdU16String(shellmate::SafeShortcutName(emoji)).toUtf8();
    // Each emoji takes 4 bytes, so 62 of them are kept. A 63rd would make 252 bytes, or 256 with
    // the extension.
    EXPECT_EQ(kept.size(), 248);
    // An emoji is two UTF-16 units. A cut between them would leave half a character, which turns
    // into the replacement character on the way through UTF-8.
    EXPECT_FALSE(QString::fromUtf8(kept).contains(QChar::ReplacementCharacter));
}
