// The system object's property frames and the creation of a new project from the defaults.
#include <common/json_helpers.h>
#include <common/object_json.h>
#include <common/stock_frame.h>
#include <common/text_convert.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <nlohmann/json.hpp>

#include <array>
#include <spanset/ids.h>
#include <sysquote/ids.h>

#include "cal_display.h"
#include "cal_set.h"
#include "presetta_strings.h"
#include "registry_values.h"
#include "system_frames.h"
#include "velta_system.h"

namespace presetta {

namespace {

using Json = nlohmann::json;

// The project document and its own face. The document is dual: its set-up from the defaults is
// called by name through its dispatch face.
constexpr CLSID kPlanworkDocument = make_guid("85867894-2870-11D3-A535-00104B115836");
constexpr IID kPlanworkFace = make_guid("85867893-2870-11D3-A535-00104B115836");

// The colour page of the defaults frame, which this library's own headers do not declare.
constexpr CLSID kStockColourPage = make_guid("5D196C19-5CC5-465E-BD67-21247C98D5FD");

struct ColourLabel {
    std::u16string_view key;
    std::u16string_view alias;
};
constexpr std::array<ColourLabel, 9> kColourLabels = {{
    {u"Holiday", u"休日"},
    {u"DateLine1", u"日付線１"},
    {u"DateLine2", u"日付線２"},
    {u"ItemArea", u"項目域"},
    {u"CalendarArea", u"カレンダー域"},
    {u"LineColor", u"作業線"},
    {u"BarFore", u"バー塗潰"},
    {u"BarBack", u"バー下地"},
    {u"BarShadow", u"バー影"},
}};

// GetActiveWindow sees only windows of the calling thread, so the result can still be null when
// that thread has none.
HWND owner_or_active(HWND hWnd)
{
    return hWnd ? hWnd : GetActiveWindow();
}

// Calls the document's InitOption by name with the system object as its one argument, and turns an
// exception raised in the call into a plain failure code.
HRESULT invoke_init_option(IUnknown* document, IUnknown* system)
{
    platform::ComPtr<IDispatch> face;
    HRESULT hr = document->QueryInterface(IID_IDispatch, face.put_void());
    if (FAILED(hr)) return hr;
    if (!face) return E_NOINTERFACE;
    DISPID id = 0;
    hr = platform::dispatch_get_id(face.get(), u"InitOption", &id);
    if (FAILED(hr)) return hr;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_UNKNOWN;
    // The pointer is borrowed: no reference is added, and arg is therefore not cleared afterwards.
    // The caller has to keep the system object alive during the call.
    arg.punkVal = system;
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO failure{};
    hr = face->Invoke(id, IID_NULL, 0x0400, DISPATCH_METHOD, &params, &result, &failure, nullptr);
    VariantClear(&result);
    // The three strings belong to the caller once the call has raised an exception. The server may
    // leave scode at 0, so E_FAIL stands in then; otherwise the failure would look like success to
    // CreateNewProject.
    if (hr == DISP_E_EXCEPTION) {
        SysFreeString(failure.bstrSource);
        SysFreeString(failure.bstrDescription);
        SysFreeString(failure.bstrHelpFile);
        return FAILED(failure.scode) ? failure.scode : E_FAIL;
    }
    return hr;
}

}  // namespace

std::optional<std::u16string> colour_alias_list()
{
    // An exception must not leave through the COM method that calls this. An empty result makes
    // ShowProperty open the frame without the aliases.
    try {
        Json list;
        for (const auto& label : kColourLabels)
            common::MakeKeyAliasArray(label.key, label.alias, list);
        return common::Utf8ToU16(list.dump());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Json snapshot_calendar_sets()
{
    // Reads the calendar sets from the registry into an array, loading one after another into a
    // single set object. If the objects cannot be made the array stays empty, and restoring it
    // changes nothing.
    Json sets = Json::array();
    platform::ComPtr<IQCalSet> set;
    platform::ComPtr<IQCalDisplay> display;
    if (FAILED(CQCalSet::create_instance(nullptr, IID_IQCalSet, set.put_void())) || !set ||
        FAILED(CQCalDisplay::create_instance(nullptr, IID_IQCalDisplay, display.put_void())) || !display)
        return sets;
    display->LoadDefault(platform::Bstr(kProgramKeyName).get());
    auto append = [&](SHORT id) {
        set->RegLoad(platform::Bstr(reg::calendar_key(id)).get());
        Json one = common::JsonFromSubObject(set.get());
        // The ID can only be added to an object, so anything else is replaced by an empty one
        // first.
        if (!one.is_object()) one = Json::object();
        one["calID"] = id;
        sets.push_back(std::move(one));
    };
    for (SHORT mode = 1; mode <= 7; ++mode) {
        // Each mode has a base set with the ID mode * 10, taken whether or not the display lists
        // anything: mode 3 gives 30, followed by the IDs listed for that mode.
        append(static_cast<SHORT>(mode * 10));
        SHORT count = 0;
        display->get_Count(mode, &count);
        // The index starts at 1. A count that could not be read stays 0, which leaves just the
        // base set of the mode.
        for (SHORT j = 1; j <= count; ++j) {
            SHORT id = 0;
            if (SUCCEEDED(display->get_CalID(mode, j, &id))) append(id);
        }
    }
    return sets;
}

void restore_calendar_sets(const Json& sets)
{
    if (!sets.is_array()) return;
    platform::ComPtr<IQCalSet> set;
    if (FAILED(CQCalSet::create_instance(nullptr, IID_IQCalSet, set.put_void())) || !set) return;
    for (Json one : sets) {
        // The ID stored with the set picks the registry key, so each set goes back under the key
        // that snapshot_calendar_sets read it from.
        const int id = common::JsonGetInt(one, "calID", 0);
        common::SubObjectFromJson(set.get(), one);
        set->RegSave(platform::Bstr(reg::calendar_key(id)).get());
    }
}

HRESULT CVeltaSystem::ShowProperty(HWND hWnd)
{
    hWnd = owner_or_active(hWnd);
    // The defaults document stays open while the pages may read it.
    platform::ComPtr<IUnknown> document;
    // The result is not checked: the frame opens even when there is no document.
    get_DefaultXml(document.put());

    // The pages work on this object itself, so a cancel needs a copy to go back to. The calendar
    // sets are copied apart because they live in the registry and are not in json_value.
    Json system_before, sets_before;
    const HRESULT taken = common::JsonGuard([&] {
        system_before = json_value();
        sets_before = snapshot_calendar_sets();
        return S_OK;
    });
    // Without a complete copy a cancel could not be undone, so the frame is not shown at all.
    if (FAILED(taken)) return taken;

    const auto colours = colour_alias_list();
    static const CLSID pages[] = {CLSID_VeltaSysNew,        CLSID_TablonNew,     CLSID_VeltaSysLayer2, CLSID_QCalDispProp,
                                  CLSID_RostelFieldSetProp, CLSID_QSysquoteProp, kStockColourPage,   kFramedFontPage};
    IUnknown* objects[] = {static_cast<IVeltaSystem*>(this)};
    const std::u16string caption(strings::kSystemCaption);
    const HRESULT hr =
        common::ShowStockPropertyFrame(hWnd, caption.c_str(), objects, 1, pages, static_cast<ULONG>(std::size(pages)),
                                       nullptr, colours ? colours->c_str() : nullptr, nullptr);
    // S_FALSE is the cancelled frame. The two steps have guards of their own, so that a failure in
    // the first does not keep the calendar sets from being restored. The caller still gets
    // S_FALSE.
    if (hr == S_FALSE) {
        common::JsonGuard([&] { return read_json(system_before) ? S_OK : E_FAIL; });
        common::JsonGuard([&] {
            restore_calendar_sets(sets_before);
            return S_OK;
        });
    }
    return hr;
}

HRESULT CVeltaSystem::ShowNewProjectDialog(HWND hWnd)
{
    if (template_) template_->Init();
    hWnd = owner_or_active(hWnd);
    static const CLSID pages[] = {CLSID_ProjNewProp, CLSID_VeltaSysNew, CLSID_TablonNew};
    IUnknown* objects[] = {controlling_unknown()};
    const std::u16string caption(strings::kNewProjectCaption);
    const HRESULT hr = common::ShowStockPropertyFrame(hWnd, caption.c_str(), objects, 1, pages,
                                                      static_cast<ULONG>(std::size(pages)), nullptr);
    // The owner may be null or may have been closed while the dialog was up, so it is tested
    // before it gets the focus back.
    if (IsWindow(hWnd)) SetFocus(hWnd);
    // A cancel and a failure both come back as S_FALSE. Nothing is rolled back here, unlike in
    // ShowProperty.
    return hr == S_OK ? S_OK : S_FALSE;
}

HRESULT CVeltaSystem::CreateNewProject(HWND hWnd, IUnknown** ppDoc)
{
    if (!ppDoc) return E_POINTER;
    *ppDoc = nullptr;
    // The defaults are loaded before the dialog so that its pages start from the file, and what
    // the user applies there reaches the project through InitOption. Values held but not saved
    // before this call are replaced by the load.
    HRESULT hr = LoadDefault(platform::Bstr(kProgramKeyName).get());
    if (FAILED(hr)) return hr;
    // A cancelled dialog still makes a project, from the defaults as they are.
    ShowNewProjectDialog(hWnd);
    platform::ComPtr<IUnknown> document;
    hr = CoCreateInstance(kPlanworkDocument, nullptr, CLSCTX_INPROC_SERVER, kPlanworkFace, document.put_void());
    if (FAILED(hr)) return hr;
    if (!document) return E_NOINTERFACE;
    hr = invoke_init_option(document.get(), controlling_unknown());
    if (FAILED(hr)) return hr;
    // The caller gets a reference of its own, while the local one ends with this method. On the
    // failures above the new document is released and the output stays null.
    return document->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppDoc));
}

}  // namespace presetta
