// The editor's shell helper on temporary favourites and searches folders: the menus list the
// user's entries then all users', numbered as the pages number them, a search's address and
// parameter come apart at the mark, the searches folder stays below the home folder, and the
// parameter dialog answers what was typed. Also which addresses the frame follows where.
#include <platform/com/memory.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

#include "doc_commands_fake.h"
#include "favorites.h"
#include "favorites_test_support.h"
#include "menu_test_support.h"
#include "pane_attach.h"
#include "shell_helper.h"

using veltax_test::FavoritesFolders;

namespace {

// The tests write shortcut files into temporary folders, let the helper fill a popup menu from
// them, and compare the menu's text and numbers with what the helper answers for those numbers. A
// menu has to be built before its numbers can be asked for; favourites count from 3584 and
// searches from 3840. The fixture makes folders, helper and menu anew, so a test starts with a
// helper that has built no menu. The last test needs none of this and puts plain addresses to
// AddressMayBeFollowed.
class ShellHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders_.valid());
        helper_ = veltax::CVeltaShelHelper::make();
        ASSERT_TRUE(helper_);
        menu_ = CreatePopupMenu();
    }
    void TearDown() override { DestroyMenu(menu_); }

    // A failed write ends just this function, because ASSERT_TRUE returns from the function it
    // stands in; the test is marked as failed but runs on.
    void shortcut(const QString& rel, const QString& address) { ASSERT_TRUE(folders_.shortcut(rel, address)); }
    // In the text returned, "F>(b=3584)" is a sub-menu F holding entry b under number 3584, " - "
    // is a separator and "(grey)" marks a disabled entry.
    std::string favourites_menu()
    {
        EXPECT_EQ(helper_->CreateFavoritesMenu(reinterpret_cast<LONG_PTR>(menu_)), S_OK);
        return veltax_test::describe_menu(menu_);
    }
    // The string starts empty for each call, so a refused number gives back the empty text that
    // callers compare with.
    std::u16string favourite(LONG id, HRESULT expected = S_OK)
    {
        platform::Bstr url;
        EXPECT_EQ(helper_->GetFavoritesURL(id, url.put()), expected) << id;
        return url.str();
    }

    // Declared before helper_, so the folders are destroyed only after the fixture has released
    // the helper.
    FavoritesFolders folders_;
    platform::ComPtr<veltax::CVeltaShelHelper> helper_;
    // Null at first, because TearDown runs even when an assertion stops SetUp before the menu is
    // made.
    HMENU menu_ = nullptr;
};

}  // namespace

TEST_F(ShellHelperTest, TheFavouritesMenuListsTheUsersThenAllUsersEntriesNumberedAsThePagesNumberThem)
{
    shortcut("home/VeltaFavorites/F/b.url", "https://example.org/b");
    shortcut("home/VeltaFavorites/a.url", "https://example.org/a");
    // A shortcut without an address is no menu entry, but it keeps its number.
    ASSERT_TRUE(folders_.write("home/VeltaFavorites/n.url", "[InternetShortcut]\r\nIconIndex=0\r\n"));
    shortcut("shared/QUELLARCorp/Velta-X/VeltaFavorites/G/e.url", "https://example.org/e");
    shortcut("shared/QUELLARCorp/Velta-X/VeltaFavorites/c.url", "https://example.org/c");

    // A folder's contents are numbered before the entries beside it: b takes 3584, a 3585, the
    // hidden n 3586, e 3587 and c 3588. The folders F and G take no number.
    EXPECT_EQ(favourites_menu(), "F>(b=3584) a=3585 - G>(e=3587) c=3588");
    EXPECT_EQ(favourite(3588), u"https://example.org/c");

    // The favourites page loads the same folders: every entry with an address answers its own.
    veltax_test::FavoritesTestOwner owner;
    // The count is shared by both managers, so it is reset once, before the first Load. The user's
    // favourites must load first for all users' to go on from 3587 as in the menu.
    veltax::ResetFavoriteIds(veltax::kFirstFavoriteId);
    veltax::CFavoritesManager user, all;
    ASSERT_TRUE(user.Load(&owner, veltax::kFavoritesUser));
    ASSERT_TRUE(all.Load(&owner, veltax::kFavoritesAllUsers));
    int checked = 0;
    // A std::function captured by reference, because the lambda calls itself for the children.
    std::function<void(const veltax::CFavorit&)> check = [&](const veltax::CFavorit& node) {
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
    // The four are b, a, e and c. Without the count, a walk that found no entries would pass.
    EXPECT_EQ(checked, 4);

    // Numbers outside the last menu answer nothing.
    for (LONG id : {3583, 3589, 3840})
        EXPECT_EQ(favourite(id, E_INVALIDARG), u"");
    // 3584 is a valid number here, so the null pointer alone causes the refusal.
    EXPECT_EQ(helper_->GetFavoritesURL(3584, nullptr), E_POINTER);
}

TEST_F(ShellHelperTest, AMenuWithoutEntriesShowsTheGreyedEmptyEntryAndASeparatorOnlyFollowsTheUsersItems)
{
    EXPECT_EQ(favourites_menu(), "登録されていません(grey)");
    // The grey entry does not take the first number: asking for 3584 is still refused.
    EXPECT_EQ(favourite(3584, E_INVALIDARG), u"");

    // Sub-folders without entries stay as (empty) sub-menus before the empty entry.
    folders_.folder("home/VeltaFavorites/Empty");
    EXPECT_EQ(favourites_menu(), "Empty>() 登録されていません(grey)");
    // Left in place, the empty folder would count as a user's item and bring a separator into the
    // next menu.
    ASSERT_TRUE(QDir(QString::fromStdU16String(folders_.at("home/VeltaFavorites/Empty"))).removeRecursively());

    // Only all users' entries: nothing to separate them from. Rebuilding replaces the items.
    shortcut("shared/QUELLARCorp/Velta-X/VeltaFavorites/c.url", "https://example.org/c");
    EXPECT_EQ(favourites_menu(), "c=3584");
    EXPECT_EQ(favourite(3584), u"https://example.org/c");
    folders_.folder("home/VeltaFavorites/Empty");
    EXPECT_EQ(favourites_menu(), "Empty>() - c=3584");
}

TEST_F(ShellHelperTest, SearchesComeFromTheSearchesFolderWithTheirParameterAfterTheMark)
{
    // The mark "?P=" occurs twice here; the address is cut at the first one and the second stays
    // in the parameter.
    shortcut("home/VeltaSearches/wiki.url", "https://ja.example.org/wiki/?P=%NAME%?P=x");
    shortcut("home/VeltaSearches/plain.url", "https://example.org/find");
    shortcut("shared/QUELLARCorp/Velta-X/VeltaSearches/all.url", "https://example.org/all?P=");
    // The helper reads the searches folder it is told; "DefSearches" until then.
    shortcut("home/DefSearches/def.url", "https://example.org/def?P=%INP%");
    ASSERT_EQ(helper_->CreateSearchesMenu(reinterpret_cast<LONG_PTR>(menu_)), S_OK);
    // "all" is listed although the helper still reads "DefSearches" for the user: the name set
    // applies to the user's folder, not to all users'.
    EXPECT_EQ(veltax_test::describe_menu(menu_), "def=3840 - all=3841");

    platform::Bstr folder(u"VeltaSearches");
    ASSERT_EQ(helper_->put_SearchDirectory(folder.get()), S_OK);
    ASSERT_EQ(helper_->CreateSearchesMenu(reinterpret_cast<LONG_PTR>(menu_)), S_OK);
    // The numbering starts over with the rebuilt menu, so 3840 now means plain and no longer def.
    EXPECT_EQ(veltax_test::describe_menu(menu_), "plain=3840 wiki=3841 - all=3842");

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
        // The type is VT_BSTR even for an address without a mark, whose parameter is just empty.
        ASSERT_EQ(param.vt, VT_BSTR) << c.id;
        EXPECT_EQ(platform::bstr_view(param.bstrVal), c.parameter) << c.id;
        VariantClear(&param);
    }
    platform::Bstr url;
    VARIANT param;
    VariantInit(&param);
    EXPECT_EQ(helper_->GetSearchesURL(3843, url.put(), &param), E_INVALIDARG);
    EXPECT_EQ(helper_->GetSearchesURL(3840, url.put(), nullptr), E_POINTER);
    // The favourites' answers are not the searches'.
    EXPECT_EQ(favourite(3840, E_INVALIDARG), u"");
}

TEST_F(ShellHelperTest, TheSearchesFolderStaysBelowTheHomeFolder)
{
    const std::u16string before = helper_->SearchesFolder();
    // The third name goes down one folder and up two, so it ends outside the home folder although
    // it does not begin with "..". Both kinds of slash are tried.
    for (const char16_t* bad : {u"", u"../VeltaSearches", u"a\\..\\..\\b", u"/etc", u"\\etc"}) {
        platform::Bstr name(bad);
        EXPECT_EQ(helper_->put_SearchDirectory(name.get()), E_INVALIDARG)
            << QString::fromStdU16String(bad).toStdString();
        EXPECT_EQ(helper_->SearchesFolder(), before);
    }
    platform::Bstr nested(u"Velta\\Searches");
    ASSERT_EQ(helper_->put_SearchDirectory(nested.get()), S_OK);
    // The backslash is taken as a folder separator, and the folder need not exist to be accepted.
    EXPECT_EQ(helper_->SearchesFolder(), folders_.at("home/Velta/Searches"));
}

TEST_F(ShellHelperTest, TheParameterDialogAnswersTheTypedTextOnlyWhenConfirmed)
{
    veltax_test::settle_modal_loops();
    for (const int button : {IDOK, IDCANCEL}) {
        bool ran = false;
        // Set up before the call below, which returns only once the dialog closes; the click in
        // here is what closes it.
        platform::testing::when_shown([&](QDialog* d) {
            ran = true;
            EXPECT_EQ(d->windowTitle(), QStringLiteral("検索パラメータの入力"));
            // The controls are found by object name, which is the control's number in decimal.
            auto* edit = d->findChild<QLineEdit*>(QString::number(veltax::CParamInputDlg::kParamEdit));
            ASSERT_TRUE(edit);
            edit->setText(QStringLiteral("工程 A"));
            auto* b = d->findChild<QPushButton*>(QString::number(button));
            ASSERT_TRUE(b);
            b->click();
        });
        BSTR text = nullptr;
        const HRESULT hr = helper_->DoParamInputDlg(nullptr, &text);
        // The checks on the dialog sit inside the callback and would be skipped silently if no
        // dialog came up.
        EXPECT_TRUE(ran);
        EXPECT_EQ(hr, button == IDOK ? S_OK : S_FALSE);
        // The text was typed in both rounds, so the empty answer shows that cancelling drops it.
        EXPECT_EQ(platform::bstr_view(text), button == IDOK ? u"工程 A" : u"");
        SysFreeString(text);
    }
    // No callback waits here to close a dialog, so the null pointer must be refused before one
    // opens.
    EXPECT_EQ(helper_->DoParamInputDlg(nullptr, nullptr), E_POINTER);
}

TEST(FrameAddressTest, WebPagesGoAnywhereFilesAndOwnPagesOnlyToTheBrowserPane)
{
    // `pane` is the answer expected for the browser pane and `desktop` the one for outside it. The
    // scheme's case does not matter, while a line break spoils an otherwise good web address.
    const struct {
        const char16_t* address;
        bool pane;
        bool desktop;
    } cases[] = {
        {u"https://example.org/a", true, true},
        {u"HTTP://example.org/", true, true},
        {u"file:///home/user/page.html", true, false},
        {u"velta://start/", true, false},
        {u"javascript:alert(1)", false, false},
        {u"ftp://example.org/", false, false},
        {u"mailto:someone@example.org", false, false},
        {u"/usr/bin/env", false, false},
        {u"://nothing", false, false},
        {u"https://example.org/\r\nx", false, false},
        {u"", false, false},
    };
    for (const auto& c : cases) {
        const std::string name = QString::fromStdU16String(c.address).toStdString();
        EXPECT_EQ(veltax::AddressMayBeFollowed(c.address, true), c.pane) << name;
        EXPECT_EQ(veltax::AddressMayBeFollowed(c.address, false), c.desktop) << name;
    }
}
