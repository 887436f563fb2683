// Hosting a control registered like a component: creation into a site window, geometry, what
// reaches the host, input the host sees first, drawing, and release on close.
#include <platform/gdi.h>
#include <platform/gdi/qt.h>
#include <platform/ui/input_player.h>
#include <platform/ui/screenshot.h>

#include "control_fixture.h"

namespace ui_test {
namespace {

// Position within the parent as a RECT, whose right and bottom edges lie just outside.
// QRect::right() is one less than that, so the edges are computed: left 10 and width 100 give 110,
// not 109.
RECT window_rect_in_parent(HWND w)
{
    const QRect g = w->widget()->geometry();
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

bool same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(ControlHosting, ControlSitsInASiteWindowWithTheCallersIdAndFollowsIt)
{
    create();
    HWND site = site_.hwnd();
    ASSERT_TRUE(IsWindow(site));
    EXPECT_EQ(GetDlgCtrlID(site), static_cast<int>(kSiteId));
    EXPECT_EQ(GetParent(site), host_);
    EXPECT_EQ(GetDlgItem(host_, kSiteId), site);
    EXPECT_EQ(window_text(site), u"UiTest");
    HWND ctl = control_window();
    ASSERT_TRUE(IsWindow(ctl));
    EXPECT_EQ(GetParent(ctl), site);
    EXPECT_TRUE(same(window_rect_in_parent(ctl), RECT{0, 0, 400, 300}));

    auto ipo = site_.control<IOleInPlaceObject>();
    // A rectangle of 100 by 50 at (10, 20), passed both as position and as clip, so nothing of the
    // control is cut off.
    const RECT moved{10, 20, 110, 70};
    ASSERT_EQ(ipo->SetObjectRects(&moved, &moved), S_OK);
    EXPECT_TRUE(same(window_rect_in_parent(ctl), moved));

    // The host lays its children out; the control follows its site.
    MoveWindow(site, 5, 5, 300, 200, TRUE);
    platform::ui::pump_messages();
    // The control fills its site again and the rectangle set above is gone. The origin is 0, 0 and
    // not 5, 5 because the position is relative to the site.
    EXPECT_TRUE(same(window_rect_in_parent(ctl), RECT{0, 0, 300, 200}));
}

TEST_F(ControlHosting, ControlFacesAnswerFromTheRegistrationAndTheControl)
{
    create();
    auto ole = site_.control<IOleObject>();
    DWORD misc = 0;
    EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
    EXPECT_EQ(misc, kUiTestControlMiscStatus);
    CLSID clsid{};
    EXPECT_EQ(ole->GetUserClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_UiTestControl);

    CONTROLINFO ci{};
    // The caller states the structure's size before the call, as COM structures with a cb field
    // expect.
    ci.cb = sizeof ci;
    ASSERT_EQ(site_.control<IOleControl>()->GetControlInfo(&ci), S_OK);
    // With 64-bit handles: 4 bytes for cb, 4 of padding, 8 for the handle, 2 for the count, 2 of
    // padding and 4 for the flags.
    EXPECT_EQ(ci.cb, 24u);
    EXPECT_EQ(ci.cAccel, 2);
    EXPECT_NE(ci.hAccel, nullptr);
    EXPECT_EQ(ci.dwFlags, CTRLINFO_EATS_RETURN | CTRLINFO_EATS_ESCAPE);

    // The interface can be obtained, but its quick activation is declined, so a host has to take
    // the ordinary steps.
    EXPECT_EQ(site_.control<IQuickActivate>()->QuickActivate(nullptr, nullptr), E_NOTIMPL);
    SIZEL size{};
    EXPECT_EQ(ole->GetExtent(DVASPECT_CONTENT, &size), S_OK);
    // Extents are in hundredths of a millimetre, so the 400 pixel width is converted before
    // comparing. At 96 dpi that would be about 10583.
    EXPECT_EQ(size.cx, himetric_from_pixels(400));
    EXPECT_EQ(ole->GetExtent(DVASPECT_ICON, &size), DV_E_DVASPECT);
}

TEST_F(ControlHosting, CreatesByProgIdAndByClsidText)
{
    for (const char16_t* name : {kUiTestControlProgId, u"UiTest.Control", u"{6F1C3E52-8A41-4F0B-9C77-2D5E9B0A1C01}"}) {
        SCOPED_TRACE(QString::fromStdU16String(name).toStdString());
        // A site local to the loop; the fixture's create() is not called, so the live count goes
        // from 0 to 1 and back for each name.
        platform::ui::ControlWindow site;
        ASSERT_EQ(site.CreateControl(name, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, host_, 7), S_OK);
        EXPECT_TRUE(site.control<IUiTestControl>());
        EXPECT_EQ(live_(), 1);
        site.DestroyWindow();
        EXPECT_EQ(live_(), 0);
    }
}

TEST_F(ControlHosting, UnknownClassLeavesNoSiteWindow)
{
    platform::ui::ControlWindow site;
    // The two failures differ: a name that leads to no class id gives CO_E_CLASSSTRING, while a
    // well-formed class id without a registration gives REGDB_E_CLASSNOTREG.
    EXPECT_EQ(site.CreateControl(u"UiTest.Nothing", u"", WS_CHILD, RECT{0, 0, 50, 50}, host_, 9), CO_E_CLASSSTRING);
    EXPECT_EQ(site.CreateControl(make_guid("6F1C3E52-8A41-4F0B-9C77-2D5E9B0A1CFF"), u"", WS_CHILD, RECT{0, 0, 50, 50},
                                 host_, 9),
              REGDB_E_CLASSNOTREG);
    // Checked from both sides: the site object holds no window, and the host has no child left
    // under the id.
    EXPECT_EQ(site.hwnd(), nullptr);
    EXPECT_EQ(GetDlgItem(host_, 9), nullptr);
}

TEST_F(ControlHosting, PostedMessagesAndHostObjectRequestsReachTheHost)
{
    create();
    ASSERT_EQ(ctl_->PostToParent(1325, 1, 0), S_OK);
    ASSERT_EQ(ctl_->PostToParent(1328, 0, 0), S_OK);
    // The messages are only queued until the loop runs, so the log is compared after pumping; it
    // must show them in the order posted.
    platform::ui::pump_messages();
    EXPECT_EQ(host_log_, (std::vector<std::string>{"private 1325 1", "private 1328 0"}));

    // The answer comes with exactly one reference for the asker.
    const ULONG before = thing_->ref_count();
    IUnknown* got = nullptr;
    ASSERT_EQ(ctl_->AskHost(39002, &got), S_OK);
    ASSERT_NE(got, nullptr);
    // Compares object identity, since pointers to different interfaces of one object need not be
    // equal.
    EXPECT_TRUE(platform::same_object(got, thing_.get()));
    EXPECT_EQ(thing_->ref_count(), before + 1);
    got->Release();
    EXPECT_EQ(thing_->ref_count(), before);

    // An identifier the host does not answer leaves the slot empty.
    ASSERT_EQ(ctl_->AskHost(39003, &got), S_OK);
    // got still holds the pointer released above, so null here shows that the call cleared the
    // slot and did not merely leave it.
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(host_log_.back(), "request 39003");

    HWND frame = nullptr;
    ComPtr<IOleClientSite> cs;
    ASSERT_EQ(site_.control<IOleObject>()->GetClientSite(cs.put()), S_OK);
    ASSERT_EQ(platform::ui::GetInPlaceFrameWindow(cs.get(), &frame), S_OK);
    EXPECT_EQ(frame, host_);
}

TEST_F(ControlHosting, ClosingTheHostReleasesTheControlAndWhatItHeld)
{
    create();
    IUnknown* got = nullptr;
    ASSERT_EQ(ctl_->AskHost(39002, &got), S_OK);
    got->Release();
    // While ctl_ holds a reference the control cannot go away, and the live count below would stay
    // at 1.
    ctl_ = nullptr;
    EXPECT_EQ(live_(), 1);
    // Only the host is destroyed. The site window and the control must follow without a call to
    // site_.DestroyWindow().
    DestroyWindow(host_);
    platform::ui::pump_messages();
    EXPECT_EQ(live_(), 0);
    EXPECT_EQ(site_.hwnd(), nullptr);
    EXPECT_EQ(site_.GetControlUnknown(), nullptr);
    // Only the fixture's reference is left, so the control kept none to the host's object.
    EXPECT_EQ(thing_->ref_count(), 1u);
}

// The host's filter as the editor's views use it: the control takes a key only when its
// mnemonic check and its accelerators both accept it.
class HostFirst : public ControlHosting {
protected:
    void SetUp() override
    {
        ControlHosting::SetUp();
        create();
        // Returning true ends the key's journey here; returning false lets it go on to the focused
        // control. Each key press is logged before the control is asked, so the log shows that the
        // host came first.
        platform::ui::set_pre_translate(host_, [this](MSG* m) {
            if (m->message != WM_KEYDOWN) return false;
            host_log_.push_back("host key " + std::to_string(m->wParam));
            auto ctl = site_.control<IOleControl>();
            auto active = site_.control<IOleInPlaceActiveObject>();
            // The order matters: && skips TranslateAccelerator unless OnMnemonic answered S_OK, so
            // a control that declines the first check is not asked for the second.
            return ctl->OnMnemonic(m) == S_OK && active->TranslateAccelerator(m) == S_OK;
        });
        // The keys played later go to the focused window, so the control must have the focus for
        // them to reach it after the filter.
        SetFocus(control_window());
        platform::ui::pump_messages();
    }
    bool play(const std::string& script)
    {
        platform::ui::InputPlayer player(host_);
        const bool ok = player.play(script, 5000);
        // A non-fatal check, because ASSERT macros cannot be used in a function that returns a
        // value. Callers stop the test on the result instead.
        EXPECT_TRUE(ok) << player.error();
        return ok;
    }
};

TEST_F(HostFirst, AnAcceleratorBecomesACommandAndTheKeyStopsThere)
{
    ASSERT_TRUE(play("key ctrl+c\nkey f1"));
    const std::string log = control_log();
    EXPECT_NE(log.find("command 57634"), std::string::npos) << log;
    EXPECT_NE(log.find("command 57670"), std::string::npos) << log;
    // 67 is the key code of C and 112 that of F1. The filter returned true for both, so no key
    // press may show up in the control's log.
    EXPECT_EQ(log.find("keydown 67"), std::string::npos) << log;
    EXPECT_EQ(log.find("keydown 112"), std::string::npos) << log;
    EXPECT_NE(std::find(host_log_.begin(), host_log_.end(), "host key 67"), host_log_.end());
}

TEST_F(HostFirst, OtherKeysPassOnToTheControl)
{
    ASSERT_TRUE(play("key x"));
    EXPECT_NE(control_log().find("keydown 88"), std::string::npos) << control_log();
    EXPECT_NE(std::find(host_log_.begin(), host_log_.end(), "host key 88"), host_log_.end());

    // A control that declines the mnemonic check leaves the accelerator untranslated.
    ctl_->ClearLog();
    // Ctrl+C is still an accelerator, but with S_FALSE the filter never reaches it, and the
    // control gets an ordinary key press, 67, and no command.
    ctl_->SetMnemonicAnswer(S_FALSE);
    ASSERT_TRUE(play("key ctrl+c"));
    EXPECT_EQ(control_log().find("command"), std::string::npos) << control_log();
    EXPECT_NE(control_log().find("keydown 67"), std::string::npos) << control_log();
}

TEST_F(ControlHosting, ViewDrawRecordsWhatAPaintOfTheWindowRecords)
{
    create();
    HWND ctl = control_window();
    HDC painted = platform::CreateRecordingDC(400, 300);
    HDC drawn = platform::CreateRecordingDC(400, 300);
    // A device context in wParam makes the control paint into it, so its drawing calls can be
    // recorded without the screen.
    SendMessage(ctl, WM_PAINT, reinterpret_cast<WPARAM>(painted), 0);
    RECT client{};
    GetClientRect(ctl, &client);
    const RECTL bounds{client.left, client.top, client.right, client.bottom};
    auto view = site_.control<IViewObject>();
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, drawn, &bounds, nullptr, nullptr, 0), S_OK);
    const std::string calls = platform::GetRecordedCalls(painted);
    // Two empty recordings would also be equal; finding a LineTo first shows that something was
    // drawn.
    EXPECT_NE(calls.find("LineTo"), std::string::npos) << calls;
    EXPECT_EQ(platform::GetRecordedCalls(drawn), calls);
    EXPECT_EQ(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, drawn, &bounds, nullptr, nullptr, 0),
              DV_E_DVASPECT);
    // The aspect is valid here and the target device context is null, so this error is about the
    // argument and not the aspect.
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &bounds, nullptr, nullptr, 0),
              E_INVALIDARG);
    DeleteDC(painted);
    DeleteDC(drawn);

    // The window on screen shows what Draw draws into a bitmap.
    InvalidateRect(ctl, nullptr, TRUE);
    const QImage shot = platform::ui::screenshot(ctl);
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(400, 300, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, mem, &bounds, nullptr, nullptr, 0), S_OK);
    // The bitmap is taken out of the device context before it is read, and must be out before
    // DeleteObject, which cannot delete a selected bitmap.
    SelectObject(mem, old);
    const auto cmp = platform::ui::compare_images(shot, *platform::BitmapImage(bmp), {}, "control_paint");
    EXPECT_TRUE(cmp.passed) << cmp.message;
    DeleteDC(mem);
    DeleteObject(bmp);
}

}  // namespace
}  // namespace ui_test
