// The registered helper's menus, answers, parameter menu, list folders and typed history, on
// temporary home and shared data folders with a recording UI service.
#include <common/web_search.h>
#include <platform/registry/registry.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/controls.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <shellmate/favorites.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "favorites_test_support.h"
#include "helper_fixture.h"
#include "shell_helper.h"

using shellmate_test::describe_menu;
using shellmate_test::ShellHelperTest;

// Checks the helper through its COM interface: the menus it fills, the answers it gives for a
// command number, the parameter menu, the folders it makes and the history it keeps in the
// registry. A test writes entry files below the temporary home or shared folder, has a menu built,
// compares its text and then asks for an entry by its number. The order matters, because the
// numbers come from the last build and a changed folder shows only after another one. Message
// boxes land in the recording UI service, where a test can count them. The typed history tests add
// a combo box and a registry key, cleared before and after each test.
class MenusTest : public ShellHelperTest {
protected:
    // Takes the builder as a member pointer, so one function serves the favourites, searches and
    // tools menus. The same menu_ goes in each time without being emptied here, so a second call
    // also checks that the builder replaces what the first one left.
    std::string menu_of(HRESULT (STDMETHODCALLTYPE ISLMShelHelper::*build)(LONG_PTR))
    {
        EXPECT_EQ((helper_.get()->*build)(reinterpret_cast<LONG_PTR>(menu_)), S_OK);
        return describe_menu(menu_);
    }
    // A tool file as the user's own folders hold them: owner only.
    void tool(const QString& rel, const QByteArray& program, const QByteArray& args = {}, const QByteArray& dir = {})
    {
        // Arguments and WorkingDirectory are written even when empty, so a tool without them has
        // the keys with no value. An empty program gives a file that is no usable tool.
        ASSERT_TRUE(folders_.write(rel, "[Tool]\nProgram=" + program + "\nArguments=" + args +
                                            "\nWorkingDirectory=" + dir + "\n"));
    }

    // Must stay above scoped_ui_: members are initialised in the order they are declared, and
    // scoped_ui_ is built from this pointer.
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_ui_{ui_};
};

TEST_F(MenusTest, OwnEntriesThenASeparatorThenAllUsersEntriesNumberedOn)
{
    // Two own entries take 3584 and 3585, and the three shared ones go on from there, so "e" is
    // 3584 + 4 = 3588. The separator takes no number.
    shortcut("home/VeltaFavorites/a.url", "https://example.org/a");
    shortcut("home/VeltaFavorites/b.url", "https://example.org/b");
    for (const char* name : {"c", "d", "e"})
        shortcut(QStringLiteral("shared/QUELLARCorp/Velta-X/VeltaFavorites/%1.url").arg(QLatin1String(name)),
                 QStringLiteral("https://example.org/%1").arg(QLatin1String(name)));
    EXPECT_EQ(menu_of(&ISLMShelHelper::CreateFavoritesMenu), "a=3584 b=3585 - c=3586 d=3587 e=3588");
    EXPECT_EQ(favourite(3588), u"https://example.org/e");

    // With own sub-folders the separator still falls between the own items and all users'
    // entries, however many entries the sub-folders hold.
    shortcut("home/VeltaFavorites/Sub/x.url", "https://example.org/x");
    // Sub-folders come first and their entries are numbered before the plain ones: x and y take
    // 3584 and 3585, which moves "a" from 3584 to 3586 and "e" to 3590. A number is therefore good
    // only for the build that gave it.
    shortcut("home/VeltaFavorites/Sub/y.url", "https://example.org/y");
    EXPECT_EQ(menu_of(&ISLMShelHelper::CreateFavoritesMenu),
              "Sub>(x=3584 y=3585) a=3586 b=3587 - c=3588 d=3589 e=3590");

    // All users' entries alone, numbered from a given start, after what the menu holds.
    HMENU host = CreatePopupMenu();
    // An item of the host's own, to show that this builder adds to the menu where
    // CreateFavoritesMenu replaces it.
    AppendMenu(host, MF_STRING, 100, u"own");
    // The start counts from the first favourites number: 3584 + 7 = 3591 for "c".
    EXPECT_EQ(helper_->CreateAllUserFavoritesMenu(reinterpret_cast<LONG_PTR>(host), 7), S_OK);
    EXPECT_EQ(describe_menu(host), "own=100 - c=3591 d=3592 e=3593");
    EXPECT_EQ(favourite(3591), u"https://example.org/c");
    // There are no shared searches, so the answer is S_FALSE and the menu stays as it was. A
    // separator added here would show up as a second "-" in the next description.
    EXPECT_EQ(helper_->CreateAllUserSearchesMenu(reinterpret_cast<LONG_PTR>(host), 0), S_FALSE);
    // A start past the favourites' range lists the entries without commands, never with the
    // searches' numbers.
    EXPECT_EQ(helper_->CreateAllUserFavoritesMenu(reinterpret_cast<LONG_PTR>(host), 255), S_OK);
    // 3584 + 255 = 3839 is the last favourites number, so only "c" gets one; "d" would need 3840,
    // where the searches begin. The entries of the earlier call are still in front.
    EXPECT_EQ(describe_menu(host), "own=100 - c=3591 d=3592 e=3593 - c=3839 d(grey) e(grey)");
    EXPECT_EQ(helper_->CreateAllUserFavoritesMenu(reinterpret_cast<LONG_PTR>(host), -1), E_INVALIDARG);
    DestroyMenu(host);
}

TEST_F(MenusTest, EntriesPastTheRangeAreListedWithoutACommand)
{
    // 128 searches fill 3840..3967; the next would take the tools' first number.
    for (int i = 0; i < 129; ++i)
        shortcut(QStringLiteral("home/DefSearches/s%1.url").arg(i, 3, 10, QLatin1Char('0')),
                 QStringLiteral("https://example.org/?q=%1").arg(i));
    // Only the build is wanted here; the text of 129 items is not compared. The names are padded
    // to three digits so that name order and number order agree.
    menu_of(&ISLMShelHelper::CreateSearchesMenu);
    ASSERT_EQ(GetMenuItemCount(menu_), 129);
    // Position 128 is the 129th entry. It would need 3840 + 128 = 3968, so it gets id 0 and is
    // greyed, while position 127 still has 3967.
    const platform::ui::Menu::Item* last = platform::ui::find_menu_item(menu_, 128, MF_BYPOSITION);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text, u"s128");
    EXPECT_EQ(last->id, 0u);
    EXPECT_TRUE(last->flags & MF_GRAYED);
    EXPECT_EQ(platform::ui::find_menu_item(menu_, 127, MF_BYPOSITION)->id, 3967u);
    platform::Bstr url;
    VARIANT param;
    VariantInit(&param);
    // 3968 belongs to the tools, so it is refused as a search even though a 129th search is
    // listed.
    EXPECT_EQ(helper_->GetSearchesURL(3968, url.put(), &param), E_INVALIDARG);
}

TEST_F(MenusTest, ToolsAnswerTheirProgramArgumentsAndWorkingFolder)
{
    // The folder is made first and cut down to its owner, because a tools folder that others can
    // write is not listed, as the end of this test shows. Left to the process's umask, the result
    // could differ from one machine to another.
    folders_.folder("home/DefTools");
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdU16String(folders_.at("home/DefTools")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    tool("home/DefTools/edit.tool", "/usr/bin/editor", "-n", "/srv/x");
    tool("home/DefTools/plain.tool", "/usr/bin/plain");
    tool("home/DefTools/wd.tool", "/usr/bin/wd", "", "/tmp");
    tool("home/DefTools/none.tool", "");
    shortcut("home/DefTools/web.url", "https://example.org/");
    // "none" has no program and is not listed, yet it uses up 3969, so "plain" gets 3970. The .url
    // file is not a tool and takes no number at all.
    EXPECT_EQ(menu_of(&ISLMShelHelper::CreateToolMenu), "edit=3968 plain=3970 wd=3971");

    const struct {
        LONG id;
        const char16_t *program, *args, *dir;
    } cases[] = {
        {3968, u"/usr/bin/editor", u"-n", u"/srv/x"},
        {3970, u"/usr/bin/plain", u"", u""},
        {3971, u"/usr/bin/wd", u"", u"/tmp"},
    };
    for (const auto& c : cases) {
        platform::Bstr program;
        VARIANT args, dir;
        VariantInit(&args);
        VariantInit(&dir);
        // Arguments and folder come back as strings inside variants, which the caller must clear.
        // A tool without them still answers with empty strings.
        ASSERT_EQ(helper_->GetToolsURL(c.id, program.put(), &args, &dir), S_OK) << c.id;
        EXPECT_EQ(program.str(), c.program);
        EXPECT_EQ(platform::bstr_view(args.bstrVal), c.args);
        EXPECT_EQ(platform::bstr_view(dir.bstrVal), c.dir);
        VariantClear(&args);
        VariantClear(&dir);
        // The variants may be left out.
        EXPECT_EQ(helper_->GetToolsURL(c.id, program.put(), nullptr, nullptr), S_OK);
    }
    platform::Bstr program;
    // The number used up by the tool without a program answers as an error, not as the tool next
    // to it.
    EXPECT_EQ(helper_->GetToolsURL(3969, program.put(), nullptr, nullptr), E_INVALIDARG);
    // Nothing was started: the helper only answers.
    EXPECT_TRUE(ui_->opened_addresses.empty());

    // A folder others can write could be made to name any program: its tools are not listed.
    ASSERT_EQ(::chmod(QFile::encodeName(QString::fromStdU16String(folders_.at("home/DefTools"))).constData(), 0777), 0);
    // The rebuild finds the folder open to others and lists the greyed "nothing registered" entry
    // alone. 3968, which named "edit" a moment ago, no longer answers.
    EXPECT_EQ(menu_of(&ISLMShelHelper::CreateToolMenu), "登録されていません(grey)");
    EXPECT_EQ(helper_->GetToolsURL(3968, program.put(), nullptr, nullptr), E_INVALIDARG);
}

TEST(AnswerSplitTest, SearchesAndToolsComeApartAtTheirMarks)
{
    const struct {
        const char16_t *text, *address, *parameter;
    } searches[] = {
        {u"https://a/?q=", u"https://a/?q=", u""},
        {u"https://a/?P=", u"https://a/", u""},
        {u"https://a/?P=%NAME%?P=x", u"https://a/", u"%NAME%?P=x"},
        {u"", u"", u""},
    };
    // The text is cut at the first "?P=": what follows is the parameter, even if it holds the mark
    // again, as in "%NAME%?P=x". Without the mark the whole text is the address, so the "?q=" of
    // an ordinary query stays in it.
    for (const auto& c : searches) {
        const shellmate::SearchAnswer a = shellmate::SplitSearchAnswer(c.text);
        EXPECT_EQ(a.address, c.address);
        EXPECT_EQ(a.parameter, c.parameter);
    }
    const struct {
        const char16_t *text, *program, *args, *dir;
    } tools[] = {
        {u"C:\\x\\edit.exe?P=-n?W=C:\\x", u"C:\\x\\edit.exe", u"-n", u"C:\\x"},
        {u"/bin/a", u"/bin/a", u"", u""},
        {u"/bin/a?W=/tmp", u"/bin/a", u"", u"/tmp"},
        {u"/bin/a?P=-v", u"/bin/a", u"-v", u""},
        {u"/bin/a?P=-v?W=", u"/bin/a", u"-v", u""},
        {u"/bin/a?W=", u"/bin/a", u"", u""},
        {u"/bin/a?P=?W=/w", u"/bin/a", u"", u"/w"},
    };
    // Either mark may be missing or have nothing after it: "/bin/a?P=?W=/w" gives no arguments and
    // the folder "/w", and "/bin/a?W=" reads the same as "/bin/a".
    for (const auto& c : tools) {
        const shellmate::ToolEntry t = shellmate::SplitToolAnswer(c.text);
        EXPECT_EQ(t.program, c.program) << QString::fromStdU16String(c.text).toStdString();
        EXPECT_EQ(t.arguments, c.args) << QString::fromStdU16String(c.text).toStdString();
        EXPECT_EQ(t.working_directory, c.dir) << QString::fromStdU16String(c.text).toStdString();
        // What a tool file holds answers as it splits.
        EXPECT_EQ(shellmate::SplitToolAnswer(shellmate::ToolAnswer(t)).arguments, t.arguments);
    }
}

TEST_F(MenusTest, TheParameterMenuListsTheParametersThenTheRunTimeInput)
{
    // Each call gets a menu of its own from the helper and destroys it after describing it, so
    // every description comes from a fresh GetParamMenu.
    const auto param_menu = [this] {
        LONG_PTR menu = 0;
        EXPECT_EQ(helper_->GetParamMenu(&menu), S_OK);
        const std::string out = describe_menu(reinterpret_cast<HMENU>(menu));
        DestroyMenu(reinterpret_cast<HMENU>(menu));
        return out;
    };
    // With no parameters the run-time input stands alone, without a separator before it, and takes
    // the first number.
    EXPECT_EQ(param_menu(), "実行時入力\t%INP%=57872");

    // Added before the host's menu is given, so it comes first in the list: SetParamMenu adds to
    // the parameters already there.
    platform::Bstr description(u"ＩＤ"), token(u"%ID%");
    ASSERT_EQ(helper_->AddParamMenu(description.get(), token.get()), S_OK);
    // A host's menu: an item with a tab gives its token, one without "%NULL%"; a separator none.
    HMENU host = CreatePopupMenu();
    AppendMenu(host, MF_STRING, 1, u"名称\t%NAME%");
    AppendMenu(host, MF_SEPARATOR, 0, nullptr);
    AppendMenu(host, MF_STRING, 2, u"メモ");
    ASSERT_EQ(helper_->SetParamMenu(reinterpret_cast<LONG_PTR>(host)), S_OK);
    // The host's menu is gone before the parameters are read back, so the helper has to hold
    // copies of the texts and not the menu handle.
    DestroyMenu(host);
    // Numbers run on from 57872 whatever ids the host's items had (1 and 2 here). The host's
    // separator between its two items is dropped; the one shown sets the parameters apart from the
    // run-time input, which moves to the last number, 57875.
    EXPECT_EQ(param_menu(), "ＩＤ\t%ID%=57872 名称\t%NAME%=57873 メモ\t%NULL%=57874 - 実行時入力\t%INP%=57875");

    ASSERT_EQ(helper_->InitParamMenu(), S_OK);
    EXPECT_EQ(param_menu(), "実行時入力\t%INP%=57872");
    EXPECT_EQ(helper_->GetParamMenu(nullptr), E_POINTER);
}

TEST_F(MenusTest, EachRunTimeInputAsksOnceAndACancelledOneStaysEmpty)
{
    shellmate_test::settle_modal_loops();
    // One button for each "%INP%" in the text: the first dialog is cancelled, the second accepted.
    // A third question would make at() throw.
    std::vector<int> buttons{IDCANCEL, IDOK};
    std::size_t asked = 0;
    std::u16string text = u"https://example.org/?a=%INP%&b=%INP%";
    common::ReplaceEachAsked(text, u"%INP%", [&]() -> std::u16string {
        const int button = buttons.at(asked++);
        // Has to be set up before DoParamInputDlg, which does not return until its dialog is
        // closed. The text is typed before either button is clicked, so the empty first value
        // shows that cancelling drops what was typed.
        platform::testing::when_shown([button](QDialog* d) {
            d->findChild<QLineEdit*>(QString::number(shellmate::CParamInputDlg::kParamEdit))
                ->setText(QStringLiteral("工程 A"));
            d->findChild<QPushButton*>(QString::number(button))->click();
        });
        platform::Bstr typed;
        if (helper_->DoParamInputDlg(nullptr, typed.put()) != S_OK) return {};
        return typed.str();
    });
    EXPECT_EQ(asked, 2u);
    // The accepted text goes in as percent-encoded UTF-8: "工" becomes %E5%B7%A5, "程" becomes
    // %E7%A8%8B and the space %20.
    EXPECT_EQ(text, u"https://example.org/?a=&b=%E5%B7%A5%E7%A8%8B%20A");
}

TEST_F(MenusTest, ListFoldersAreMadeOneLevelDeepAndAFailureIsShown)
{
    // The last level is made below an existing folder, silently.
    folders_.folder("home/Velta");
    // The backslash of the given path becomes a folder level below the home folder.
    EXPECT_EQ(shellmate::ResolveProfileFolder(u"Velta\\Searches", true), folders_.at("home/Velta/Searches"));
    EXPECT_TRUE(QFileInfo(QString::fromStdU16String(folders_.at("home/Velta/Searches"))).isDir());
    EXPECT_TRUE(ui_->boxes.empty());

    // Below a missing folder nothing is made: the reason is shown, the path answered.
    EXPECT_EQ(shellmate::ResolveProfileFolder(u"Missing\\Searches", true), folders_.at("home/Missing/Searches"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdU16String(folders_.at("home/Missing"))));
    // Exactly one box: the call that succeeded above added none.
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].caption, u"[ＳＬＭヘルパー]エラー");
    EXPECT_FALSE(ui_->boxes[0].text.empty());

    // A file where the list folder would be is left alone, without a message; the menu shows
    // only the empty entry.
    ASSERT_TRUE(folders_.write("home/FileList", "not a folder"));
    // Emptied so that the check for no message below counts only what happens from here on.
    ui_->boxes.clear();
    platform::Bstr name(u"FileList");
    ASSERT_EQ(helper_->put_SearchDirectory(name.get()), S_OK);
    EXPECT_EQ(menu_of(&ISLMShelHelper::CreateSearchesMenu), "登録されていません(grey)");
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_TRUE(QFileInfo(QString::fromStdU16String(folders_.at("home/FileList"))).isFile());
}

// ---- typed history ----

class TypedHistoryTest : public MenusTest {
protected:
    // The base comes first, since it makes the helper and menu. The key is cleared here as well as
    // in TearDown, so values left by a run that broke off cannot leak into this test.
    void SetUp() override
    {
        MenusTest::SetUp();
        clear_key();
        parent_ = platform::ui::create_window(nullptr, RECT{0, 0, 300, 200}, WS_POPUP, {});
        combo_ = platform::ui::create_control_px(parent_, platform::ui::ControlKind::ComboBoxEx, 641, {0, 0, 300, 200},
                                                 CBS_DROPDOWN);
        ASSERT_NE(combo_, nullptr);
    }
    void TearDown() override
    {
        // Destroying the parent takes the combo box with it, so combo_ needs no call of its own.
        // The base goes last because it releases the helper and ends COM.
        DestroyWindow(parent_);
        clear_key();
        MenusTest::TearDown();
    }
    static void clear_key() { RegDeleteTree(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\TypedURLs"); }
    // Writes the value "url" + n, making the key if it is not there. The stored size counts the
    // closing zero: "a" takes (1 + 1) * 2 = 4 bytes.
    static void set(int n, const std::u16string& text)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\TypedURLs", 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::u16string name = u"url" + QString::number(n).toStdU16String();
        RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
    }
    // Reads one value back. A missing key and a missing value give different marks, so a failed
    // comparison tells which it was. The key is opened and not created, so looking does not change
    // what is stored.
    static std::u16string get(int n)
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\TypedURLs", 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return u"<no key>";
        std::u16string text(4096, u'\0');
        DWORD type = 0, bytes = static_cast<DWORD>(text.size() * sizeof(char16_t));
        const std::u16string name = u"url" + QString::number(n).toStdU16String();
        const LSTATUS status =
            RegQueryValueEx(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &bytes);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS) return u"<none>";
        // The buffer was filled with zeros, so the first one marks the end of a shorter text.
        text.resize(text.find(u'\0'));
        return text;
    }
    // The texts in list order, which is the order that loading and saving go by.
    std::vector<std::u16string> items() const
    {
        std::vector<std::u16string> out;
        const int n = static_cast<int>(SendMessage(combo_, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
            out.push_back(platform::ui::combo_box_text(combo_, i));
        return out;
    }

    HWND parent_ = nullptr;
    HWND combo_ = nullptr;
};

TEST_F(TypedHistoryTest, LoadingStopsAtTheFirstMissingNumberAfterWhatTheBoxHeld)
{
    set(1, u"https://one.example/");
    set(2, u"two.example");
    set(4, u"https://four.example/");
    // An item already in the box, to show that loading adds after it and does not clear first.
    SendMessage(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"held"));
    ASSERT_EQ(helper_->LoadTypedHistory(combo_), S_OK);
    // url3 is missing, so the load ends after url2 and url4 is not reached.
    EXPECT_EQ(items(), (std::vector<std::u16string>{u"held", u"https://one.example/", u"two.example"}));

    // A value longer than an address can be ends the list there.
    clear_key();
    set(1, u"a");
    set(2, std::u16string(3000, u'x'));
    set(3, u"c");
    // Without this the items of the first half would still be in the box, as loading only adds.
    SendMessage(combo_, CB_RESETCONTENT, 0, 0);
    ASSERT_EQ(helper_->LoadTypedHistory(combo_), S_OK);
    EXPECT_EQ(items(), std::vector<std::u16string>{u"a"});
    EXPECT_EQ(helper_->LoadTypedHistory(nullptr), E_INVALIDARG);
}

TEST_F(TypedHistoryTest, SavingWritesTheBoxItemsAndLeavesHigherNumbersAsTheyWere)
{
    // Five old values against three box items: saving must overwrite url1 to url3 and leave url4
    // and url5.
    for (int n = 1; n <= 5; ++n)
        set(n, u"old" + QString::number(n).toStdU16String());
    for (const char16_t* text : {u"https://a.example/", u"工程表", u"c"})
        SendMessage(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    ASSERT_EQ(helper_->SaveTypedHistory(combo_), S_OK);
    const std::vector<std::u16string> stored{get(1), get(2), get(3), get(4), get(5)};
    EXPECT_EQ(stored, (std::vector<std::u16string>{u"https://a.example/", u"工程表", u"c", u"old4", u"old5"}));

    // What was saved loads back in order.
    SendMessage(combo_, CB_RESETCONTENT, 0, 0);
    ASSERT_EQ(helper_->LoadTypedHistory(combo_), S_OK);
    // Three saved items and the two old values that follow them without a gap make five.
    EXPECT_EQ(items().size(), 5u);
    EXPECT_EQ(items().front(), u"https://a.example/");
}
