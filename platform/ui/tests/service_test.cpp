#include <platform/testing/temp_folder.h>
#include <platform/ui/qt.h>

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "test_support.h"

using namespace platform::ui;

namespace {

// Model code asks the user the way the components do.
int ask_to_save()
{
    return AfxMessageBox(u"変更を保存しますか？", MB_YESNOCANCEL | MB_ICONQUESTION);
}

TEST(UiService, RecordingServiceAnswersTheScriptAndLogsTheText)
{
    auto rec = std::make_shared<RecordingUiService>();
    ScopedUiService scope(rec);
    set_application_title(u"Velta-X");
    rec->answers = {IDNO};

    EXPECT_EQ(ask_to_save(), IDNO);
    // Once the script runs out the default button answers.
    EXPECT_EQ(MessageBox(nullptr, u"高さの入力値が範囲外のため自動的に修正されました", u"Json読込エラー",
                         MB_OK | MB_ICONERROR),
              IDOK);

    ASSERT_EQ(rec->boxes.size(), 2u);
    EXPECT_EQ(rec->boxes[0].text, u"変更を保存しますか？");
    EXPECT_EQ(rec->boxes[0].caption, u"Velta-X");
    EXPECT_EQ(rec->boxes[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(rec->boxes[1].caption, u"Json読込エラー");
    EXPECT_EQ(rec->boxes[1].answer, IDOK);

    MessageBeep(MB_ICONWARNING);
    EXPECT_EQ(rec->beeps, std::vector<UINT>{MB_ICONWARNING});
}

TEST(UiService, HeadlessServiceNeverBlocksAndAnswersTheDefaultButton)
{
    // Under the offscreen platform the automatic choice is the headless service.
    ScopedUiService scope(nullptr);
    EXPECT_NE(dynamic_cast<HeadlessUiService*>(&service()), nullptr);

    QElapsedTimer t;
    t.start();
    EXPECT_EQ(MessageBox(nullptr, u"削除しますか", u"確認", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox(nullptr, u"続けますか", u"確認", MB_OKCANCEL), IDOK);
    EXPECT_LT(t.elapsed(), 2000);
}

TEST(UiService, AddressesReachTheDesktopOnlyThroughADesktopService)
{
    // Without a desktop nothing is opened, so a headless run never starts another program.
    ScopedUiService scope(nullptr);
    EXPECT_FALSE(service().open_address(u"https://example.invalid/"));
    auto rec = std::make_shared<RecordingUiService>();
    ScopedUiService recording(rec);
    EXPECT_TRUE(service().open_address(u"file:///tmp/a%20b.txt"));
    EXPECT_EQ(rec->opened_addresses, std::vector<std::u16string>{u"file:///tmp/a%20b.txt"});
}

TEST(UiService, ColourAndFontDialogsAnswerTheScriptAndNeverBlockHeadless)
{
    {
        // Without a desktop the dialogs answer "cancelled" at once.
        ScopedUiService scope(nullptr);
        EXPECT_FALSE(service().choose_color(nullptr, 0x123456).has_value());
        EXPECT_FALSE(service().choose_font(nullptr, {}).has_value());
    }
    auto rec = std::make_shared<RecordingUiService>();
    ScopedUiService scope(rec);
    FontChoice font;
    font.font.lfHeight = -16;
    font.color = 0x0000FF;
    rec->color_answers = {0x00FF00, std::nullopt};
    rec->font_answers = {font};
    EXPECT_EQ(service().choose_color(nullptr, 0x123456), std::optional<COLORREF>(0x00FF00));
    EXPECT_FALSE(service().choose_color(nullptr, 0x00FF00).has_value());  // scripted Cancel
    EXPECT_FALSE(service().choose_color(nullptr, 0x00FF00).has_value());  // script ran out
    EXPECT_EQ(rec->color_dialogs, (std::vector<COLORREF>{0x123456, 0x00FF00, 0x00FF00}));
    const auto chosen = service().choose_font(nullptr, {});
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->font.lfHeight, -16);
    EXPECT_EQ(chosen->color, 0x0000FFu);
    EXPECT_FALSE(service().choose_font(nullptr, font).has_value());
    ASSERT_EQ(rec->font_dialogs.size(), 2u);
    EXPECT_EQ(rec->font_dialogs[1].color, 0x0000FFu);
}

// The filters as the file dialog gets them: the patterns of each pair, separated by spaces, in
// the parentheses at the end of its text, whether the text showed them (with ';') or not.
TEST(UiService, FileDialogFiltersCarryThePatternsInTheFormTheDialogReads)
{
    const struct {
        const char16_t* filter;
        std::vector<std::u16string> shown;
    } cases[] = {
        {u"画像ファイル (*.bmp;*.jpg;*.png)|*.bmp;*.jpg;*.png|全てのファイル (*.*)|*.*||",
         {u"画像ファイル (*.bmp *.jpg *.png)", u"全てのファイル (*.*)"}},
        {u"JSON形式ファイル|*.json||", {u"JSON形式ファイル (*.json)"}},
        {u"Tablon-X ファイル (*.lytx)|*.lytx|", {u"Tablon-X ファイル (*.lytx)"}},
        {u"(a) 書式 (old)|*.lyt; *.lytx||", {u"(a) 書式 (*.lyt *.lytx)"}},
        {u"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ui::file_dialog_filters(c.filter), c.shown)
            << QString::fromStdU16String(c.filter).toStdString();
}

// A file dialog whose request names no folder starts in the folder of the document worked on,
// else in the home folder, never in the working folder; a full path is kept.
TEST(UiService, AFileDialogStartsInTheDocumentsFolder)
{
    using platform::ui::FileDialogRequest;
    const std::u16string home = QDir::homePath().toStdU16String();
    platform::ui::set_document_folder(u"");
    FileDialogRequest request;
    request.initial = u"様式.json";
    EXPECT_EQ(platform::ui::file_dialog_start(request), home + u"/様式.json");
    const platform::testing::TempFolder own("file-dialog-start");
    const std::u16string folder = QString::fromStdString(own.path()).toStdU16String();
    platform::ui::set_document_folder(folder);
    EXPECT_EQ(platform::ui::file_dialog_start(request), folder + u"/様式.json");
    request.initial.clear();
    EXPECT_EQ(platform::ui::file_dialog_start(request), folder);
    request.initial = u"/var/tmp/a.pdf";
    EXPECT_EQ(platform::ui::file_dialog_start(request), u"/var/tmp/a.pdf");
    // A folder that is gone is not offered.
    platform::ui::set_document_folder(folder + u"/無いフォルダ");
    request.initial = u"a.pdf";
    EXPECT_EQ(platform::ui::file_dialog_start(request), home + u"/a.pdf");
    platform::ui::set_document_folder(u"");
}

TEST(UiService, DefaultAnswerFollowsTheDefaultButtonFlag)
{
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_YESNO | MB_DEFBUTTON4, IDYES},  // beyond the last button: the first
        {MB_OK | MB_ICONERROR, IDOK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(default_answer(c.type), c.answer) << std::hex << c.type;
}

TEST(Menus, PopupMenusByCommandId)
{
    auto rec = std::make_shared<RecordingUiService>();
    ScopedUiService scope(rec);
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 32942, u"副項目");
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 32941, u"主項目");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"補");

    EXPECT_EQ(EnableMenuItem(menu, 32942, MF_GRAYED), static_cast<DWORD>(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(menu, 32942, MF_ENABLED), static_cast<DWORD>(MF_GRAYED));
    EXPECT_EQ(CheckMenuItem(menu, 32941, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(menu, 32941, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 999, MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(GetMenuItemID(menu, 0), 32941u);
    EXPECT_EQ(GetSubMenu(menu, 2), sub);

    // With TPM_RETURNCMD the choice is the answer; otherwise the owner hears WM_COMMAND.
    rec->menu_choices = {32942, 32941};
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, 0, nullptr, nullptr), 32942);
    std::vector<WPARAM> commands;
    HWND owner = create_window(nullptr, RECT{0, 0, 10, 10}, WS_POPUP, [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_COMMAND) commands.push_back(wp);
        return DefWindowProc(h, msg, wp, lp);
    });
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 10, 10, 0, owner, nullptr));
    EXPECT_TRUE(commands.empty());
    pump_messages();
    EXPECT_EQ(commands, std::vector<WPARAM>{32941});
    EXPECT_EQ(rec->menus.at(0), (std::vector<std::u16string>{u"主項目", u"補", u"副項目"}));

    EXPECT_TRUE(DeleteMenu(menu, 2, MF_BYPOSITION));  // also destroys the submenu
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
    DestroyWindow(owner);
}

// The access-key marks of menu and button texts, as Qt shows them and without them.
TEST(Menus, AccessKeyMarksBecomeQtsForm)
{
    struct Case {
        std::u16string_view text;
        const char* shown;
        const char* plain;
    };
    const Case cases[] = {
        {u"プロパティ(\x1e" u"A\x1fｱ)", "プロパティ(&A)", "プロパティ(A)"},
        {u"削除(\x1e" u"D\x1fｻ)\tDEL", "削除(&D)\tDEL", "削除(D)\tDEL"},
        {u"標準(\x1e" u"S\x1f)", "標準(&S)", "標準(S)"},  // no reading
        {u"印刷(&V)", "印刷(&V)", "印刷(V)"},
        {u"A && B", "A && B", "A & B"},
        {u"末尾\x1e", "末尾", "末尾"},       // a mark without a key shows nothing
        {u"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mnemonic_text(c.text), QString::fromUtf8(c.shown)) << c.shown;
        EXPECT_EQ(plain_menu_text(c.text), QString::fromUtf8(c.plain)) << c.plain;
    }
}

TEST(Menus, AcceleratorsTurnKeysIntoCommands)
{
    const ACCEL table[] = {{FVIRTKEY, static_cast<WORD>(VK_DELETE), 57632}, {FVIRTKEY | FCONTROL, 'C', 57634}};
    HACCEL acc = CreateAcceleratorTable(table, 2);
    ASSERT_NE(acc, nullptr);
    std::vector<WPARAM> commands;
    HWND h = create_window(nullptr, RECT{0, 0, 10, 10}, WS_POPUP, [&](HWND self, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_COMMAND) commands.push_back(wp);
        return DefWindowProc(self, msg, wp, lp);
    });
    MSG del{h, WM_KEYDOWN, VK_DELETE, 0, 0, {}};
    MSG c{h, WM_KEYDOWN, 'C', 0, 0, {}};  // Control is not held
    EXPECT_EQ(TranslateAccelerator(h, acc, &del), 1);
    EXPECT_EQ(TranslateAccelerator(h, acc, &c), 0);
    EXPECT_EQ(commands, std::vector<WPARAM>{MAKEWPARAM(57632, 1)});
    EXPECT_EQ(CopyAcceleratorTable(acc, nullptr, 0), 2);
    EXPECT_TRUE(DestroyAcceleratorTable(acc));
    DestroyWindow(h);
}

}  // namespace
