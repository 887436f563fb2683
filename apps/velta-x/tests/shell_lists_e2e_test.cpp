// The user's web searches and favourites in the real program: started as the README starts it, in
// a home folder of the test's own that holds the item views' searches ("RostelSearches"), the
// editor's ("VeltaSearches") and favourites ("VeltaFavorites"). A new project's item list pane
// offers the item views' searches on an item's context menu, and choosing one opens its page with
// the item's name in the address; the favourites are organised in the helper's dialog, and the
// menu follows what was done there.
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::write_shortcut;
using veltax_test::expect_golden;
using veltax_test::ProgramRun;
using veltax_test::run_program;

}  // namespace

TEST(ShellListsE2E, AnItemsSearchListsTheUsersSearchesAndOpensThePageWithTheItemsName)
{
    QTemporaryDir run_dir, home;
    ASSERT_TRUE(run_dir.isValid() && home.isValid());
    write_shortcut(home.filePath(QStringLiteral("RostelSearches/百科事典.url")),
                   QStringLiteral("https://ja.example.org/wiki/?P=%NAME%"));
    write_shortcut(home.filePath(QStringLiteral("RostelSearches/地図.url")),
                   QStringLiteral("https://maps.example.org/?q=?P=%NAME%"));
    write_shortcut(home.filePath(QStringLiteral("VeltaSearches/工程検索.url")),
                   QStringLiteral("https://search.example.org/?P=%ID%"));

    // A new project of 30 days (dialog: name 1051, calendar days 258, days 1045, calculate
    // 1144); the item list pane (33040) shows the project and its layer "レイヤ0001". A right
    // click on the layer opens the item menu, whose "検索" entry holds the searches.
    const ProgramRun run = run_program(run_dir,
                                       "size 1600,1000\n"
                                       "idle\n"
                                       "command 57600\n"
                                       "waitfor \"新規プロジェクトのプロパティ\"\n"
                                       "click left #1051 5,5\n"
                                       "key ctrl+a\n"
                                       "ime \"工事\"\n"
                                       "click left #258 5,5\n"
                                       "click left #1045 5,5\n"
                                       "key ctrl+a\n"
                                       "type \"30\"\n"
                                       "click left #1144 5,5\n"
                                       "idle\n"
                                       "key return\n"
                                       "idle\n"
                                       "command 33040\n"
                                       "idle\n"
                                       "click right 96,765\n"
                                       "idle\n"
                                       "move 60,764\n"
                                       "idle\n"
                                       "shot searches\n"
                                       "click left 344,787\n"
                                       "idle\n"
                                       "quit\n",
                                       {},
                                       {QStringLiteral("HOME=") + home.path(),
                                        QStringLiteral("XDG_DATA_DIRS=") + home.filePath(QStringLiteral("shared"))});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();

    // The open searches menu lists the item views' own searches, in name order.
    const QImage shot(run_dir.filePath(QStringLiteral("searches.png")));
    ASSERT_FALSE(shot.isNull());
    const QImage menu = shot.copy(QRect(0, 720, 480, 100));
    const QString golden = QString::fromStdString(
        platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/shell_item_searches_menu.png"));
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(menu.save(golden));
    } else {
        const QImage expected(golden);
        ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString();
        const auto result = platform::ui::compare_images(
            menu, expected, {.channel = 48, .pixels = menu.width() * menu.height() / 50}, "searches menu");
        EXPECT_TRUE(result.passed) << result.message;
    }

    // "百科事典" opened its page with the layer's name percent-encoded as UTF-8, and nothing
    // else was asked or shown.
    EXPECT_TRUE(
        run.ui_log.contains(QStringLiteral("open\thttps://ja.example.org/wiki/%E3%83%AC%E3%82%A4%E3%83%A40001\n")))
        << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
}

TEST(ShellListsE2E, OrganisingTheFavouritesRenamesAndMovesAnEntryAndTheMenuFollows)
{
    QTemporaryDir run_dir, home;
    ASSERT_TRUE(run_dir.isValid() && home.isValid());
    for (const char* name : {"alpha", "beta", "gamma"})
        write_shortcut(home.filePath(QStringLiteral("VeltaFavorites/%1.url").arg(QLatin1String(name))),
                       QStringLiteral("https://example.org/%1").arg(QLatin1String(name)));
    const QString folder = home.filePath(QStringLiteral("VeltaFavorites/資料"));

    // The favourites page's organise command (32766) opens the dialog on the favourites: "beta"
    // (the second row of the tree 221, rows 22 pixels high) is renamed (219), a folder made
    // beside it (217) and named in its open label, and the renamed entry (now the last row,
    // after the folder and the other entries) moved (218) into it; the folder row is opened to
    // show it, and the dialog closed (2).
    const QByteArray script = "idle\n"
                              "command 32766\n"
                              "idle\n"
                              "click left #221 40,35\n"
                              "click left #219 5,5\n"
                              "idle\n"
                              "key ctrl+a\n"
                              "ime \"工程表\"\n"
                              "key return\n"
                              "idle\n"
                              "click left #217 5,5\n"
                              "idle\n"
                              "key ctrl+a\n"
                              "ime \"資料\"\n"
                              "key return\n"
                              "idle\n"
                              "click left #221 40,79\n"
                              "file \"" + folder.toUtf8() + "\"\n"
                              "click left #218 5,5\n"
                              "idle\n"
                              "click left #221 40,13\n"
                              "key right\n"
                              "idle\n"
                              "shot dialog organize\n"
                              "click left #2 5,5\n"
                              "idle\n"
                              "command 3586\n"
                              "idle\n"
                              "quit\n";
    const ProgramRun run = run_program(run_dir, script, {},
                                       {QStringLiteral("HOME=") + home.path(),
                                        QStringLiteral("XDG_DATA_DIRS=") + home.filePath(QStringLiteral("shared"))});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();

    // On disk: the entry renamed inside the new folder, the others where they were.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/工程表.url")));
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("VeltaFavorites/alpha.url"))));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("VeltaFavorites/beta.url"))));
    // The dialog as shown.
    const QImage shot(run_dir.filePath(QStringLiteral("organize.png")));
    ASSERT_FALSE(shot.isNull());
    expect_golden(shot, "shell_organize_favorites", shot.width() * shot.height() / 50);
    // The rebuilt menu numbers the entries in name order (alpha 3584, gamma 3585, then the new
    // folder's 3586): the folder's number opens the renamed page, in the program's web pane, not
    // in the desktop's browser.
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("open\t"))) << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
}
