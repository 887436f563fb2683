// Command routing through view, document, frame and application; update handlers on menus and
// bars; accelerators and dropped files.
#include <platform/ui/menu.h>

#include <QDropEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "frame_test_support.h"

using namespace frame_test;

namespace {

constexpr UINT kCmd = 32000;

// A bar stand-in: it keeps the state the update handlers give its buttons.
class FakeBar : public CommandUIClient {
public:
    struct Button {
        UINT id;
        bool enabled = true;
        int check = 0;
        std::u16string text;
    };
    std::vector<Button> buttons;
    void update_command_ui(CommandTarget& target) override
    {
        for (auto& b : buttons) {
            CommandUI ui(b.id);
            route_update(target, ui);
            if (ui.enable_set()) b.enabled = ui.enabled();
            if (ui.check_set()) b.check = ui.check();
            if (ui.text_set()) b.text = ui.text();
        }
    }
};

class RoutingTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        doc_ = new_doc();
        ASSERT_NE(doc_, nullptr);
        frame_ = static_cast<TestFrame*>(tmpl_->GetFrame());
        view_ = static_cast<TestView*>(frame_->GetActiveView());
        ASSERT_NE(view_, nullptr);
    }
    void send(UINT id, WORD code = 0) { SendMessage(frame_->hwnd(), WM_COMMAND, MAKEWPARAM(id, code), 0); }

    TestDoc* doc_ = nullptr;
    TestFrame* frame_ = nullptr;
    TestView* view_ = nullptr;
    std::vector<std::string> hits_;
};

class DocWithHandlers : public TestDoc {
public:
    using CommandTarget::on_command;
    using CommandTarget::on_command_ex;
    using CommandTarget::on_update;
};

TEST_F(RoutingTest, TheViewComesFirstThenDocumentFrameAndApplication)
{
    // The document class has no public registration; a command range on the frame and
    // application, and on the view, shows the order.
    frame_->on_command(kCmd, [this] { hits_.push_back("frame"); });
    app_->on_command(kCmd, [this] { hits_.push_back("app"); });
    app_->on_command(kCmd + 1, [this] { hits_.push_back("app+1"); });
    view_->on_command(kCmd, [this] { hits_.push_back("view"); });
    send(kCmd);
    send(kCmd + 1);
    EXPECT_EQ(hits_, (std::vector<std::string>{"view", "app+1"}));

    // Without the view the frame answers before the application.
    frame_->SetActiveView(nullptr);
    send(kCmd);
    EXPECT_EQ(hits_.back(), "frame");
}

TEST_F(RoutingTest, AnExHandlerAnsweringFalsePassesTheCommandOn)
{
    std::vector<UINT> seen;
    view_->on_command_ex(kCmd, kCmd + 9, [&](UINT id) {
        seen.push_back(id);
        return id == kCmd + 2 ? TRUE : FALSE;
    });
    frame_->on_command(kCmd + 5, [this] { hits_.push_back("frame"); });
    send(kCmd + 5);
    send(kCmd + 2);
    EXPECT_EQ(seen, (std::vector<UINT>{kCmd + 5, kCmd + 2}));
    EXPECT_EQ(hits_, std::vector<std::string>{"frame"});
}

TEST_F(RoutingTest, RangeHandlersGetTheId)
{
    std::vector<UINT> seen;
    view_->on_command_range(40115, 40125, [&](UINT id) { seen.push_back(id); });
    send(40115);
    send(40120, 1);  // from an accelerator
    send(40125);
    send(40126);
    send(40120, 0x300);  // a control's own notification is not a command
    EXPECT_EQ(seen, (std::vector<UINT>{40115, 40120, 40125}));
}

TEST_F(RoutingTest, TheDocumentTakesWhatItsViewLeaves)
{
    auto own = std::make_unique<SingleDocTemplate>(
        kDocStrings,
        DocTemplateClasses{[] { return std::make_unique<DocWithHandlers>(); },
                           [] { return std::make_unique<TestFrame>(); }, [] { return std::make_unique<TestView>(); }});
    auto* doc = static_cast<DocWithHandlers*>(own->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    doc->on_command(kCmd, [this] { hits_.push_back("doc"); });
    doc->on_update(kCmd, [](CommandUI& ui) { ui.SetCheck(2); });
    own->GetFrame()->OnCommand(MAKEWPARAM(kCmd, 0), 0);
    EXPECT_EQ(hits_, std::vector<std::string>{"doc"});
    CommandUI ui(kCmd);
    route_update(*own->GetFrame(), ui);
    EXPECT_EQ(ui.check(), 2);
    own->close_all();
}

TEST_F(RoutingTest, UpdateHandlersSetMenuItemsAsTheyOpenAndBarsAtIdle)
{
    HMENU bar = CreateMenu();
    HMENU edit = CreatePopupMenu();
    AppendMenu(edit, MF_STRING, kCmd, u"元に戻す");
    AppendMenu(edit, MF_STRING, kCmd + 1, u"描画連動");
    AppendMenu(edit, MF_STRING, kCmd + 2, u"誰も答えない");
    AppendMenu(edit, MF_STRING, kCmd + 3, u"ハンドラだけ");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"編集");
    frame_->SetMenu(bar);

    bool locked = true;
    view_->on_update(kCmd, [&](CommandUI& ui) {
        ui.Enable(!locked);
        ui.SetText(locked ? u"編集ロック" : u"元に戻す(&U)\tCtrl+Z ");
    });
    frame_->on_update(kCmd + 1, [](CommandUI& ui) { ui.SetCheck(1); });
    frame_->on_command(kCmd + 3, [] {});

    // The popup opening runs the handlers (as WM_INITMENUPOPUP does for popup menus).
    SendMessage(frame_->hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), 0);
    EXPECT_TRUE(GetMenuState(edit, kCmd, MF_BYCOMMAND) & MF_GRAYED);
    char16_t text[64];
    GetMenuString(edit, kCmd, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(std::u16string(text), u"編集ロック");
    EXPECT_TRUE(GetMenuState(edit, kCmd + 1, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(edit, kCmd + 2, MF_BYCOMMAND) & MF_GRAYED);  // no handler at all
    EXPECT_FALSE(GetMenuState(edit, kCmd + 3, MF_BYCOMMAND) & MF_GRAYED);

    // The same handlers drive a bar at idle.
    FakeBar fake;
    for (UINT id : {kCmd, kCmd + 1, kCmd + 2})
        fake.buttons.push_back(FakeBar::Button{id, true, 0, {}});
    frame_->add_command_ui_client(&fake);
    app_->m_pMainWnd = frame_;
    locked = false;
    app_->OnIdle(0);
    EXPECT_TRUE(fake.buttons[0].enabled);
    EXPECT_EQ(fake.buttons[0].text, u"元に戻す(&U)\tCtrl+Z ");
    EXPECT_EQ(fake.buttons[1].check, 1);
    EXPECT_FALSE(fake.buttons[2].enabled);
    // A command marks the state stale; the next idle moment runs the handlers by itself.
    locked = true;
    send(kCmd + 3);
    platform::ui::pump_messages();
    EXPECT_FALSE(fake.buttons[0].enabled);
    frame_->remove_command_ui_client(&fake);
}

// What a nested loop's caller changes once the loop has returned (a drop recorded after the drag's
// loop, a dialog's values applied) reaches the bars at the next wait of the outer loop, with no
// input to tell them.
TEST_F(RoutingTest, BarsFollowWhatChangedAfterANestedLoopReturned)
{
    FakeBar fake;
    fake.buttons.push_back(FakeBar::Button{kCmd, true, 0, {}});
    frame_->add_command_ui_client(&fake);
    app_->m_pMainWnd = frame_;
    bool can_undo = false;
    view_->on_update(kCmd, [&](CommandUI& ui) { ui.Enable(can_undo); });
    app_->OnIdle(0);
    ASSERT_FALSE(fake.buttons[0].enabled);

    QEventLoop outer;
    QTimer::singleShot(0, &outer, [&] {
        QEventLoop nested;
        QTimer::singleShot(30, &nested, &QEventLoop::quit);
        nested.exec();
        can_undo = true;
        QTimer::singleShot(60, &outer, &QEventLoop::quit);
    });
    outer.exec();
    EXPECT_TRUE(fake.buttons[0].enabled);
    frame_->remove_command_ui_client(&fake);
}

// A bar keeps its buttons' state between idle moments: a button greyed while nothing answered
// it is enabled again at the first idle moment after a handler came (a document window opened),
// and greyed again when the handler is gone.
TEST_F(RoutingTest, ABarButtonGreyedWhileNothingAnsweredItIsEnabledOnceSomethingDoes)
{
    FakeBar fake;
    fake.buttons.push_back(FakeBar::Button{kCmd, true, 0, {}});
    frame_->add_command_ui_client(&fake);
    app_->m_pMainWnd = frame_;
    app_->OnIdle(0);
    EXPECT_FALSE(fake.buttons[0].enabled);
    view_->on_command(kCmd, [] {});
    app_->OnIdle(0);
    EXPECT_TRUE(fake.buttons[0].enabled);
    frame_->SetActiveView(nullptr);
    app_->OnIdle(0);
    EXPECT_FALSE(fake.buttons[0].enabled);
    frame_->remove_command_ui_client(&fake);
}

TEST_F(RoutingTest, TheFramesAcceleratorsTurnKeysIntoCommands)
{
    ACCEL table[] = {{FVIRTKEY | FCONTROL, 'S', static_cast<WORD>(ID_FILE_SAVE)},
                     {FVIRTKEY, VK_DELETE, static_cast<WORD>(kCmd)}};
    frame_->LoadAccelTable(CreateAcceleratorTable(table, 2));
    view_->on_command(kCmd, [this] { hits_.push_back("delete"); });
    app_->on_command(ID_FILE_SAVE, [this] { hits_.push_back("unexpected"); });
    frame_->main_window()->show();
    ui_->file_answers = {{}};  // the save-as dialog of the untitled document: cancelled

    QTest::keyClick(frame_->main_window(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(frame_->main_window(), Qt::Key_Delete);
    QTest::keyClick(frame_->main_window(), Qt::Key_S);  // no Ctrl: nothing
    EXPECT_EQ(hits_, std::vector<std::string>{"delete"});
    EXPECT_EQ(ui_->file_dialogs.size(), 1u);  // Ctrl+S reached the document's save
}

TEST_F(RoutingTest, ATextFieldWithTheFocusKeepsItsEditingKeys)
{
    ACCEL table[] = {{FVIRTKEY | FCONTROL, 'A', static_cast<WORD>(kCmd)},
                     {FVIRTKEY, VK_DELETE, static_cast<WORD>(kCmd + 1)},
                     {FVIRTKEY | FCONTROL, 'S', static_cast<WORD>(kCmd + 2)}};
    frame_->LoadAccelTable(CreateAcceleratorTable(table, 3));
    view_->on_command(kCmd, [this] { hits_.push_back("select all"); });
    view_->on_command(kCmd + 1, [this] { hits_.push_back("delete"); });
    view_->on_command(kCmd + 2, [this] { hits_.push_back("save"); });
    frame_->main_window()->show();
    auto* field = new QLineEdit(QStringLiteral("工程名"), frame_->main_window());
    field->show();
    field->setFocus();
    QApplication::setActiveWindow(frame_->main_window());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_TRUE(field->text().isEmpty());                    // selected all, then deleted, in the field
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);  // not an editing key: the frame's
    EXPECT_EQ(hits_, std::vector<std::string>{"save"});
    delete field;
    QTest::keyClick(frame_->main_window(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(hits_, (std::vector<std::string>{"save", "select all"}));
}

TEST_F(RoutingTest, FilesDroppedOnTheMainWindowAreOpened)
{
    doc_->number = 42;
    ASSERT_TRUE(doc_->DoSave(upath("dropped.veltax").c_str()));
    new_doc();
    frame_->DragAcceptFiles();
    EXPECT_TRUE(frame_->main_window()->acceptDrops());

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path("dropped.veltax")))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame_->main_window(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame_->main_window(), &drop);
    EXPECT_EQ(tmpl_->GetDocument()->GetPathName(), upath("dropped.veltax"));
    EXPECT_EQ(static_cast<TestDoc*>(tmpl_->GetDocument())->number, 42);
}

TEST_F(RoutingTest, DroppedUrlsThatNameNoWholeAbsolutePathOpenNothing)
{
    frame_->DragAcceptFiles();
    // A drag enters the window before its drop, as the desktop sends them.
    const auto drop_on_frame = [this](const QMimeData& mime) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame_->main_window(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame_->main_window(), &drop);
    };
    const std::string saved = path("dropped.veltax");
    const std::string lists[] = {
        "file:dropped.veltax\r\n",                           // relative
        "file::dropped.veltax\r\n",                          // relative, in the toolkit's resource form
        "file:\r\n",                                         // empty
        "file://" + saved + std::string("\0.other\r\n", 9),  // cut short by a NUL
    };
    for (const std::string& list : lists) {
        QMimeData mime;
        mime.setData(QStringLiteral("text/uri-list"), QByteArray(list.data(), static_cast<qsizetype>(list.size())));
        drop_on_frame(mime);
        EXPECT_TRUE(app_->opened.empty()) << list;
        app_->opened.clear();
    }
    // A whole absolute path among them is still handed on.
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString("file:x\r\nfile://" + saved + "\r\n"));
    drop_on_frame(mime);
    EXPECT_EQ(app_->opened, std::vector<std::u16string>{upath("dropped.veltax")});
}

TEST_F(RoutingTest, ExitAsksAboutChangesAndCancelKeepsTheWindow)
{
    app_->m_pMainWnd = frame_;
    doc_->SetModifiedFlag();
    ui_->answers = {IDCANCEL};
    send(ID_APP_EXIT);
    EXPECT_TRUE(IsWindow(frame_->hwnd()));
    EXPECT_EQ(app_->m_pMainWnd, frame_);

    ui_->answers = {IDNO};
    send(ID_APP_EXIT);
    EXPECT_FALSE(IsWindow(frame_->hwnd()));
    EXPECT_EQ(app_->m_pMainWnd, nullptr);
    EXPECT_EQ(ui_->boxes.size(), 2u);
}

TEST_F(RoutingTest, AProgramsOwnHandlerOverridesTheFrameworksAndCanPassItOn)
{
    app_->on_command(ID_FILE_NEW, [this] { hits_.push_back("program's new"); });
    send(ID_FILE_NEW);
    EXPECT_EQ(hits_, std::vector<std::string>{"program's new"});
    EXPECT_EQ(tmpl_->GetDocument(), doc_);  // the framework's new did not run

    view_->on_command_ex(kCmd, kCmd, [this](UINT) {
        hits_.push_back("newer");
        return FALSE;
    });
    view_->on_command(kCmd, [this] { hits_.push_back("older"); });
    view_->on_command_ex(kCmd, kCmd, [this](UINT) {
        hits_.push_back("newest");
        return FALSE;
    });
    send(kCmd);
    EXPECT_EQ(hits_, (std::vector<std::string>{"program's new", "newest", "older"}));
}

}  // namespace
