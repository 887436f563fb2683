// Scripted input: drags into a capture loop, popup menu choices, double clicks, typing and the
// reporting of bad scripts.
#include <platform/testing/temp_folder.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/input_player.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "../src/internal.h"
#include "control_fixture.h"

namespace ui_test {
namespace {

using platform::ui::InputPlayer;
using platform::ui::InputScript;

class Playing : public ControlHosting {
protected:
    void SetUp() override
    {
        ControlHosting::SetUp();
        create();
    }
    void play(const std::string& script)
    {
        InputPlayer player(host_);
        EXPECT_TRUE(player.play(script, 5000)) << player.error();
    }
};

TEST_F(Playing, ADragReachesACaptureLoopInOrderWithTheCursorFollowing)
{
    ctl_->SetCaptureLoop(TRUE);
    play("# into the site of the control\ndrag left #59648 10,10 to 50,30 steps 4\nclick left 5,5");
    EXPECT_EQ(control_log(),
              "down 10,10\n"
              "move 20,15 cursor 20,15\n"
              "move 30,20 cursor 30,20\n"
              "move 40,25 cursor 40,25\n"
              "move 50,30 cursor 50,30\n"
              "release 50,30\n"
              "down 5,5\n"
              "release 5,5\n");
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(control_window(), &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 5);
}

TEST_F(Playing, APopupMenuChoiceAndADoubleClick)
{
    play("click right 30,30\nchoose 102\ndblclick left 40,40");
    EXPECT_EQ(control_log(),
              "menu 102\n"
              "down 40,40\n"
              "up 40,40\n"
              "dblclk 40,40\n"
              "up 40,40\n");
}

TEST_F(Playing, TypedTextWheelAndHeldModifiers)
{
    SetFocus(control_window());
    play("type \"a1\"\nwheel -120 10,10\nhold ctrl\nkey c\nfree");
    const std::string log = control_log();
    EXPECT_NE(log.find("keydown 65\nchar 97\nkeydown 49\nchar 49\n"), std::string::npos) << log;
    EXPECT_NE(log.find("wheel -120"), std::string::npos) << log;
    EXPECT_NE(log.find("keydown 67\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("char 99"), std::string::npos) << log;  // Ctrl+C types nothing
}

TEST_F(Playing, StepsThatCannotRunAreReportedWithTheirLine)
{
    InputPlayer player(host_);
    EXPECT_FALSE(player.play("move 1,1\nchoose 101", 5000));
    EXPECT_EQ(player.error(), "line 2: no popup menu is open");
    EXPECT_FALSE(player.play("click left #777 1,1", 5000));
    EXPECT_EQ(player.error(), "line 1: no control with id 777");
}

TEST_F(Playing, AScriptThatNeverEndsRunsIntoItsTimeLimit)
{
    ctl_->SetCaptureLoop(TRUE);
    InputPlayer player(host_);
    EXPECT_FALSE(player.play("press left 10,10\nwait 5000", 300));
    EXPECT_EQ(player.error(), "time limit passed at line 2");
    // The press was let go of, so the capture loop ended.
    EXPECT_NE(control_log().find("release 10,10"), std::string::npos) << control_log();
}

// `waitfor` goes on as soon as the named widget is shown with nothing inside it busy, by object
// name or by title, and fails with its line once its limit passes.
TEST_F(Playing, WaitForGoesOnWhenTheNamedWidgetIsReadyAndFailsPastItsLimit)
{
    // A window of its own, off the host's controls.
    auto* pane = new QWidget();
    pane->setObjectName(QStringLiteral("late-pane"));
    pane->setWindowTitle(QStringLiteral("遅い 画面"));
    auto* inside = new QWidget(pane);
    inside->setProperty(platform::ui::kBusyProperty, true);
    pane->hide();
    // Shown after 100 ms, ready 200 ms later.
    QTimer::singleShot(100, pane, [pane] { pane->show(); });
    QTimer::singleShot(300, inside, [inside] { inside->setProperty(platform::ui::kBusyProperty, false); });
    QElapsedTimer clock;
    clock.start();
    InputPlayer player(host_);
    EXPECT_TRUE(player.play("waitfor late-pane 3000\nwaitfor \"遅い 画面\"\nclick left 5,5", 5000)) << player.error();
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_NE(control_log().find("down 5,5"), std::string::npos) << control_log();

    inside->setProperty(platform::ui::kBusyProperty, true);
    EXPECT_FALSE(player.play("move 1,1\nwaitfor late-pane 100\nclick left 6,6", 5000));
    EXPECT_EQ(player.error(), "line 2: 'late-pane' was still busy after 100 ms");
    EXPECT_FALSE(player.play("waitfor nowhere 50", 5000));
    EXPECT_EQ(player.error(), "line 1: 'nowhere' was not shown within 50 ms");
    EXPECT_EQ(control_log().find("down 6,6"), std::string::npos) << control_log();
    delete pane;
}

// `waitfile` goes on once the file is there (made meanwhile, as a test does beside the program)
// and fails with its line past its limit.
TEST_F(Playing, WaitFileGoesOnWhenTheFileIsThereAndFailsPastItsLimit)
{
    const platform::testing::TempFolder folder("player-signal");
    const QString file = QString::fromStdString(folder.path("player-signal"));
    QTimer::singleShot(200, [file] {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    });
    QElapsedTimer clock;
    clock.start();
    InputPlayer player(host_);
    EXPECT_TRUE(player.play("waitfile \"" + file.toStdString() + "\" 3000\nclick left 5,5", 5000)) << player.error();
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_NE(control_log().find("down 5,5"), std::string::npos) << control_log();
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_FALSE(player.play("move 1,1\nwaitfile \"" + file.toStdString() + "\" 100\nclick left 6,6", 5000));
    EXPECT_EQ(player.error(), "line 2: '" + file.toStdString() + "' was not there within 100 ms");
    EXPECT_EQ(control_log().find("down 6,6"), std::string::npos) << control_log();
}

// `idle` goes on once the work an action set going is done, zero timers and short timers
// included, and fails with its line while the program never stops working.
TEST_F(Playing, IdleGoesOnWhenTheWorkSetGoingIsDoneAndFailsWhileItNeverIs)
{
    // Work in steps as a program does it: posted one after the other, then a short timer.
    std::string log_when_done;
    bool done = false;
    std::function<void(int)> step = [&](int left) {
        if (left > 0) return QTimer::singleShot(0, [&step, left] { step(left - 1); });
        QTimer::singleShot(30, [&] {
            done = true;
            log_when_done = control_log();
        });
    };
    QTimer::singleShot(0, [&] { step(200); });
    // And a widget's own short timer, as an item view's delayed editing is.
    struct Delayed : QWidget {
        bool fired = false;
        void timerEvent(QTimerEvent* e) override
        {
            killTimer(e->timerId());
            fired = true;
        }
    } delayed;
    delayed.show();
    delayed.startTimer(400);
    InputPlayer player(host_);
    EXPECT_TRUE(player.play("idle 3000\nclick left 5,5", 5000)) << player.error();
    EXPECT_TRUE(done);
    EXPECT_TRUE(delayed.fired);
    EXPECT_EQ(log_when_done.find("down 5,5"), std::string::npos) << log_when_done;
    EXPECT_NE(control_log().find("down 5,5"), std::string::npos) << control_log();

    QTimer busy;
    busy.start(10);
    EXPECT_FALSE(player.play("move 1,1\nidle 200\nclick left 6,6", 5000));
    EXPECT_EQ(player.error(), "line 2: the program was still busy after 200 ms");
    EXPECT_EQ(control_log().find("down 6,6"), std::string::npos) << control_log();
}

// A point in a named widget follows the widget wherever the layout put it: a button by its
// caption (without its "&" mark and key tip) or by object name, at its centre or at a point
// inside it; a name that matches nothing shown, or two widgets, fails the step.
TEST_F(Playing, APointInANamedWidgetFollowsTheWidget)
{
    auto* first = new QPushButton(QStringLiteral("矩形(&R)\nr"), host_->widget());
    first->setObjectName(QStringLiteral("32790"));
    first->setGeometry(200, 100, 60, 30);
    auto* second = new QPushButton(QStringLiteral("楕円"), host_->widget());
    second->setGeometry(20, 200, 60, 30);
    auto* twin = new QPushButton(QStringLiteral("楕円"), host_->widget());
    twin->setGeometry(100, 200, 60, 30);
    auto* hidden = new QPushButton(QStringLiteral("扇形"), host_->widget());
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(twin)})
        w->show();
    hidden->hide();
    int first_clicks = 0;
    QObject::connect(first, &QPushButton::clicked, [&] { ++first_clicks; });
    InputPlayer player(host_);
    ASSERT_TRUE(player.play("click left @矩形\nclick left @32790 3,3\nmove @32790", 5000)) << player.error();
    EXPECT_EQ(first_clicks, 2);
    const auto cursor = [&] {
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(host_, &p);
        return std::pair{p.x, p.y};
    };
    EXPECT_EQ(cursor(), std::pair(229, 114));  // the centre pixel of a 60 × 30 button at 200,100
    ASSERT_TRUE(player.play("move @32790 -6,-4", 5000)) << player.error();
    EXPECT_EQ(cursor(), std::pair(254, 126));
    first->move(300, 10);
    ASSERT_TRUE(player.play("click left @矩形", 5000)) << player.error();
    EXPECT_EQ(first_clicks, 3);

    twin->hide();
    int second_clicks = 0;
    QObject::connect(second, &QPushButton::clicked, [&] { ++second_clicks; });
    ASSERT_TRUE(player.play("click left @楕円", 5000)) << player.error();
    EXPECT_EQ(second_clicks, 1);
    twin->show();
    EXPECT_FALSE(player.play("click left @楕円", 5000));
    EXPECT_EQ(player.error(), "line 1: '楕円' names 2 shown widgets");
    EXPECT_FALSE(player.play("move 1,1\nclick left @扇形", 5000));
    EXPECT_EQ(player.error(), "line 2: no shown widget named '扇形'");
    EXPECT_EQ(second_clicks, 1);
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(twin),
                       static_cast<QWidget*>(hidden)})
        delete w;
}

// A widget holding the mouse, as the window of a capture loop does; it notes the button events
// it gets, at their place relative to it.
class MouseHolder final : public QWidget {
public:
    using QWidget::QWidget;
    std::string log;

protected:
    void mousePressEvent(QMouseEvent* e) override { note("press", e); }
    void mouseReleaseEvent(QMouseEvent* e) override { note("release", e); }

private:
    void note(const char* what, const QMouseEvent* e)
    {
        const QPoint p = e->position().toPoint();
        log += std::string(what) + " " + std::to_string(p.x()) + "," + std::to_string(p.y()) + "\n";
    }
};

// While a widget holds the mouse, a grabbed click reaches it wherever it lies, off its
// rectangle: on a button beside it, which is not clicked, and on the desktop outside the
// program. With no grab the same clicks press the button and reach nothing.
TEST_F(Playing, AGrabbedClickGoesWhereTheWindowSystemSendsIt)
{
    auto* holder = new MouseHolder(host_->widget());
    holder->setGeometry(10, 10, 100, 50);
    auto* bold = new QPushButton(QStringLiteral("太字"), host_->widget());
    bold->setGeometry(300, 200, 60, 30);
    holder->show();
    bold->show();
    int clicks = 0;
    QObject::connect(bold, &QPushButton::clicked, [&] { ++clicks; });
    const QPoint desktop = holder->mapFromGlobal(QPoint(5000, 4000));
    const std::string on_desktop = std::to_string(desktop.x()) + "," + std::to_string(desktop.y());
    const std::string script = "grabbed click left @太字\ngrabbed click left screen 5000,4000";

    holder->grabMouse();
    play(script);
    holder->releaseMouse();
    EXPECT_EQ(clicks, 0);
    // The button's centre (329,214 in the host) relative to the holder at 10,10.
    EXPECT_EQ(holder->log, "press 319,204\nrelease 319,204\npress " + on_desktop + "\nrelease " + on_desktop + "\n");

    holder->log.clear();
    play(script);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(holder->log, "");
    delete bold;
    delete holder;
}

// A combo box's list is a window of its own: "@text" names an entry of the list dropped down, and
// a click there picks it as a pointer does; the keys go to the list too. Once the list is closed
// the name is a widget's again.
TEST_F(Playing, AnEntryOfADroppedDownListIsClickedByItsText)
{
    auto* box = new QComboBox(host_->widget());
    box->setObjectName(QStringLiteral("box"));
    box->addItems({QStringLiteral("左端上"), QStringLiteral("中央上"), QStringLiteral("右端上")});
    box->setGeometry(40, 40, 120, 24);
    box->show();
    std::vector<int> picked;
    QObject::connect(box, &QComboBox::activated, [&](int index) { picked.push_back(index); });
    InputPlayer player(host_);
    ASSERT_TRUE(player.play("click left @box\nidle\nclick left @右端上\nidle\n"
                            "click left @box\nidle\nkey up\nkey return\nidle",
                            5000))
        << player.error();
    EXPECT_EQ(picked, (std::vector<int>{2, 1}));
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_FALSE(player.play("click left @右端上", 5000));
    EXPECT_EQ(player.error(), "line 1: no shown widget named '右端上'");
    delete box;
}

TEST_F(Playing, InputMethodTextShotsAndQueuedAnswers)
{
    HWND edit = CreateWindowEx(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 5, 5, 120, 24, host_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(300)));
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    const platform::testing::TempFolder shots("player-shots");
    const std::string folder = shots.path();
    InputPlayer player(host_);
    player.set_shot_folder(folder);
    auto& answers = platform::ui::detail::scripted_answers();
    answers = {};
    ASSERT_TRUE(
        player.play("type \"ab\"\nime \"工程表\"\nshot player-shot\nanswer idno\nfile \"/tmp/x.veltax\"\nfile \"\"\n"
                    "insert \"ファイルから作成\"\ninsert \"\"\nfont \"Noto Sans\" 12",
                    5000))
        << player.error();
    // Committed input-method text goes in beside typed keys.
    char16_t text[32] = {};
    GetWindowText(edit, text, 32);
    EXPECT_EQ(std::u16string(text), u"ab工程表");
    QImage shot(QString::fromStdString(folder + "/player-shot.png"));
    EXPECT_FALSE(shot.isNull());
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes.front(), IDNO);
    ASSERT_EQ(answers.files.size(), 2u);
    EXPECT_EQ(answers.files.front(), std::vector<std::u16string>{u"/tmp/x.veltax"});
    EXPECT_TRUE(answers.files.back().empty());
    EXPECT_EQ(answers.insertables, (std::deque<std::u16string>{u"ファイルから作成", u""}));
    // 12 points on a screen of 96 pixels to the inch.
    ASSERT_EQ(answers.fonts.size(), 1u);
    EXPECT_EQ(std::u16string(answers.fonts.front().font.lfFaceName), u"Noto Sans");
    EXPECT_EQ(answers.fonts.front().font.lfHeight, -16);
    answers = {};
    InputPlayer no_folder(host_);
    EXPECT_FALSE(no_folder.play("shot x", 5000));
    EXPECT_EQ(no_folder.error(), "line 1: no folder for shots");
    // The dialog form takes the modal dialog open now; with none open it fails.
    InputPlayer no_dialog(host_);
    no_dialog.set_shot_folder(folder);
    EXPECT_FALSE(no_dialog.play("shot dialog x", 5000));
    EXPECT_EQ(no_dialog.error(), "line 1: no modal dialog is open");
}

// `grab` paints the window as `shot` does, with no folder needed, and leaves no file behind.
TEST_F(Playing, AGrabPaintsTheWindowAndKeepsNothing)
{
    struct Counted : QWidget {
        using QWidget::QWidget;
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    auto* pane = new Counted(host_->widget());
    pane->setGeometry(10, 10, 80, 40);
    pane->show();
    pane->raise();
    platform::ui::pump_messages();
    pane->paints = 0;
    const platform::testing::TempFolder shots("player-grab");
    const std::filesystem::path folder = shots.path();
    InputPlayer player(host_);
    ASSERT_TRUE(player.play("grab", 5000)) << player.error();
    EXPECT_GT(pane->paints, 0);
    InputPlayer with_folder(host_);
    with_folder.set_shot_folder(folder.string());
    ASSERT_TRUE(with_folder.play("grab", 5000)) << with_folder.error();
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    InputPlayer no_dialog(host_);
    EXPECT_FALSE(no_dialog.play("grab dialog", 5000));
    EXPECT_EQ(no_dialog.error(), "line 1: no modal dialog is open");
    delete pane;
}

// `clipboard` saves each format on the clipboard as a file named after it.
TEST_F(Playing, TheClipboardIsSavedFormatByFormat)
{
    const UINT csv = RegisterClipboardFormat(u"Csv");
    const char bytes[] = "a,b\r\n";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof bytes);
    std::memcpy(GlobalLock(block), bytes, sizeof bytes);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(host_));
    EmptyClipboard();
    SetClipboardData(csv, block);
    CloseClipboard();
    const platform::testing::TempFolder shots("player-clipboard");
    const std::string folder = shots.path();
    InputPlayer player(host_);
    player.set_shot_folder(folder);
    ASSERT_TRUE(player.play("clipboard copied", 5000)) << player.error();
    QFile saved(QString::fromStdString(folder + "/copied/Csv"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray(bytes, sizeof bytes));
    InputPlayer no_folder(host_);
    EXPECT_FALSE(no_folder.play("clipboard x", 5000));
    EXPECT_EQ(no_folder.error(), "line 1: no folder for shots");

    // `drop` lets the saved formats go over a window as another program's drag would: its drop
    // target reads them back.
    struct Target final : platform::ComObject<Target, IDropTarget> {
        QByteArray got;
        HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override
        {
            *effect = DROPEFFECT_COPY;
            return S_OK;
        }
        HRESULT DragOver(DWORD, POINTL, DWORD* effect) override
        {
            *effect = DROPEFFECT_COPY;
            return S_OK;
        }
        HRESULT DragLeave() override { return S_OK; }
        HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override
        {
            FORMATETC f{static_cast<CLIPFORMAT>(RegisterClipboardFormat(u"Csv")), nullptr, DVASPECT_CONTENT, -1,
                        TYMED_HGLOBAL};
            STGMEDIUM m{};
            if (SUCCEEDED(data->GetData(&f, &m))) {
                got = QByteArray(static_cast<const char*>(GlobalLock(m.hGlobal)), static_cast<int>(GlobalSize(m.hGlobal)));
                GlobalUnlock(m.hGlobal);
                ReleaseStgMedium(&m);
            }
            *effect = DROPEFFECT_COPY;
            return S_OK;
        }
    };
    auto target = Target::make();
    ASSERT_EQ(RegisterDragDrop(host_, target.get()), S_OK);
    ASSERT_TRUE(player.play("drop \"" + folder + "/copied\" 20,20", 5000)) << player.error();
    EXPECT_EQ(target->got, QByteArray(bytes, sizeof bytes));
    EXPECT_FALSE(player.play("drop \"" + folder + "/none\" 20,20", 5000));
    EXPECT_EQ(player.error(), "line 1: nothing saved in " + folder + "/none");
    RevokeDragDrop(host_);
}

// While a script plays, the dialogs and addresses the program asks for reach the service that was
// installed before it (the scripted run's answers and log), not an empty default.
TEST_F(Playing, DialogsAndAddressesAskedForDuringPlayReachTheInstalledService)
{
    auto recording = std::make_shared<platform::ui::RecordingUiService>();
    recording->file_answers.push_back({u"/tmp/chosen.veltax"});
    recording->color_answers.push_back(RGB(1, 2, 3));
    auto previous = platform::ui::set_service(recording);
    std::vector<std::u16string> chosen;
    std::optional<COLORREF> colour;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        platform::ui::FileDialogRequest request;
        request.kind = platform::ui::FileDialogRequest::Kind::save;
        chosen = platform::ui::run_file_dialog(request);
        colour = platform::ui::service().choose_color(host_, RGB(9, 9, 9));
        opened = platform::ui::service().open_address(u"https://example.com/");
        platform::ui::service().choose_font(host_, {});
    });
    play("wait 50");
    platform::ui::set_service(previous);
    EXPECT_EQ(chosen, std::vector<std::u16string>{u"/tmp/chosen.veltax"});
    EXPECT_EQ(colour, std::optional<COLORREF>(RGB(1, 2, 3)));
    EXPECT_TRUE(opened);
    EXPECT_EQ(recording->file_dialogs.size(), 1u);
    EXPECT_EQ(recording->opened_addresses, std::vector<std::u16string>{u"https://example.com/"});
    EXPECT_EQ(recording->font_dialogs.size(), 1u);
}

// A script that ends, or fails, while a modal dialog it opened is up cancels that dialog, so the
// playback returns instead of waiting inside the dialog's loop; a dialog open before it stays.
TEST_F(Playing, AModalDialogLeftOpenByTheScriptIsCancelledWhenItEnds)
{
    struct Case {
        const char* script;
        bool ok;
    };
    for (const Case c : {Case{"wait 100", true}, Case{"wait 100\nchoose 5", false}}) {
        int result = -1;
        QTimer::singleShot(0, [&] {
            QDialog opened;
            // Should the dialog outlive the playback, it is closed here and the case fails.
            QTimer::singleShot(4000, &opened, [&] { opened.done(77); });
            result = opened.exec();
        });
        InputPlayer player(host_);
        EXPECT_EQ(player.play(c.script, 3000), c.ok) << c.script << ": " << player.error();
        EXPECT_EQ(result, QDialog::Rejected) << c.script;
    }

    QDialog outer;
    outer.setModal(true);
    outer.show();
    InputPlayer inside(host_);
    EXPECT_TRUE(inside.play("wait 10", 3000)) << inside.error();
    EXPECT_TRUE(outer.isVisible());
    outer.close();
}

struct BadLine {
    const char* script;
    const char* error;
};

TEST(InputScriptText, ABadLineIsReportedWithItsNumber)
{
    const BadLine cases[] = {
        {"move 1,2\njump 3,4", "line 2: unknown action 'jump'"},
        {"click up 1,2", "line 1: unknown button 'up'"},
        {"\n\nmove 1;2", "line 3: bad point '1;2'"},
        {"move 1,2 3,4", "line 1: unexpected '3,4'"},
        {"wait -5", "line 1: wait needs milliseconds (0 to 60000)"},
        {"type \"abc", "line 1: unterminated text"},
        {"key ctrl+nothing", "line 1: unknown key 'nothing'"},
        {"hold c", "line 1: unknown modifier 'c'"},
        {"drag left 1,1 10,10", "line 1: drag needs 'to'"},
        {"choose", "line 1: choose needs a command id"},
        {"move #0 1,1", "line 1: bad control id '#0'"},
        {"shot ../x", "line 1: a shot's name is letters, digits, '-', '_' and '.'"},
        {"clipboard", "line 1: clipboard needs a name"},
        {"drop copied 1,1", "line 1: drop needs a quoted folder"},
        {"grab started", "line 1: unexpected 'started'"},
        {"ime abc", "line 1: ime needs a quoted text"},
        {"answer maybe", "line 1: unknown answer 'maybe'"},
        {"size 5,5", "line 1: size needs width,height (100 to 10000)"},
        {"command 0", "line 1: command needs a command id"},
        {"font \"\" 12", "line 1: font needs a quoted face"},
        {"font \"Sans\" 0", "line 1: font needs a size in points (1 to 500)"},
        {"waitfor", "line 1: waitfor needs a name"},
        {"waitfor pane 70000", "line 1: waitfor takes milliseconds (0 to 60000)"},
        {"waitfor pane soon", "line 1: waitfor takes milliseconds (0 to 60000)"},
        {"waitfile pane", "line 1: waitfile needs a quoted path"},
        {"waitfile \"/tmp/x\" 70000", "line 1: waitfile takes milliseconds (0 to 60000)"},
        {"idle 70000", "line 1: idle takes milliseconds (0 to 60000)"},
        {"idle now", "line 1: idle takes milliseconds (0 to 60000)"},
        {"click left @", "line 1: a named widget needs a name after '@'"},
        {"click left @pane #5 1,1", "line 1: a point is in a named widget or a control, not both"},
        {"drag left @a 1,1 to @b 2,2", "line 1: a drag stays in one window"},
        {"grabbed press left 1,1", "line 1: grabbed needs 'click'"},
        {"grabbed click left screen @a", "line 1: a screen point is x,y alone"},
    };
    for (const auto& c : cases) {
        const InputScript s = InputScript::parse(c.script);
        EXPECT_FALSE(s.ok()) << c.script;
        EXPECT_EQ(s.error(), c.error) << c.script;
        EXPECT_TRUE(s.steps().empty());
    }
    const InputScript good = InputScript::parse("# comment\n\nclick left #5 1,2  # trailing\nkey shift+f1");
    ASSERT_TRUE(good.ok()) << good.error();
    EXPECT_EQ(good.steps().size(), 6u);  // press, release, shift down, f1 down, f1 up, shift up
    EXPECT_EQ(good.steps()[0].control_id, 5);
    EXPECT_EQ(good.steps()[0].line, 3);
}

}  // namespace
}  // namespace ui_test
