// The project meta form's own faces: the dispatch table and property map, the fonts, the colours
// passed through to the system draw object and the calendar rows, and InitOptions, which copies
// the user's defaults.
#include "meta_form.h"

#include <platform/com/runtime.h>
#include <platform/text/format.h>

#include <presetta/ids.h>
#include <presetta/iqcaldisplay.h>
#include <presetta/iveltasystem.h>
#include <sysquote/ids.h>

#include "host_link.h"
#include "member_objects.h"

namespace templex {

using platform::ComPtr;

namespace {

constexpr CLSID kDrawObjectPage = make_guid("7598CB97-E00C-11D2-80C2-00104B115836");
// Serves both as the key handed to LoadDefault and as the prefix of a calendar set's own key: for
// calendar 12, InitOptions appends \QCalSet12 to it.
constexpr char16_t kDefaultsKey[] = u"Software\\QUELLARCorp\\Velta-X";

}  // namespace

std::span<const platform::DispMember> CVeltaMetaForm::dispatch_table(const IVeltaMetaForm*)
{
    using C = CVeltaMetaForm;
    using namespace platform;
    // The numbers are the dispatch identifiers callers bind to, and page_of_property tests them by
    // value, so renumbering a row means changing both. ItemFont keeps its row although both its
    // accessors answer E_NOTIMPL. The table is static because the returned span points into it.
    static const DispMember table[] = {
        disp_property<&C::get_ActivityFont, &C::put_ActivityFont>(1, u"ActivityFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_CalendarFont, &C::put_CalendarFont>(2, u"CalendarFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_FormFont, &C::put_FormFont>(3, u"FormFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_ItemFont, &C::put_ItemFont>(4, u"ItemFont", VT_DISPATCH, disp_font),
        disp_property<&C::get_FrameColor, &C::put_FrameColor>(5, u"FrameColor", VT_UI4, disp_color),
        disp_method<&C::InitOptions>(6, u"InitOptions"),
        disp_property<&C::get_DateLine1, &C::put_DateLine1>(7, u"DateLine1", VT_UI4, disp_color),
        disp_property<&C::get_DateLine2, &C::put_DateLine2>(8, u"DateLine2", VT_UI4, disp_color),
    };
    return table;
}

std::span<const CLSID> CVeltaMetaForm::property_pages()
{
    static const CLSID pages[] = {kDrawObjectPage,     CLSID_QCalSetProp,        CLSID_RostelFieldSetProp,
                                  CLSID_QSysquoteProp, presetta::kStockFontPage, presetta::kStockColorPage};
    return pages;
}

// Identifiers 1 to 4 are the font rows of the dispatch table and 5 is FrameColor. The date line
// colours, 7 and 8, fall through to null, so no single page is named for them.
const CLSID* CVeltaMetaForm::page_of_property(DISPID dispID)
{
    if (dispID >= 1 && dispID <= 4) return &presetta::kStockFontPage;
    if (dispID == 5) return &presetta::kStockColorPage;
    return nullptr;
}

// Answers interfaces that belong to the class face or to a held member object. The output is
// nulled before the tests, so a refused request leaves no stale pointer. The answer for a member
// follows the current state: while calset_ is null, a request for IQCalSet gives E_NOINTERFACE.
HRESULT CVeltaMetaForm::query_extra_interface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IQSysClass) {
        // The class face passes its count on to the controlling object, so this reference keeps
        // the whole meta form alive.
        class_face_.AddRef();
        *ppv = static_cast<IQSysClass*>(&class_face_);
        return S_OK;
    }
    IUnknown* member = nullptr;
    if (riid == IID_IQDrawObj)
        member = draw_obj_.get();
    else if (riid == IID_IQSysquote)
        member = sysquote_.get();
    else if (riid == IID_IQCalSet)
        member = calset_.get();
    else if (riid == IID_IRostelFieldSet)
        member = fieldset_.get();
    else
        return E_NOINTERFACE;
    return member ? member->QueryInterface(riid, ppv) : E_NOINTERFACE;
}

void CVeltaMetaForm::final_release()
{
    // Links are cut before anything is released: query_extra_interface hands the system strings
    // out, so they can outlive this object and must not keep a way back to it. The next test reads
    // host_link_ and therefore has to run before that pointer is reset.
    if (host_link_) host_link_->detach();
    if (sysquote_ && host_link_) sysquote_->SetQSysUnknown(nullptr);
    host_link_.reset();
    draw_obj_.reset();
    activity_font_.reset();
    calendar_font_.reset();
    form_font_.reset();
    sysquote_.reset();
    fieldset_.reset();
    calset_.reset();
}

// ---- fonts and colours ------------------------------------------------------------------------

HRESULT CVeltaMetaForm::read_font(const ComPtr<IFontDisp>& font, IFontDisp** out)
{
    if (!out) return E_POINTER;
    *out = font.get();
    if (*out) (*out)->AddRef();
    return S_OK;
}

// Holds a clone rather than the caller's font, so later changes to the caller's object do not
// reach the meta form. A null value, or a font that cannot be cloned, leaves the old font in place
// and still answers S_OK.
HRESULT CVeltaMetaForm::put_font(ComPtr<IFontDisp>& font, IFontDisp* value)
{
    // Every put counts as a change, even one that keeps the old font.
    dirty_ = true;
    ComPtr<IFont> source;
    if (!value || FAILED(value->QueryInterface(source.put())) || !source) return S_OK;
    ComPtr<IFont> copy;
    if (FAILED(source->Clone(copy.put())) || !copy) return S_OK;
    ComPtr<IFontDisp> face;
    if (FAILED(copy->QueryInterface(face.put())) || !face) return S_OK;
    // Reached only when the query, the clone and the query back to IFontDisp have all succeeded,
    // so the held font is replaced whole or not at all.
    font = std::move(face);
    return S_OK;
}

HRESULT CVeltaMetaForm::get_FrameColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    return draw_obj_ ? draw_obj_->get_FrameColor(pVal) : S_OK;
}

HRESULT CVeltaMetaForm::put_FrameColor(OLE_COLOR newVal)
{
    // The colour lives in the draw object alone; S_FALSE tells the caller that without one nothing
    // was stored.
    return draw_obj_ ? draw_obj_->put_FrameColor(newVal) : S_FALSE;
}

HRESULT CVeltaMetaForm::get_DateLine1(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    return calset_ ? calset_->get_DateLine1_Color(pVal) : S_OK;
}

HRESULT CVeltaMetaForm::put_DateLine1(OLE_COLOR newVal)
{
    return calset_ ? calset_->put_DateLine1_Color(newVal) : S_OK;
}

HRESULT CVeltaMetaForm::get_DateLine2(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    return calset_ ? calset_->get_DateLine2_Color(pVal) : S_OK;
}

HRESULT CVeltaMetaForm::put_DateLine2(OLE_COLOR newVal)
{
    return calset_ ? calset_->put_DateLine2_Color(newVal) : S_OK;
}

// ---- the user's defaults ----------------------------------------------------------------------

namespace {

// A clone of the system object's member of interface I; null when the system has no such face
// or the clone fails.
// The calendar identifier of the day scale's standard rows.
constexpr SHORT kDayStandardCalendar = 10;

// Clone answers a plain IUnknown, so the copy is queried again for I; a copy lacking that
// interface also comes back as null. Working on a clone keeps edits made in the meta form out of
// the system object.
template <typename I> ComPtr<I> clone_of(IUnknown* system)
{
    ComPtr<I> source;
    if (FAILED(system->QueryInterface(source.put())) || !source) return {};
    ComPtr<IUnknown> copy;
    if (FAILED(source->Clone(copy.put())) || !copy) return {};
    return copy.query<I>();
}

}  // namespace

// Fills the three parts from the given system object, or from a new one loaded from the user's key
// when the argument is null. The old parts are dropped first, so a failure in creating or loading
// the system leaves none of them; init_builtin_options serves that case.
HRESULT CVeltaMetaForm::InitOptions(IUnknown* pUnkSystem)
{
    if (sysquote_ && host_link_) sysquote_->SetQSysUnknown(nullptr);
    sysquote_.reset();
    fieldset_.reset();
    calset_.reset();

    ComPtr<IUnknown> system(pUnkSystem);
    if (!system) {
        ComPtr<IVeltaSystem> made;
        if (const HRESULT hr = create_member(CLSID_VeltaSystem, made); FAILED(hr)) return hr;
        if (const HRESULT hr = made->LoadDefault(platform::Bstr(kDefaultsKey).get()); FAILED(hr)) return hr;
        system = made;
    }

    // A system object without one of these interfaces is no error: the part concerned stays null
    // and the rest is still filled.
    sysquote_ = clone_of<IQSysquote>(system.get());
    fieldset_ = clone_of<IRostelFieldSet>(system.get());

    ComPtr<IQCalDisplay> display;
    if (SUCCEEDED(system->QueryInterface(display.put())) && display) {
        ComPtr<IQCalSet> rows;
        if (const HRESULT hr = create_member(CLSID_QCalSet, rows); FAILED(hr)) return hr;
        SHORT id = 0;
        // After the raise below, the identifier has at least two digits: 0 becomes 10 and gives
        // \QCalSet10, while 12 stays and gives \QCalSet12.
        display->get_DefaultID(&id);
        // A system that never chose a default calendar (identifier 0) has the day scale's
        // standard rows, the first calendar the calendar page offers; their key holds no rows
        // until the user edits them, and the set then reads the standard rows of its scale.
        if (id < kDayStandardCalendar) id = kDayStandardCalendar;
        const std::u16string key = kDefaultsKey + platform::format_checked(u"\\QCalSet%02d", static_cast<int>(id));
        rows->RegLoad(platform::Bstr(key).get());
        // The system's line colours are written after RegLoad, so they are the last word over what
        // the key held. Each is copied only if it could be read.
        if (auto defaults = system.query<IVeltaSystem>()) {
            OLE_COLOR color = 0;
            if (SUCCEEDED(defaults->get_DateLine1(&color))) rows->put_DateLine1_Color(color);
            if (SUCCEEDED(defaults->get_DateLine2(&color))) rows->put_DateLine2_Color(color);
        }
        calset_ = std::move(rows);
    }

    options_initialised_ = 1;
    return InitNew();
}

HRESULT CVeltaMetaForm::init_builtin_options()
{
    if (sysquote_ && host_link_) sysquote_->SetQSysUnknown(nullptr);
    sysquote_.reset();
    fieldset_.reset();
    calset_.reset();
    // The new parts are built in locals and taken together at the end, so a failure on the way
    // leaves all three members null rather than a mixture of filled and missing parts.
    ComPtr<IQSysquote> strings;
    ComPtr<IRostelFieldSet> columns;
    ComPtr<IQCalSet> rows;
    if (const HRESULT hr = create_member(CLSID_QSysquote, strings); FAILED(hr)) return hr;
    if (const HRESULT hr = AddDefaultSysquoteItems(strings.get()); FAILED(hr)) return hr;
    if (const HRESULT hr = create_member(CLSID_RostelFieldSet, columns); FAILED(hr)) return hr;
    columns->SetDefault();
    if (const HRESULT hr = create_member(CLSID_QCalSet, rows); FAILED(hr)) return hr;
    // The day scale's standard rows, as a user who never edited them has.
    const std::u16string key =
        kDefaultsKey + platform::format_checked(u"\\QCalSet%02d", static_cast<int>(kDayStandardCalendar));
    rows->RegLoad(platform::Bstr(key).get());
    sysquote_ = std::move(strings);
    fieldset_ = std::move(columns);
    calset_ = std::move(rows);
    options_initialised_ = 1;
    return InitNew();
}

// ---- the class face ---------------------------------------------------------------------------

HRESULT MetaFormClassFace::QueryInterface(REFIID riid, void** ppv)
{
    // All three IUnknown methods go to the controlling object, which gives the face the identity
    // COM requires: asking it for IUnknown yields the same pointer as asking the meta form. The
    // face has no count of its own and lives exactly as long as its owner.
    return owner_->controlling_unknown()->QueryInterface(riid, ppv);
}

ULONG MetaFormClassFace::AddRef()
{
    return owner_->controlling_unknown()->AddRef();
}

ULONG MetaFormClassFace::Release()
{
    return owner_->controlling_unknown()->Release();
}

}  // namespace templex
