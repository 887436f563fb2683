#include "picture_page.h"

#include <platform/ui.h>
#include <platform/ui/service.h>

#include "common_dialogs.h"
#include "draw_util.h"
#include "property_scan.h"
#include "stockpage_strings.h"

namespace stockpage {

using namespace platform::ui;
using platform::ComPtr;

namespace {

// HIMETRIC units per preview pixel of the turned bitmap.
constexpr LONG kHimetricPerPixel = 27;

DialogTemplate picture_template()
{
    DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.controls = {
        control(PicturePage::kPreview, ControlKind::Button, 7, 7, 170, 171, {}, BS_OWNERDRAW),
        control(PicturePage::kBrowse, ControlKind::Button, 186, 7, 60, 14, text::kBrowse, WS_TABSTOP),
        control(PicturePage::kTurnLeft, ControlKind::Button, 186, 26, 40, 14, text::kTurnLeft, WS_TABSTOP),
        control(PicturePage::kTurnRight, ControlKind::Button, 230, 26, 40, 14, text::kTurnRight, WS_TABSTOP),
    };
    t.controls[2].hidden = true;
    t.controls[3].hidden = true;
    return t;
}

}  // namespace

bool draw_picture_preview(HDC dc, const RECT& frame, IPictureDisp* picture_disp)
{
    if (!picture_disp) return false;
    auto picture = ComPtr<IPictureDisp>(picture_disp).query<IPicture>();
    if (!picture) return false;
    SHORT type = PICTYPE_NONE;
    picture->get_Type(&type);
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);

    if (type == PICTYPE_BITMAP) {
        OLE_HANDLE handle = 0;
        picture->get_Handle(&handle);
        HBITMAP bitmap = platform::picture_bitmap(handle);
        BITMAP info{};
        if (bitmap && GetObjectW(bitmap, sizeof info, &info) && info.bmWidth > 0 && info.bmWidth == info.bmHeight) {
            const platform::GdiOwner<HDC> source(CreateCompatibleDC(dc));
            const platform::GdiSelection selected(source.get(), bitmap);
            // A quarter turn clockwise: the source's top-left lands at the frame's top-right,
            // its top-right at the bottom-right and its bottom-left at the top-left.
            const POINT corners[3] = {{frame.right, frame.top}, {frame.right, frame.bottom}, {frame.left, frame.top}};
            PlgBlt(dc, corners, source.get(), 0, 0, width / kHimetricPerPixel, height / kHimetricPerPixel, nullptr, 0,
                   0);
            return true;
        }
    }
    picture->Render(dc, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, 0, height, width,
                    -height, nullptr);
    return false;
}

PicturePage::PicturePage() : PropertyPageImpl(picture_template(), text::kPictureTitle, text::kPictureDoc) {}

HRESULT PicturePage::OnHelp(LPCOLESTR help_dir)
{
    // The page's help document, in the help folder the caller names, else the suite's manual;
    // the desktop opens it as it opens the frame's help pages.
    std::u16string address = text::kPictureHelpAddress;
    if (help_dir && *help_dir) {
        std::u16string dir(help_dir);
        const bool has_scheme = dir.find(u"://") != std::u16string::npos;
        if (!dir.ends_with(u'/')) dir += u'/';
        address = (has_scheme ? u"" : u"file://") + dir + text::kPictureHelpFile;
    }
    return platform::ui::service().open_address(address) ? S_OK : E_FAIL;
}

BOOL PicturePage::OnInitDialog()
{
    picture_ = nullptr;
    if (const auto disp = first_dispatch(objects())) {
        VARIANT value;
        VariantInit(&value);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        if (SUCCEEDED(disp->Invoke(DISPID_PICTURE, IID_NULL, kSystemDefaultLcid, DISPATCH_PROPERTYGET, &none, &value,
                                   nullptr, nullptr)) &&
            (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) && value.punkVal)
            value.punkVal->QueryInterface(IID_IPictureDisp, picture_.put_void());
        VariantClear(&value);
    }
    return TRUE;
}

bool PicturePage::OnCommand(WORD id, WORD code, HWND control)
{
    if (id == kBrowse && code == BN_CLICKED) {
        browse();
        return true;
    }
    if ((id == kTurnLeft || id == kTurnRight) && code == BN_CLICKED) return true;
    return PropertyPageImpl::OnCommand(id, code, control);
}

void PicturePage::browse()
{
    std::u16string path;
    if (!choose_open_file(hwnd(), OpenFileRequest{text::kPictureFilter, u"bmp"}, path)) return;
    ComPtr<IPictureDisp> loaded;
    if (FAILED(load_picture_file(path, loaded.put())) || !loaded) return;
    picture_ = loaded;
    InvalidateRect(GetDlgItem(kPreview), nullptr, TRUE);
    SetDirty(true);
}

bool PicturePage::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (id != kPreview || !dis) return false;
    draw_preview(dis);
    return true;
}

void PicturePage::draw_preview(DRAWITEMSTRUCT* dis)
{
    const RECT& r = dis->rcItem;
    fill_solid(dis->hDC, r, RGB(0xFF, 0xFF, 0xFF));
    frame_black(dis->hDC, r);
    if (picture_) {
        draw_picture_preview(dis->hDC, r, picture_.get());
        return;
    }
    const platform::GdiSelection pen(dis->hDC, GetStockObject(BLACK_PEN));
    MoveToEx(dis->hDC, r.left, r.top, nullptr);
    LineTo(dis->hDC, r.right - 1, r.bottom - 1);
    MoveToEx(dis->hDC, r.right - 1, r.top, nullptr);
    LineTo(dis->hDC, r.left, r.bottom - 1);
}

HRESULT PicturePage::Apply()
{
    if (!IsDirty()) return S_OK;
    const HRESULT hr = OnApply();
    if (hr != S_OK) return hr;
    // Clear the dirty state with the site detached so that no status change is reported.
    const ComPtr<IPropertyPageSite> site = ComPtr<IPropertyPageSite>::borrow(this->site());
    page_set_site(nullptr);
    SetDirty(false);
    page_set_site(site.get());
    return S_OK;
}

HRESULT PicturePage::OnApply()
{
    const auto disp = first_dispatch(objects());
    if (!disp) return S_OK;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    value.pdispVal = picture_.get();
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    if (FAILED(disp->Invoke(DISPID_PICTURE, IID_NULL, kSystemDefaultLcid, DISPATCH_PROPERTYPUTREF, &params, nullptr,
                            nullptr, nullptr)))
        disp->Invoke(DISPID_PICTURE, IID_NULL, kSystemDefaultLcid, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                     nullptr);
    return S_OK;
}

}  // namespace stockpage
