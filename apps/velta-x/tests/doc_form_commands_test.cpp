// The document's switches of the print-form view: each flag toggles on the form pane's control
// and shows as a check mark, the whole-page switch hands the control's scale to the frame's zoom,
// the zoom steps stop at their limits, dividing the print needs a printer that can print, and
// nothing is offered while the pane has no control.
#include <platform/frame/command.h>
#include <platform/print/testing/scripted_driver.h>
#include <platform/ui/service.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "doc_commands.h"
#include "doc_commands_fake.h"
#include "globals.h"
#include "printer_service_support.h"
#include "tablon_faces.h"
#include "velta_doc.h"

namespace {

using namespace veltax_test;
using platform::frame::CommandCode;
using platform::frame::CommandUI;

class DocFormCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(apps_common::kTablonViewClass, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonView,
                                   control_.put_void()),
                  S_OK);
        printers_.driver->list = {print_test::a4_printer()};
        spooler_ = make_printer_service();
        printer_before_ = veltax::thePrinterService;
        veltax::thePrinterService = spooler_;
        frame_before_ = veltax::SetDocFrameSource([this](veltax::CMainFrame*) {
            return std::make_unique<DcFrame>(&calls_, with_control_ ? control_.get() : nullptr);
        });
        ASSERT_NE(spooler_, nullptr);
    }
    void TearDown() override
    {
        veltax::SetDocFrameSource(std::move(frame_before_));
        veltax::thePrinterService = printer_before_;
    }
    void run(UINT id) { doc_.OnCmdMsg(id, CommandCode::command, nullptr); }
    // The control's switch of that name.
    LONG flag(const std::string& name)
    {
        LONG value = -1;
        if (name == "Full") control_->get_Full(&value);
        if (name == "Grid") control_->get_Grid(&value);
        if (name == "PrinterOffset") control_->get_PrinterOffset(&value);
        if (name == "CenterLine") control_->get_CenterLine(&value);
        if (name == "MultiPaper") control_->get_MultiPaper(&value);
        return value;
    }
    CommandUI update(UINT id)
    {
        CommandUI ui(id);
        doc_.OnCmdMsg(id, CommandCode::update, &ui);
        return ui;
    }

    DcCalls calls_;
    bool with_control_ = true;
    // The form view control as the build registered it.
    ComPtr<ITablonView> control_;
    print_test::DriverGuard printers_;
    ComPtr<IUnknown> spooler_;
    ComPtr<IUnknown> printer_before_;
    veltax::DocFrameSource frame_before_;
    // The switches need no project.
    veltax::CVeltaXDoc doc_;
};

TEST_F(DocFormCommands, EachSwitchTogglesItsFlagAndShowsItAsACheckMark)
{
    const struct {
        UINT id;
        const char* flag;
        bool zooms;
    } cases[] = {
        {35014, "Full", true},          {35017, "Grid", false},      {35018, "PrinterOffset", false},
        {35019, "CenterLine", false},   {33001, "MultiPaper", false},
    };
    // Every switch starts off (the control's own defaults show the whole page and its aids).
    for (HRESULT(STDMETHODCALLTYPE ITablonView::*put)(LONG) :
         {&ITablonView::put_Full, &ITablonView::put_Grid, &ITablonView::put_PrinterOffset,
          &ITablonView::put_CenterLine, &ITablonView::put_MultiPaper})
        ASSERT_EQ((control_.get()->*put)(0), S_OK);
    ASSERT_EQ(control_->put_Scale(80), S_OK);
    for (const auto& c : cases)
        ASSERT_EQ(flag(c.flag), 0) << c.flag << " starts off";
    for (const auto& c : cases) {
        for (const int to : {1, 0}) {
            calls_.clear();
            run(c.id);
            EXPECT_EQ(flag(c.flag), to) << c.id;
            const DcCalls expected = c.zooms ? DcCalls{"zoom 80"} : DcCalls{};
            EXPECT_EQ(calls_, expected) << c.id;
            const CommandUI ui = update(c.id);
            EXPECT_TRUE(ui.enabled()) << c.id;
            EXPECT_EQ(ui.check(), to) << c.id;
        }
    }

    // Without the control nothing is offered and nothing happens.
    with_control_ = false;
    calls_.clear();
    for (const auto& c : cases) {
        run(c.id);
        EXPECT_FALSE(update(c.id).enabled()) << c.id;
    }
    for (UINT id : {35015u, 35016u}) {
        run(id);
        EXPECT_FALSE(update(id).enabled()) << id;
    }
    EXPECT_TRUE(calls_.empty());
}

TEST_F(DocFormCommands, TheZoomStepsGoThroughTheFramesZoomWithinTheirLimits)
{
    const struct {
        UINT id;
        SHORT scale;
        LONG full;
        bool enabled;
        DcCalls calls;
    } cases[] = {
        {35015, 100, 0, true, {"zoom 110"}},
        {35015, 200, 0, false, {"zoom 210"}},  // offered up to 200, taken further when asked
        {35015, 1000, 0, false, {}},
        {35016, 20, 0, true, {"zoom 10"}},
        {35016, 10, 0, false, {}},
        {35015, 100, 1, false, {"zoom 110"}},  // the whole page shown: the zoom is not offered
        {35016, 100, 1, false, {"zoom 90"}},
    };
    for (const auto& c : cases) {
        calls_.clear();
        ASSERT_EQ(control_->put_Full(c.full), S_OK);
        ASSERT_EQ(control_->put_Scale(c.scale), S_OK);
        EXPECT_EQ(update(c.id).enabled(), c.enabled) << c.id << " at " << c.scale << " full " << c.full;
        run(c.id);
        EXPECT_EQ(calls_, c.calls) << c.id << " at " << c.scale << " full " << c.full;
    }
}

TEST_F(DocFormCommands, DividingThePrintIsOfferedOnlyWhenThePrinterServiceCanPrint)
{
    ASSERT_EQ(control_->put_MultiPaper(1), S_OK);
    EXPECT_TRUE(update(33001).enabled());
    {
        // A service that found no printer at all cannot print; it says so once.
        auto ui = std::make_shared<platform::ui::RecordingUiService>();
        platform::ui::ScopedUiService scoped(ui);
        printers_.driver->list.clear();
        printers_.driver->with_pdf_printer = false;
        veltax::thePrinterService = make_printer_service();
        ASSERT_NE(veltax::thePrinterService, nullptr);
        EXPECT_FALSE(update(33001).enabled());
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(ui->boxes[0].text, u"プリンタドライバが正しく設定されていません");
    }
    // A service without its face, and none at all.
    veltax::thePrinterService = DcLayers::make();
    EXPECT_FALSE(update(33001).enabled());
    veltax::thePrinterService.reset();
    const CommandUI ui = update(33001);
    EXPECT_FALSE(ui.enabled());
    EXPECT_EQ(ui.check(), 1) << "the check mark still shows the control's setting";
    // The other switches do not need a printer.
    EXPECT_TRUE(update(35017).enabled());
}

}  // namespace
