// A stand-in for the stock page library in the time scale's tests. Its frame checks what the
// time scale hands it (caption, the time scale as the only object and as the context, the
// weekly page before the yearly one) and plays a user: the first time it marks every Wednesday
// in the weekly master and answers OK, after that it answers Cancel without changing anything.
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>

#include <calrest/calrest.h>
#include <string_view>

extern "C" __attribute__((visibility("default"))) HRESULT QStd64PropertyFrame(HWND, LPCOLESTR caption,
                                                                              ULONG object_count, IUnknown** objects,
                                                                              ULONG page_count, const CLSID* pages,
                                                                              IUnknown* context, LPCOLESTR, LPCOLESTR)
{
    if (!caption || std::u16string_view(caption) != u"休日") return E_UNEXPECTED;
    if (object_count != 1 || !objects || !objects[0] || objects[0] != context) return E_UNEXPECTED;
    if (page_count != 2 || !pages || pages[0] != CLSID_WMasterProp || pages[1] != CLSID_YMasterProp)
        return E_UNEXPECTED;
    platform::ComPtr<IWMaster> week;
    if (FAILED(context->QueryInterface(IID_IWMaster, week.put_void())) || !week) return E_UNEXPECTED;
    LONG wednesday = 0;
    week->get_IsHoliday(3, 0, &wednesday);
    if (wednesday) return S_FALSE;
    week->put_IsHoliday(3, -1, 1);
    return S_OK;
}
