// The web companion view in the real program (offscreen, with the browser flags): the start page
// shows the opened item master, a name typed into the page renames the current item through a
// POST, the tree shows it, Ctrl+Z brings the old name back; a favourite, an item's link followed
// from the tree and a search run from the tree's menu show in the web view; and the program
// exports its 35 browser functions by name.
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

#include "rostelx_run.h"

namespace {

// In a 1200 × 800 window: the page's name box and its button, the tree's root.
constexpr const char* kPageNameBox = "525,640";
constexpr const char* kPageRename = "675,640";
constexpr const char* kTreeRoot = "298,143";
// The main window's caption, and with the document modified. Waiting for the window waits until
// nothing in it is busy: its web view is busy from a navigation's start until the page is drawn.
// The page's requests come to the program from the browser's own process, so the program can be
// idle before one arrives: a step that needs their effect waits for it (the "*" of a change).
constexpr const char* kWindow = "資材.itm - Rostel-X";
constexpr const char* kModifiedWindow = "*資材.itm - Rostel-X";

TEST(RostelXWebInTheProgram, TheStartPageFollowsTheDocumentAndRenamesAnItemAsOneUndoStep)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const QString renamed_json = home.filePath(QStringLiteral("renamed.json"));
    const QString undone_json = home.filePath(QStringLiteral("undone.json"));

    const QByteArray script = QByteArray("size 1200,800\nwaitfor \"Rostel-Xへようこそ\" 30000\nshot start\n") + "click left " + kPageNameBox +
                              "\nidle\nime \"電気設備\"\nidle\nclick left " + kPageRename + "\nidle\nwaitfor \"" +
                              kModifiedWindow + "\" 30000\nshot renamed\nfile \"" + renamed_json.toUtf8() +
                              "\"\ncommand 32857\nidle\nclick left " + kTreeRoot +
                              "\nkey ctrl+z\nidle\nshot undone\nfile \"" + undone_json.toUtf8() +
                              "\"\ncommand 32857\nidle\nanswer IDNO\nquit\n";
    const auto run = rostelx_test::run_rostelx(home, script, {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    // No message box but the question at the end: the page's requests were all well formed.
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("スカイルーム"))) << run.ui_log.toStdString();

    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    EXPECT_TRUE(read(renamed_json).contains(QStringLiteral("\"電気設備\""))) << run.ui_log.toStdString();
    const QString undone = read(undone_json);
    EXPECT_FALSE(undone.contains(QStringLiteral("電気設備"))) << undone.toStdString();
    EXPECT_TRUE(undone.contains(QStringLiteral("建築資材マスター"))) << undone.toStdString();

    // The start page in the lower row shows the item master's name and item count; the tree
    // shows the page's new name.
    const QImage start(home.filePath(QStringLiteral("start.png")));
    const QImage renamed(home.filePath(QStringLiteral("renamed.png")));
    const QImage undone_shot(home.filePath(QStringLiteral("undone.png")));
    ASSERT_FALSE(start.isNull());
    ASSERT_FALSE(renamed.isNull());
    ASSERT_FALSE(undone_shot.isNull());
    const QRect page(410, 440, 585, 230);
    const QRect tree(206, 130, 200, 420);
    const QString page_golden =
        QString::fromStdString(platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/e2e_web_start.png"));
    const QString tree_golden = QString::fromStdString(
        platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/e2e_web_renamed_tree.png"));
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(start.copy(page).save(page_golden));
        ASSERT_TRUE(renamed.copy(tree).save(tree_golden));
        return;
    }
    for (const auto& [shot, golden, name] :
         {std::tuple{start.copy(page), page_golden, "e2e_web_start"}, {renamed.copy(tree), tree_golden, "e2e_web_renamed_tree"}}) {
        const QImage expected(golden);
        ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString();
        const auto result = platform::ui::compare_images(shot, expected, {.channel = 48, .pixels = 300}, name);
        EXPECT_TRUE(result.passed) << result.message;
    }
    // After the undo the tree is as it was before the rename.
    EXPECT_NE(renamed.copy(tree), undone_shot.copy(tree));
    const auto back = platform::ui::compare_images(undone_shot.copy(tree), start.copy(tree), {.channel = 48, .pixels = 300},
                                                   "e2e_web_undone_tree");
    EXPECT_TRUE(back.passed) << back.message;
}

TEST(RostelXWebInTheProgram, AFavouriteShowsInTheWebViewAndNothingOpensOnTheDesktop)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    // The user's one favourite: the program's version page.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("VeltaFavorites")));
    QFile favorite(home.filePath(QStringLiteral("VeltaFavorites/版数.url")));
    ASSERT_TRUE(favorite.open(QIODevice::WriteOnly));
    favorite.write("[InternetShortcut]\nURL=rostel://version/\n");
    favorite.close();

    const auto run = rostelx_test::run_rostelx(
        home,
        "size 1200,800\nwaitfor \"Rostel-Xへようこそ\" 30000\nshot before\ncommand 3584\n"
        "waitfor \"Rostel-Xのバージョン情報\"\nshot after\nanswer IDNO\nquit\n",
        {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("open\t"))) << run.ui_log.toStdString();

    // The web view's toolbar and the top of its page: the address box shows the favourite's
    // address and the page its title.
    const QImage before(home.filePath(QStringLiteral("before.png")));
    const QImage after(home.filePath(QStringLiteral("after.png")));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    const QRect view(410, 440, 585, 75);
    EXPECT_GT(rostelx_test::differing(before, after, view), 200);
    rostelx_test::expect_golden(after.copy(view), "e2e_web_favorite", 150);
}

// The tree's ハイパーリンク先へ移動 (F12) on the sample's 足場, linked to the maker's page, and a
// search of the user's (the item's name as its parameter) chosen from the tree's 検索 menu: the
// web view of the document window goes to each address (its address box shows it), and nothing
// opens on the desktop. The program answered the item controls no browser, so both went to the
// desktop. The pages themselves cannot be reached offline.
TEST(RostelXWebInTheProgram, ALinkAndASearchFromTheTreeGoToTheWebView)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("RostelSearches")));
    QFile search(home.filePath(QStringLiteral("RostelSearches/資材検索.url")));
    ASSERT_TRUE(search.open(QIODevice::WriteOnly));
    search.write("[InternetShortcut]\nURL=https://search.example/find?P=?q=%NAME%\n");
    search.close();

    // 足場 (the first leaf) is chosen in the tree, then F12; then the tree's menu: 検索 (its
    // submenu opens under the mouse) and the search.
    const auto run = rostelx_test::run_rostelx(
        home,
        QByteArray("size 1200,800\nwaitfor \"Rostel-Xへようこそ\" 30000\nclick left 300,187\nidle\nkey f12\nidle\n"
                   "waitfor \"") +
            kWindow +
            "\" 30000\nshot linked\nclick right 300,187\nidle\nmove 200,404\nidle\nchoose 3840\nidle\nwaitfor \"" +
            kWindow + "\" 30000\nshot searched\nquit\n",
        {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("open\t"))) << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    const QRect address(472, 442, 380, 17);
    for (const char* name : {"linked", "searched"}) {
        const QImage shot(home.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
        ASSERT_FALSE(shot.isNull()) << name;
        rostelx_test::expect_golden(shot.copy(address).convertToFormat(QImage::Format_RGB32),
                                    (std::string("e2e_web_tree_") + name).c_str(), 40);
    }
}

TEST(RostelXWebInTheProgram, TheProgramExportsItsThirtyFiveBrowserFunctions)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QString::fromStdString(platform::testing::binary_path("/bin/rostelx"))});
    ASSERT_TRUE(nm.waitForFinished(30000));
    std::set<std::string> names;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() == 3 && parts[2].startsWith("webview2_") && parts[1] == "T") names.insert(parts[2].toStdString());
    }
    EXPECT_EQ(names.size(), 35u);
    for (const char* added : {"webview2_setCurrentUrl", "webview2_getCurrentUrl", "webview2_getFrameWindow",
                              "webview2_setContentLoadingHandler", "webview2_createSync", "webview2_freeMemory"})
        EXPECT_TRUE(names.count(added)) << added;
}

// Run by the superuser with the browser's sandbox left on (as in a container), the program starts
// on the sample and shows it, without a browser in its web view: the browser engine used to end
// the program at once with exit code 1.
TEST(RostelXWebInTheProgram, TheSuperuserWithTheSandboxOnGetsTheProgramWithoutTheBrowser)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser meets the sandbox's refusal";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = rostelx_test::copy_sample(home);
    ASSERT_FALSE(file.isEmpty());
    const auto run = apps_test::run_scripted(home, QByteArray("size 1200,800\nwaitfor \"") + kWindow + "\" 30000\nidle\nshot start\nquit\n",
                                             {.binary = QStringLiteral("rostelx"),
                                              .args = {file},
                                              .working_dir = home.path(),
                                              .home_is_test_dir = true,
                                              .fresh_log = true,
                                              .env_removed = {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"),
                                                              QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")}});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const QImage start(home.filePath(QStringLiteral("start.png")));
    ASSERT_EQ(start.size(), QSize(1200, 800));
    // The item tree shows the sample's items.
    EXPECT_GT(rostelx_test::ink(start, QRect(210, 130, 190, 300)), 300);
}

}  // namespace
