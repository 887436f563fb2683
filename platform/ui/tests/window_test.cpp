#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "test_support.h"
#include <platform/ui/qt.h>

#ifdef PLATFORM_UI_HAVE_GDI
#include <platform/gdi.h>
#endif

using namespace platform::ui;

namespace {

struct Recorder {
    std::vector<UINT> messages;
    std::vector<WPARAM> params;
    HWND hwnd = nullptr;
    std::function<void(UINT, WPARAM)> extra;
    HWND create()
    {
        hwnd = create_window(nullptr, RECT{0, 0, 100, 100}, WS_POPUP, [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) {
            if (msg >= WM_USER || msg == WM_TIMER) {
                messages.push_back(msg);
                params.push_back(wp);
                if (extra) extra(msg, wp);
                return LRESULT{0};
            }
            return DefWindowProc(h, msg, wp, lp);
        });
        return hwnd;
    }
    ~Recorder() { DestroyWindow(hwnd); }
};

TEST(Messages, PostedMessagesArriveInOrderAfterThePosterReturns)
{
    Recorder r;
    r.create();
    // A message posted while handling another comes after everything already queued.
    r.extra = [&](UINT msg, WPARAM) {
        if (msg == WM_USER + 1) PostMessage(r.hwnd, WM_USER + 9, 0, 0);
    };
    EXPECT_TRUE(PostMessage(r.hwnd, WM_USER + 1, 0, 0));
    EXPECT_TRUE(PostMessage(r.hwnd, WM_USER + 2, 0, 0));
    EXPECT_TRUE(PostMessage(r.hwnd, WM_USER + 3, 0, 0));
    EXPECT_TRUE(r.messages.empty());
    pump_messages();
    EXPECT_EQ(r.messages, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 9}));
}

TEST(Messages, SendIsImmediateAndDeadWindowsGetNothing)
{
    Recorder r;
    r.create();
    SendMessage(r.hwnd, WM_USER + 5, 7, 0);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.params[0], 7u);

    PostMessage(r.hwnd, WM_USER + 6, 0, 0);
    HWND dead = r.hwnd;
    DestroyWindow(dead);
    EXPECT_FALSE(IsWindow(dead));
    pump_messages();
    EXPECT_EQ(r.messages.size(), 1u);
    EXPECT_FALSE(PostMessage(dead, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(dead, WM_USER, 0, 0), 0);
    r.hwnd = nullptr;
}

TEST(Messages, PeekMessageTakesPostedMessagesOutOfTheQueue)
{
    Recorder r;
    r.create();
    PostMessage(r.hwnd, WM_USER + 1, 1, 0);
    PostMessage(r.hwnd, WM_USER + 2, 2, 0);
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, r.hwnd, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2);
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_FALSE(PeekMessage(&msg, r.hwnd, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    pump_messages();
    // Only the message left in the queue reaches the window.
    EXPECT_EQ(r.messages, (std::vector<UINT>{WM_USER + 1}));
}

TEST(Messages, RegisteredMessageIdsAreStablePerName)
{
    const UINT a = RegisterWindowMessage(u"QFX_WM_ON_DOCUMENT_UPDATE");
    const UINT b = RegisterWindowMessage(u"QFX_WM_ON_DOCUMENT_UPDATE");
    const UINT c = RegisterWindowMessage(u"qfx_wm_on_document_update");
    const UINT d = RegisterWindowMessage(u"Another message");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_NE(a, d);
    EXPECT_EQ(RegisterWindowMessage(u""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}

TEST(Messages, TimerSendsWmTimerUntilKilled)
{
    Recorder r;
    r.create();
    EXPECT_EQ(SetTimer(r.hwnd, 42, 10), 42u);
    QElapsedTimer t;
    t.start();
    while (r.messages.size() < 2 && t.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_GE(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[0], WM_TIMER);
    EXPECT_EQ(r.params[0], 42u);
    EXPECT_TRUE(KillTimer(r.hwnd, 42));
    EXPECT_FALSE(KillTimer(r.hwnd, 42));
    const size_t n = r.messages.size();
    t.restart();
    while (t.elapsed() < 60)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(r.messages.size(), n);
}

TEST(Windows, CaptureAndCursors)
{
    Recorder a, b;
    a.create();
    b.create();
    EXPECT_EQ(SetCapture(a.hwnd), nullptr);
    EXPECT_EQ(GetCapture(), a.hwnd);
    EXPECT_EQ(SetCapture(b.hwnd), a.hwnd);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);

    HCURSOR beam = LoadCursor(nullptr, MAKEINTRESOURCEW(IDC_IBEAM));
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam, LoadCursor(nullptr, MAKEINTRESOURCEW(IDC_IBEAM)));
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    SetCursor(beam);
    EXPECT_EQ(GetCursor(), beam);
}

// Once the active window has gone (a modal dialog ended and nothing activated its owner again),
// giving a child window the focus activates its top-level window, so that the child gets its
// WM_SETFOCUS and GetFocus names it; the focus used to be only noted for later, and the keys went
// on to the widget that held it last.
TEST(Windows, FocusGivenWhileNoWindowIsActiveActivatesTheTopLevelWindow)
{
    int set_focus = 0;
    const HWND top = create_window(nullptr, RECT{0, 0, 200, 100}, WS_POPUP | WS_VISIBLE, {});
    const HWND child = create_window(top, RECT{10, 10, 50, 50}, WS_CHILD | WS_VISIBLE,
                                     [&set_focus](HWND h, UINT msg, WPARAM wp, LPARAM lp) {
                                         if (msg == WM_SETFOCUS) ++set_focus;
                                         return DefWindowProc(h, msg, wp, lp);
                                     });
    const HWND other = create_window(nullptr, RECT{0, 0, 100, 100}, WS_POPUP | WS_VISIBLE, {});
    QApplication::processEvents();
    ShowWindow(other, SW_HIDE);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), nullptr);

    set_focus = 0;
    SetFocus(child);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), top->widget()->window());
    EXPECT_EQ(GetFocus(), child);
    EXPECT_EQ(set_focus, 1);
    DestroyWindow(other);
    DestroyWindow(top);
}

// A module loaded twice registers its cursors twice: the handle the first copy took stays the one
// every later load answers, so nothing holding it is left with a freed cursor.
TEST(Windows, ARegisteredCursorKeepsItsHandle)
{
    static const char module_anchor = 0;
    constexpr WORD id = 40123;
    platform::ui::register_cursor(id, QCursor(Qt::SizeHorCursor));
    HCURSOR first = LoadCursor(&module_anchor, MAKEINTRESOURCEW(id));
    ASSERT_NE(first, nullptr);
    platform::ui::register_cursor(id, QCursor(Qt::SizeVerCursor));
    EXPECT_EQ(LoadCursor(&module_anchor, MAKEINTRESOURCEW(id)), first);
    Recorder a;
    a.create();
    SetCapture(a.hwnd);
    SetCursor(first);
    EXPECT_EQ(a.hwnd->widget()->cursor().shape(), Qt::SizeHorCursor);
    ReleaseCapture();
}

TEST(Windows, StyleChangesPassThroughTheProcedure)
{
    HWND h = create_window(nullptr, RECT{0, 0, 10, 10}, WS_POPUP, [](HWND self, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_STYLECHANGING && wp == static_cast<WPARAM>(GWL_EXSTYLE))
            reinterpret_cast<STYLESTRUCT*>(lp)->styleNew |= WS_EX_CONTROLPARENT;
        return DefWindowProc(self, msg, wp, lp);
    });
    SetWindowLongPtr(h, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(h, GWL_EXSTYLE)), WS_EX_CLIENTEDGE | WS_EX_CONTROLPARENT);
    SetWindowLongPtr(h, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 1234);
    DestroyWindow(h);
}

}  // namespace

namespace {

TEST(Messages, CaptureLoopReadsMouseInputFromTheQueue)
{
    // A drag loop: capture the mouse, then read WM_MOUSEMOVE/WM_LBUTTONUP with GetMessage until
    // the button goes up; nothing reaches the window procedure meanwhile.
    std::vector<UINT> direct;
    HWND h = create_window(nullptr, RECT{0, 0, 100, 100}, WS_POPUP | WS_VISIBLE,
                           [&](HWND self, UINT msg, WPARAM wp, LPARAM lp) {
                               if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) direct.push_back(msg);
                               return DefWindowProc(self, msg, wp, lp);
                           });
    SetCapture(h);
    QTimer::singleShot(0, [h] {
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 20), QPointF(10, 20), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(h->widget(), &move);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(30, 40), QPointF(30, 40), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(h->widget(), &up);
    });
    std::vector<std::pair<UINT, LPARAM>> seen;
    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.hwnd != h) {
            DispatchMessage(&msg);
            continue;
        }
        seen.emplace_back(msg.message, msg.lParam);
        if (msg.message == WM_LBUTTONUP) break;
    }
    ReleaseCapture();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<UINT, LPARAM>{WM_MOUSEMOVE, MAKELPARAM(10, 20)}));
    EXPECT_EQ(seen[1], (std::pair<UINT, LPARAM>{WM_LBUTTONUP, MAKELPARAM(30, 40)}));
    EXPECT_TRUE(direct.empty());
    // Outside a loop the same input goes straight to the procedure.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(1, 2), QPointF(1, 2), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(h->widget(), &down);
    EXPECT_EQ(direct, std::vector<UINT>{WM_LBUTTONDOWN});
    DestroyWindow(h);
}

}  // namespace

namespace {

TEST(Windows, WindowScrollBarsReportToTheirWindow)
{
    std::vector<WPARAM> scrolls;
    HWND h = create_window(nullptr, RECT{0, 0, 100, 100}, WS_POPUP | WS_VISIBLE,
                           [&](HWND self, UINT msg, WPARAM wp, LPARAM lp) {
                               if (msg == WM_VSCROLL) scrolls.push_back(wp);
                               return DefWindowProc(self, msg, wp, lp);
                           });
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 5, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    SCROLLINFO got{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &got));
    EXPECT_EQ(got.nMin, 0);
    EXPECT_EQ(got.nMax, 99);
    EXPECT_EQ(got.nPage, 10u);
    EXPECT_EQ(got.nPos, 5);
    auto* bar = h->widget()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(LOWORD(scrolls[0]), SB_LINEDOWN);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 5);  // the window moves its bar itself
    DestroyWindow(h);
}

}  // namespace

#ifdef PLATFORM_UI_HAVE_GDI

namespace {

// A window showing both of its own bars: the square between their ends shows the face colour, not
// what the window paints under it; with one bar hidden the window's own picture reaches the corner.
TEST(Painting, TheSquareBetweenAWindowsTwoBarsShowsTheFaceColour)
{
    HWND h = create_window(nullptr, RECT{0, 0, 120, 90}, WS_POPUP | WS_VISIBLE,
                           [&](HWND self, UINT msg, WPARAM wp, LPARAM lp) {
                               if (msg != WM_PAINT) return DefWindowProc(self, msg, wp, lp);
                               PAINTSTRUCT ps{};
                               HDC dc = BeginPaint(self, &ps);
                               HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
                               RECT all{};
                               GetClientRect(self, &all);
                               FillRect(dc, &all, b);
                               DeleteObject(b);
                               EndPaint(self, &ps);
                               return LRESULT{0};
                           });
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 5, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
    const DWORD face = GetSysColor(COLOR_BTNFACE);
    const QColor face_colour(GetRValue(face), GetGValue(face), GetBValue(face));
    QImage shot = h->widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(112, 82), face_colour);
    EXPECT_EQ(shot.pixelColor(60, 40), QColor(255, 0, 0));
    // Resized, the square follows the corner.
    MoveWindow(h, 0, 0, 150, 100, TRUE);
    shot = h->widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(142, 92), face_colour);
    ShowScrollBar(h, SB_HORZ, FALSE);
    shot = h->widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(142, 97), QColor(255, 0, 0));
    DestroyWindow(h);
}

TEST(Painting, WmPaintDrawsThroughBeginPaintAndGetDcDrawingStays)
{
    int paints = 0;
    HWND h = create_window(nullptr, RECT{0, 0, 40, 30}, WS_POPUP | WS_VISIBLE,
                           [&](HWND self, UINT msg, WPARAM wp, LPARAM lp) {
                               if (msg != WM_PAINT) return DefWindowProc(self, msg, wp, lp);
                               ++paints;
                               PAINTSTRUCT ps{};
                               HDC dc = BeginPaint(self, &ps);
                               HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
                               RECT all{0, 0, 40, 30};
                               FillRect(dc, &all, b);
                               DeleteObject(b);
                               EndPaint(self, &ps);
                               return LRESULT{0};
                           });
    QImage shot = h->widget()->grab().toImage();
    EXPECT_GE(paints, 1);
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(0, 0, 255));

    // A rubber band drawn through GetDC shows without a new WM_PAINT.
    const int before = paints;
    HDC dc = GetDC(h);
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT band{0, 0, 10, 10};
    FillRect(dc, &band, red);
    DeleteObject(red);
    ReleaseDC(h, dc);
    shot = h->widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(paints, before);
    // Invalidating paints again.
    InvalidateRect(h, nullptr, TRUE);
    shot = h->widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(0, 0, 255));
    EXPECT_GT(paints, before);
    DestroyWindow(h);
}

// An invalidation made before the window is resized (or before it is first painted) still leads
// to a paint of the whole window at its new size, whatever part was invalidated.
TEST(Painting, AWindowResizedAfterAnInvalidationPaintsAllOfItsNewSize)
{
    QRect last;
    COLORREF colour = RGB(0, 0, 255);
    HWND h = create_window(nullptr, RECT{0, 0, 40, 30}, WS_POPUP, [&](HWND self, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg != WM_PAINT) return DefWindowProc(self, msg, wp, lp);
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(self, &ps);
        last = QRect(QPoint(ps.rcPaint.left, ps.rcPaint.top), QPoint(ps.rcPaint.right - 1, ps.rcPaint.bottom - 1));
        HBRUSH b = CreateSolidBrush(colour);
        FillRect(dc, &ps.rcPaint, b);
        DeleteObject(b);
        EndPaint(self, &ps);
        return LRESULT{0};
    });
    const RECT corner{0, 0, 5, 5};
    InvalidateRect(h, &corner, TRUE);  // before anything was painted
    MoveWindow(h, 0, 0, 50, 40, FALSE);
    ShowWindow(h, SW_SHOW);
    QImage shot = h->widget()->grab().toImage();
    EXPECT_EQ(last, QRect(0, 0, 50, 40));
    EXPECT_EQ(shot.pixelColor(45, 35), QColor(0, 0, 255));
    for (const RECT* part : {&corner, static_cast<const RECT*>(nullptr)}) {
        colour = colour == RGB(0, 255, 0) ? RGB(255, 0, 0) : RGB(0, 255, 0);
        InvalidateRect(h, part, TRUE);
        MoveWindow(h, 0, 0, 70, 60, FALSE);
        MoveWindow(h, 0, 0, 80, part ? 65 : 70, FALSE);
        shot = h->widget()->grab().toImage();
        EXPECT_EQ(last, QRect(0, 0, 80, part ? 65 : 70));
        EXPECT_EQ(shot.pixelColor(2, 2), QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        EXPECT_EQ(shot.pixelColor(75, part ? 60 : 65), QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    }
    DestroyWindow(h);
}

}  // namespace
#endif

namespace {

TEST(Monitors, WorkAreaOfTheNearestMonitorCentresADialog)
{
    ASSERT_GE(GetSystemMetrics(SM_CMONITORS), 1);
    HMONITOR m = MonitorFromPoint(POINT{-100000, -100000}, MONITOR_DEFAULTTONEAREST);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT{-100000, -100000}, MONITOR_DEFAULTTONULL), nullptr);
    MONITORINFO mi{sizeof mi, {}, {}, 0};
    ASSERT_TRUE(GetMonitorInfo(m, &mi));
    EXPECT_EQ(mi.rcMonitor.right - mi.rcMonitor.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_TRUE(mi.dwFlags & MONITORINFOF_PRIMARY);
    EXPECT_GE(GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
    EXPECT_FALSE(GetMonitorInfo(reinterpret_cast<HMONITOR>(&mi), &mi));
    int count = 0;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT, LPARAM n) -> BOOL {
            ++*reinterpret_cast<int*>(n);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, GetSystemMetrics(SM_CMONITORS));
}

}  // namespace

#ifdef PLATFORM_UI_HAVE_GDI
namespace {

TEST(Painting, ScrollWindowMovesThePictureAndRepaintsTheRest)
{
    int paints = 0;
    bool scrolled = false;
    QRect last;
    HWND h = create_window(
        nullptr, RECT{0, 0, 40, 40}, WS_POPUP | WS_VISIBLE, [&](HWND self, UINT msg, WPARAM wp, LPARAM lp) {
            if (msg != WM_PAINT) return DefWindowProc(self, msg, wp, lp);
            ++paints;
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(self, &ps);
            last = QRect(QPoint(ps.rcPaint.left, ps.rcPaint.top), QPoint(ps.rcPaint.right - 1, ps.rcPaint.bottom - 1));
            HBRUSH b = CreateSolidBrush(scrolled ? RGB(0, 255, 0) : RGB(0, 0, 255));
            FillRect(dc, &ps.rcPaint, b);
            DeleteObject(b);
            EndPaint(self, &ps);
            return LRESULT{0};
        });
    h->widget()->grab();
    ASSERT_GE(paints, 1);
    const int base = paints;
    scrolled = true;
    EXPECT_TRUE(ScrollWindow(h, 0, -10, nullptr, nullptr));
    const QImage shot = h->widget()->grab().toImage();
    EXPECT_EQ(paints, base + 1);
    EXPECT_EQ(last, QRect(0, 30, 40, 10));  // only the uncovered strip
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(5, 35), QColor(0, 255, 0));
    EXPECT_TRUE(RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW));
    h->widget()->grab();
    EXPECT_EQ(paints, base + 2);
    EXPECT_TRUE(IsChild(h, nullptr) == FALSE);
    EXPECT_EQ(GetAncestor(h, GA_ROOT), h);
    DestroyWindow(h);
}

}  // namespace
#endif
