// The editor's screens as a user meets them, through the real program: started as the README
// starts it (the build's registry store, the shipped defaults), driven by an input script
// offscreen, with its message boxes logged and its pictures compared with golden screenshots.
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// One run of the program in a home folder of its own (its user store, settings, documents). The
// home folder is "home" below the run's temporary folder, between eight folders named before it
// and eight after it: the folder page's tree, which opens down to the documents folder and
// centres it, shows the same rows on every machine, not the names of the temporary folder and
// of whatever else lies beside it.
class EditorRun {
public:
    EditorRun()
    {
        EXPECT_TRUE(root_.isValid());
        QDir root(root_.path());
        for (int i = 1; i <= 8; ++i) {
            root.mkpath(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')));
            root.mkpath(QStringLiteral("工区%1").arg(i, 2, 10, QLatin1Char('0')));
        }
        root.mkpath(QStringLiteral("home/Documents"));
        root.mkpath(QStringLiteral("home/shots"));
    }

    QString home() const { return root_.filePath(QStringLiteral("home")); }
    QString path(const QString& leaf) const { return home() + QLatin1Char('/') + leaf; }
    // A scratch copy of the bundled sample at `leaf` below the home folder.
    QString copy_sample(const QString& leaf) const
    {
        const QString target = path(leaf);
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        EXPECT_TRUE(
            QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), target));
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // Plays the script; answers the exit code. `screen` is the offscreen screen's size.
    int play(const std::string& script, const QStringList& args = {}, QSize screen = {1600, 1000},
             const QString& working_folder = {}, const std::function<void()>& while_running = {})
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
        // No print server is reachable: the printer service offers its built-in PDF printer.
        env.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("/nonexistent/velta-cups.sock"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        if (!working_folder.isEmpty()) program.setWorkingDirectory(working_folder);
        program.start(QString::fromStdString(platform::testing::binary_path("/bin/velta-x")), args);
        EXPECT_TRUE(program.waitForStarted(10000));
        if (while_running) while_running();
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
    // A shot of the main window with the text of its message bar blanked: it names the opened
    // file by its path, which lies in the run's temporary folder. The band lies below the
    // command bar's panel captions.
    QImage window_shot(const QString& name) const
    {
        QImage picture = shot(name);
        QPainter(&picture).fillRect(kMessageText, Qt::gray);
        return picture;
    }

private:
    static constexpr QRect kMessageText{112, 136, 4000, 30};
    QTemporaryDir root_;
    QString output_;
};

// Compares a picture (or a part of it) with its golden beside the tests; SUITE_UPDATE_GOLDENS
// writes it instead.
void expect_golden(const QImage& shot, const QString& name, QRect part = {})
{
    ASSERT_FALSE(shot.isNull()) << name.toStdString();
    const QImage picture = part.isNull() ? shot : shot.copy(part);
    const QString golden =
        QString::fromStdString(platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/")) + name + ".png";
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

// The project file `name`.veltax opened in a 1400 × 900 window, once its window has its title.
std::string opened_at_1400x900(const char* name)
{
    return std::string("size 1400,900\nwaitfor \"") + name + ".veltax - Velta-X\"\n";
}

// The sample opened: its command bar with the suite's pictures, every label whole, and the zoom
// slider with its buttons.
TEST(EditorScreens, TheCommandBarShowsItsPicturesAndWholeLabels)
{
    EditorRun run;
    const QString file = run.copy_sample(QStringLiteral("Documents/工程表.veltax"));
    ASSERT_EQ(run.play(opened_at_1400x900("工程表") + "shot opened\n"
                                                      "command 32797\nidle\nshot black\n"
                                                      "command 32796\nidle\nquit\n",
                       {file}),
              0)
        << run.output().toStdString();
    const QImage opened = run.shot(QStringLiteral("opened"));
    ASSERT_EQ(opened.size(), QSize(1400, 900));
    expect_golden(opened, QStringLiteral("app_command_bar"), QRect(0, 0, 1400, 135));
    // The status bar's zoom: the text, the slider and its two buttons.
    expect_golden(opened, QStringLiteral("app_status_zoom"), QRect(1050, 870, 350, 30));
    // The black look: every element light on dark, the message bar included.
    expect_golden(run.window_shot(QStringLiteral("black")), QStringLiteral("app_black_look"));
    EXPECT_EQ(run.log(), QString()) << "no question, no message";
}

// A right click on a layer's tab opens the layer menu with its five commands.
TEST(EditorScreens, TheLayerTabsRightButtonOpensTheLayerMenu)
{
    EditorRun run;
    const QString file = run.copy_sample(QStringLiteral("Documents/工程表.veltax"));
    ASSERT_EQ(run.play(opened_at_1400x900("工程表") +
                           "click right #59652 40,10\nidle\nshot menu\nkey esc\nidle\n"
                           "answer IDNO\nquit\n",
                       {file}),
              0)
        << run.output().toStdString();
    expect_golden(run.shot(QStringLiteral("menu")), QStringLiteral("app_layer_menu"), QRect(250, 600, 400, 300));
}

// How many pixels of the area differ between two pictures of the same size.
int changed_pixels(const QImage& a, const QImage& b, const QRect& area)
{
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++changed;
    return changed;
}

// An activity read from the file answers the mouse as one drawn afterwards: a click selects it, a
// drag from its line takes its name a row down (an edit: closing asks to save, and the file keeps
// the move), and the right button opens the activity menu. The point lies on 根切り, an activity
// of the current layer: the other layers are shown, but only the current one is edited.
TEST(EditorScreens, TheSamplesActivitiesAreSelectedMovedAndRightClicked)
{
    EditorRun run;
    const QString file = run.copy_sample(QStringLiteral("Documents/工程表.veltax"));
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_EQ(run.play(opened_at_1400x900("工程表") + "shot opened\n"
                                                      "click left 663,311\nidle\nshot selected\nidle\n"
                                                      "drag left 663,311 to 663,367 steps 4\nidle\nshot moved\n"
                                                      "click right 663,367\nidle\nshot menu\nkey esc\nidle\n"
                                                      "answer IDYES\nquit\n",
                       {file}),
              0)
        << run.output().toStdString();
    const QImage opened = run.shot(QStringLiteral("opened")), selected = run.shot(QStringLiteral("selected")),
                 moved = run.shot(QStringLiteral("moved"));
    ASSERT_FALSE(opened.isNull());
    ASSERT_EQ(selected.size(), opened.size());
    ASSERT_EQ(moved.size(), opened.size());
    // The activity's line (the second item row, from the 9th to the 16th) shows it selected, then
    // its name (in the project's 12-pixel activity font) stands a row lower.
    const QRect path(600, 295, 150, 30), lower_row(620, 345, 120, 25);
    EXPECT_GT(changed_pixels(opened, selected, path), 200) << "the click selected nothing";
    EXPECT_GT(changed_pixels(selected, moved, lower_row), 150) << "the drag moved nothing";
    // The activity menu: プロパティ, 削除, 挿入, 分割, 検索.
    expect_golden(run.shot(QStringLiteral("menu")), QStringLiteral("app_sample_activity_menu"),
                  QRect(600, 280, 320, 220));
    EXPECT_TRUE(run.log().contains(QStringLiteral("変更を保存しますか"))) << run.log().toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.readAll(), before) << "the moved activity was not saved";
}

// The sample opens with its item area at its columns' width, and the edge of a column drags it
// wider: the names' column grows and the network moves right.
TEST(EditorScreens, TheSamplesItemAreaOpensReadableAndItsColumnEdgeDrags)
{
    EditorRun run;
    const QString file = run.copy_sample(QStringLiteral("Documents/工程表.veltax"));
    ASSERT_EQ(run.play(opened_at_1400x900("工程表") +
                           "shot opened\n"
                           "drag left 405,500 to 435,500 steps 5\nidle\nshot widened\nquit\n",
                       {file}),
              0)
        << run.output().toStdString();
    const QImage opened = run.shot(QStringLiteral("opened")), widened = run.shot(QStringLiteral("widened"));
    ASSERT_FALSE(opened.isNull());
    ASSERT_EQ(widened.size(), opened.size());
    // The item area from the row numbers to the first calendar column, with the trades' names.
    expect_golden(opened, QStringLiteral("app_sample_item_area"), QRect(255, 195, 270, 300));
    expect_golden(widened, QStringLiteral("app_sample_item_area_widened"), QRect(255, 195, 300, 300));
    EXPECT_GT(changed_pixels(opened, widened, QRect(400, 230, 120, 260)), 2000) << "the column kept its width";
    // The width stayed inside its limits: no message.
    EXPECT_FALSE(run.log().contains(QStringLiteral("指定可能"))) << run.log().toStdString();
}

// A column widened by dragging its edge is an edit of the project: closing asks to save it, and
// the project saved opens again with the wider column and nothing to save.
TEST(EditorScreens, AWidenedItemColumnIsSavedWithTheProject)
{
    EditorRun run;
    const QString file = run.copy_sample(QStringLiteral("Documents/工程表.veltax"));
    ASSERT_EQ(run.play(opened_at_1400x900("工程表") + "drag left 405,500 to 435,500 steps 5\nidle\nshot widened\n"
                                                      "answer IDYES\nquit\n",
                       {file}),
              0)
        << run.output().toStdString();
    EXPECT_TRUE(run.log().contains(QStringLiteral("変更を保存しますか"))) << run.log().toStdString();
    const QImage widened = run.shot(QStringLiteral("widened"));
    ASSERT_EQ(run.play(opened_at_1400x900("工程表") + "shot reopened\nquit\n", {file}), 0)
        << run.output().toStdString();
    EXPECT_EQ(run.log(), QString()) << "the reopened project had changes before any edit";
    const QImage reopened = run.shot(QStringLiteral("reopened"));
    ASSERT_FALSE(widened.isNull());
    ASSERT_EQ(reopened.size(), widened.size());
    EXPECT_LT(changed_pixels(widened, reopened, QRect(255, 195, 300, 300)), 50) << "the column lost its width";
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
    ASSERT_EQ(run.play(opened_at_1400x900("工程表") +
                           "hold ctrl\nwheel 120 800,450\nwheel 120 800,450\nfree\nidle\n"
                           "shot zoomed\nclick left 1391,886\nidle\nshot stepped\nquit\n",
                       {file}),
              0)
        << run.output().toStdString();
    EXPECT_EQ(run.log(), QString()) << "closing asked to save: the zoom counted as an edit";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    expect_golden(run.window_shot(QStringLiteral("zoomed")), QStringLiteral("app_zoomed"));
    // The slider's "+" takes the zoom one step further.
    expect_golden(run.shot(QStringLiteral("stepped")), QStringLiteral("app_zoom_stepped"), QRect(1050, 870, 350, 30));
}

// Scrolling the network down with the wheel and right with Shift+wheel is viewing, not
// editing: the picture moves, closing asks nothing, and the file is left as it was.
TEST(EditorScreens, ScrollingTheNetworkIsNoEdit)
{
    EditorRun run;
    const QString file = run.path(QStringLiteral("Documents/p.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_project.veltax")), file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_EQ(run.play(opened_at_1400x900("p") + "shot opened\nwheel -120 800,450\nidle\nshot down\n"
                                                 "hold shift\nwheel -120 800,450\nfree\nidle\nshot right\nquit\n",
                       {file}),
              0)
        << run.output().toStdString();
    EXPECT_EQ(run.log(), QString()) << "closing asked to save: the scroll counted as an edit";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The network: its calendar header and the rows below it.
    const QRect network(260, 200, 820, 250);
    const QImage opened = run.shot(QStringLiteral("opened")).copy(network);
    const QImage down = run.shot(QStringLiteral("down")).copy(network);
    EXPECT_TRUE(opened != down) << "the wheel did not scroll the network";
    EXPECT_TRUE(down != run.shot(QStringLiteral("right")).copy(network)) << "Shift+wheel did not scroll the network";
    expect_golden(run.shot(QStringLiteral("right")), QStringLiteral("app_scrolled"), network);
}

// Scrolling the sample's network a step down and right and back again paints, in every place
// it comes back to, what the first paint there showed: the picture is painted afresh, not kept
// in strips that could leave seams.
TEST(EditorScreens, ScrollingTheNetworkAStepAndBackGivesTheFirstPicture)
{
    EditorRun run;
    const QString file = run.copy_sample(QStringLiteral("Documents/工程表.veltax"));
    ASSERT_EQ(run.play(opened_at_1400x900("工程表") +
                           "shot opened\n"
                           "wheel -120 800,450\nidle\nshot down\nwheel 120 800,450\nidle\nshot up\n"
                           "hold shift\nwheel -120 800,450\nfree\nidle\nshot right\n"
                           "wheel -120 800,450\nidle\nshot right_down\nwheel 120 800,450\nidle\nshot right_up\n"
                           "hold shift\nwheel 120 800,450\nfree\nidle\nshot back\nquit\n",
                       {file}),
              0)
        << run.output().toStdString();
    // The item rows and the network below the calendar header, up to the property pane.
    const QRect network(260, 200, 830, 600);
    const QImage opened = run.shot(QStringLiteral("opened")).copy(network);
    const QImage right = run.shot(QStringLiteral("right")).copy(network);
    EXPECT_TRUE(opened != run.shot(QStringLiteral("down")).copy(network)) << "the wheel did not scroll the network";
    EXPECT_TRUE(opened != right) << "Shift+wheel did not scroll the network";
    EXPECT_TRUE(run.shot(QStringLiteral("up")).copy(network) == opened) << "a step down and up";
    EXPECT_TRUE(run.shot(QStringLiteral("right_up")).copy(network) == right) << "a step down and up, scrolled right";
    EXPECT_TRUE(run.shot(QStringLiteral("back")).copy(network) == opened) << "a step right and back";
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
    // The tree (control 4) is waited for until it has read the folders above the documents folder;
    // the project's row is the file list's (control 5) first, below its header.
    ASSERT_EQ(run.play("size 1400,900\nwaitfor 4\nshot folder\ndblclick left #5 40,30\n"
                       "waitfor \"工程表.veltax - Velta-X\"\nshot opened\nquit\n"),
              0)
        << run.output().toStdString();
    expect_golden(run.shot(QStringLiteral("folder")), QStringLiteral("app_folder_page"), QRect(0, 160, 260, 740));
    expect_golden(run.window_shot(QStringLiteral("opened")), QStringLiteral("app_opened_from_folder"));
}

// Panes turned on together each get a usable area: the bottom ones share a tabbed area, the
// right ones another. Each command makes its pane and the pane's control before it returns, so the
// shot right after them shows every pane whole; a pane standing empty means its library was not
// built or not registered.
TEST(EditorScreens, PanesTurnedOnTogetherGetUsableAreas)
{
    EditorRun run;
    const QString file = run.copy_sample(QStringLiteral("Documents/工程表.veltax"));
    ASSERT_EQ(run.play(opened_at_1400x900("工程表") + "command 33040\ncommand 33041\ncommand 33051\ncommand 32863\n"
                                                      "shot panes\nquit\n",
                       {file}),
              0)
        << run.output().toStdString();
    const QImage panes = run.window_shot(QStringLiteral("panes"));
    ASSERT_EQ(panes.size(), QSize(1400, 900));
    const auto dark = [&panes](const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(panes.pixel(x, y)) < 110) ++n;
        return n;
    };
    // The outline control's calendar heading and the print panel's texts.
    EXPECT_GT(dark(QRect(220, 635, 1150, 35)), 200) << "the outline pane stands empty";
    EXPECT_GT(dark(QRect(1105, 190, 290, 380)), 200) << "the print pane stands empty";
    expect_golden(panes, QStringLiteral("app_panes"));
}

// The first start fills the screen's work area; a later start comes back where the last one was
// left.
TEST(EditorScreens, TheFirstStartFillsTheScreenAndLaterStartsKeepThePlacement)
{
    EditorRun run;
    ASSERT_EQ(run.play("idle\nshot first\nsize 900,700\nidle\nquit\n", {}, {1600, 1000}), 0)
        << run.output().toStdString();
    // The whole screen but the window frame's few pixels.
    const QSize first = run.shot(QStringLiteral("first")).size();
    EXPECT_GE(first.width(), 1590);
    EXPECT_GE(first.height(), 990);
    ASSERT_EQ(run.play("idle\nshot second\nquit\n", {}, {1600, 1000}), 0) << run.output().toStdString();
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
    ASSERT_EQ(run.play("idle\nquit\n"), 0) << run.output().toStdString();
    ASSERT_EQ(run.play("size 1000,700\nwaitfor \"p1k.veltax - Velta-X\"\nshot opened\nquit\n",
                       {QStringLiteral("files/p1k.veltax")}, {1600, 1000}, run.path(QStringLiteral("work"))),
              0)
        << run.output().toStdString();
    EXPECT_EQ(run.log(), QString()) << "the program refused the file";
    expect_golden(run.window_shot(QStringLiteral("opened")), QStringLiteral("app_relative_path"));
}

// The calendar's property frame, opened from the calendar header's menu over a new project, lists
// the project's date text in its colour and font tabs.
TEST(EditorScreens, TheCalendarFrameListsTheDateTextsColourAndFont)
{
    EditorRun run;
    // A new 30-day project; a right click on its calendar header opens the calendar menu. The
    // frame's tabs are control 221.
    ASSERT_EQ(run.play("size 1600,1000\nidle\ncommand 57600\nwaitfor \"新規プロジェクトのプロパティ\"\n"
                       "click left #1051 5,5\nkey ctrl+a\ntype \"cal\"\n"
                       "click left #1045 5,5\nkey ctrl+a\ntype \"30\"\nclick left #1144 5,5\nidle\n"
                       "key return\nidle\n"
                       "click right 600,215\nidle\nchoose 32818\nidle\n"
                       "click left #221 100,10\nidle\nshot dialog colours\n"
                       "click left #221 155,10\nidle\nshot dialog fonts\n"
                       "key escape\nidle\nanswer IDNO\nquit\n"),
              0)
        << run.output().toStdString();
    expect_golden(run.shot(QStringLiteral("colours")), QStringLiteral("app_calendar_frame_colours"));
    expect_golden(run.shot(QStringLiteral("fonts")), QStringLiteral("app_calendar_frame_fonts"));
    // Cancelling the frame changed nothing: the only question is the new project's save.
    EXPECT_EQ(run.log().count(QStringLiteral("box\t")), 1) << run.log().toStdString();
}

// File > New's paper page (書式) lists the printer service's papers: with no print server, the
// standard sizes and the built-in PDF printer's others (A5, Letter, Legal), the custom size last.
// A4 縦 chosen and OK makes it the paper of new projects: the user's defaults keep 2100 × 2970 in
// place of the shipped A4 landscape.
TEST(EditorScreens, TheNewProjectsPaperPageOffersThePrinterServicesPapers)
{
    EditorRun run;
    const std::string a4_portrait = "key home\n" + [] {
        std::string downs;
        for (int i = 0; i < 8; ++i)
            downs += "key down\n";
        return downs;
    }();
    // The frame's tab control is 221, the page's paper list 208, the frame's OK button 1.
    ASSERT_EQ(run.play("size 1600,1000\nidle\ncommand 57600\nwaitfor \"新規プロジェクトのプロパティ\"\n"
                       "click left #221 130,10\nidle\n"
                       "click left #208 60,10\nkey end\nidle\nshot dialog paper_list_end\n" +
                       a4_portrait + "idle\nshot dialog paper_page\n"
                       "click left #1 10,10\nidle\nquit\n"),
              0)
        << run.output().toStdString();
    expect_golden(run.shot(QStringLiteral("paper_page")), QStringLiteral("app_new_project_paper_page"));
    expect_golden(run.shot(QStringLiteral("paper_list_end")), QStringLiteral("app_new_project_paper_list_end"));
    EXPECT_EQ(run.log(), QString()) << "no question, no message";
    QFile defaults(run.path(QStringLiteral("defaults.xml")));
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(defaults.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<PaperWidth>2100</PaperWidth><PaperHeight>2970</PaperHeight>")))
        << text.toStdString();
}

// A file inserted on an activity through Insert Object (the chooser's file entry) is kept in the
// project: through the undo of a later edit, saved, reopened, and opened through the desktop from
// a private copy by a double click; a change to that copy, taken in with yes, is what the next
// save writes.
TEST(EditorScreens, AFileInsertedOnAnActivityIsSavedReopenedAndItsChangedCopyTakenBackIn)
{
    EditorRun run;
    const QString attached = run.path(QStringLiteral("仕様書.pdf"));
    {
        QFile f(attached);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n% first-version-3f9a\n%%EOF\n");
    }
    const QString project = run.path(QStringLiteral("Documents/objects.veltax"));
    // A new 30-day project; in the chain input (a right click) two clicks make an activity,
    // named in its name box; a click on its name makes it current.
    ASSERT_EQ(run.play("size 1600,1000\nidle\ncommand 57600\nwaitfor \"新規プロジェクトのプロパティ\"\n"
                       "click left #1051 5,5\nkey ctrl+a\ntype \"obj\"\n"
                       "click left #1045 5,5\nkey ctrl+a\ntype \"30\"\nclick left #1144 5,5\nidle\n"
                       "key return\nidle\n"
                       "click right 900,420\nidle\nclick left 520,297\nidle\nclick left 760,297\nidle\n"
                       "type \"act\"\nkey return\nidle\nclick right 900,420\nidle\n"
                       "click left 637,291\nidle\n"
                       // Insert Object: the chooser's first entry takes a file.
                       "insert \"ファイルから作成\"\nfile \"" + attached.toStdString() + "\"\ncommand 57856\nidle\n"
                       // A second activity, taken back by an undo: the file stays.
                       "click right 900,420\nidle\nclick left 520,345\nidle\nclick left 760,345\n"
                       "idle\ntype \"two\"\nkey return\nidle\nclick right 900,420\nidle\n"
                       "key ctrl+z\nidle\n"
                       "file \"" + project.toStdString() + "\"\nkey ctrl+s\nidle\nquit\n"),
              0)
        << run.output().toStdString();
    EXPECT_TRUE(run.log().contains(QStringLiteral("insert\tファイルから作成\tファイルから作成")))
        << run.log().toStdString();
    EXPECT_TRUE(run.log().contains(QStringLiteral("file\tオブジェクトの挿入\t") + attached)) << run.log().toStdString();
    QFile saved(project);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << run.log().toStdString();
    EXPECT_TRUE(saved.readAll().contains("first-version-3f9a"));
    saved.close();

    // Reopened (the item area open as before), a double click on the activity's name opens the
    // file; while the program waits, another program saves the copy; yes takes it in.
    QString opened;
    const QString taken_marker = run.path(QStringLiteral("copy-taken"));
    auto change_the_copy = [&] {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000 && !run.log().contains(QStringLiteral("open\t")))
            QThread::msleep(50);
        const QString line = run.log().section(QStringLiteral("open\t"), 1).section(QLatin1Char('\n'), 0, 0);
        opened = QUrl(line).toLocalFile();
        QFile copy(opened);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate)) << opened.toStdString();
        copy.write("%PDF-1.4\n% second-version-7c21\n%%EOF\n");
        copy.close();
        // The save waits until the program has asked about the changed copy (and taken it in).
        clock.restart();
        while (clock.elapsed() < 60000 && !run.log().contains(QStringLiteral("が変更されました")))
            QThread::msleep(50);
        QFile taken(taken_marker);
        EXPECT_TRUE(taken.open(QIODevice::WriteOnly)) << run.log().toStdString();
    };
    ASSERT_EQ(run.play("size 1600,1000\nidle\nanswer IDYES\ndblclick left 637,291\nwaitfile \"" +
                           taken_marker.toStdString() + "\" 60000\nkey ctrl+s\nidle\nquit\n",
                       {project}, {1600, 1000}, {}, change_the_copy),
              0)
        << run.output().toStdString();
    const QString log = run.log();
    EXPECT_EQ(QFileInfo(opened).fileName(), QStringLiteral("仕様書.pdf"));
    EXPECT_FALSE(opened.startsWith(run.home())) << "the desktop got the inserted file itself, not a private copy";
    EXPECT_TRUE(log.contains(QStringLiteral("「仕様書.pdf」が変更されました"))) << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(opened)) << "the private copy outlived the program";
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("second-version-7c21")) << log.toStdString();
}

// A class of the suite chosen in Insert Object's chooser (the resource list) is made on the
// current activity without asking for a file, and the saved project carries its storage.
TEST(EditorScreens, ASuiteClassChosenInTheInsertChooserIsSavedWithTheActivity)
{
    EditorRun run;
    const QString project = run.path(QStringLiteral("Documents/suite-object.veltax"));
    ASSERT_EQ(run.play("size 1600,1000\nidle\ncommand 57600\nwaitfor \"新規プロジェクトのプロパティ\"\n"
                       "click left #1051 5,5\nkey ctrl+a\ntype \"obj\"\n"
                       "click left #1045 5,5\nkey ctrl+a\ntype \"30\"\nclick left #1144 5,5\nidle\n"
                       "key return\nidle\n"
                       "click right 900,420\nidle\nclick left 520,297\nidle\nclick left 760,297\nidle\n"
                       "type \"act\"\nkey return\nidle\nclick right 900,420\nidle\n"
                       "click left 637,291\nidle\n"
                       "insert \"RDOMCtl Class\"\ncommand 57856\nidle\n"
                       "file \"" +
                       project.toStdString() + "\"\nkey ctrl+s\nidle\nquit\n"),
              0)
        << run.output().toStdString();
    const QString log = run.log();
    // Only the classes an activity's record carries back are offered: the file entry and the list.
    EXPECT_TRUE(log.contains(QStringLiteral("insert\tRDOMCtl Class\tファイルから作成\tRDOMCtl Class\n")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("file\tオブジェクトの挿入"))) << "a class asks for no file";
    QFile saved(project);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << log.toStdString();
    // The resource list's class identifier as a stored storage writes it (little-endian fields).
    const QByteArray rdom_class = QByteArray::fromHex("50F39D19F876D311A7CC00104B115836");
    EXPECT_TRUE(saved.readAll().contains(rdom_class));
}

// A new project of 30 days from 2026/04/06 with one activity drawn between two nodes of row 2 in
// the network view (control 0xE900), the name box closed with Return; the view back in the
// select mode.
constexpr char kProjectWithOneActivity[] = "size 1400,900\nidle\ncommand 57600\nwaitfor \"新規プロジェクトのプロパティ\"\n"
                                           "click left #1051 5,5\nkey ctrl+a\ntype \"test\"\n"
                                           "click left #256 5,5\nkey ctrl+a\ntype \"2026/04/06\"\n"
                                           "click left #258 5,5\nclick left #1045 5,5\nkey ctrl+a\ntype \"30\"\n"
                                           "click left #1144 5,5\nidle\nkey return\nidle\n"
                                           "click right #59648 500,300\nidle\n"
                                           "click left #59648 300,100\nidle\n"
                                           "click left #59648 500,100\nidle\nkey return\nidle\n"
                                           "click right #59648 500,300\nidle\n";

// The right button on an activity and on a node opens its popup, whose labels show their access
// keys underlined ("プロパティ(A)"), not the marks of the menu texts.
TEST(EditorScreens, TheNetworksContextMenusShowTheirAccessKeysUnderlined)
{
    EditorRun run;
    ASSERT_EQ(run.play(std::string(kProjectWithOneActivity) +
                       "click right #59648 350,100\nidle\nshot activity\nkey escape\nidle\n"
                       "click right #59648 500,100\nidle\nshot node\nkey escape\nidle\n"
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
    std::string script = opened_at_1400x900("工程表");
    for (int y = 100; y <= 500; y += 100)
        for (int x = 200; x <= 800; x += 150)
            script += "click right #59648 " + std::to_string(x) + "," + std::to_string(y) +
                      "\nidle\nkey escape\nidle\n";
    ASSERT_EQ(run.play(script + "quit\n", {file}), 0) << run.output().toStdString();
    EXPECT_EQ(run.log(), QString()) << "closing asked to save: a right click counted as an edit";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A project whose activity names a start node the layer does not have (the sample project with
// 根切り's start node index 6 made 900: damage, not the "no node" a writer stores) opens with the
// damaged-file notice, keeps the file as it was, and the program closes without a question.
TEST(EditorScreens, AnActivityNamingANodeTheLayerLacksOpensWithTheRepairNotice)
{
    EditorRun run;
    const QString file = run.path(QStringLiteral("Documents/damaged.veltax"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(platform::testing::source_path(
                                SUITE_TEST_SOURCE_DIR "/tests/data/damaged_node_index.veltax")),
                            file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_EQ(run.play("size 1400,900\nidle\nquit\n", {file}), 0) << run.output().toStdString();
    EXPECT_EQ(run.log(), QStringLiteral("box\tVelta-X\tファイルが破損しているため、修復を試みます。\\n修復後は、一度ファイル"
                                        "を保存し、Veltaを再起動してください。\t1\n"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

}  // namespace
