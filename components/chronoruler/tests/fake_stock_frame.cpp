// A stand-in for the stock page library in the time scale's tests. Its frame checks what it is
// handed (caption "休日", one object that is also the context, and either the weekly page
// before the yearly one over the time scale or a weekly master's own page) and plays a user
// whose clicks change the weekly master at once, as the real pages do:
//   holiday frame, first time    marks every Wednesday and answers OK
//   holiday frame, second time   marks every Thursday and answers Cancel
//   holiday frame, after that    answers Cancel without changing anything
//   a master's own weekly page   marks every Friday and answers Cancel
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
    if (object_count != 1 || !objects || !objects[0] || objects[0] != context || !pages) return E_UNEXPECTED;
    platform::ComPtr<IWMaster> week;
    if (FAILED(context->QueryInterface(IID_IWMaster, week.put_void())) || !week) return E_UNEXPECTED;
    if (page_count == 1 && pages[0] == CLSID_WMasterProp) {
        week->put_IsHoliday(5, -1, 1);
        return S_FALSE;
    }
    if (page_count != 2 || pages[0] != CLSID_WMasterProp || pages[1] != CLSID_YMasterProp) return E_UNEXPECTED;
    LONG wednesday = 0, thursday = 0;
    week->get_IsHoliday(3, 0, &wednesday);
    week->get_IsHoliday(4, 0, &thursday);
    if (!wednesday) {
        week->put_IsHoliday(3, -1, 1);
        return S_OK;
    }
    if (!thursday) week->put_IsHoliday(4, -1, 1);
    return S_FALSE;
}
