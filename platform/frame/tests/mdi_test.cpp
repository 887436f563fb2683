// Multi-document windows over plain archive files: tabbed child frames, activation and routing,
// closing one window, untitled names, views in splitters, and the plain files themselves.
#include <platform/frame/mdi.h>
#include <platform/frame/splitter.h>
#include <platform/frame/windows_dialog.h>
#include <platform/storage/safe_save.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "frame_test_support.h"
#include "record_doc.h"

using namespace frame_test;

namespace {

constexpr UINT kRoutedCmd = 32100;
constexpr char16_t kRecordStrings[] = u"\n記録\n記録\n記録ファイル (*.rec)\n.rec\nFrameTest.Records\n記録ファイル";

std::vector<std::string>& notices()
{
    static std::vector<std::string> log;
    return log;
}

std::string title_of(ChildFrame* f)
{
    Document* d = f ? f->GetActiveDocument() : nullptr;
    return d ? utf8(d->GetTitle()) : std::string("-");
}

class RoutedDoc : public RecordDoc {
public:
    RoutedDoc()
    {
        on_command(kRoutedCmd, [this] { notices().push_back("command " + utf8(GetTitle())); });
    }
    // How often the frame asked: a large document answers by walking all it holds.
    BOOL IsModified() override
    {
        ++modified_asked;
        return RecordDoc::IsModified();
    }
    int modified_asked = 0;
};

class LogView : public TestView {};

// A document window of three views: a tree on the left, and on the right a list above a page.
class SplitChild : public ChildFrame {
public:
    SplitterWindow outer;
    void OnMDIActivate(BOOL activate, ChildFrame* activated, ChildFrame* deactivated) override
    {
        notices().push_back(std::string(activate ? "activate " : "deactivate ") + title_of(this) + " (" +
                            title_of(activated) + " for " + title_of(deactivated) + ")");
    }

protected:
    BOOL OnCreateClient(DocTemplate*, Document* doc) override
    {
        if (!outer.CreateStatic(this, 1, 2)) return FALSE;
        if (!outer.CreateView(0, 0, std::make_unique<LogView>(), SIZE{200, 100}, doc)) return FALSE;
        SplitterWindow* inner = outer.CreateNestedStatic(0, 1, 2, 1);
        if (!inner) return FALSE;
        return inner->CreateView(0, 0, std::make_unique<LogView>(), SIZE{100, 300}, doc) &&
               inner->CreateView(1, 0, std::make_unique<LogView>(), SIZE{0, 0}, doc);
    }
};

class MainFrame : public MDIFrameWindow {
public:
    void OnMDIChildActivate(ChildFrame* active, ChildFrame* previous) override
    {
        notices().push_back("main " + title_of(active) + " after " + title_of(previous));
    }
};

class MdiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        notices().clear();
        RegDeleteTree(HKEY_CURRENT_USER, u"Software\\TestCompany");
        app_ = std::make_unique<TestApp>();
        auto t = std::make_unique<MultiDocTemplate>(kRecordStrings,
                                                    DocTemplateClasses{[] { return std::make_unique<RoutedDoc>(); },
                                                                       [] { return std::make_unique<SplitChild>(); },
                                                                       {}});
        tmpl_ = t.get();
        app_->AddDocTemplate(std::move(t));
        main_ = std::make_unique<MainFrame>();
        ASSERT_TRUE(main_->LoadFrame());
        app_->m_pMainWnd = main_.get();
        main_->main_window()->resize(640, 400);
        main_->main_window()->show();
    }
    void TearDown() override
    {
        app_->ExitInstance();
        app_->m_pMainWnd = nullptr;
        main_.reset();
        app_.reset();
        platform::ui::pump_messages();
    }

    RoutedDoc* new_doc() { return static_cast<RoutedDoc*>(tmpl_->OpenDocumentFile(nullptr)); }
    RoutedDoc* open(const char* name) { return static_cast<RoutedDoc*>(tmpl_->OpenDocumentFile(upath(name).c_str())); }
    SplitChild* child_of(Document* d) const { return static_cast<SplitChild*>(tmpl_->frame_of(d)); }
    std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }
    std::u16string upath(const char* name) const { return u16(path(name)); }
    QStringList tab_texts() const
    {
        QStringList out;
        for (int i = 0; i < main_->tabs()->count(); ++i)
            out << main_->tabs()->tabText(i);
        return out;
    }
    void send(UINT id) { SendMessage(main_->hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    void write_file(const char* name, const QByteArray& bytes) const
    {
        QFile f(QString::fromStdString(path(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir_;
    std::shared_ptr<RecordingUiService> ui_ = std::make_shared<RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    std::unique_ptr<TestApp> app_;
    std::unique_ptr<MainFrame> main_;
    MultiDocTemplate* tmpl_ = nullptr;
};

using Notices = std::vector<std::string>;

TEST_F(MdiTest, TwoDocumentsAreTwoTabsAndChoosingATabMovesViewRoutingAndNotices)
{
    RoutedDoc* first = new_doc();
    RoutedDoc* second = new_doc();
    ASSERT_TRUE(first && second);
    SplitChild* one = child_of(first);
    SplitChild* two = child_of(second);
    EXPECT_EQ(tab_texts(), (QStringList{QStringLiteral("記録1"), QStringLiteral("記録2")}));
    EXPECT_EQ(main_->child_frames(), (std::vector<ChildFrame*>{one, two}));
    EXPECT_EQ(notices(),
              (Notices{"activate 記録1 (記録1 for -)", "main 記録1 after -", "deactivate 記録1 (記録2 for 記録1)",
                       "activate 記録2 (記録2 for 記録1)", "main 記録2 after 記録1"}));
    EXPECT_EQ(main_->MDIGetActive(), two);
    EXPECT_EQ(main_->GetActiveView(), two->outer.GetView(0, 0));
    EXPECT_EQ(main_->GetActiveDocument(), second);
    EXPECT_EQ(main_->main_window()->windowTitle(), QStringLiteral("記録2 - FrameTest"));

    // The user chooses the first tab: the notices run, and view, routing and caption follow.
    notices().clear();
    main_->tabs()->tabBar()->setCurrentIndex(0);
    EXPECT_EQ(notices(), (Notices{"deactivate 記録2 (記録1 for 記録2)", "activate 記録1 (記録1 for 記録2)",
                                  "main 記録1 after 記録2"}));
    EXPECT_EQ(main_->MDIGetActive(), one);
    EXPECT_EQ(main_->GetActiveView(), one->outer.GetView(0, 0));
    EXPECT_EQ(main_->main_window()->windowTitle(), QStringLiteral("記録1 - FrameTest"));
    notices().clear();
    send(kRoutedCmd);
    EXPECT_EQ(notices(), Notices{"command 記録1"});

    // A pane chosen in the active window takes the routing with it; choosing the tab that is
    // already current tells nobody anything.
    SplitterWindow* inner = one->outer.GetSplitter(0, 1);
    ASSERT_NE(inner, nullptr);
    inner->SetActivePane(0, 0);
    EXPECT_EQ(main_->GetActiveView(), inner->GetView(0, 0));
    notices().clear();
    main_->MDIActivate(one);
    EXPECT_TRUE(notices().empty());
    two->MDIActivate();
    send(kRoutedCmd);
    EXPECT_EQ(notices().back(), "command 記録2");
}

TEST_F(MdiTest, AnIdlePassMarksTheModifiedDocumentsAskingEachOnce)
{
    app_->m_bShowModifiedMark = true;
    RoutedDoc* first = new_doc();
    RoutedDoc* second = new_doc();
    ASSERT_TRUE(first && second);
    const auto idle = [&] {
        first->modified_asked = second->modified_asked = 0;
        main_->OnIdleUpdateCmdUI();
    };
    idle();
    EXPECT_EQ(tab_texts(), (QStringList{QStringLiteral("記録1"), QStringLiteral("記録2")}));
    // The active document shows in the caption and in its tab: still asked once.
    EXPECT_EQ(first->modified_asked, 1);
    EXPECT_EQ(second->modified_asked, 1);

    // Edits between passes show at the next one, in the tab and in the caption alike.
    second->SetModifiedFlag();
    idle();
    EXPECT_EQ(tab_texts(), (QStringList{QStringLiteral("記録1"), QStringLiteral("*記録2")}));
    EXPECT_EQ(main_->main_window()->windowTitle(), QStringLiteral("*記録2 - FrameTest"));
    second->SetModifiedFlag(FALSE);
    first->SetModifiedFlag();
    idle();
    EXPECT_EQ(tab_texts(), (QStringList{QStringLiteral("*記録1"), QStringLiteral("記録2")}));
    EXPECT_EQ(main_->main_window()->windowTitle(), QStringLiteral("記録2 - FrameTest"));
    EXPECT_EQ(first->modified_asked, 1);
    EXPECT_EQ(second->modified_asked, 1);

    // Outside an idle pass the caption asks afresh.
    first->modified_asked = 0;
    main_->MDIActivate(child_of(first));
    EXPECT_EQ(main_->main_window()->windowTitle(), QStringLiteral("*記録1 - FrameTest"));
    EXPECT_GE(first->modified_asked, 1);
}

TEST_F(MdiTest, ClosingAWindowAsksToSaveOnlyItsDocument)
{
    RoutedDoc* first = new_doc();
    RoutedDoc* second = new_doc();
    first->SetModifiedFlag();
    second->SetModifiedFlag();
    SplitChild* one = child_of(first);

    // Cancel keeps the window; No closes it without saving, and the other becomes active.
    ui_->answers = {IDCANCEL};
    emit main_->tabs()->tabCloseRequested(0);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"「記録1」への変更を保存しますか?");
    EXPECT_EQ(tmpl_->documents().size(), 2u);
    EXPECT_EQ(main_->tabs()->count(), 2);

    ui_->boxes.clear();
    ui_->answers = {IDNO};
    notices().clear();
    one->OnClose();
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"「記録1」への変更を保存しますか?");
    EXPECT_EQ(tmpl_->documents(), std::vector<Document*>{second});
    EXPECT_EQ(tab_texts(), QStringList{QStringLiteral("記録2")});
    EXPECT_TRUE(second->IsModified());
    EXPECT_EQ(main_->GetActiveDocument(), second);

    // Closing the last window leaves no active view behind.
    ui_->answers = {IDNO};
    child_of(second)->OnClose();
    EXPECT_TRUE(tmpl_->documents().empty());
    EXPECT_EQ(main_->MDIGetActive(), nullptr);
    EXPECT_EQ(main_->GetActiveView(), nullptr);
    EXPECT_EQ(main_->main_window()->windowTitle(), QStringLiteral("FrameTest"));
    platform::ui::pump_messages();
}

// A further window on a document: the tabs and the caption number the windows, closing one of
// them asks nothing and leaves the document open in the other (whose number goes), and only the
// last window's close asks about the changes. Either window's frame may be the one that stays.
TEST_F(MdiTest, ASecondWindowOnADocumentClosesWithoutAQuestionUntilTheLastOne)
{
    for (const bool close_the_first : {true, false}) {
        SCOPED_TRACE(close_the_first ? "first closed" : "second closed");
        ui_->boxes.clear();
        RoutedDoc* doc = new_doc();
        ASSERT_NE(doc, nullptr);
        const QString title = QString::fromStdString(utf8(doc->GetTitle()));
        ChildFrame* one = child_of(doc);
        ChildFrame* two = main_->OnWindowNew();
        ASSERT_NE(two, nullptr);
        EXPECT_NE(two, one);
        EXPECT_EQ(tab_texts(), (QStringList{title + ":1", title + ":2"}));
        EXPECT_EQ(main_->MDIGetActive(), two);
        EXPECT_EQ(main_->main_window()->windowTitle(), title + ":2 - FrameTest");
        EXPECT_EQ(doc->views().size(), 6u);  // three panes in each window

        doc->SetModifiedFlag();
        (close_the_first ? one : two)->OnClose();
        platform::ui::pump_messages();
        EXPECT_TRUE(ui_->boxes.empty());
        EXPECT_EQ(tmpl_->documents(), std::vector<Document*>{doc});
        EXPECT_EQ(tab_texts(), QStringList{title});
        ChildFrame* stays = close_the_first ? two : one;
        EXPECT_EQ(main_->MDIGetActive(), stays);
        EXPECT_EQ(child_of(doc), stays);
        EXPECT_EQ(main_->main_window()->windowTitle(), title + " - FrameTest");

        ui_->answers = {IDNO};
        stays->OnClose();
        platform::ui::pump_messages();
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, u"「" + title.toStdU16String() + u"」への変更を保存しますか?");
        EXPECT_TRUE(tmpl_->documents().empty());
        EXPECT_EQ(main_->tabs()->count(), 0);
    }
    // Without a document window there is nothing to open a further window on.
    EXPECT_EQ(main_->OnWindowNew(), nullptr);
}

// At exit the main frame's window goes first, taking the document windows' windows with it, and
// the main frame object is deleted before the documents' frames are: those frames must no longer
// point at it.
TEST_F(MdiTest, DocumentWindowsLetGoOfTheMainFrameWhenItsWindowGoes)
{
    SplitChild* one = child_of(new_doc());
    SplitChild* two = child_of(new_doc());
    ASSERT_EQ(one->GetMDIFrame(), main_.get());
    ASSERT_EQ(two->GetMDIFrame(), main_.get());
    main_->DestroyWindow();
    platform::ui::pump_messages();
    EXPECT_EQ(one->GetMDIFrame(), nullptr);
    EXPECT_EQ(two->GetMDIFrame(), nullptr);
    app_->m_pMainWnd = nullptr;
    main_.reset();
}

TEST_F(MdiTest, UntitledNamesCountUpAndAreNotReused)
{
    RoutedDoc* first = new_doc();
    new_doc();
    first->OnCloseDocument();
    RoutedDoc* third = new_doc();
    EXPECT_EQ(third->GetTitle(), u"記録3");
    EXPECT_EQ(tab_texts(), (QStringList{QStringLiteral("記録2"), QStringLiteral("記録3")}));

    // Without a document name the framework's own word takes the number.
    MultiDocTemplate bare(u"\n\n", DocTemplateClasses{[] { return std::make_unique<RoutedDoc>(); },
                                                      [] { return std::make_unique<SplitChild>(); },
                                                      {}});
    Document* doc = bare.OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), u"無題1");
    bare.close_all();
}

TEST_F(MdiTest, EveryViewOfTheSplittersLearnsOfTheDocument)
{
    RoutedDoc* doc = new_doc();
    SplitChild* child = child_of(doc);
    SplitterWindow* inner = child->outer.GetSplitter(0, 1);
    ASSERT_NE(inner, nullptr);
    const std::vector<View*> views{child->outer.GetView(0, 0), inner->GetView(0, 0), inner->GetView(1, 0)};
    EXPECT_EQ(doc->views(), views);
    EXPECT_EQ(child->outer.GetView(0, 1), nullptr);
    EXPECT_EQ(GetDlgCtrlID(views[0]->hwnd()), 0xE900);
    for (View* v : views) {
        EXPECT_EQ(v->GetParentFrame(), child);
        EXPECT_EQ(static_cast<LogView*>(v)->log, (Notices{"OnInitialUpdate", "OnUpdate 0"}));
    }
    doc->UpdateAllViews(views[1], 7);
    EXPECT_EQ(static_cast<LogView*>(views[0])->log.back(), "OnUpdate 7");
    EXPECT_EQ(static_cast<LogView*>(views[1])->log.back(), "OnUpdate 0");  // the sender is skipped
    EXPECT_EQ(static_cast<LogView*>(views[2])->log.back(), "OnUpdate 7");

    // A pane that is taken or does not exist takes nothing.
    EXPECT_FALSE(child->outer.CreateView(0, 0, std::make_unique<LogView>(), SIZE{}, doc));
    EXPECT_FALSE(child->outer.CreateView(3, 0, std::make_unique<LogView>(), SIZE{}, doc));
    EXPECT_EQ(child->outer.CreateNestedStatic(0, 1, 1, 1), nullptr);
    EXPECT_EQ(doc->views().size(), 3u);

    // Closing the window takes the views out of the document.
    ui_->answers = {IDNO};
    child->OnClose();
    EXPECT_TRUE(tmpl_->documents().empty());
}

TEST_F(MdiTest, APlainFileHoldsExactlyWhatSerializeWroteAndOpensAgain)
{
    RoutedDoc* doc = new_doc();
    doc->records = {{7, u"ab"}, {-2, u"工"}};
    ASSERT_TRUE(doc->DoSave(upath("two.rec").c_str()));
    EXPECT_EQ(doc->GetTitle(), u"two.rec");
    EXPECT_EQ(tab_texts(), QStringList{QStringLiteral("two.rec")});
    // The count, then each number and name (0xFF 0xFFFE escape, length, UTF-16 code units).
    const QByteArray expected = QByteArray::fromHex("0200"
                                                    "07000000"
                                                    "fffeff026100"
                                                    "6200"
                                                    "feffffff"
                                                    "fffeff01e55d");
    const auto bytes = file_bytes(path("two.rec"));
    EXPECT_EQ(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex(), expected.toHex());

    // Opening the file again shows its window; another copy of it opens as a new document.
    EXPECT_EQ(open("two.rec"), doc);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(path("two.rec")), QString::fromStdString(path("copy.rec"))));
    RoutedDoc* copy = open("copy.rec");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->records, doc->records);
    EXPECT_FALSE(copy->IsModified());
    EXPECT_EQ(tmpl_->documents().size(), 2u);
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(MdiTest, APlainSaveThatFailsHalfWayLeavesTheOldFile)
{
    RoutedDoc* doc = new_doc();
    doc->records = {{1, u"old"}};
    ASSERT_TRUE(doc->DoSave(upath("plan.rec").c_str()));
    const auto before = file_bytes(path("plan.rec"));
    doc->records = {{2, u"new"}, {3, u"newer"}};
    doc->fail_half_way = true;
    doc->SetModifiedFlag();
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(file_bytes(path("plan.rec")), before);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("plan.rec")});
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"保存できませんでした"), std::u16string::npos);
}

TEST_F(MdiTest, ASecondProcessIsToldThePlainFileIsInUse)
{
    RoutedDoc* doc = new_doc();
    doc->records = {{5, u"held"}};
    const std::u16string file = upath("held.rec");
    ASSERT_TRUE(doc->DoSave(file.c_str()));
    const auto before = file_bytes(path("held.rec"));
    // The other process reads the file but may not save over it, and says why.
    const int code = in_child([&] {
        RecordDoc other;
        ui_->boxes.clear();
        if (!other.OnOpenDocument(file.c_str()) || other.records.size() != 1) return 2;
        other.records.push_back({6, u"mine"});
        if (other.OnSaveDocument(file.c_str())) return 3;
        return ui_->boxes.size() == 1 && ui_->boxes[0].text.find(u"使用中") != std::u16string::npos ? 1 : 4;
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(file_bytes(path("held.rec")), before);

    // Closed, the file is free again.
    ui_->answers = {IDNO};
    child_of(doc)->OnClose();
    EXPECT_EQ(in_child([&] {
                  platform::storage::UniqueFd fd;
                  return SUCCEEDED(platform::storage::open_locked(path("held.rec"),
                                                                  STGM_READWRITE | STGM_SHARE_EXCLUSIVE, false, fd))
                             ? 0
                             : 1;
              }),
              0);
}

TEST_F(MdiTest, AShortOrDamagedPlainFileFailsTheOpenThroughTheReport)
{
    const QByteArray whole = QByteArray::fromHex("0200"
                                                 "07000000"
                                                 "fffeff026100"
                                                 "6200"
                                                 "feffffff"
                                                 "fffeff01e55d");
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"count only", whole.left(2)},
        {"cut in a number", whole.left(4)},
        {"cut in a name", whole.left(whole.size() - 1)},
        {"a count beyond the bytes", QByteArray::fromHex("ffffffffff7f") + whole.mid(2)},
        {"not the archive", QByteArray("PK\x03\x04 something else")},
    };
    for (const auto& c : cases) {
        write_file("bad.rec", c.bytes);
        ui_->boxes.clear();
        EXPECT_EQ(open("bad.rec"), nullptr) << c.what;
        ASSERT_EQ(ui_->boxes.size(), 1u) << c.what;
        EXPECT_EQ(ui_->boxes[0].text,
                  u"ファイル「" + upath("bad.rec") + u"」は形式が正しくないか、壊れているため開けませんでした。")
            << c.what;
        // Nothing of the attempt stays open: no document, no window, no held file.
        EXPECT_TRUE(tmpl_->documents().empty()) << c.what;
        EXPECT_EQ(main_->tabs()->count(), 0) << c.what;
        platform::storage::UniqueFd fd;
        EXPECT_TRUE(SUCCEEDED(
            platform::storage::open_locked(path("bad.rec"), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, false, fd)))
            << c.what;
    }
    write_file("bad.rec", whole);
    RoutedDoc* doc = open("bad.rec");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->records.size(), 2u);
}

TEST_F(MdiTest, TheTabbedWindowsAndTheirPanesLookAsTheirGoldenPicture)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    new_doc();
    RoutedDoc* doc = new_doc();
    // Each pane filled with a colour of its own, so that the picture shows where each one lies.
    SplitChild* child = child_of(doc);
    SplitterWindow* inner = child->outer.GetSplitter(0, 1);
    const std::pair<View*, Qt::GlobalColor> panes[] = {{child->outer.GetView(0, 0), Qt::darkCyan},
                                                       {inner->GetView(0, 0), Qt::yellow},
                                                       {inner->GetView(1, 0), Qt::gray}};
    for (const auto& [view, colour] : panes) {
        QWidget* w = view->hwnd()->widget();
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, colour);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    QMainWindow* mw = main_->main_window();
    mw->resize(480, 420);
    QTest::qWait(50);
    const QImage shot = mw->grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QString golden = QString::fromStdString(
        platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/frame_tabbed_windows.png"));
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(shot.save(golden, "PNG")) << golden.toStdString();
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString()
                                    << " (SUITE_UPDATE_GOLDENS=1 writes it)";
    // Text edges may come out a shade differently from one font build to the next.
    const long long budget = static_cast<long long>(shot.width()) * shot.height() / 100;
    const auto cmp =
        platform::ui::compare_images(shot, expected, {.channel = 24, .pixels = budget}, "frame_tabbed_windows");
    EXPECT_TRUE(cmp.passed) << cmp.message;
}

TEST_F(MdiTest, TheWindowsDialogListsTheWindowsAndActivatesSavesAndClosesTheChosenOnes)
{
    RoutedDoc* first = new_doc();
    RoutedDoc* second = new_doc();
    RoutedDoc* third = new_doc();
    ASSERT_TRUE(first && second && third);
    ASSERT_TRUE(second->DoSave(upath("two.rec").c_str()));
    WindowsDialog dialog(main_.get());
    ASSERT_TRUE(dialog.Create(main_->hwnd()));
    const auto list = [&](UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
        return dialog.SendDlgItemMessage(kWindowsList, msg, wp, lp);
    };
    const auto choose = [&](std::initializer_list<int> rows) {
        list(LB_SETSEL, FALSE, -1);
        for (int row : rows)
            list(LB_SETSEL, TRUE, row);
        SendMessage(dialog.hwnd(), WM_COMMAND, MAKEWPARAM(kWindowsList, LBN_SELCHANGE), 0);
    };
    const auto press = [&](int id) { SendMessage(dialog.hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    const auto enabled = [&](int id) { return IsWindowEnabled(dialog.GetDlgItem(id)) != FALSE; };

    // The windows as their tabs name them, in the tabs' order, the active one chosen.
    ASSERT_EQ(list(LB_GETCOUNT), 3);
    EXPECT_EQ(platform::ui::window_text(dialog.hwnd()), u"ウィンドウ");
    EXPECT_EQ(dialog.listed(), (std::vector<ChildFrame*>{child_of(first), child_of(second), child_of(third)}));
    EXPECT_EQ(dialog.selected(), std::vector<ChildFrame*>{child_of(third)});

    // Activating takes exactly one window; several can be saved or closed.
    choose({0, 2});
    EXPECT_FALSE(enabled(kWindowsActivate));
    EXPECT_TRUE(enabled(kWindowsSave) && enabled(kWindowsClose));
    choose({});
    EXPECT_FALSE(enabled(kWindowsActivate) || enabled(kWindowsSave) || enabled(kWindowsClose));
    choose({0});
    press(kWindowsActivate);
    EXPECT_EQ(main_->MDIGetActive(), child_of(first));

    // Save writes the chosen window's document to its file.
    second->SetModifiedFlag();
    choose({1});
    press(kWindowsSave);
    EXPECT_FALSE(second->IsModified());

    // Closing two windows asks about the changed one only and lists the window left.
    first->SetModifiedFlag();
    ui_->boxes.clear();
    ui_->answers = {IDNO};
    choose({0, 1});
    press(kWindowsClose);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"「記録1」への変更を保存しますか?");
    EXPECT_EQ(tmpl_->documents(), std::vector<Document*>{third});
    EXPECT_EQ(list(LB_GETCOUNT), 1);
    EXPECT_EQ(dialog.selected(), std::vector<ChildFrame*>{child_of(third)});
    dialog.DestroyWindow();
    platform::ui::pump_messages();
}

}  // namespace
