// The application's library commands in the running program: showing the library page,
// registering the open project's print form and item master into their folders, choosing the
// shown folder as a library folder, the printer set-up and the about box.
#include <platform/frame/command.h>
#include <platform/testing/when_shown.h>

#include <QDialog>
#include <QPushButton>

#include <array>

#include "about_dlg.h"
#include "doc_commands_fake.h"
#include "library_fixture.h"
#include "library_strings.h"
#include "printer_service_support.h"
#include "velta_ids.h"

using namespace veltax_test;
using platform::frame::CommandCode;

namespace library_app_test {

class LibraryAppTest : public LibraryTest {
protected:
    void command(UINT id) { app_->OnCmdMsg(id, CommandCode::command, nullptr); }
    veltax::CLibView& page()
    {
        // The page makes its tree and list at its first showing; the tests use them without it.
        frame_->m_wndLibView.EnsureContents();
        return frame_->m_wndLibView;
    }
    // The sample opened, its document titled plan.
    void open_plan()
    {
        if (!frame_) start_with_folders();
        open_sample();
        ASSERT_NE(frame_->GetActiveDocument(), nullptr);
        frame_->GetActiveDocument()->SetTitle(u"plan.veltax");
    }
    static std::string file_bytes(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace library_app_test

using namespace library_app_test;

TEST_F(LibraryAppTest, ShowingALibraryBringsItsPageAndStoresTheKindItSwitchedTo)
{
    start_with_folders();
    for (UINT id : {veltax::ID_LIB_FORMSELECT_DLG, veltax::ID_LIB_ITEMREG})
        EXPECT_NE(frame_->m_wndRibbonBar.FindByID(id), nullptr) << id;
    frame_->m_wndNavigationBar.SetActivePage(0);
    ui_->answers.push_back(IDNO);  // the sub-item pane stays hidden
    command(veltax::ID_LIB_ITEMSELECT);
    EXPECT_EQ(frame_->m_wndNavigationBar.GetActivePage(), 1);
    EXPECT_EQ(page().kind(), 2);
    EXPECT_EQ(page().current_folder(), items_dir().u16string());
    EXPECT_EQ(stored_profile_int(u"System", u"LibVersion"), 2);
    EXPECT_EQ(app_->m_nLibVersion, 2);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{veltax::strings::kLibAskShowSubItemPane});
    EXPECT_FALSE(frame_->m_wndSubItemView.IsVisible());

    // The form library: the form pane is offered, Yes shows it.
    ui_->answers.push_back(IDYES);
    command(veltax::ID_LIB_FORMSELECT_DLG);
    EXPECT_EQ(page().kind(), 0);
    EXPECT_EQ(page().current_folder(), forms_dir().u16string());
    EXPECT_EQ(stored_profile_int(u"System", u"LibVersion"), 0);
    EXPECT_EQ(ui_->boxes.back().text, veltax::strings::kLibAskShowFormPane);
    EXPECT_TRUE(frame_->m_wndFormView.IsVisible());
}

TEST_F(LibraryAppTest, RegisteringWritesTheProjectsFormAndItemsIntoTheirFolders)
{
    // Nothing to register without a project.
    start_with_folders();
    command(veltax::ID_LIB_FORMREG);
    command(veltax::ID_LIB_ITEMREG);
    EXPECT_EQ(box_texts(), (std::vector<std::u16string>{veltax::strings::kLibNoForm, veltax::strings::kLibNoItems}));
    EXPECT_TRUE(ui_->file_dialogs.empty());

    open_plan();
    const std::string plan = form_name();
    ui_->boxes.clear();
    const auto form_path = forms_dir() / "plan.lytx";
    ui_->file_answers.push_back({form_path.u16string()});
    command(veltax::ID_LIB_FORMREG);
    ASSERT_EQ(ui_->file_dialogs.size(), 1u);
    EXPECT_EQ(ui_->file_dialogs[0].initial, forms_dir().u16string() + u"/plan.lytx");
    const std::string bytes = file_bytes(form_path);
    ASSERT_GT(bytes.size(), 28u);
    // 2970 × 2100, then the schedule meta class {0D6066B3-5754-11D3-A7A5-00104B115836}.
    EXPECT_EQ(bytes.substr(0, 24), std::string("\x9A\x0B\x00\x00\x34\x08\x00\x00"
                                               "\xB3\x66\x60\x0D\x54\x57\xD3\x11\xA7\xA5\x00\x10\x4B\x11\x58\x36",
                                               24));
    // The library page lists it at once, and it applies back as the project's form.
    EXPECT_EQ(page().listed_names(), std::vector<std::u16string>{u"plan.lytx"});
    EXPECT_TRUE(page().ApplyFormLibrary(form_path.u16string()));
    EXPECT_EQ(form_name(), plan);
    EXPECT_TRUE(ui_->boxes.empty());

    const auto item_path = items_dir() / "plan.itm";
    ui_->file_answers.push_back({item_path.u16string()});
    command(veltax::ID_LIB_ITEMREG);
    EXPECT_EQ(ui_->file_dialogs.back().initial, items_dir().u16string() + u"/plan.itm");
    EXPECT_EQ(page().kind(), 2);
    EXPECT_EQ(page().listed_names(), std::vector<std::u16string>{u"plan.itm"});
    const SHORT before = sub_item_count();
    EXPECT_TRUE(page().ApplyItemLibrary(item_path.u16string()));
    EXPECT_EQ(sub_item_count(), before + 1);
}

TEST_F(LibraryAppTest, TheShownFolderBecomesTheLibraryFolderWhenTheUserAgrees)
{
    start_with_folders();
    const auto other = library_.path() / "other";
    std::filesystem::create_directories(other);
    command(veltax::ID_LIB_FORMSELECT);
    ASSERT_TRUE(page().SelectPath(other.u16string()));

    ui_->boxes.clear();
    ui_->answers.push_back(IDNO);
    command(veltax::ID_LIB_LIBSELECT);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{veltax::strings::kLibAskFormFolder});
    EXPECT_EQ(system_folder(true), forms_dir().u16string());

    ui_->answers.push_back(IDYES);
    command(veltax::ID_LIB_LIBSELECT);
    EXPECT_EQ(ui_->boxes.back().text, veltax::strings::kLibFormFolderChanged);
    EXPECT_EQ(system_folder(true), other.u16string());
    EXPECT_EQ(system_folder(false), items_dir().u16string());

    // The same folder again changes nothing.
    ui_->answers.push_back(IDYES);
    command(veltax::ID_LIB_LIBSELECT);
    EXPECT_EQ(ui_->boxes.back().text, veltax::strings::kLibSameFolder);

    // The item library's folder: the page moves to it first, so it is the current one.
    ui_->answers.push_back(IDYES);
    command(veltax::ID_LIB_ITEMFOLDER);
    EXPECT_EQ(ui_->boxes.back().text, veltax::strings::kLibSameFolder);
    EXPECT_EQ(system_folder(false), items_dir().u16string());
}

TEST_F(LibraryAppTest, PrinterSetupShowsThePrintPaneAndWithoutTheFrameNeedsAService)
{
    start();
    frame_->m_wndPrintView.ShowPane(false);
    command(57606);
    EXPECT_TRUE(frame_->m_wndPrintView.IsVisible());
    EXPECT_TRUE(ui_->boxes.empty());

    // A program without its main frame and without a printer service.
    finish();
    auto& bare = make_app();
    bare.OnPrinterSetup();
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{veltax::strings::kLibNoPrinter});

    // With the service: its printer set-up dialog, for the paper of no form.
    veltax::thePrinterService = make_printer_service();
    ASSERT_NE(veltax::thePrinterService, nullptr);
    settle_modal_loops();
    QString caption;
    platform::testing::when_shown([&](QDialog* d) {
        caption = d->windowTitle();
        auto* cancel = d->findChild<QAbstractButton*>(QString::number(IDCANCEL));
        ASSERT_TRUE(cancel);
        cancel->click();
    });
    bare.OnPrinterSetup();
    EXPECT_EQ(caption, QStringLiteral("プリンタの設定"));
    EXPECT_EQ(ui_->boxes.size(), 1u);
    veltax::thePrinterService.reset();
}

TEST_F(LibraryAppTest, TheAboutBoxNamesTheProductAndItsVersion)
{
    settle_modal_loops();
    start();
    std::u16string caption, product, version;
    platform::testing::when_shown([&](QDialog* d) {
        caption = d->windowTitle().toStdU16String();
        const HWND dialog = platform::ui::window_from_widget(d);
        product = platform::ui::window_text(GetDlgItem(dialog, veltax::CAboutDlg::kProductText));
        version = platform::ui::window_text(GetDlgItem(dialog, veltax::CAboutDlg::kVersionText));
        auto* ok = d->findChild<QPushButton*>(QString::number(IDOK));
        ASSERT_TRUE(ok);
        ok->click();
    });
    command(57664);
    EXPECT_EQ(caption, u"バージョン情報 Velta-X64");
    EXPECT_EQ(product, u"Velta-X64");
    EXPECT_EQ(version.rfind(u"バージョン", 0), 0u);
}
