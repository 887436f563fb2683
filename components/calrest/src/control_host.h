#pragma once
// Hosting the library's editor controls in its dialogs and pages.
//
// A HostedControl makes a site window with the control's id at a rectangle of its parent and
// creates the control in it by class identifier; only the library's own controls are hosted.
// The site hands the control the container's background colour (the dialog face) as its
// ambient background colour. hosted_control() answers the control of such a site window, so
// that a dialog finds a control through the window that carries its id.
#include <platform/com/color.h>
#include <platform/com/com_ptr.h>
#include <platform/ui/control_site.h>
#include <platform/ui/types.h>
#include <platform/ui/window.h>

namespace calrest {

// The ambient background colour, as the library's hosts hand it to the library's controls.
PLATFORM_INTERFACE(IAmbientBackColor, IUnknown, "70EAEF82-C650-478E-B18A-E59C70702BA1")
{
    // The container's background colour is now `color`; the control repaints in it.
    virtual HRESULT STDMETHODCALLTYPE OnAmbientBackColor(OLE_COLOR color) = 0;
};

class HostedControl {
public:
    HostedControl() = default;
    ~HostedControl();
    HostedControl(const HostedControl&) = delete;
    HostedControl& operator=(const HostedControl&) = delete;

    // Creates control `clsid` in a site window with id `id` at `rect` (pixels) of `parent`,
    // disabled when asked. E_ACCESSDENIED for a class that is not one of the library's
    // controls.
    HRESULT create(HWND parent, REFCLSID clsid, int id, const RECT& rect, bool disabled = false);
    // The site window (null before create and after destroy).
    HWND hwnd() const { return window_.hwnd(); }
    void destroy();

private:
    platform::ui::ControlWindow window_;
};

// The control in a site window made by a HostedControl; null for any other window.
platform::ComPtr<IUnknown> hosted_control(HWND site);

// The control in the site window that carries `id` in `dialog`, asked for face I.
template <typename I> platform::ComPtr<I> hosted_control_face(HWND dialog, int id)
{
    platform::ComPtr<I> face;
    if (auto control = hosted_control(GetDlgItem(dialog, id))) control->QueryInterface(uuidof<I>(), face.put_void());
    return face;
}

}  // namespace calrest
