// The application object: profile, recent files, the command line, the shared context menus,
// the tooltips' look, the looks' colours and Qt's translations.
#include <platform/frame/looks.h>
#include <platform/frame/startup.h>
#include <platform/ui/menu.h>

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QThread>
#include <QToolTip>

#include <cstdint>
#include <cstdlib>
#include <functional>

#include "frame_test_support.h"

using namespace frame_test;

// Checks the defaults first, then writes one value of each kind, reads them back through a second
// application object, and finally looks at the registry directly.
TEST_F(FrameTest, ProfileValuesRoundTripUnderTheCompanyKey)
{
    EXPECT_EQ(app_->profile_key(), u"Software\\TestCompany\\FrameTest");
    EXPECT_EQ(app_->GetProfileInt(u"System", u"Screen", 1), 1u);
    EXPECT_EQ(app_->GetProfileString(u"Skyloom", u"StartPage", u"velta://start/"), u"velta://start/");
    // The vector starts with a byte in it, so the test can tell that a failed read empties it.
    std::vector<BYTE> bin{9};
    EXPECT_FALSE(app_->GetProfileBinary(u"Layout", u"State", bin));
    EXPECT_TRUE(bin.empty());

    // A zero first and bytes above 0x7F would be lost or changed if the data were handled as text.
    const BYTE blob[] = {0, 1, 0xFF, 0x80};
    ASSERT_TRUE(app_->WriteProfileInt(u"System", u"Screen", -3));
    ASSERT_TRUE(app_->WriteProfileString(u"Skyloom", u"StartPage", u"velta://開始/"));
    ASSERT_TRUE(app_->WriteProfileBinary(u"Layout", u"State", blob, sizeof blob));

    // A new application object (the next start) reads what the last one wrote.
    app_.reset();
    TestApp again;
    // The getter's result is unsigned: -3 comes back as 0xFFFFFFFD, and the cast makes it -3
    // again.
    EXPECT_EQ(static_cast<int>(again.GetProfileInt(u"System", u"Screen", 1)), -3);
    EXPECT_EQ(again.GetProfileString(u"Skyloom", u"StartPage"), u"velta://開始/");
    ASSERT_TRUE(again.GetProfileBinary(u"Layout", u"State", bin));
    EXPECT_EQ(bin, std::vector<BYTE>(blob, blob + sizeof blob));

    // The values live under HKEY_CURRENT_USER\Software\<company>\<title>\<section>.
    platform::RegKey key;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\TestCompany\\FrameTest\\System", 0, KEY_READ, key.put()),
              ERROR_SUCCESS);
    // size goes in as the room in v, four bytes, and the query sets it to the length of the stored
    // data.
    DWORD type = 0, v = 0, size = sizeof v;
    ASSERT_EQ(RegQueryValueEx(key.get(), u"Screen", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(static_cast<int>(v), -3);
    // The fixture's application was given up above, so the member is filled again before the test
    // ends.
    app_ = std::make_unique<TestApp>();
}

// Twelve files are added to a list of ten, which leaves 12 down to 3 with the newest first. Adding
// file5 again moves it to the front instead of repeating it.
TEST_F(FrameTest, RecentFilesKeepOrderDropDuplicatesStopAtTenAndSurviveARestart)
{
    app_->LoadStdProfileSettings(10);
    for (int i = 1; i <= 12; ++i)
        app_->AddToRecentFileList(u16("/p/file" + std::to_string(i) + ".veltax"));
    app_->AddToRecentFileList(u"/p/file5.veltax");

    // The expected order is 5, 12, 11, 10, 9, 8, 7, 6, 4, 3: ten entries, with 1 and 2 pushed out.
    std::vector<std::u16string> want{u"/p/file5.veltax"};
    for (int i = 12; i >= 3; --i)
        if (i != 5) want.push_back(u16("/p/file" + std::to_string(i) + ".veltax"));
    EXPECT_EQ(app_->recent_files(), want);

    app_.reset();
    // The new object starts with nothing in memory, so a matching list must have come from the
    // profile.
    app_ = std::make_unique<TestApp>();
    app_->LoadStdProfileSettings(10);
    EXPECT_EQ(app_->recent_files(), want);

    // The menu entries show the list; an entry beyond it is disabled.
    CommandUI first(ID_FILE_MRU_FILE1), eleventh(ID_FILE_MRU_FILE1 + 10);
    EXPECT_TRUE(route_update(*app_, first));
    EXPECT_EQ(first.text(), u"/p/file5.veltax");
    // The eleventh entry has index 10, one past the end of a full list of ten.
    route_update(*app_, eleventh);
    EXPECT_FALSE(eleventh.enabled());
}

namespace {
// When the key was last written: every write to it (a value set or deleted) moves it on.
std::uint64_t last_write(std::u16string_view section)
{
    platform::RegKey key;
    const std::u16string path = u"Software\\TestCompany\\FrameTest\\" + std::u16string(section);
    // Zero stands for a key that cannot be opened; the caller asserts against it, or a missing key
    // would pass as an unchanged one.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return 0;
    FILETIME t{};
    RegQueryInfoKey(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    &t);
    // The high half is widened to 64 bits before the shift, because shifting a 32-bit value by 32
    // is undefined.
    return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
}
}  // namespace

// Each step makes one write and compares the section key's last-write time before and after it.
// That shows whether the registry was touched, which reading the value back could not.
TEST_F(FrameTest, ValuesAndRecentFilesSavedAsTheyStandAreNotWrittenAgain)
{
    const BYTE blob[] = {0, 1, 0xFF};
    // The same bytes as blob plus a trailing zero, so a comparison that stops at the shorter
    // length would wrongly find them equal.
    const BYTE longer[] = {0, 1, 0xFF, 0};
    app_->LoadStdProfileSettings(4);
    ASSERT_TRUE(app_->WriteProfileInt(u"System", u"Screen", 7));
    ASSERT_TRUE(app_->WriteProfileString(u"Skyloom", u"StartPage", u"velta://開始/"));
    ASSERT_TRUE(app_->WriteProfileBinary(u"Layout", u"State", blob, sizeof blob));
    app_->AddToRecentFileList(u"/p/a.veltax");
    app_->AddToRecentFileList(u"/p/b.veltax");
    // The section whose key is watched, the write to make, and whether that write should move the
    // key's time on.
    struct Step {
        const char16_t* section;
        std::function<void()> write;
        bool changes;
    };
    // The steps run in order and build on the values set above. The first four repeat what is
    // already stored, so they must come before the ones that change it. The list stands at b, a:
    // adding b again leaves it alone, while adding a turns it into a, b.
    const Step steps[] = {
        {u"System", [&] { EXPECT_TRUE(app_->WriteProfileInt(u"System", u"Screen", 7)); }, false},
        {u"Skyloom", [&] { EXPECT_TRUE(app_->WriteProfileString(u"Skyloom", u"StartPage", u"velta://開始/")); }, false},
        {u"Layout", [&] { EXPECT_TRUE(app_->WriteProfileBinary(u"Layout", u"State", blob, sizeof blob)); }, false},
        {u"Recent File List", [&] { app_->AddToRecentFileList(u"/p/b.veltax"); }, false},
        {u"System", [&] { EXPECT_TRUE(app_->WriteProfileInt(u"System", u"Screen", 8)); }, true},
        // The same text as another type, the same bytes one longer, the list in another order.
        {u"Skyloom", [&] { EXPECT_TRUE(app_->WriteProfileInt(u"Skyloom", u"StartPage", 1)); }, true},
        {u"Layout", [&] { EXPECT_TRUE(app_->WriteProfileBinary(u"Layout", u"State", longer, sizeof longer)); }, true},
        {u"Recent File List", [&] { app_->AddToRecentFileList(u"/p/a.veltax"); }, true},
    };
    for (const Step& step : steps) {
        const std::uint64_t before = last_write(step.section);
        ASSERT_NE(before, 0u);
        // The pause lets the clock move on, so a real write cannot end up with the same time as
        // the one before it.
        QThread::msleep(2);
        step.write();
        // Both directions are checked: a needless write fails a false step, and a skipped write
        // fails a true one. The section name tells which step failed.
        EXPECT_EQ(last_write(step.section) != before, step.changes)
            << QString::fromStdU16String(step.section).toStdString();
    }
    std::vector<BYTE> bin;
    ASSERT_TRUE(app_->GetProfileBinary(u"Layout", u"State", bin));
    EXPECT_EQ(bin, std::vector<BYTE>(longer, longer + sizeof longer));
    EXPECT_EQ(app_->GetProfileInt(u"System", u"Screen", 0), 8u);

    // The next start reads the list as the last one left it.
    app_.reset();
    app_ = std::make_unique<TestApp>();
    app_->LoadStdProfileSettings(4);
    EXPECT_EQ(app_->recent_files(), (std::vector<std::u16string>{u"/p/a.veltax", u"/p/b.veltax"}));
}

TEST_F(FrameTest, AMissingRecentFileLeavesTheList)
{
    app_->LoadStdProfileSettings();
    // No file is created under this name, so opening it from the list has to fail.
    app_->AddToRecentFileList(upath("gone.veltax"));
    // The command counts as handled even though the file cannot be opened; the failure shows in
    // the shortened list and in the message box naming the file.
    ASSERT_TRUE(app_->OnCmdMsg(ID_FILE_MRU_FILE1, CommandCode::command, nullptr));
    EXPECT_TRUE(app_->recent_files().empty());
    ASSERT_FALSE(ui_->boxes.empty());
    EXPECT_NE(ui_->boxes.back().text.find(u"gone.veltax"), std::u16string::npos);
}

// The first argument that is not an option becomes the file, and later ones go to rest in their
// order, together with unknown options. The embedding switch works with either prefix and in
// either case. A leading slash alone does not make an option, since /tmp/plan.veltax is taken as a
// path.
TEST(CommandLine, FilePathEmbeddingAndTheRest)
{
    struct Case {
        std::vector<std::u16string> args;
        CommandLineInfo::ShellCommand command;
        std::u16string file;
        std::vector<std::u16string> rest;
    } cases[] = {
        {{}, CommandLineInfo::FileNew, u"", {}},
        {{u"/tmp/plan.veltax"}, CommandLineInfo::FileOpen, u"/tmp/plan.veltax", {}},
        {{u"/Embedding"}, CommandLineInfo::AppEmbedding, u"", {}},
        {{u"-embedding"}, CommandLineInfo::AppEmbedding, u"", {}},
        {{u"/NewDialog"}, CommandLineInfo::FileNew, u"", {u"/NewDialog"}},
        {{u"a.veltax", u"b.veltax", u"-NewDialog"},
         CommandLineInfo::FileOpen,
         u"a.veltax",
         {u"b.veltax", u"-NewDialog"}},
    };
    for (const auto& c : cases) {
        const auto info = Application::ParseCommandLine(c.args);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName, c.file);
        EXPECT_EQ(info.rest, c.rest);
    }
}

// The embedded start has to be tried first, because m_pMainWnd can only be seen to stay null
// before the ordinary start creates the window.
TEST_F(FrameTest, TheShellCommandMakesTheMainWindowOrNothingWhenEmbedded)
{
    ASSERT_TRUE(app_->ProcessShellCommand(Application::ParseCommandLine({u"/Embedding"})));
    EXPECT_EQ(app_->m_pMainWnd, nullptr);
    // No arguments parse to FileNew, so the window opens on an untitled document and its caption
    // joins the document's title and the program's.
    ASSERT_TRUE(app_->ProcessShellCommand(Application::ParseCommandLine({})));
    ASSERT_NE(app_->m_pMainWnd, nullptr);
    EXPECT_EQ(tmpl_->GetDocument()->GetTitle(), u"プロジェクト");
    EXPECT_EQ(app_->m_pMainWnd->main_window()->windowTitle(), QStringLiteral("プロジェクト - FrameTest"));
}

TEST_F(FrameTest, TheOpenCommandAsksForAFileThroughTheService)
{
    auto* doc = new_doc();
    doc->number = 9;
    ASSERT_TRUE(doc->DoSave(upath("chosen.veltax").c_str()));
    // Starting a new document clears the number, so the 9 found after the open must have come from
    // the file.
    new_doc();

    // One answer is queued and the first open uses it; the second open finds none left and counts
    // as cancelled.
    ui_->file_answers = {{upath("chosen.veltax")}};
    ASSERT_TRUE(app_->OnCmdMsg(ID_FILE_OPEN, CommandCode::command, nullptr));
    ASSERT_EQ(ui_->file_dialogs.size(), 1u);
    EXPECT_EQ(ui_->file_dialogs[0].kind, platform::ui::FileDialogRequest::Kind::open);
    // The filter is made of label and pattern pairs separated by bars, with a double bar at the
    // end.
    EXPECT_EQ(ui_->file_dialogs[0].filter, u"Velta-X ファイル (*.veltax)|*.veltax|すべてのファイル (*.*)|*||");
    EXPECT_EQ(static_cast<TestDoc*>(tmpl_->GetDocument())->number, 9);

    // Cancelled: nothing changes. A folder answer is taken as it is (no extension added).
    ASSERT_TRUE(app_->OnCmdMsg(ID_FILE_OPEN, CommandCode::command, nullptr));
    EXPECT_EQ(tmpl_->GetDocument()->GetPathName(), upath("chosen.veltax"));
    platform::ui::FileDialogRequest folder;
    folder.kind = platform::ui::FileDialogRequest::Kind::folder;
    // The extension is set although a folder is asked for; if it were applied, the answer would
    // become /data/projects.veltax.
    folder.default_ext = u"veltax";
    ui_->file_answers = {{u"/data/projects"}};
    EXPECT_EQ(platform::ui::run_file_dialog(folder), std::vector<std::u16string>{u"/data/projects"});
}

// Every program starts with Qt's own dialogs in Japanese (Debian's qt6-translations-l10n).
TEST(ProgramStart, QtsDialogsSpeakJapanese)
{
    ASSERT_TRUE(platform::frame::load_qt_translations());
    EXPECT_TRUE(platform::frame::load_qt_translations());  // a second call changes nothing
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("アドレス:"));
    // translate() hands back the source text when it finds no translation, so a different result
    // shows that one is loaded.
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// Each look gives every ground a text colour that stands out from it, the message bar included.
TEST(Looks, EveryLookKeepsTextReadableOnItsGrounds)
{
    using platform::frame::Look;
    // Lightness runs from 0 to 255, so black on white gives 255 and two equal colours give 0,
    // whichever comes first.
    const auto contrast = [](const QColor& a, const QColor& b) { return std::abs(a.lightness() - b.lightness()); };
    for (Look look : {Look::standard, Look::blue, Look::black, Look::silver, Look::aqua}) {
        SCOPED_TRACE(static_cast<int>(look));
        platform::frame::apply_look(look);
        const QPalette p = QApplication::palette();
        EXPECT_GT(contrast(p.color(QPalette::Window), p.color(QPalette::WindowText)), 100);
        EXPECT_GT(contrast(p.color(QPalette::Base), p.color(QPalette::Text)), 100);
        EXPECT_GT(contrast(p.color(QPalette::Button), p.color(QPalette::ButtonText)), 100);
        // Selected text is held to a lower limit than the other pairs, 60 instead of 100.
        EXPECT_GT(contrast(p.color(QPalette::Highlight), p.color(QPalette::HighlightedText)), 60);
        const platform::frame::MessageBarColors bar = platform::frame::message_bar_colors(look);
        EXPECT_GT(contrast(QColor(bar.ground), QColor(bar.text)), 100);
    }
    // The palette belongs to the whole application, so the standard look is put back for the tests
    // that follow.
    platform::frame::apply_look(Look::standard);
}

// The program's shared context menus are shown by name; an unknown name shows nothing. A menu
// is built afresh for every showing.
TEST_F(FrameTest, ContextMenusAreShownByName)
{
    // Counts the calls of the builder, which captures it by reference, so it has to outlive the
    // showings below.
    int built = 0;
    app_->AddContextMenu(u"編集", [&] {
        ++built;
        HMENU menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, 57635, u"切り取り");
        AppendMenu(menu, MF_STRING, 57634, u"コピー");
        return menu;
    });
    EXPECT_TRUE(app_->HasContextMenu(u"編集"));
    EXPECT_FALSE(app_->HasContextMenu(u"エクスプローラー"));
    // The queued number plays the user's choice. With TPM_RETURNCMD the chosen command comes back
    // as the return value, and 0 means nothing was chosen.
    ui_->menu_choices.push_back(57634);
    EXPECT_EQ(app_->ShowContextMenu(u"編集", 10, 10, nullptr, TPM_RETURNCMD), 57634u);
    ASSERT_EQ(ui_->menus.size(), 1u);
    EXPECT_EQ(ui_->menus[0], (std::vector<std::u16string>{u"切り取り", u"コピー"}));
    EXPECT_EQ(app_->ShowContextMenu(u"エクスプローラー", 10, 10, nullptr, TPM_RETURNCMD), 0u);
    // The count is still one, so the unknown name did not get as far as showing a menu.
    EXPECT_EQ(ui_->menus.size(), 1u);
    ui_->menu_choices.push_back(0);
    app_->ShowContextMenu(u"編集", 10, 10, nullptr, TPM_RETURNCMD);
    // Two showings make two builds: registering the menu, asking whether it exists and asking for
    // an unknown name do not run the builder.
    EXPECT_EQ(built, 2);
}

// Tooltips Qt shows take the program's look; other widgets keep theirs.
TEST_F(FrameTest, TooltipsTakeTheProgramsLook)
{
    // The radius and width expected below come from these settings: rounded gives the 6px border
    // radius, and 200 gives the maximum width.
    app_->InitTooltips({.bold_label = false, .rounded = true, .max_description_width = 200});
    EXPECT_FALSE(QToolTip::font().bold());
    QWidget host;
    host.resize(100, 100);
    host.show();
    QToolTip::showText(host.mapToGlobal(QPoint(10, 10)), QStringLiteral("説明"), &host);
    QLabel* tip = nullptr;
    // Qt's tooltip class is private, so the tip is found by its class name among the top-level
    // windows. QTipLabel derives from QLabel, which makes the cast valid, and the visibility test
    // passes over a hidden tip.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qstrcmp(w->metaObject()->className(), "QTipLabel") == 0 && w->isVisible()) tip = static_cast<QLabel*>(w);
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->styleSheet().contains(QStringLiteral("border-radius: 6px")));
    EXPECT_TRUE(tip->styleSheet().contains(QStringLiteral("max-width: 200px")));
    // The look must reach the tip alone: a style sheet set on the host would change the program's
    // own widgets.
    EXPECT_TRUE(host.styleSheet().isEmpty());
    QToolTip::hideText();
}
