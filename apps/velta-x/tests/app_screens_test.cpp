// The editor's screens as a user meets them, through the real program: started as the README
// starts it (the build's registry store, the shipped defaults), driven by an input script
// offscreen, with its message boxes logged and its pictures compared with golden screenshots.
#include <platform/testing/goldens.h>
#include <platform/ui/screenshot.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

// One run of the program in a home folder of its own (its user store, settings, documents).
class EditorRun {
public:
    EditorRun()
    {
        EXPECT_TRUE(home_.isValid());
        QDir(home_.path()).mkpath(QStringLiteral("Documents"));
        QDir(home_.path()).mkpath(QStringLiteral("shots"));
    }

    QString home() const { return home_.path(); }
    QString path(const QString& leaf) const { return home_.filePath(leaf); }
    // A scratch copy of the bundled sample at `leaf` below the home folder.
    QString copy_sample(const QString& leaf) const
    {
        const QString target = path(leaf);
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QStringLiteral(SUITE_SOURCE_DIR "/data/samples/sample.veltax"), target));
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // Plays the script; answers the exit code. `screen` is the offscreen screen's size.
    int play(const std::string& script, const QStringList& args = {}, QSize screen = {1600, 1000},
             const QString& working_folder = {})
    {
        const QString script_file = path(QStringLiteral("script.txt"));
        QFile f(script_file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(script.c_str());
        f.close();
        const QString screen_file = path(QStringLiteral("screen.json"));
        QFile s(screen_file);
        EXPECT_TRUE(s.open(QIODevice::WriteOnly | QIODevice::Truncate));
        s.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,
            "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                    .arg(screen.width())
                    .arg(screen.height())
                    .toUtf8());
        s.close();
        QFile::remove(path(QStringLiteral("ui.log")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen_file);
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("VELTA_REGISTRY_USER"), path(QStringLiteral("user.db")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("SUITE_INPUT_SCRIPT"), script_file);
        env.insert(QStringLiteral("SUITE_SCREENSHOT_DIR"), path(QStringLiteral("shots")));
        env.insert(QStringLiteral("SUITE_UI_LOG"), path(QStringLiteral("ui.log")));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        if (!working_folder.isEmpty()) program.setWorkingDirectory(working_folder);
        program.start(QStringLiteral(SUITE_BINARY_DIR "/bin/velta-x"), args);
        EXPECT_TRUE(program.waitForStarted(10000));
        const bool ended = program.waitForFinished(120000);
        if (!ended) program.kill();
        EXPECT_TRUE(ended);
        output_ = QString::fromUtf8(program.readAll());
        return ended ? program.exitCode() : -1;
    }

    const QString& output() const { return output_; }
    // The message boxes and other questions the program asked, a line each.
    QString log() const
    {
        QFile f(path(QStringLiteral("ui.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QImage shot(const QString& name) const { return QImage(path(QStringLiteral("shots/") + name + ".png")); }

private:
    QTemporaryDir home_;
    QString output_;
};

// Compares a picture (or a part of it) with its golden beside the tests; SUITE_UPDATE_GOLDENS
// writes it instead.
void expect_golden(const QImage& shot, const QString& name, QRect part = {})
{
    ASSERT_FALSE(shot.isNull()) << name.toStdString();
    const QImage picture = part.isNull() ? shot : shot.copy(part);
    const QString golden = QStringLiteral(SUITE_TEST_SOURCE_DIR "/tests/data/") + name + ".png";
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(picture.save(golden));
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString();
    // Font rasterising may differ by a little between machines; the layout may not.
    const auto result = platform::ui::compare_images(
        picture, expected, {.channel = 48, .pixels = picture.width() * picture.height() / 50},
        name.toStdString());
    EXPECT_TRUE(result.passed) << result.message;
}

// The sample opened in a 1400 × 900 window: its command bar with the suite's pictures, every
// label whole, and the zoom slider with its buttons.
constexpr char kOpenedSample[] = "size 1400,900\nwait 800\n";

TEST(EditorScreens, TheCommandBarShowsItsPicturesAndWholeLabels)
{
    EditorRun run;
    const QString file = run.copy_sample(QStringLiteral("Documents/工程表.veltax"));
    ASSERT_EQ(run.play(std::string(kOpenedSample) + "shot opened\n"
                                                    "command 32797\nwait 300\nshot black\n"
                                                    "command 32796\nwait 300\nquit\n",
                       {file}),
              0)
        << run.output().toStdString();
    const QImage opened = run.shot(QStringLiteral("opened"));
    ASSERT_EQ(opened.size(), QSize(1400, 900));
    expect_golden(opened, QStringLiteral("app_command_bar"), QRect(0, 0, 1400, 135));
    // The status bar's zoom: the text, the slider and its two buttons.
    expect_golden(opened, QStringLiteral("app_status_zoom"), QRect(1050, 870, 350, 30));
    // The black look: every element light on dark, the message bar included.
    expect_golden(run.shot(QStringLiteral("black")), QStringLiteral("app_black_look"));
    EXPECT_EQ(run.log(), QString()) << "no question, no message";
}

// A right click on a layer's tab opens the layer menu with its five commands.
TEST(EditorScreens, TheLayerTabsRightButtonOpensTheLayerMenu)
{
    EditorRun run;
    const QString file = run.copy_sample(QStringLiteral("Documents/工程表.veltax"));
    ASSERT_EQ(run.play(std::string(kOpenedSample) + "click right #59652 40,10\nwait 300\nshot menu\nkey esc\nwait 200\n"
                                                    "answer IDNO\nquit\n",
                       {file}),
              0)
        << run.output().toStdString();
    expect_golden(run.shot(QStringLiteral("menu")), QStringLiteral("app_layer_menu"), QRect(250, 600, 400, 300));
}

// The wheel with Ctrl zooms the network as a view setting: the zoom text follows and closing asks
// nothing, as nothing was edited.
TEST(EditorScreens, ZoomingTheNetworkIsNoEdit)
{
    EditorRun run;
    const QString file = run.copy_sample(QStringLiteral("Documents/工程表.veltax"));
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_EQ(run.play(std::string(kOpenedSample) + "hold ctrl\nwheel 120 800,450\nwheel 120 800,450\nfree\nwait 300\n"
                                                    "shot zoomed\nclick left 1391,886\nwait 300\nshot stepped\nquit\n",
                       {file}),
              0)
        << run.output().toStdString();
    EXPECT_EQ(run.log(), QString()) << "closing asked to save: the zoom counted as an edit";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    expect_golden(run.shot(QStringLiteral("zoomed")), QStringLiteral("app_zoomed"));
    // The slider's "+" takes the zoom one step further.
    expect_golden(run.shot(QStringLiteral("stepped")), QStringLiteral("app_zoom_stepped"), QRect(1050, 870, 350, 30));
}

// Started without a file, the folder page shows the documents folder, its tree opened down to it
// and scrolled to show it in the middle; a double click opens a project there, whose network and
// layer tabs show at once. The documents folder has ten sibling folders before it and ten after
// it, so that the rows around it are the same on every machine.
TEST(EditorScreens, OpeningFromTheFolderPageShowsTheNetworkAndItsTabsAtOnce)
{
    EditorRun run;
    const QString chain = QStringLiteral("work");
    for (int i = 1; i <= 10; ++i) {
        QDir(run.home()).mkpath(chain + QStringLiteral("/a%1").arg(i, 2, 10, QLatin1Char('0')));
        QDir(run.home()).mkpath(chain + QStringLiteral("/工区%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    QDir(run.home()).mkpath(QStringLiteral("config"));
    QFile dirs(run.path(QStringLiteral("config/user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"$HOME/%1/documents\"\n").arg(chain).toUtf8());
    dirs.close();
    run.copy_sample(chain + QStringLiteral("/documents/工程表.veltax"));
    ASSERT_EQ(run.play(std::string(kOpenedSample) + "shot folder\nwait 700\ndblclick left #5 40,12\nwait 2500\nshot opened\nquit\n"),
              0)
        << run.output().toStdString();
    expect_golden(run.shot(QStringLiteral("folder")), QStringLiteral("app_folder_page"), QRect(0, 160, 260, 740));
    expect_golden(run.shot(QStringLiteral("opened")), QStringLiteral("app_opened_from_folder"));
}

// Panes turned on together each get a usable area: the bottom ones share a tabbed area, the
// right ones another.
TEST(EditorScreens, PanesTurnedOnTogetherGetUsableAreas)
{
    EditorRun run;
    const QString file = run.copy_sample(QStringLiteral("Documents/工程表.veltax"));
    ASSERT_EQ(run.play(std::string(kOpenedSample) + "command 33040\ncommand 33041\ncommand 33051\ncommand 32863\n"
                                                    "wait 500\nshot panes\nquit\n",
                       {file}),
              0)
        << run.output().toStdString();
    expect_golden(run.shot(QStringLiteral("panes")), QStringLiteral("app_panes"));
}

// The first start fills the screen's work area; a later start comes back where the last one was
// left.
TEST(EditorScreens, TheFirstStartFillsTheScreenAndLaterStartsKeepThePlacement)
{
    EditorRun run;
    ASSERT_EQ(run.play("wait 500\nshot first\nsize 900,700\nwait 300\nquit\n", {}, {1600, 1000}), 0)
        << run.output().toStdString();
    // The whole screen but the window frame's few pixels.
    const QSize first = run.shot(QStringLiteral("first")).size();
    EXPECT_GE(first.width(), 1590);
    EXPECT_GE(first.height(), 990);
    ASSERT_EQ(run.play("wait 500\nshot second\nquit\n", {}, {1600, 1000}), 0) << run.output().toStdString();
    EXPECT_EQ(run.shot(QStringLiteral("second")).size(), QSize(900, 700));
}

// A relative path on the command line names the file in the folder the program was started in,
// also after the folder page remembered another folder.
TEST(EditorScreens, ARelativeCommandLinePathOpensAfterTheFolderPageRememberedAFolder)
{
    EditorRun run;
    run.copy_sample(QStringLiteral("work/files/p1k.veltax"));
    run.copy_sample(QStringLiteral("Documents/other.veltax"));
    // A first run leaves the folder page at the documents folder.
    ASSERT_EQ(run.play("wait 300\nquit\n"), 0) << run.output().toStdString();
    ASSERT_EQ(run.play("size 1000,700\nwait 800\nshot opened\nquit\n", {QStringLiteral("files/p1k.veltax")},
                       {1600, 1000}, run.path(QStringLiteral("work"))),
              0)
        << run.output().toStdString();
    EXPECT_EQ(run.log(), QString()) << "the program refused the file";
    expect_golden(run.shot(QStringLiteral("opened")), QStringLiteral("app_relative_path"));
}

// A new project of 30 days from 2026/04/06 with one activity drawn between two nodes of row 2 in
// the network view (control 0xE900), the name box closed with Return; the view back in the
// select mode.
constexpr char kProjectWithOneActivity[] = "size 1400,900\nwait 500\ncommand 57600\nwait 800\n"
                                           "click left #1051 5,5\nkey ctrl+a\ntype \"test\"\n"
                                           "click left #256 5,5\nkey ctrl+a\ntype \"2026/04/06\"\n"
                                           "click left #258 5,5\nclick left #1045 5,5\nkey ctrl+a\ntype \"30\"\n"
                                           "click left #1144 5,5\nwait 200\nkey return\nwait 800\n"
                                           "click right #59648 500,300\nwait 300\n"
                                           "click left #59648 300,100\nwait 700\n"
                                           "click left #59648 500,100\nwait 800\nkey return\nwait 300\n"
                                           "click right #59648 500,300\nwait 300\n";

// The right button on an activity and on a node opens its popup, whose labels show their access
// keys underlined ("プロパティ(A)"), not the marks of the menu texts.
TEST(EditorScreens, TheNetworksContextMenusShowTheirAccessKeysUnderlined)
{
    EditorRun run;
    ASSERT_EQ(run.play(std::string(kProjectWithOneActivity) +
                       "click right #59648 350,100\nwait 500\nshot activity\nkey escape\nwait 300\n"
                       "click right #59648 500,100\nwait 500\nshot node\nkey escape\nwait 300\n"
                       "answer IDNO\nquit\n"),
              0)
        << run.output().toStdString();
    const QRect network(460, 200, 450, 200);
    expect_golden(run.shot(QStringLiteral("activity")), QStringLiteral("app_activity_menu"), network);
    expect_golden(run.shot(QStringLiteral("node")), QStringLiteral("app_node_menu"), network);
}

// Right clicks all over a saved project's network (objects and empty places, each menu closed
// with Escape) pick objects and switch the input mode, which is no edit: closing asks nothing and
// the file stays as it was.
TEST(EditorScreens, RightClicksInTheNetworkAreNoEdit)
{
    EditorRun run;
    const QString file = run.copy_sample(QStringLiteral("Documents/工程表.veltax"));
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    std::string script(kOpenedSample);
    for (int y = 100; y <= 500; y += 100)
        for (int x = 200; x <= 800; x += 150)
            script += "click right #59648 " + std::to_string(x) + "," + std::to_string(y) +
                      "\nwait 150\nkey escape\nwait 100\n";
    ASSERT_EQ(run.play(script + "quit\n", {file}), 0) << run.output().toStdString();
    EXPECT_EQ(run.log(), QString()) << "closing asked to save: a right click counted as an edit";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A project whose activity names a start node the layer does not have (index 900 in place of 39:
// damage, not the "no node" a writer stores) opens with the damaged-file notice, keeps the file
// as it was, and the program closes without a question.
TEST(EditorScreens, AnActivityNamingANodeTheLayerLacksOpensWithTheRepairNotice)
{
    EditorRun run;
    const QString file = run.path(QStringLiteral("Documents/damaged.veltax"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_TEST_SOURCE_DIR "/tests/data/damaged_node_index.veltax"), file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_EQ(run.play(std::string(kOpenedSample) + "quit\n", {file}), 0) << run.output().toStdString();
    EXPECT_EQ(run.log(), QStringLiteral("box\tVelta-X\tファイルが破損しているため、修復を試みます。\\n修復後は、一度ファイル"
                                        "を保存し、Veltaを再起動してください。\t1\n"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

}  // namespace
