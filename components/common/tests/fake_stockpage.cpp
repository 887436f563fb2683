// A stand-in for the stock page library: its frame checks what it was handed and answers
// S_FALSE (Cancel) when the arguments came through as sent, S_OK (OK) when alias lists came too. It asks the context
// object for the second page's identifier so the caller can see that context and pages arrived.
#include <common/stock_frame.h>

#include <string_view>

extern "C" __attribute__((visibility("default"))) HRESULT
QStd64PropertyFrame(HWND owner, LPCOLESTR caption, ULONG object_count, IUnknown** objects, ULONG page_count,
                    const CLSID* pages, IUnknown* context, LPCOLESTR colors, LPCOLESTR fonts)
{
    if (owner || !caption || std::u16string_view(caption) != u"時間軸") return E_UNEXPECTED;
    const bool aliases = colors && fonts;
    if (aliases && (std::u16string_view(colors) != u"[c]" || std::u16string_view(fonts) != u"[f]")) return E_UNEXPECTED;
    if (!aliases && (colors || fonts)) return E_UNEXPECTED;
    if (object_count != 1 || !objects || !objects[0] || page_count != 2 || !pages || !context) return E_UNEXPECTED;
    void* unused = nullptr;
    context->QueryInterface(pages[1], &unused);
    return aliases ? S_OK : S_FALSE;
}
