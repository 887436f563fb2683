// The form editor's main frame and panes in the started program: the panes and the status bar,
// the zoom, the pane commands and the pane chooser, form options, the first start's look, the
// binding of two form windows, and the library pane's file kinds.
#include <platform/testing/paths.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/qt.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <tablonpreset/ids.h>

#include "child_frame.h"
#include "tablonx_fixture.h"
#include "tablonx_ids.h"
#include "tablonx_view.h"

namespace {

using namespace tablonx;
using platform::ComPtr;
using platform::testing::when_shown;
using tablonx_test::TablonXTest;

// The fixture lets each test drive the running program as a user would: `send` issues a command
// id, `idle` or a message pump lets the effects settle, and the test then reads the status bar,
// the panes, the form control and the profile. `ui_` stands in for the desktop: answers and menu
// choices are queued in it before the command that needs them, and it records the boxes, menus and
// addresses that came up. A modal dialog holds up the command that opens it, so its `when_shown`
// handler has to be registered before that command is sent. Commands act on the active form
// window, so a test that opens or closes windows changes what later commands reach.
class Frame : public TablonXTest {
protected:
    std::u16string status() const { return main_->m_wndStatusBar.GetPaneText(ID_STATUS_PANE); }
    // Runs the update handlers by hand, then delivers the Qt events they caused. Enabled states,
    // the zoom pane's text and the design tab mark are checked only after this step.
    void idle()
    {
        main_->OnIdleUpdateCmdUI();
        platform::ui::pump_messages();
    }
    bool visible(platform::frame::DockingPane& pane) const { return pane.IsVisible(); }
    // Buttons carry their command id in decimal as object name, which is how the dialog is
    // searched. A failed ASSERT leaves only this function, so the calling handler goes on to its
    // next line.
    static void press(QDialog* d, int id)
    {
        auto* b = d->findChild<QAbstractButton*>(QString::number(id));
        ASSERT_TRUE(b) << id;
        b->click();
    }
    // A form file of the sample's in the test's folder.
    std::u16string sample_copy(const char* name)
    {
        const std::u16string file = path(name);
        // QFile::copy does not overwrite: the name must be new in the test's folder.
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")),
                    QString::fromStdU16String(file));
        // The copy takes over the permissions of its source, so a read-only sample would give a
        // form file that cannot be written.
        QFile::setPermissions(QString::fromStdU16String(file), QFile::ReadOwner | QFile::WriteOwner);
        return file;
    }
};

TEST_F(Frame, PanesAndStatusBarAreInPlaceAndThePrintPaneIsInFrontOfThePropertyPane)
{
    struct Pane {
        platform::frame::DockingPane* pane;
        UINT id;
        const char16_t* title;
        Qt::DockWidgetArea side;
    };
    // Two panes share the right side; that is why the print and property panes, and not the
    // library, are expected to be tabbed below.
    const Pane panes[] = {{&main_->m_wndFileView, ID_PANE_LIBRARY, u"ライブラリ", Qt::LeftDockWidgetArea},
                          {&main_->m_wndProperties, ID_PANE_PROPERTIES, u"プロパティ", Qt::RightDockWidgetArea},
                          {&main_->m_wndClassView, ID_PANE_PRINT, u"印刷 ビュー", Qt::RightDockWidgetArea}};
    for (const Pane& p : panes) {
        SCOPED_TRACE(QString::fromStdU16String(p.title).toStdString());
        ASSERT_TRUE(IsWindow(p.pane->hwnd()));
        EXPECT_EQ(p.pane->GetID(), p.id);
        EXPECT_EQ(p.pane->GetCaption(), p.title);
        EXPECT_EQ(main_->main_window()->dockWidgetArea(p.pane->dock_widget()), p.side);
    }
    EXPECT_TRUE(main_->m_wndClassView.IsTabbed());
    EXPECT_TRUE(main_->m_wndClassView.m_pPrintCtrl);
    EXPECT_TRUE(main_->m_wndProperties.IsTabbed());
    EXPECT_TRUE(main_->m_wndClassView.IsVisible());

    // The message pane, then the zoom pane and the slider; the message pane takes the width the
    // other two leave, less 5.
    auto& bar = main_->m_wndStatusBar;
    for (UINT id : {ID_STATUS_PANE, ID_ZOOM_PANE, ID_ZOOM_SLIDER})
        ASSERT_TRUE(bar.element(id)) << id;
    // A fixed size, and a pump so that the layout has run before the widths are read.
    main_->main_window()->resize(1000, 700);
    platform::ui::pump_messages();
    // With contents 1000 wide, a zoom pane of 60 and a slider of 200, the message pane would have
    // to be 735.
    EXPECT_EQ(bar.element(ID_STATUS_PANE)->width(), bar.widget()->contentsRect().width() -
                                                        bar.element(ID_ZOOM_PANE)->width() -
                                                        bar.element(ID_ZOOM_SLIDER)->width() - 5);
}

TEST_F(Frame, EachPaneHasItsOwnIconOnItsWindowAndOnItsTab)
{
    main_->main_window()->show();
    platform::ui::pump_messages();
    const std::pair<platform::frame::DockingPane*, const char16_t*> panes[] = {
        {&main_->m_wndFileView, u"pane-library"},
        {&main_->m_wndProperties, u"pane-property"},
        {&main_->m_wndClassView, u"pane-print"}};
    // Cache keys of the icons met so far. Copies of one QIcon share a key, so a key found here
    // again would mean that two panes use the same icon.
    std::vector<qint64> seen;
    for (const auto& [pane, name] : panes) {
        SCOPED_TRACE(QString::fromStdU16String(name).toStdString());
        const QIcon icon = pane->dock_widget()->windowIcon();
        ASSERT_FALSE(platform::ui::suite_icon(name).isNull());
        EXPECT_EQ(icon.cacheKey(), platform::ui::suite_icon(name).cacheKey());
        EXPECT_EQ(std::count(seen.begin(), seen.end(), icon.cacheKey()), 0);
        seen.push_back(icon.cacheKey());
        if (!pane->IsTabbed()) continue;
        // The tabbed panes (property and print) show it before their caption.
        bool shown = false;
        // QMainWindow makes the tab bars of tabbed docks itself and gives no access to them, so
        // they are searched among its children and the tab is recognised by the pane's caption.
        for (QTabBar* bar : main_->main_window()->findChildren<QTabBar*>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i) == QString::fromStdU16String(pane->GetCaption()))
                    shown = bar->tabIcon(i).cacheKey() == icon.cacheKey();
        EXPECT_TRUE(shown);
    }
    // An id that belongs to none of the panes gives a null icon, not some default one.
    EXPECT_TRUE(PaneIcon(ID_FILE_VERSION_BOX).isNull());
}

// The program's exit deletes the main frame before the forms of the documents still open: the
// frame's change sink must be gone from the form by then.
TEST_F(Frame, TheExitLeavesNoSinkOfTheMainFrameOnAFormThatOutlivesIt)
{
    ComPtr<IConnectionPointContainer> container;
    // The reference taken here keeps the form alive past the program's exit, so its connection
    // point can still be asked once the frame is gone.
    ASSERT_TRUE(SUCCEEDED(doc()->m_pForm->QueryInterface(IID_IConnectionPointContainer, container.put_void())));
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, point.put()), S_OK);
    // Counts the sinks connected to the form. Next hands out each sink with a reference of its
    // own, which is released here so that counting does not keep the sink alive. A failed
    // enumeration gives -1, which neither check below accepts.
    const auto sinks = [&] {
        ComPtr<IEnumConnections> list;
        int n = 0;
        CONNECTDATA data{};
        if (FAILED(point->EnumConnections(list.put()))) return -1;
        while (list->Next(1, &data, nullptr) == S_OK) {
            if (data.pUnk) data.pUnk->Release();
            ++n;
        }
        return n;
    };
    // The frame must be connected now, or the zero after the exit would prove nothing.
    ASSERT_GE(sinks(), 1);
    // Boxes that come up during the exit take their answers from this queue.
    ui_->answers.assign(8, IDNO);
    app_->ExitInstance();
    EXPECT_EQ(sinks(), 0);
}

TEST_F(Frame, TheSliderEndsSetTheScaleAndTheZoomPaneTogglesTheWholePage)
{
    auto& bar = main_->m_wndStatusBar;
    // The sample opens on the whole page, which has a scale of its own.
    control()->put_Full(0);
    for (int end : {0, 500}) {
        // Setting the position only moves the slider; the command sent next is what applies it to
        // the control.
        bar.SetSliderPos(ID_ZOOM_SLIDER, end);
        send(ID_ZOOM_SLIDER);
        // Position 0 stands for 10 % and position 500 for 210 %.
        const int expected = end == 0 ? 10 : 210;
        SHORT scale = 0;
        control()->get_Scale(&scale);
        EXPECT_EQ(scale, expected);
        EXPECT_EQ(status(), QStringLiteral("ズーム率：%1%に設定されました").arg(expected).toStdU16String());
        idle();
        EXPECT_EQ(bar.GetPaneText(ID_ZOOM_PANE), QStringLiteral("%1%").arg(expected).toStdU16String());
    }
    LONG full = 0;
    // The whole page was turned off above, so this first command turns it on and the second one
    // turns it off again.
    send(ID_ZOOM_PANE);
    control()->get_Full(&full);
    EXPECT_NE(full, 0);
    EXPECT_EQ(status(), u"全体表示モードに設定されました");
    idle();
    // While the whole page is shown the scale is not the slider's to set, so the slider is off
    // until the mode is left.
    EXPECT_FALSE(bar.IsElementEnabled(ID_ZOOM_SLIDER));
    send(ID_ZOOM_PANE);
    control()->get_Full(&full);
    EXPECT_EQ(full, 0);
    EXPECT_EQ(status(), u"全体表示モードが解除されました");
    idle();
    EXPECT_TRUE(bar.IsElementEnabled(ID_ZOOM_SLIDER));

    // Without a form window the zoom elements are off and the commands do nothing.
    app_->m_pDocTemplate->close_all();
    // The closing has to be finished before the frame is asked for its active view.
    platform::ui::pump_messages();
    ASSERT_FALSE(main_->ActiveView());
    idle();
    EXPECT_FALSE(bar.IsElementEnabled(ID_ZOOM_SLIDER));
    EXPECT_FALSE(bar.IsElementEnabled(ID_ZOOM_PANE));
    send(ID_ZOOM_PANE);
    // The last zoom message was the one for leaving the whole page, so the text for entering it
    // could only come from this command.
    EXPECT_NE(status(), u"全体表示モードに設定されました");
}

TEST_F(Frame, PaneCommandsToggleWithTheirMessagesAndOpenShowsTheLibrary)
{
    struct Case {
        UINT id;
        platform::frame::DockingPane* pane;
        const char16_t* hidden;
        const char16_t* shown;
    };
    const Case cases[] = {
        {ID_PANE_LIBRARY, &main_->m_wndFileView, u"ライブラリ ビューが非表示にされました",
         u"ライブラリ ビューが表示されました"},
        {ID_PANE_PRINT, &main_->m_wndClassView, u"印刷 ビューが非表示にされました", u"印刷 ビューが表示されました"},
        {ID_PANE_PROPERTIES, &main_->m_wndProperties, u"プロパティ ビューが非表示にされました",
         u"プロパティ ビューが表示されました"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The expected texts follow from the pane's state at the start: a visible pane gives the
        // hidden text first and then the shown one, a hidden pane the other way round.
        const bool was = c.pane->IsVisible();
        send(c.id);
        EXPECT_NE(c.pane->IsVisible(), was);
        EXPECT_EQ(status(), was ? c.hidden : c.shown);
        // The second command puts the pane back, so the open commands below find the library as it
        // was at the start.
        send(c.id);
        EXPECT_EQ(c.pane->IsVisible(), was);
        EXPECT_EQ(status(), was ? c.shown : c.hidden);
    }

    // Open and JSON open with the library in view: a message, nothing else; with it hidden they
    // show it. No file dialog either way.
    for (UINT id : {platform::frame::ID_FILE_OPEN, ID_FILE_OPEN_JSON}) {
        // Without this the second round would also see the box of the first, and the comparison
        // with a single text would fail.
        ui_->boxes.clear();
        ui_->answers.push_back(IDOK);
        send(id);
        ASSERT_EQ(box_texts(), std::vector<std::u16string>{u"ライブラリ ビューは既に表示されています"});
        EXPECT_EQ(ui_->boxes.front().caption, u"Tablon-X");
        // Hidden directly, not by its command, so the status text checked below comes from the
        // open command.
        main_->m_wndFileView.ShowPane(false, false, false);
        send(id);
        EXPECT_TRUE(main_->m_wndFileView.IsVisible());
        EXPECT_EQ(status(), u"ライブラリ ビューが表示されました");
    }
    EXPECT_TRUE(ui_->file_dialogs.empty());
}

TEST_F(Frame, ThePaneChooserChangesOnlyWhatChangedAndIsSilentOtherwise)
{
    // A text that no command writes: if it is still there afterwards, nothing was reported.
    main_->SetStatusText(u"before");
    // OK without a change: no message.
    when_shown([&](QDialog* d) { press(d, IDOK); });
    send(ID_VIEW_PANES);
    EXPECT_EQ(status(), u"before");
    // Unticking the print pane and OK hides it.
    when_shown([&](QDialog* d) {
        // A click flips the tick. The print pane is visible and therefore ticked when the dialog
        // opens, so one click unticks it.
        press(d, CViewSelDlg::kPrint);
        press(d, IDOK);
    });
    send(ID_VIEW_PANES);
    EXPECT_FALSE(main_->m_wndClassView.IsVisible());
    EXPECT_TRUE(main_->m_wndFileView.IsVisible());
    EXPECT_EQ(status(), u"ビューの表示が変更されました");
    // Cancel hands back what it was given.
    CViewSelDlg dlg;
    // The dialog is used here without the frame, so its member shows directly whether Cancel wrote
    // the changed tick back.
    dlg.m_bLibrary = TRUE;
    when_shown([&](QDialog* d) {
        press(d, CViewSelDlg::kLibrary);
        press(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(main_->hwnd()), IDCANCEL);
    EXPECT_TRUE(dlg.m_bLibrary);
}

TEST_F(Frame, FormOptionsSaveAndHandBackOnOkAndChangeNothingOnCancel)
{
    ASSERT_TRUE(main_->m_pSystem);
    // Reads the stored defaults through a new system object on each call, so the answer is what
    // was saved and not what the frame's own object holds in memory.
    const auto saved_center_line = [] {
        ComPtr<ITablonSystem> fresh;
        EXPECT_EQ(
            CoCreateInstance(CLSID_TablonSystem, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonSystem, fresh.put_void()),
            S_OK);
        fresh->LoadDefault(platform::Bstr(u"Software\\QUELLARCorp\\Tablon2007").get());
        LONG on = 0;
        fresh->get_CenterLine(&on);
        return on != 0;
    };
    // The rest of the test works with the opposite of this value, so it holds whichever default is
    // stored. If the line is off at first, the control gets 1, Cancel leaves the default off, and
    // OK stores it as on.
    const bool before = saved_center_line();
    // The control's settings go into the dialog; Cancel keeps the saved defaults.
    control()->put_CenterLine(before ? 0 : 1);
    // Filled in by the handler, because the dialog's window exists only while the command runs.
    std::u16string caption;
    when_shown([&](QDialog* d) {
        caption = platform::ui::window_text(platform::ui::window_from_widget(d));
        press(d, IDCANCEL);
    });
    send(ID_FORM_OPTIONS);
    EXPECT_NE(caption.find(u"書式オプション"), std::u16string::npos);
    EXPECT_EQ(saved_center_line(), before);
    // OK saves them and hands them back to the control.
    when_shown([&](QDialog* d) { press(d, IDOK); });
    // The control still has the flipped value, since Cancel changed nothing, so the dialog starts
    // from it again and OK has a difference to save.
    send(ID_FORM_OPTIONS);
    EXPECT_EQ(saved_center_line(), !before);
    LONG now = 0;
    control()->get_CenterLine(&now);
    EXPECT_EQ(now != 0, !before);
}

TEST_F(Frame, AFirstStartUsesTheBlueLookAndKeepsIt)
{
    EXPECT_EQ(main_->app_look(), 215);
    // The fallback of 0 differs from 215, so a value missing from the profile cannot pass.
    EXPECT_EQ(app_->GetProfileInt(u"Workspace", u"ApplicationLook", 0), 215u);
    // The command ids of the looks are the look numbers themselves, so 217 is both what is sent
    // and what is stored.
    send(217);
    EXPECT_EQ(main_->app_look(), 217);
    EXPECT_EQ(app_->GetProfileInt(u"Workspace", u"ApplicationLook", 0), 217u);
    // Stores the first look again.
    send(215);
}

TEST_F(Frame, EachActivatedFormWindowRebindsTheProperyPaneTheSelectionAndTheGridBoxes)
{
    // Kept before the second form is opened, because `view()` follows the active window.
    CTablonXView* first = view();
    ASSERT_TRUE(first);
    // The four grid values all differ, so a box that shows the other form's value, or height for
    // width, is noticed.
    first->m_pTablonView->put_GridWidth(20);
    first->m_pTablonView->put_GridHeight(30);
    ASSERT_TRUE(open(sample_copy("second.lytx")));
    CTablonXView* second = view();
    ASSERT_NE(second, first);
    second->m_pTablonView->put_GridWidth(40);
    second->m_pTablonView->put_GridHeight(60);
    // The first window comes round twice, so going back to a window that was bound before is
    // covered too.
    for (CTablonXView* v : {first, second, first}) {
        static_cast<platform::frame::ChildFrame*>(v->GetParentFrame())->MDIActivate();
        platform::ui::pump_messages();
        ASSERT_EQ(view(), v);
        EXPECT_EQ(main_->m_wndProperties.view(), v->m_pTablonView);
        // The pane must point at the record of the view itself, not at a copy, and that record
        // must be bound to the same control.
        EXPECT_EQ(main_->m_wndProperties.m_pMultiSel.get(), v->m_MultiSel.get());
        EXPECT_EQ(main_->m_wndProperties.m_pMultiSel->view(), v->m_pTablonView);
        // True asks for the width box and false for the height box: 20 and 30 for the first form,
        // 40 and 60 for the second.
        EXPECT_EQ(main_->ReadGridCombo(true), v == first ? 20 : 40);
        EXPECT_EQ(main_->ReadGridCombo(false), v == first ? 30 : 60);
    }
    // A grid box's value goes to the active control.
    main_->SelectGridCombo(true, 10);
    // Choosing an entry changes only the box; the command carries it to the control. The loop
    // ended on the first form, so that is the one that gets 10.
    send(ID_GRID_WIDTH);
    LONG w = 0;
    first->m_pTablonView->get_GridWidth(&w);
    EXPECT_EQ(w, 10);
}

TEST_F(Frame, TheIdleStepClearsTheDesignTabMarkForANewSelectionAndSetsItWithoutOne)
{
    ASSERT_TRUE(add_box(doc()->m_pForm.get()));
    apps_common::CMultiSelDrawObj* record = main_->m_wndProperties.m_pMultiSel.get();
    ASSERT_TRUE(record);
    // Pane and view share one record, so what the idle step does to it can be read through either.
    ASSERT_EQ(record, view()->m_MultiSel.get());
    idle();
    EXPECT_TRUE(record->design_tab_pending());
    send(ID_EDIT_SELECT_ALL);
    idle();
    EXPECT_FALSE(record->design_tab_pending());
    // The selection deleted: nothing is selected and the mark is set again.
    send(ID_EDIT_DELETE);
    // Starts as 1, so the 0 expected below must have come from the control.
    LONG selected = 1;
    control()->get_CanDelete(&selected);
    ASSERT_EQ(selected, 0);
    idle();
    EXPECT_TRUE(record->design_tab_pending());
}

TEST_F(Frame, HelpPagesOpenTheirProfileAddressThroughTheDesktopAndAreOffWithoutOne)
{
    // Asks the update handler as a menu would. A handler that sets no enabled state leaves the
    // command enabled, so only an explicit "off" counts as disabled.
    const auto enabled = [&](UINT id) {
        platform::frame::CommandUI ui(id);
        main_->OnCmdMsg(id, platform::frame::CommandCode::update, &ui);
        return !ui.enable_set() || ui.enabled();
    };
    app_->WriteProfileString(u"Help", u"ManualPage", u"");
    EXPECT_FALSE(enabled(ID_HELP_MANUAL));
    // Sent although it is off: the command itself must also open nothing when the address is
    // empty.
    send(ID_HELP_MANUAL);
    EXPECT_TRUE(ui_->opened_addresses.empty());
    app_->WriteProfileString(u"Help", u"ManualPage", u"https://example.invalid/manual.pdf");
    EXPECT_TRUE(enabled(ID_HELP_MANUAL));
    // Each help page has its own profile entry, so an address for the manual does not turn the
    // service page on.
    EXPECT_FALSE(enabled(ID_HELP_SERVICE));
    send(ID_HELP_MANUAL);
    EXPECT_EQ(ui_->opened_addresses, std::vector<std::u16string>{u"https://example.invalid/manual.pdf"});
    app_->WriteProfileString(u"Help", u"ManualPage", u"");
}

// ---- the library pane ----

TEST_F(Frame, TheLibraryListsOnlyFilesOfItsKindAndTheKindIsKeptForTheNextStart)
{
    QDir folder(dir_.path());
    // The names probe the match: "d.LYT" must count as .lyt despite its capitals, and "e.lytx.txt"
    // must not count as .lytx, since only the last extension decides.
    for (const char* name : {"a.lytx", "b.lyt", "c.json", "d.LYT", "e.lytx.txt"}) {
        QFile f(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Folders are never listed, whatever their names.
    ASSERT_TRUE(folder.mkdir(QStringLiteral("folder.lyt")));
    ASSERT_TRUE(folder.mkdir(QStringLiteral("folder.lytx")));
    CLibraryBrowser& browser = main_->m_wndFileView.m_wndBrowser;
    ASSERT_TRUE(main_->m_wndFileView.SelectFolder(dir_.path().toStdU16String()));
    // The list is read after a pump, so that a changed folder or kind has reached it.
    const auto listed = [&] {
        platform::ui::pump_messages();
        return browser.listed_names();
    };
    EXPECT_EQ(listed(), std::vector<std::u16string>{u"a.lytx"});
    QComboBox* box = browser.kind_box();
    ASSERT_TRUE(box);
    // The index in the box is also the number stored in the profile: 0 for .lytx, 1 for .lyt, 2
    // for JSON.
    EXPECT_EQ(box->count(), 3);
    box->setCurrentIndex(1);
    // ".lyt" takes neither "a.lytx" nor the folder.
    EXPECT_EQ(listed(), (std::vector<std::u16string>{u"b.lyt", u"d.LYT"}));
    EXPECT_EQ(app_->GetProfileInt(u"System", u"FileVersion", 0), 1u);
    box->setCurrentIndex(2);
    EXPECT_EQ(listed(), std::vector<std::u16string>{u"c.json"});
    EXPECT_EQ(app_->GetProfileInt(u"System", u"FileVersion", 0), 2u);
    EXPECT_EQ(app_->m_nFileVersion, 2);

    // The next start lists JSON form files.
    app_->ExitInstance();
    // The exit has deleted the old frame, so `browser` and `box` must not be used from here on;
    // the frame and its browser are fetched anew from the new program.
    app_ = std::make_unique<CTablonXApp>();
    ASSERT_TRUE(app_->InitInstance());
    main_ = MainFrame();
    platform::ui::pump_messages();
    CLibraryBrowser& again = main_->m_wndFileView.m_wndBrowser;
    EXPECT_EQ(again.kind(), 2);
    EXPECT_EQ(again.kind_box()->currentIndex(), 2);
    // The folder is chosen again so that only the kind has to come from the profile.
    ASSERT_TRUE(main_->m_wndFileView.SelectFolder(dir_.path().toStdU16String()));
    platform::ui::pump_messages();
    EXPECT_EQ(again.listed_names(), std::vector<std::u16string>{u"c.json"});
    // Puts the stored kind back to .lytx.
    again.kind_box()->setCurrentIndex(0);
}

TEST_F(Frame, AFileSavedIntoTheLibraryFolderIsListedAtOnce)
{
    ASSERT_TRUE(main_->m_wndFileView.SelectFolder(dir_.path().toStdU16String()));
    CLibraryBrowser& browser = main_->m_wndFileView.m_wndBrowser;
    // The kind is set explicitly, so the test does not depend on what the profile holds.
    browser.SetFileVersion(0);
    platform::ui::pump_messages();
    EXPECT_TRUE(browser.listed_names().empty());
    ASSERT_TRUE(doc()->DoSave(path("saved.lytx").c_str()));
    // Only messages are pumped and no refresh is asked for: the list has to notice the new file by
    // itself.
    platform::ui::pump_messages();
    EXPECT_EQ(browser.listed_names(), std::vector<std::u16string>{u"saved.lytx"});
    browser.SetFileVersion(2);
    // The .lytx file saved before is still in the folder, so the single name expected below also
    // shows that the kind filters it out.
    ASSERT_TRUE(doc()->SaveJson(path("saved.json")));
    platform::ui::pump_messages();
    EXPECT_EQ(browser.listed_names(), std::vector<std::u16string>{u"saved.json"});
    browser.SetFileVersion(0);
}

TEST_F(Frame, TheTreesContextMenuSelectsTheFolderUnderTheMouseAndItsCommandsDoNothing)
{
    QDir folder(dir_.path());
    ASSERT_TRUE(folder.mkdir(QStringLiteral("sub")));
    const QString sub = folder.filePath(QStringLiteral("sub"));
    // The subfolder is selected first, so the menu is opened on a folder other than the current
    // one and the change of selection can be seen.
    ASSERT_TRUE(main_->m_wndFileView.SelectFolder(sub.toStdU16String()));
    CLibraryBrowser& browser = main_->m_wndFileView.m_wndBrowser;
    QTreeView* tree = browser.dir_view();
    ASSERT_TRUE(tree);
    platform::ui::pump_messages();
    // The test's folder, above the selected one.
    const QPersistentModelIndex above = tree->currentIndex().parent();
    ASSERT_TRUE(above.isValid());
    // The row has to be in view for its rectangle to give a point that the tree maps back to this
    // folder.
    tree->scrollTo(above);
    const QPoint at = tree->visualRect(above).center();

    // Delete is chosen: the folder stays, nothing is asked.
    ui_->menu_choices = {57632};
    // The signal is emitted directly, with a point in the tree's viewport; the choice queued above
    // answers the menu.
    emit tree->customContextMenuRequested(at);
    platform::ui::pump_messages();
    ASSERT_EQ(ui_->menus.size(), 1u);
    EXPECT_EQ(ui_->menus[0], (std::vector<std::u16string>{u"開く(&O)", u"プログラムから開く(&W)", u"コンパイル(&C)",
                                                          u"切り取り(&T)", u"コピー(&C)", u"削除(&D)",
                                                          u"プロパティ(&R)..."}));
    EXPECT_EQ(QPersistentModelIndex(tree->currentIndex()), above);
    // Compared as QDir, so a different spelling of the same path does not matter.
    EXPECT_EQ(QDir(QString::fromStdU16String(browser.current_folder())), QDir(dir_.path()));
    EXPECT_TRUE(QDir(sub).exists());
    EXPECT_TRUE(ui_->boxes.empty());

    // Off the folders there is no menu.
    emit tree->customContextMenuRequested(QPoint(-4, -4));
    // The count stays at the one menu from before.
    EXPECT_EQ(ui_->menus.size(), 1u);
}

TEST_F(Frame, WhileAPreviewIsShownPrintPreviewIsTicked)
{
    auto* child = dynamic_cast<CChildFrame*>(main_->MDIGetActive());
    ASSERT_TRUE(child);
    // Asks the update handler for the command's tick. Both the handler having set a check state
    // and that state being 1 are required.
    const auto ticked = [&] {
        platform::frame::CommandUI ui(ID_FILE_PRINT_PREVIEW);
        main_->OnCmdMsg(ID_FILE_PRINT_PREVIEW, platform::frame::CommandCode::update, &ui);
        return ui.check_set() && ui.check() == 1;
    };
    EXPECT_FALSE(ticked());
    // Only the child frame's flag is set; no preview dialog is opened, so the tick must follow
    // from the flag alone.
    child->SetPreviewShown(true);
    EXPECT_TRUE(ticked());
    child->SetPreviewShown(false);
}

TEST_F(Frame, ThePrintPreviewCommandClosesTheShownPreview)
{
    auto* child = dynamic_cast<CChildFrame*>(main_->MDIGetActive());
    ASSERT_TRUE(child && child->form_view());
    bool shown_in_frame = false;
    platform::testing::when_shown([&](QDialog* d) {
        // Read while the preview is open, because the flag is cleared again by the time the call
        // below returns.
        shown_in_frame = child->preview_shown();
        // Sent through the main frame, as a click in its command bar would be, while the preview
        // is running.
        main_->OnCmdMsg(ID_FILE_PRINT_PREVIEW, platform::frame::CommandCode::command, nullptr);
        // Should the command not reach the preview, the test still ends.
        QTimer::singleShot(3000, d, [d] { d->reject(); });
    });
    QElapsedTimer clock;
    clock.start();
    child->form_view()->OnPrintPreview();
    EXPECT_TRUE(shown_in_frame);
    // Tells the two ways of closing apart: the fallback timer rejects the preview only after 3000
    // ms, so an end before 2500 ms must come from the command.
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_FALSE(child->preview_shown());
    // Closed, nothing printed.
    EXPECT_TRUE(ui_->boxes.empty());
}

}  // namespace
