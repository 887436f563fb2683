/*
 * Holds the defaults that new forms start from: display switches, paper size, form font, data
 * source and master names, and a list of guide lines. Callers read and set them through the
 * interface or the dispatch table, or edit them in the property sheet. The switches can also be
 * copied from or to a form view's ITablonImpl. The stream form carries just the font, and Clone
 * builds its copy through that stream. Guide lines sit both in an indexed list and in the object's
 * enumeration, which have to change together.
 */
#include "tablon_system.h"

#include <common/stock_frame.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/storage/ole_persist.h>
#include <platform/ui/service.h>

#include <penline/ids.h>
#include <tablonpreset/itablonimpl.h>

namespace tablonpreset {

// Each row ties two names of a setting to its field and default value. The first name is also the
// one automation uses; the defaults switch all six displays on.
const std::array<CTablonSystem::Value, 8> CTablonSystem::kValues{{
    {u"Full", "is_full", &CTablonSystem::full_, 1},
    {u"Grid", "is_grid", &CTablonSystem::grid_, 1},
    {u"PrinterOffset", "is_prtOffset", &CTablonSystem::printer_offset_, 1},
    {u"CenterLine", "is_center", &CTablonSystem::center_line_, 1},
    {u"CursorPosition", "is_cursorPos", &CTablonSystem::cursor_position_, 1},
    {u"MultiPaper", "is_multiPaper", &CTablonSystem::multi_paper_, 1},
    {u"PaperWidth", "paperWidth", &CTablonSystem::paper_width_, kDefaultPaperWidth},
    {u"PaperHeight", "paperHeight", &CTablonSystem::paper_height_, kDefaultPaperHeight},
}};

CTablonSystem::CTablonSystem() : events_(static_cast<IConnectionPointContainer*>(this), IID__ITablonSystemEvents) {}

// The ids are what automation clients bind to, so they must not be renumbered. QLines has a getter
// only, matching put_QLines, and the cast on Clone picks the overload that returns a plain
// IUnknown.
std::span<const platform::DispMember> CTablonSystem::dispatch_table(const ITablonSystem*)
{
    using C = CTablonSystem;
    using namespace platform;
    static const DispMember table[] = {
        disp_method<&C::disp_ShowProperty>(1, u"ShowProperty"),
        disp_property<&C::get_Full, &C::put_Full>(2, u"Full", VT_I4),
        disp_property<&C::get_Grid, &C::put_Grid>(3, u"Grid", VT_I4),
        disp_property<&C::get_PrinterOffset, &C::put_PrinterOffset>(4, u"PrinterOffset", VT_I4),
        disp_property<&C::get_CenterLine, &C::put_CenterLine>(5, u"CenterLine", VT_I4),
        disp_property<&C::get_MultiPaper, &C::put_MultiPaper>(6, u"MultiPaper", VT_I4),
        disp_property<&C::get_PaperWidth, &C::put_PaperWidth>(7, u"PaperWidth", VT_I4),
        disp_property<&C::get_PaperHeight, &C::put_PaperHeight>(8, u"PaperHeight", VT_I4),
        disp_property<&C::get_FormFont, &C::put_FormFont>(9, u"FormFont", VT_DISPATCH, disp_font),
        disp_property_get<&C::get_QLines>(10, u"QLines", VT_UNKNOWN),
        disp_method<&C::LoadDefault>(11, u"LoadDefault"),
        disp_method<&C::SaveDefault>(12, u"SaveDefault"),
        disp_property<&C::get_CursorPosition, &C::put_CursorPosition>(13, u"CursorPosition", VT_I4),
        disp_property<&C::get_FormDataSource, &C::put_FormDataSource>(14, u"FormDataSource", VT_BSTR),
        disp_property<&C::get_FormMasterName, &C::put_FormMasterName>(15, u"FormMasterName", VT_BSTR),
        disp_property<&C::get_MasterType, &C::put_MasterType>(16, u"MasterType", VT_I2),
        // SetFilter (17) takes a record pointer, which automation cannot carry.
        disp_method<&C::SetFormImpl>(18, u"SetFormImpl"),
        disp_method<&C::GetFormImpl>(19, u"GetFormImpl"),
        disp_method<&C::disp_LoadDefaultFromKey>(20, u"LoadDefaultFromKey"),
        disp_method<&C::disp_SaveDefaultFromKey>(21, u"SaveDefaultFromKey"),
        disp_method<&C::LoadDefaultFromXml>(22, u"LoadDefaultFromXml"),
        disp_method<&C::SaveDefaultFromXml>(23, u"SaveDefaultFromXml"),
        disp_method<static_cast<HRESULT (C::*)(IUnknown**)>(&C::Clone)>(24, u"Clone", VT_UNKNOWN),
    };
    return table;
}

// Accepts 100 to 32000, both included; the property page writes tenths of a millimetre here. -1
// turns into 4294967295 and is refused, and a refused size leaves the field alone.
HRESULT CTablonSystem::put_paper(LONG& value, LONG newVal)
{
    // Compared unsigned, so negative sizes are refused as well.
    const auto v = static_cast<ULONG>(newVal);
    if (v < 100 || v > 32000) return E_INVALIDARG;
    value = newVal;
    return S_OK;
}

HRESULT CTablonSystem::get_FormFont(IFontDisp** pVal)
{
    return font_.copy_to(pVal);
}

HRESULT CTablonSystem::put_FormFont(IFontDisp* newVal)
{
    platform::ComPtr<IFont> font;
    if (newVal && SUCCEEDED(newVal->QueryInterface(font.put())) && font) {
        // A clone is kept, so later changes the caller makes to its own font object do not reach
        // these defaults.
        platform::ComPtr<IFont> clone;
        platform::ComPtr<IFontDisp> kept;
        if (SUCCEEDED(font->Clone(clone.put())) && clone) clone->QueryInterface(kept.put());
        font_ = kept;
    }
    // Set even when null or an object without IFont was passed, in which case the old font stays.
    dirty_ = true;
    return S_OK;
}

// The borrowed pointer lasts as long as the list holds the line; a caller that needs it longer
// must take a reference, as the property page does through QueryInterface.
HRESULT CTablonSystem::get_QLines(SHORT nIndex, IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= lines_.size()) return E_INVALIDARG;
    // Lent without a reference: callers use it and do not release it.
    *pVal = lines_[static_cast<std::size_t>(nIndex)].get();
    return S_OK;
}

// Lines are not replaced by index; a caller changes the object it got from get_QLines.
HRESULT CTablonSystem::put_QLines(SHORT, IUnknown*)
{
    return E_NOTIMPL;
}

namespace {

// The caller receives a string of its own to free. A null result is reported as lack of memory.
HRESULT get_text(const std::u16string& text, BSTR* out)
{
    if (!out) return E_POINTER;
    *out = platform::bstr_from(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT CTablonSystem::get_FormDataSource(BSTR* pVal)
{
    return get_text(form_data_source_, pVal);
}
// The text is not part of what save_stream writes, so the object is not marked dirty.
HRESULT CTablonSystem::put_FormDataSource(BSTR newVal)
{
    form_data_source_ = platform::bstr_view(newVal);
    return S_OK;
}
HRESULT CTablonSystem::get_FormMasterName(BSTR* pVal)
{
    return get_text(form_master_name_, pVal);
}
HRESULT CTablonSystem::put_FormMasterName(BSTR newVal)
{
    form_master_name_ = platform::bstr_view(newVal);
    return S_OK;
}

HRESULT CTablonSystem::SetFilter(SHORT, void*)
{
    return S_OK;
}

namespace {

// The six switches in the order both copies take them.
using ImplGet = HRESULT (ITablonImpl::*)(LONG*);
using ImplPut = HRESULT (ITablonImpl::*)(LONG);
struct ImplSwitch {
    ImplGet get;
    ImplPut put;
};
// Both copies pair this table with a field array by position, so a row moved here must move in
// both arrays too. At index 2, for example, all three hold CenterLine.
constexpr ImplSwitch kImplSwitches[] = {
    {&ITablonImpl::get_Full, &ITablonImpl::put_Full},
    {&ITablonImpl::get_Grid, &ITablonImpl::put_Grid},
    {&ITablonImpl::get_CenterLine, &ITablonImpl::put_CenterLine},
    {&ITablonImpl::get_CursorPosition, &ITablonImpl::put_CursorPosition},
    {&ITablonImpl::get_PrinterOffset, &ITablonImpl::put_PrinterOffset},
    {&ITablonImpl::get_MultiPaper, &ITablonImpl::put_MultiPaper},
};

}  // namespace

// Takes the switches over from a form view. An object that is not an ITablonImpl is accepted and
// changes nothing. Zoom and grid spacing stay behind, having no field here.
HRESULT CTablonSystem::SetFormImpl(IUnknown* pUnk)
{
    if (!pUnk) return E_INVALIDARG;
    platform::ComPtr<ITablonImpl> impl;
    if (FAILED(pUnk->QueryInterface(impl.put())) || !impl) return S_OK;
    LONG* fields[] = {&full_, &grid_, &center_line_, &cursor_position_, &printer_offset_, &multi_paper_};
    for (std::size_t i = 0; i < std::size(kImplSwitches); ++i)
        (impl.get()->*kImplSwitches[i].get)(fields[i]);
    return S_OK;
}

// The opposite direction: writes these switches into a form view. CTablonImpl's setters do not
// notify, so the caller still has to call NotifyChanged for the view's sinks to learn of it.
HRESULT CTablonSystem::GetFormImpl(IUnknown* pUnk)
{
    if (!pUnk) return E_INVALIDARG;
    platform::ComPtr<ITablonImpl> impl;
    if (FAILED(pUnk->QueryInterface(impl.put())) || !impl) return S_OK;
    const LONG fields[] = {full_, grid_, center_line_, cursor_position_, printer_offset_, multi_paper_};
    for (std::size_t i = 0; i < std::size(kImplSwitches); ++i)
        (impl.get()->*kImplSwitches[i].put)(fields[i]);
    return S_OK;
}

// ---- lines -----------------------------------------------------------------------------------

HRESULT CTablonSystem::add_line(SHORT style, SHORT width, OLE_COLOR color)
{
    platform::ComPtr<IQLine> line;
    HRESULT hr = CoCreateInstance(CLSID_QLine, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine, line.put_void());
    if (SUCCEEDED(hr) && !line) hr = E_NOINTERFACE;
    if (SUCCEEDED(hr)) hr = line->SetProperty(style, width, color);
    // Leaving here, before anything is stored, keeps the list and the enumeration in step when a
    // line cannot be made or set up.
    if (FAILED(hr)) return hr;
    // The enumeration has to get the pointer first, because the move on the next line empties it.
    enum_add_object(0, line.get());
    lines_.push_back(std::move(line));
    Reset();
    return S_OK;
}

// Both holders are emptied together, so that index and enumeration agree. Pointers lent by
// get_QLines must not be used after this unless the caller took a reference.
void CTablonSystem::clear_lines()
{
    lines_.clear();
    enum_clear();
}

// ---- property sheet, copies, stream ----------------------------------------------------------

HRESULT CTablonSystem::ShowProperty(HWND hWnd, BSTR bstrTitle)
{
    const HWND owner = hWnd ? hWnd : GetActiveWindow();
    // Holds a reference while the sheet is up, so the object outlives a caller that lets go of it
    // meanwhile.
    platform::ComPtr<ITablonSystem> self(static_cast<ITablonSystem*>(this));
    IUnknown* objects[] = {self.get()};
    // One object serves both pages: the first edits switches, paper and lines, the second the
    // font.
    const CLSID pages[] = {CLSID_TablonSysProp, CLSID_QStd64FontProp};
    return common::ShowStockPropertyFrame(owner, bstrTitle, objects, 1, pages, 2, self.get());
}

// Automation has no window handle type, so the handle travels as a 64-bit number and is cut to
// pointer size here.
HRESULT CTablonSystem::disp_ShowProperty(LONGLONG hWnd, BSTR bstrTitle)
{
    return ShowProperty(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)), bstrTitle);
}

namespace {

constexpr DWORD kMapVersion = 0x300;
// A stored form font may only be the standard font.
constexpr CLSID kFontClasses[] = {CLSID_StdFont};

}  // namespace

// Writes a property map with a single entry, the font. Switches, paper size and texts do not
// travel in it. The dirty mark is cleared only after a successful write.
HRESULT CTablonSystem::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    const platform::Variant font(static_cast<IDispatch*>(font_.get()));
    const HRESULT hr = platform::write_property_map(pStm, kMapVersion, std::span<const VARIANT>(font.ptr(), 1));
    if (SUCCEEDED(hr) && fClearDirty) dirty_ = false;
    return hr;
}

HRESULT CTablonSystem::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    VARIANT entry;
    VariantInit(&entry);
    DWORD version = 0;
    HRESULT hr = platform::read_property_map(pStm, kMapVersion, std::span<VARIANT>(&entry, 1), &version, kFontClasses);
    // Ownership is taken before the result is checked, so whatever the entry holds is released on
    // the failure path as well.
    platform::Variant held = platform::Variant::adopt(entry);
    if (FAILED(hr)) return hr;
    platform::ComPtr<IFontDisp> font;
    // Both variant types keep an interface pointer in the same place, so one query serves them. An
    // entry without an object passes an empty font on.
    if ((held.vt() == VT_DISPATCH || held.vt() == VT_UNKNOWN) && held.get().punkVal)
        held.get().punkVal->QueryInterface(font.put());
    set_font(std::move(font));
    dirty_ = false;
    return S_OK;
}

// Copies by saving into a memory stream and loading a new object from it, so a value that
// save_stream leaves out does not reach the copy this way.
HRESULT CTablonSystem::Clone(IUnknown** ppCloneUnk)
{
    if (!ppCloneUnk) return E_INVALIDARG;
    *ppCloneUnk = nullptr;
    platform::ComPtr<IPersistStreamInit> copy;
    HRESULT hr = create_instance(nullptr, IID_IPersistStreamInit, copy.put_void());
    platform::ComPtr<IStream> stream;
    if (SUCCEEDED(hr)) hr = platform::create_memory_stream(nullptr, 0, stream.put());
    if (SUCCEEDED(hr)) hr = Save(stream.get(), TRUE);
    LARGE_INTEGER start{};
    // Saving leaves the position at the end; without going back to the start, Load would find
    // nothing to read.
    if (SUCCEEDED(hr)) hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr)) hr = copy->Load(stream.get());
    if (FAILED(hr)) return hr;
    // The query gives the caller its own reference; the local one is released on return.
    return copy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppCloneUnk));
}

}  // namespace tablonpreset
