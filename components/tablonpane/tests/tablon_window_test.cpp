// The form view control in a window of its own, hosted by class identifier on a real form: the
// grey client and the paper, the fitted paper's zoom, scrolling and zooming by wheel and scroll
// bar, the drawing gate, the command table and the step for an embedded object's new content.
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/testing/embeddable.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/text/number.h>
#include <platform/ui.h>
#include <platform/ui/control_site.h>
#include <platform/ui/screenshot.h>
#include <platform/ui/service.h>

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tablonpane/tablonpane.h>
#include <tablonpreset/tablonpreset.h>
#include <vector>

#include "counting_engine.h"
#include "draw_object.h"
#include "tablon_document.h"
#include "tablon_view.h"

using platform::ComPtr;
using tablonpane::CTablonView;

namespace {

// The control made here (with its classes compiled into the tests) stands for the registered one.
class ScopedViewClass {
public:
    ScopedViewClass()
    {
        auto factory = platform::ClassFactory::make(&platform::create_class_instance<CTablonView>);
        EXPECT_EQ(
            CoRegisterClassObject(CLSID_TablonView, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
            S_OK);
    }
    ~ScopedViewClass() { CoRevokeClassObject(cookie_); }
    ScopedViewClass(const ScopedViewClass&) = delete;
    ScopedViewClass& operator=(const ScopedViewClass&) = delete;

private:
    DWORD cookie_ = 0;
};

class TablonWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        host_ =
            platform::ui::create_window(nullptr, RECT{0, 0, 1000, 500}, WS_POPUP | WS_VISIBLE,
                                        [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
        ASSERT_TRUE(host_);
        ASSERT_EQ(
            site_.CreateControl(CLSID_TablonView, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1000, 500}, host_, 0xE900),
            S_OK);
        view_ = site_.control<ITablonView>();
        ASSERT_TRUE(view_);
        impl_ = static_cast<CTablonView*>(view_.get());
        view_->ViewInit(0);
        form_ = new_form();
    }
    void TearDown() override
    {
        if (view_) view_->ViewInit(1);
        view_.reset();
        site_.DestroyWindow();
        if (host_) DestroyWindow(host_);
        form_.reset();
        CoUninitialize();
    }
    static ComPtr<ITablonDocument> new_form()
    {
        auto made = tablonstore::CTablonDocument::make();
        ComPtr<ITablonDocument> doc;
        EXPECT_EQ(made->QueryInterface(IID_ITablonDocument, doc.put_void()), S_OK);
        doc->put_PaperWidth(2970);
        doc->put_PaperHeight(2100);
        return doc;
    }
    void attach()
    {
        ComPtr<ITablonImpl> settings;
        ASSERT_EQ(
            CoCreateInstance(CLSID_TablonImpl, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonImpl, settings.put_void()),
            S_OK);
        ASSERT_EQ(view_->AttachAttr(settings.get()), S_OK);
        ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    }
    HWND window() const { return impl_->control_window(); }
    RECT client() const
    {
        RECT rc{};
        GetClientRect(window(), &rc);
        return rc;
    }
    // What the control paints into a recording context of the window's size.
    std::string painted() const
    {
        const RECT rc = client();
        HDC dc = platform::CreateRecordingDC(rc.right, rc.bottom);
        ComPtr<IViewObjectEx> viewer;
        view_->QueryInterface(IID_IViewObjectEx, viewer.put_void());
        const RECTL bounds{0, 0, rc.right, rc.bottom};
        viewer->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
        std::string calls = platform::GetRecordedCalls(dc);
        DeleteDC(dc);
        return calls;
    }
    SHORT scale() const
    {
        SHORT s = 0;
        view_->get_Scale(&s);
        return s;
    }
    void wheel(short delta, WPARAM keys)
    {
        SendMessage(window(), WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(delta)), MAKELPARAM(100, 100));
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_ui_{ui_};
    ScopedViewClass view_class_;
    HWND host_ = nullptr;
    platform::ui::ControlWindow site_;
    ComPtr<ITablonView> view_;
    CTablonView* impl_ = nullptr;
    ComPtr<ITablonDocument> form_;
};

TEST_F(TablonWindowTest, WithoutAFormTheClientIsGrey)
{
    ASSERT_TRUE(window());
    const std::string calls = painted();
    EXPECT_NE(calls.find("FillRect("), std::string::npos) << calls;
    EXPECT_EQ(calls.find("Rectangle("), std::string::npos) << calls;
}

// The whole paper fits the window, centred, 10 pixels in from the narrower side; the zoom is what
// that fit comes to.
// The window as it shows: the grey around the whole paper fitted and centred; at 50 % the smaller
// paper centred, without scroll bars.
TEST_F(TablonWindowTest, TheWindowShowsThePaperOnGrey)
{
    attach();
    auto check = [](const QImage& got, const char* name) {
        const QString path =
            QString::fromStdString(platform::testing::source_path(TABLONPANE_TEST_DATA "/")) + name + ".png";
        if (platform::testing::updating_goldens()) {
            ASSERT_TRUE(got.save(path));
            return;
        }
        QImage want(path);
        ASSERT_FALSE(want.isNull()) << "missing golden " << path.toStdString();
        want = want.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(want.size(), got.size());
        int differing = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 48)
                    ++differing;
            }
        EXPECT_LE(differing, got.width() * got.height() / 100) << name;
    };
    platform::ui::pump_messages();
    const QImage whole = platform::ui::screenshot(window()).convertToFormat(QImage::Format_RGB32);
    check(whole, "window_whole_page");
    // The paper is white under its grid, the centre line runs down its middle in the guide pen's
    // blue, and the corner of the window is grey.
    int white = 0, blue = 0;
    for (int x = whole.width() / 4; x < whole.width() * 3 / 4; ++x)
        if (whole.pixel(x, whole.height() / 4 + 3) == qRgb(255, 255, 255)) ++white;
    for (int y = 20; y < whole.height() - 20; ++y) {
        const QRgb p = whole.pixel(whole.width() / 2, y);
        if (qBlue(p) > 150 && qRed(p) < 100) ++blue;
    }
    EXPECT_GT(white, whole.width() / 4);
    EXPECT_GT(blue, (whole.height() - 40) / 3);
    EXPECT_EQ(qGray(whole.pixel(2, 2)), qGray(qRgb(192, 192, 192)));

    ASSERT_EQ(view_->put_Full(0), S_OK);
    ASSERT_EQ(view_->put_Scale(50), S_OK);
    EXPECT_FALSE(impl_->scrolling(true));
    EXPECT_FALSE(impl_->scrolling(false));
    platform::ui::pump_messages();
    const QImage zoomed = platform::ui::screenshot(window()).convertToFormat(QImage::Format_RGB32);
    check(zoomed, "window_half_size");
}

TEST_F(TablonWindowTest, TheFittedPaperSetsTheZoom)
{
    attach();
    const std::string calls = painted();
    EXPECT_NE(calls.find("Rectangle(0, 0, 2970, 2100)"), std::string::npos) << calls;
    EXPECT_NE(calls.find("FillRect("), std::string::npos) << calls;

    HDC dc = GetDC(window());
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(window(), dc);
    const RECT rc = client();
    const int height = rc.bottom - 20;
    const int width = MulDiv(rc.bottom, 2970, 2100) - 20;
    EXPECT_EQ(scale(), MulDiv(width, 100, MulDiv(2970, dpi, 254)));
    const RECT paper = impl_->paper_device_rect();
    EXPECT_EQ(paper.bottom - paper.top, height);
    EXPECT_NEAR((paper.left + paper.right) / 2, rc.right / 2, 1);
    EXPECT_FALSE(impl_->scrolling(true));
    EXPECT_FALSE(impl_->scrolling(false));

    // Nothing moves the fitted paper.
    wheel(-120, MK_CONTROL);
    wheel(-120, 0);
    SendMessage(window(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(GetScrollPos(window(), SB_VERT), 0);
    EXPECT_EQ(scale(), MulDiv(width, 100, MulDiv(2970, dpi, 254)));
}

// Leaving the whole page brings back the zoom the settings hold, which a host shows; the whole
// page again gives the fitted zoom.
TEST_F(TablonWindowTest, TheWholePageSwitchGivesTheZoomAHostShows)
{
    attach();
    const SHORT fitted = scale();
    ASSERT_NE(fitted, 100);
    ASSERT_EQ(view_->put_Full(0), S_OK);
    EXPECT_EQ(scale(), 100);
    ASSERT_EQ(view_->put_Scale(120), S_OK);
    EXPECT_EQ(scale(), 120);
    ASSERT_EQ(view_->put_Full(1), S_OK);
    EXPECT_EQ(scale(), fitted);
}

// Zooming to a rectangle leaves the whole page and takes the zoom from the axis on which the window
// is relatively narrower.
TEST_F(TablonWindowTest, ZoomingToARectangleFitsItsNarrowerAxis)
{
    attach();
    const RECT rc = client();
    struct Case {
        LONG x1, x2, y1, y2;
        int zoom;
    };
    const Case cases[] = {
        {0, 1485, 0, 1050, MulDiv(rc.bottom, 254, 1050)},  // a window wider than the rectangle: by height
        {0, 1485, 0, 300, MulDiv(rc.right, 254, 1485)},    // a flat rectangle: by width
    };
    for (const auto& c : cases) {
        ASSERT_EQ(view_->put_Full(1), S_OK);
        ASSERT_EQ(view_->SetContentsPosition(c.x1, c.x2, c.y1, c.y2), S_OK);
        LONG full = 1;
        view_->get_Full(&full);
        EXPECT_EQ(full, 0);
        EXPECT_EQ(scale(), c.zoom) << c.y2;
    }
    EXPECT_EQ(view_->SetContentsPosition(10, 10, 0, 100), E_INVALIDARG);
}

TEST_F(TablonWindowTest, CtrlWheelZoomsInTensWithinItsLimits)
{
    attach();
    ASSERT_EQ(view_->put_Full(0), S_OK);
    struct Case {
        SHORT from;
        short delta;
        SHORT to;
    };
    const Case cases[] = {{1000, 120, 1000}, {990, 120, 1000}, {15, -120, 10},
                          {10, -120, 10},    {100, -1, 90},    {100, 1, 110}};
    for (const auto& c : cases) {
        ASSERT_EQ(view_->put_Scale(c.from), S_OK);
        wheel(c.delta, MK_CONTROL);
        EXPECT_EQ(scale(), c.to) << c.from << " " << c.delta;
    }
}

// Zooming with Ctrl+wheel keeps the paper point under the mouse where it was, from a scrolled
// view and zooming in or out, while the paper stays larger than the window.
TEST_F(TablonWindowTest, CtrlWheelKeepsThePaperPointUnderTheMouse)
{
    attach();
    ASSERT_EQ(view_->put_Full(0), S_OK);
    auto under_mouse = [&] {
        HDC dc = GetDC(window());
        const int saved = SaveDC(dc);
        impl_->map_paper(dc, client());
        POINT p{100, 100};
        DPtoLP(dc, &p, 1);
        RestoreDC(dc, saved);
        ReleaseDC(window(), dc);
        return p;
    };
    struct Case {
        SHORT from;
        int dx, dy;
        short delta;
    };
    const Case cases[] = {{200, 300, 200, 120}, {200, 300, 200, -120}, {300, 900, 600, 120}, {400, 50, 40, -120}};
    for (const auto& c : cases) {
        ASSERT_EQ(view_->put_Scale(c.from), S_OK);
        ASSERT_TRUE(impl_->scrolling(true) && impl_->scrolling(false)) << c.from;
        SetScrollPos(window(), SB_HORZ, 0, TRUE);
        SetScrollPos(window(), SB_VERT, 0, TRUE);
        impl_->ScrollByDelta(c.dx, c.dy);
        const POINT before = under_mouse();
        wheel(c.delta, MK_CONTROL);
        const POINT after = under_mouse();
        EXPECT_NEAR(after.x, before.x, 3) << c.from << " " << c.delta;
        EXPECT_NEAR(after.y, before.y, 3) << c.from << " " << c.delta;
    }
}

// At 200 % the paper is larger than the window: the bars are in use and a wheel notch of any size
// scrolls one line, a quarter of the window's height; scrolling stops at the ends.
TEST_F(TablonWindowTest, TheWheelScrollsOneLineAndStopsAtTheEnds)
{
    attach();
    ASSERT_EQ(view_->put_Full(0), S_OK);
    ASSERT_EQ(view_->put_Scale(200), S_OK);
    ASSERT_TRUE(impl_->scrolling(false));
    ASSERT_TRUE(impl_->scrolling(true));
    const LONG line = client().bottom / 4;
    wheel(-1, 0);
    EXPECT_EQ(GetScrollPos(window(), SB_VERT), line);
    wheel(-600, 0);
    EXPECT_EQ(GetScrollPos(window(), SB_VERT), 2 * line);
    for (int i = 0; i < 100; ++i)
        wheel(120, 0);
    EXPECT_EQ(GetScrollPos(window(), SB_VERT), 0);
    SendMessage(window(), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40), 0);
    EXPECT_EQ(GetScrollPos(window(), SB_HORZ), 40);
    SendMessage(window(), WM_HSCROLL, SB_LINELEFT, 0);
    EXPECT_EQ(GetScrollPos(window(), SB_HORZ), 0);
}

TEST_F(TablonWindowTest, ShiftWheelOnANarrowPaperDoesNothing)
{
    attach();
    ASSERT_EQ(view_->put_Full(0), S_OK);
    ASSERT_EQ(view_->put_Scale(20), S_OK);
    EXPECT_FALSE(impl_->scrolling(true));
    wheel(-120, MK_SHIFT);
    EXPECT_EQ(GetScrollPos(window(), SB_HORZ), 0);
}

// With the cursor position on, a tip follows the mouse over the paper with its place in 0.1 mm;
// it goes off the paper and when the switch is off.
TEST_F(TablonWindowTest, TheCursorTipReadsThePlaceOnThePaper)
{
    attach();
    ASSERT_EQ(view_->put_CursorPosition(1), S_OK);
    const RECT paper = impl_->paper_device_rect();
    auto move = [&](LONG x, LONG y) { SendMessage(window(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); };
    move(paper.left, paper.top);
    ASSERT_TRUE(impl_->cursor_tip());
    EXPECT_TRUE(impl_->cursor_tip_shown());
    EXPECT_EQ(impl_->cursor_tip_text(), u"[0.1mm単位]=(0,0)");
    move(paper.right - 1, paper.bottom - 1);
    const std::u16string far = impl_->cursor_tip_text();
    EXPECT_EQ(far.rfind(u"[0.1mm単位]=(29", 0), 0u) << std::string(far.begin(), far.end());
    move(paper.right + 5, paper.top);
    EXPECT_FALSE(impl_->cursor_tip_shown());
    move(paper.left + 5, paper.top + 5);
    EXPECT_TRUE(impl_->cursor_tip_shown());
    ASSERT_EQ(view_->put_CursorPosition(0), S_OK);
    move(paper.left + 6, paper.top + 6);
    EXPECT_FALSE(impl_->cursor_tip_shown());
}

// In whole-page mode the paper neither scrolls nor zooms: wheel, Shift+wheel, Ctrl+wheel, the bars'
// messages and a middle-button drag leave the zoom, the bars and the paper's place as they were.
TEST_F(TablonWindowTest, TheWholePageNeverMoves)
{
    attach();
    platform::ui::pump_messages();
    const SHORT fitted = scale();
    const RECT paper = impl_->paper_device_rect();
    struct Case {
        const char* name;
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    };
    const Case cases[] = {
        {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(100, 100)},
        {"shift wheel", WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-120)), MAKELPARAM(100, 100)},
        {"ctrl wheel", WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), MAKELPARAM(100, 100)},
        {"line down", WM_VSCROLL, SB_LINEDOWN, 0},
        {"page right", WM_HSCROLL, SB_PAGERIGHT, 0},
        {"thumb", WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40), 0},
        {"pan press", WM_MBUTTONDOWN, 0, MAKELPARAM(300, 300)},
        {"pan move", WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(200, 150)},
        {"pan release", WM_MBUTTONUP, 0, MAKELPARAM(200, 150)},
    };
    for (const auto& c : cases) {
        SendMessage(window(), c.msg, c.wp, c.lp);
        EXPECT_EQ(scale(), fitted) << c.name;
        EXPECT_EQ(GetScrollPos(window(), SB_HORZ), 0) << c.name;
        EXPECT_EQ(GetScrollPos(window(), SB_VERT), 0) << c.name;
        const RECT now = impl_->paper_device_rect();
        EXPECT_TRUE(now.left == paper.left && now.top == paper.top && now.right == paper.right &&
                    now.bottom == paper.bottom)
            << c.name;
    }
}

// The container learns the control's sixteen accelerators and that it eats Return and Escape;
// a mnemonic is the control's only while the focus is on its window.
TEST_F(TablonWindowTest, TheContainerGetsTheKeysAndMnemonicsOnlyWithTheFocus)
{
    ComPtr<IOleControl> control;
    ASSERT_EQ(view_->QueryInterface(IID_IOleControl, control.put_void()), S_OK);
    CONTROLINFO info{};
    info.cb = sizeof info;
    ASSERT_EQ(control->GetControlInfo(&info), S_OK);
    EXPECT_TRUE(info.hAccel);
    EXPECT_EQ(info.cAccel, 16);
    EXPECT_EQ(info.dwFlags, static_cast<DWORD>(CTRLINFO_EATS_RETURN | CTRLINFO_EATS_ESCAPE));
    std::vector<ACCEL> table(16);
    ASSERT_EQ(CopyAcceleratorTable(info.hAccel, table.data(), 16), 16);
    auto command_of = [&](BYTE flags, WORD key) {
        for (const ACCEL& a : table)
            if (a.fVirt == flags && a.key == key) return static_cast<int>(a.cmd);
        return 0;
    };
    EXPECT_EQ(command_of(FVIRTKEY, VK_DELETE), 32783);
    EXPECT_EQ(command_of(FVIRTKEY | FALT, VK_BACK), 57643);
    EXPECT_EQ(command_of(FVIRTKEY | FCONTROL | FSHIFT, 'V'), 57639);
    EXPECT_EQ(command_of(FVIRTKEY, VK_F12), 32767);

    MSG msg{};
    SetFocus(window());
    platform::ui::pump_messages();
    ASSERT_EQ(GetFocus(), window());
    EXPECT_EQ(control->OnMnemonic(&msg), S_OK);
    SetFocus(host_);
    EXPECT_EQ(control->OnMnemonic(&msg), S_FALSE);
}

TEST_F(TablonWindowTest, HidingTheWindowStopsDrawing)
{
    attach();
    SendMessage(window(), WM_SHOWWINDOW, FALSE, 0);
    LONG on = 1;
    view_->get_IsDraw(&on);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(painted().find("Rectangle("), std::string::npos);
    SendMessage(window(), WM_SHOWWINDOW, TRUE, 0);
    view_->get_IsDraw(&on);
    EXPECT_EQ(on, 1);
}

// Draw renders the form into a caller's context over the rectangle as a printed page: the paper's
// frame and the objects, without guides, in the context's own saved state; nothing while drawing
// is off or no form is attached. The view's own zoom and mode stay as they were.
TEST_F(TablonWindowTest, DrawRendersTheFormIntoACallersContext)
{
    const auto draw = [this](HRESULT expected) {
        HDC dc = platform::CreateRecordingDC();
        EXPECT_EQ(view_->Draw(dc, 0, 0, 2970, 2100), expected);
        std::string calls = platform::GetRecordedCalls(dc);
        DeleteDC(dc);
        return calls;
    };
    EXPECT_EQ(draw(S_OK), "");  // no form
    attach();
    // One line on the form, which takes it over.
    auto made = tablonstore::CQDrawObj::make();
    ComPtr<IQDrawObj> line;
    ASSERT_EQ(made->QueryInterface(IID_IQDrawObj, line.put_void()), S_OK);
    line->put_Type(1);
    RECT at{100, 100, 900, 100};
    line->SetPosition(&at);
    form_->Add(line.detach());
    ASSERT_EQ(view_->put_Full(0), S_OK);
    ASSERT_EQ(view_->put_Scale(50), S_OK);
    const std::string calls = draw(S_OK);
    const size_t frame = calls.find("Rectangle(1, 1, 2970, 2100)");
    ASSERT_NE(frame, std::string::npos) << calls;
    EXPECT_EQ(calls.find("SaveDC"), 0u) << calls;
    EXPECT_LT(calls.find("SetMapMode(8)"), frame) << calls;
    EXPECT_NE(calls.find("LineTo", frame), std::string::npos) << calls;  // the line object
    EXPECT_NE(calls.rfind("RestoreDC"), std::string::npos) << calls;
    LONG full = 1;
    view_->get_Full(&full);
    EXPECT_EQ(full, 0);
    EXPECT_EQ(scale(), 50);

    view_->put_IsDraw(0);
    EXPECT_EQ(draw(S_FALSE), "");
}

// Undo and redo come through the window's commands as well.
TEST_F(TablonWindowTest, TheCommandTableRunsTheHistory)
{
    attach();
    ASSERT_EQ(view_->SetAspect(2100, 2970, 0), S_OK);
    SendMessage(window(), WM_COMMAND, 57643, 0);
    LONG width = 0;
    form_->get_PaperWidth(&width);
    EXPECT_EQ(width, 2970);
    SendMessage(window(), WM_COMMAND, 57644, 0);
    form_->get_PaperWidth(&width);
    EXPECT_EQ(width, 2100);
}

// An embedded element over the middle of the paper, its object answering to the test class:
// double clicking it in edit mode with it selected activates it.
class TablonWindowEmbedTest : public TablonWindowTest {
protected:
    void SetUp() override
    {
        TablonWindowTest::SetUp();
        auto factory = platform::ClassFactory::make(&platform::create_class_instance<TestEmbeddable>);
        ASSERT_EQ(CoRegisterClassObject(platform::testing::CLSID_TestEmbeddable, factory.get(), CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie_),
                  S_OK);
        attach();
        auto made = tablonstore::CQDrawObj::make();
        ASSERT_EQ(made->QueryInterface(IID_IQDrawObj, object_.put_void()), S_OK);
        object_->put_Type(10);
        RECT where{1000, 600, 2000, 1500};
        object_->SetPosition(&where);
        ASSERT_EQ(object_->put_Object(static_cast<IOleObject*>(TestEmbeddable::make().get())), S_OK);
        object_->AddRef();
        form_->Add(object_.get());
        platform::ui::pump_messages();
        platform::testing::embeddable_calls().clear();
    }
    void TearDown() override
    {
        object_.reset();
        if (view_) view_->ViewInit(1);
        CoRevokeClassObject(cookie_);
        TablonWindowTest::TearDown();
    }
    void select_object() { impl_->command_selection().assign(1, static_cast<IUnknown*>(object_.get())); }
    static bool activated()
    {
        const auto& calls = platform::testing::embeddable_calls();
        return std::find(calls.begin(), calls.end(), "DoVerb 0") != calls.end();
    }
    LONG can_undo() const
    {
        LONG can = -1;
        view_->get_CanUndo(&can);
        return can;
    }
    // The element's middle in window pixels.
    LPARAM over_object() const
    {
        const RECT paper = impl_->paper_device_rect();
        return MAKELPARAM(paper.left + (paper.right - paper.left) * 1500 / 2970,
                          paper.top + (paper.bottom - paper.top) * 1050 / 2100);
    }

    using TestEmbeddable = platform::testing::TestEmbeddable;
    DWORD cookie_ = 0;
    ComPtr<IQDrawObj> object_;
};

// The element's primary verb reaches its object: what a double click in view-only mode must
// never do.
TEST_F(TablonWindowEmbedTest, TheVerbCommandActivatesTheSelectedElement)
{
    select_object();
    EXPECT_EQ(SendMessage(window(), WM_COMMAND, 57872, 0), 0);
    EXPECT_TRUE(activated());
}

// View-only: the selection is let go, and a double click on the element (even one still listed
// as selected) activates nothing, opens nothing and records no step; the window answers it.
TEST_F(TablonWindowEmbedTest, ADoubleClickInViewOnlyModeIsSwallowed)
{
    ASSERT_EQ(view_->put_CanEdit(0), S_OK);
    SHORT count = -1;
    view_->get_SelCount(&count);
    EXPECT_EQ(count, 0);
    select_object();
    const LPARAM at = over_object();
    SendMessage(window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessage(window(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(SendMessage(window(), WM_LBUTTONDBLCLK, MK_LBUTTON, at), 0);
    SendMessage(window(), WM_LBUTTONUP, 0, at);
    platform::ui::pump_messages();
    EXPECT_FALSE(activated());
    EXPECT_EQ(can_undo(), 0);
    EXPECT_TRUE(ui_->boxes.empty());
    RECT where{};
    object_->GetPosition(&where);
    EXPECT_EQ(where.left, 1000);
    EXPECT_EQ(where.top, 600);
}

// The hidden menu's object update (32787) is not the view's command: its window leaves it to
// the default handling, where the neighbouring commands of its table are its own; sent to the
// window it changes nothing.
TEST_F(TablonWindowEmbedTest, TheObjectUpdateCommandIsNotHandled)
{
    const struct {
        WORD id;
        bool handled;
    } cases[] = {{32784, true}, {32787, false}, {57643, true}, {57872, true}};
    for (const auto& c : cases) {
        LRESULT result = -1;
        EXPECT_EQ(impl_->on_message(window(), WM_COMMAND, c.id, 0, result), c.handled) << c.id;
    }
    platform::testing::embeddable_calls().clear();
    select_object();
    SendMessage(window(), WM_COMMAND, 32787, 0);
    EXPECT_TRUE(platform::testing::embeddable_calls().empty());
    EXPECT_EQ(can_undo(), 0);
}

// The Delete key and the editing rows of the command table act on the selection, each one step.
TEST_F(TablonWindowTest, TheDeleteKeyAndTheEditingRowsActOnTheSelection)
{
    attach();
    std::vector<IUnknown*> objects;
    for (LONG x : {0, 200, 400}) {
        auto made = tablonstore::CQDrawObj::make();
        ComPtr<IQDrawObj> obj;
        ASSERT_EQ(made->QueryInterface(IID_IQDrawObj, obj.put_void()), S_OK);
        obj->put_Type(4);
        obj->put_WithEdit(1);
        RECT r{x, 0, x + 100, 100};
        obj->SetPosition(&r);
        objects.push_back(obj.detach());
        form_->Add(objects.back());
    }
    const auto index_of = [&](IUnknown* obj) {
        SHORT at = -1;
        form_->GetIndex(obj, &at);
        return at;
    };
    const auto count = [&] {
        SHORT n = 0;
        form_->GetElemCount(&n);
        return n;
    };
    impl_->command_selection() = {objects[2]};
    SendMessage(window(), WM_COMMAND, 32780, 0);  // to the back
    EXPECT_EQ(index_of(objects[2]), 0);
    SendMessage(window(), WM_COMMAND, 32779, 0);  // one place to the front
    EXPECT_EQ(index_of(objects[2]), 1);
    SendMessage(window(), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(index_of(objects[2]), -1);
    SendMessage(window(), WM_COMMAND, 57643, 0);
    EXPECT_EQ(index_of(objects[2]), 1) << "the deletion undone in place";
    impl_->command_selection() = {objects[0], objects[1]};
    SendMessage(window(), WM_COMMAND, 32783, 0);  // 削除
    EXPECT_EQ(count(), 1);
    LONG can = 0;
    view_->get_CanUndo(&can);
    EXPECT_EQ(can, 1);
}

// With the host's undo engine the control keeps no history: its undo and redo keys go on to the
// container, which undoes through the host.
TEST_F(TablonWindowTest, UndoAndRedoGoToTheContainerWhileTheHostsEngineKeepsTheHistory)
{
    std::vector<WPARAM> commands;
    HWND host = platform::ui::create_window(nullptr, RECT{0, 0, 400, 300}, WS_POPUP | WS_VISIBLE,
                                            [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                                if (m == WM_COMMAND) commands.push_back(w);
                                                return DefWindowProc(h, m, w, l);
                                            });
    ASSERT_TRUE(host);
    platform::ui::ControlWindow site;
    ASSERT_EQ(site.CreateControl(CLSID_TablonView, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, host, 0xE900),
              S_OK);
    auto view = site.control<ITablonView>();
    auto* impl = static_cast<CTablonView*>(view.get());
    auto project = tablonpane_test::Engine::make();
    project->form = form_.query<IUnknown>();
    ASSERT_EQ(view->Attach(static_cast<IQCmdProc*>(project.get())), S_OK);
    SendMessage(impl->control_window(), WM_COMMAND, 57643, 0);
    SendMessage(impl->control_window(), WM_COMMAND, 57644, 0);
    EXPECT_EQ(commands, (std::vector<WPARAM>{57643, 57644}));
    view->ViewInit(1);
    view.reset();
    site.DestroyWindow();
    DestroyWindow(host);
}

// An embedded object's server reports new content: one step named for moving or changing an
// element records it.
TEST_F(TablonWindowTest, AnEmbeddedObjectsNewContentIsOneStep)
{
    attach();
    auto made = tablonstore::CQDrawObj::make();
    ComPtr<IQDrawObj> object;
    ASSERT_EQ(made->QueryInterface(IID_IQDrawObj, object.put_void()), S_OK);
    object->put_Type(10);
    object->AddRef();
    form_->Add(object.get());
    SendMessage(window(), WM_USER + 1, 0, reinterpret_cast<LPARAM>(static_cast<IUnknown*>(object.get())));
    platform::Bstr text;
    ASSERT_EQ(view_->GetUndoMenuText(text.put()), S_OK);
    EXPECT_NE(text.str().find(u"書式要素の移動/変更"), std::u16string::npos);
    // A message about anything else records nothing more.
    view_->ClearCommands();
    SendMessage(window(), WM_USER + 1, 0, reinterpret_cast<LPARAM>(static_cast<IUnknown*>(form_.get())));
    LONG can = 1;
    view_->get_CanUndo(&can);
    EXPECT_EQ(can, 0);
}

// Undo puts the embedded object's old content back (a new object loaded from the step's image,
// under the draw object's site); redo brings the replaced content again.
TEST_F(TablonWindowTest, UndoingAnEmbeddedObjectsNewContentBringsTheOldBack)
{
    using platform::testing::TestEmbeddable;
    DWORD cookie = 0;
    auto factory = platform::ClassFactory::make(&platform::create_class_instance<TestEmbeddable>);
    ASSERT_EQ(CoRegisterClassObject(platform::testing::CLSID_TestEmbeddable, factory.get(), CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    attach();
    auto made = tablonstore::CQDrawObj::make();
    ComPtr<IQDrawObj> object;
    ASSERT_EQ(made->QueryInterface(IID_IQDrawObj, object.put_void()), S_OK);
    object->put_Type(10);
    auto embedded = TestEmbeddable::make();
    embedded->value = 5;
    ASSERT_EQ(object->put_Object(static_cast<IOleObject*>(embedded.get())), S_OK);
    object->AddRef();
    form_->Add(object.get());
    // The object the draw object holds (a copy of the one handed to it).
    auto held = [&]() -> TestEmbeddable* {
        ComPtr<IUnknown> now;
        object->get_Object(now.put());
        ComPtr<IPersistStorage> persist;
        if (!now || FAILED(now->QueryInterface(IID_IPersistStorage, persist.put_void()))) return nullptr;
        return static_cast<TestEmbeddable*>(persist.get());
    };
    auto value = [&]() -> LONG { return held() ? held()->value : -1; };
    // The step is recorded before the server writes the new content.
    SendMessage(window(), WM_USER + 1, 0, reinterpret_cast<LPARAM>(static_cast<IUnknown*>(object.get())));
    ASSERT_TRUE(held());
    held()->value = 9;
    ASSERT_EQ(view_->Undo(), S_OK);
    EXPECT_EQ(value(), 5);
    ASSERT_EQ(view_->Redo(), S_OK);
    EXPECT_EQ(value(), 9);
    object.reset();
    view_->ViewInit(1);
    CoRevokeClassObject(cookie);
}

}  // namespace

namespace {

// The built library registers the control: it is made by class identifier and named by both
// programmatic identifiers.
TEST(TablonViewRegistration, TheControlIsMadeByItsIdentifiers)
{
    CoInitialize(nullptr);
    {
        ComPtr<ITablonView> view;
        EXPECT_EQ(CoCreateInstance(CLSID_TablonView, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonView, view.put_void()),
                  S_OK);
        ComPtr<IOleObject> ole;
        if (view) {
            EXPECT_EQ(view->QueryInterface(IID_IOleObject, ole.put_void()), S_OK);
        }
        for (const char16_t* name : {u"Tablonpane.TablonView.1", u"Tablonpane.TablonView"}) {
            CLSID found{};
            EXPECT_EQ(CLSIDFromProgID(name, &found), S_OK);
            EXPECT_EQ(found, CLSID_TablonView);
        }
    }
    CoUninitialize();
}

}  // namespace
