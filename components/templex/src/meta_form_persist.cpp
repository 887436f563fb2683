// The meta form's stream and JSON forms and its requests. Every load reads into new members and
// takes them only when the whole form has been read: a refused stream or text leaves the meta
// form as it was.
#include <common/json_forms.h>
#include <common/object_json.h>
#include <common/stream_io.h>
#include <platform/com/memory.h>
#include <platform/com/variant.h>
#include <platform/storage/font.h>
#include <platform/storage/ole_persist.h>

#include <presetta/ids.h>
#include <sysquote/ids.h>
#include <sysquote/isysquoteitem.h>

#include "host_link.h"
#include "member_objects.h"
#include "meta_form.h"
#include "templex_strings.h"

namespace templex {

using common::Json;
using platform::ComPtr;

// ---- the default system strings ---------------------------------------------------------------

HRESULT AddDefaultSysquoteItems(IQSysquote* sysquote)
{
    if (!sysquote) return E_POINTER;
    // The count is read once and not raised as rows are added, so each row's condition is judged
    // against the table as it was read. With 3 items present, a row whose `below` is 5 is added
    // and one whose `below` is 3 is skipped.
    SHORT count = 0;
    if (const HRESULT hr = sysquote->get_Count(&count); FAILED(hr)) return hr;
    for (const auto& row : strings::kDefaultItems) {
        if (count >= row.below) continue;
        ComPtr<ISysquoteItem> item;
        // A failure here or in Add leaves the rows added so far in the table. load_stream and
        // init_builtin_options work on a table not yet taken over, so they drop it whole.
        if (const HRESULT hr = create_member(CLSID_SysquoteItem, item); FAILED(hr)) return hr;
        item->put_ID(row.id);
        item->put_Name(platform::Bstr(row.name).get());
        item->put_Format(platform::Bstr(row.format).get());
        item->put_SysID(row.sys_id);
        item->put_Visible(1);
        item->put_Data(platform::Bstr(row.data).get());
        // The table takes over the reference.
        if (const HRESULT hr = sysquote->Add(item.detach()); FAILED(hr)) return hr;
    }
    return S_OK;
}

// ---- members ----------------------------------------------------------------------------------

void CVeltaMetaForm::on_init_new()
{
    common::InitNewPart(sysquote_.get());
    common::InitNewPart(fieldset_.get());
    common::InitNewPart(calset_.get());
}

// The parts are asked directly because callers can reach and change them through
// query_extra_interface without the meta form noticing. Fonts need no question here, since
// put_font sets dirty_ itself.
bool CVeltaMetaForm::parts_dirty()
{
    return common::PartIsDirty(sysquote_.get()) || common::PartIsDirty(fieldset_.get()) ||
           common::PartIsDirty(calset_.get());
}

namespace {

// The three members of a meta form, read or about to be taken.
struct Members {
    ComPtr<IQSysquote> sysquote;
    ComPtr<IRostelFieldSet> fieldset;
    ComPtr<IQCalSet> calset;
};

// Creates the object, lets it read its own part of the stream and hands it over only after
// success. The parts follow each other without a length or a marker, so each must consume exactly
// what its Save wrote.
template <typename I> HRESULT load_member(const CLSID& clsid, IStream* stream, ComPtr<I>& out)
{
    ComPtr<I> member;
    if (const HRESULT hr = create_member(clsid, member); FAILED(hr)) return hr;
    auto persist = member.template query<IPersistStreamInit>();
    if (!persist) return E_NOINTERFACE;
    if (const HRESULT hr = persist->Load(stream); FAILED(hr)) return hr;
    out = std::move(member);
    return S_OK;
}

// A held member's own stream; an absent one writes the stream of a new empty object of its
// class, so that a load finds all three parts.
HRESULT save_member(const CLSID& clsid, IUnknown* member, IStream* stream, BOOL fClearDirty)
{
    ComPtr<IPersistStreamInit> persist;
    if (member) {
        if (FAILED(member->QueryInterface(persist.put())) || !persist) return E_NOINTERFACE;
    } else {
        // The new object is asked for its stream interface directly, and InitNew comes before Save
        // because an IPersistStreamInit object has to be initialised or loaded first.
        if (const HRESULT hr = create_member(clsid, persist); FAILED(hr)) return hr;
        if (const HRESULT hr = persist->InitNew(); FAILED(hr)) return hr;
    }
    return persist->Save(stream, fClearDirty);
}

// A font variant: its type is an object's, and the object only ever a standard font. A stored
// null object reads as no font.
HRESULT read_font_variant(IStream* stream, ComPtr<IFontDisp>& out)
{
    static const CLSID allowed[] = {CLSID_StdFont};
    platform::Variant value;
    if (const HRESULT hr = platform::read_variant_from_stream(stream, value.put(), allowed); FAILED(hr)) return hr;
    const VARIANT& v = value.get();
    // Both object types are accepted, although write_font_variant stores VT_DISPATCH; what counts
    // is that the object answers IFontDisp, tested below.
    if (v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    IUnknown* object = v.vt == VT_DISPATCH ? v.pdispVal : v.punkVal;
    out.reset();
    if (!object) return S_OK;
    if (FAILED(object->QueryInterface(out.put())) || !out) return DISP_E_TYPEMISMATCH;
    return S_OK;
}

HRESULT write_font_variant(IStream* stream, IFontDisp* font)
{
    // A plain VARIANT that borrows the pointer: it is never cleared, so no reference is taken or
    // dropped. A null font is written as a null object, which read_font_variant reads back as no
    // font.
    VARIANT v{};
    v.vt = VT_DISPATCH;
    v.pdispVal = font;
    return platform::write_variant_to_stream(v, stream);
}

}  // namespace

HRESULT CVeltaMetaForm::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    // The reading order must mirror save_stream: version, system strings, item columns, calendar
    // rows, calendar font, activity font. The version is read to move past it and selects no other
    // layout.
    std::int16_t version = 0;
    if (const HRESULT hr = common::read_i16(pStm, version); FAILED(hr)) return hr;
    Members read;
    if (const HRESULT hr = load_member(CLSID_QSysquote, pStm, read.sysquote); FAILED(hr)) return hr;
    // The strings are completed before anything is taken over, so a failure here also refuses the
    // stream and leaves the form unchanged.
    if (const HRESULT hr = AddDefaultSysquoteItems(read.sysquote.get()); FAILED(hr)) return hr;
    if (const HRESULT hr = load_member(CLSID_RostelFieldSet, pStm, read.fieldset); FAILED(hr)) return hr;
    if (const HRESULT hr = load_member(CLSID_QCalSet, pStm, read.calset); FAILED(hr)) return hr;
    ComPtr<IFontDisp> calendar, activity;
    if (const HRESULT hr = read_font_variant(pStm, calendar); FAILED(hr)) return hr;
    if (const HRESULT hr = read_font_variant(pStm, activity); FAILED(hr)) return hr;

    // From here the new parts replace the old ones. The outgoing strings lose their way back to
    // the host before they are released, and the new ones are linked only if a host link exists.
    if (sysquote_ && host_link_) sysquote_->SetQSysUnknown(nullptr);
    sysquote_ = std::move(read.sysquote);
    fieldset_ = std::move(read.fieldset);
    calset_ = std::move(read.calset);
    if (host_link_) link_system_strings();
    // A font the stream does not hold leaves the one held before.
    if (calendar) calendar_font_ = std::move(calendar);
    if (activity) activity_font_ = std::move(activity);
    version_ = 1;
    return InitNew();
}

HRESULT CVeltaMetaForm::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    // Any change of this order or of a part's class needs the same change in load_stream. A
    // missing part is still written, by save_member, because load_stream expects all three. The
    // form font is not written.
    if (const HRESULT hr = common::write_i16(pStm, version_); FAILED(hr)) return hr;
    if (const HRESULT hr = save_member(CLSID_QSysquote, sysquote_.get(), pStm, fClearDirty); FAILED(hr)) return hr;
    if (const HRESULT hr = save_member(CLSID_RostelFieldSet, fieldset_.get(), pStm, fClearDirty); FAILED(hr)) return hr;
    if (const HRESULT hr = save_member(CLSID_QCalSet, calset_.get(), pStm, fClearDirty); FAILED(hr)) return hr;
    if (const HRESULT hr = write_font_variant(pStm, calendar_font_.get()); FAILED(hr)) return hr;
    return write_font_variant(pStm, activity_font_.get());
}

// ---- JSON -------------------------------------------------------------------------------------

Json CVeltaMetaForm::json_value() const
{
    Json j = Json::object();
    j["sysquote"] = common::GetObjectJson(sysquote_.get());
    j["fieldset"] = common::GetObjectJson(fieldset_.get());
    j["calset"] = common::GetObjectJson(calset_.get());
    // The flag records whether a font is held; without one the font key itself is left out, and
    // read_json then clears the font.
    j["is_calfont"] = static_cast<bool>(calendar_font_);
    if (calendar_font_) j["calfont"] = common::FontToJson(calendar_font_.get());
    j["is_actfont"] = static_cast<bool>(activity_font_);
    if (activity_font_) j["actfont"] = common::FontToJson(activity_font_.get());
    return j;
}

namespace {

// A copy of a held member to read into, or a new object of its class.
template <typename I> ComPtr<I> working_copy(const CLSID& clsid, I* held)
{
    ComPtr<I> copy;
    // Reading into a clone means that values the text does not mention can keep their held state,
    // and that a refused text does not touch the held object. A failed clone gives null, not a new
    // object, and read_json then refuses.
    if (held) {
        ComPtr<IUnknown> clone;
        if (SUCCEEDED(held->Clone(clone.put())) && clone) copy = clone.template query<I>();
        return copy;
    }
    create_member(clsid, copy);
    return copy;
}

bool present(const Json& value)
{
    return !value.is_null();
}

// A missing flag counts as true, so a font given without its flag is still read. A flag of false
// wins over a font that is present, and a null or missing font gives none.
ComPtr<IFontDisp> font_of(const Json& source, const char* flag, const char* name)
{
    const Json& value = common::JsonGetValue(source, name);
    if (!common::JsonGetBool(source, flag, true) || value.is_null()) return {};
    ComPtr<IFontDisp> font;
    *font.put() = common::JsonToFont(value);
    return font;
}

}  // namespace

// Builds working copies of the three parts, reads the text into them and swaps them in at the end;
// each return of false before the swap leaves the meta form as it was.
bool CVeltaMetaForm::read_json(const Json& value)
{
    Members read;
    read.sysquote = working_copy<IQSysquote>(CLSID_QSysquote, sysquote_.get());
    if (!read.sysquote) return false;
    // A text without the system strings is not refused, whereas the item columns and calendar rows
    // below must be present. The default rows are then added to whatever the table holds.
    common::SubObjectFromJson(read.sysquote.get(), common::JsonGetValue(value, "sysquote"));
    AddDefaultSysquoteItems(read.sysquote.get());

    const Json& fields = common::JsonGetValue(value, "fieldset");
    read.fieldset = working_copy<IRostelFieldSet>(CLSID_RostelFieldSet, fieldset_.get());
    if (!read.fieldset || !present(fields)) return false;
    common::SubObjectFromJson(read.fieldset.get(), fields);

    const Json& rows = common::JsonGetValue(value, "calset");
    read.calset = working_copy<IQCalSet>(CLSID_QCalSet, calset_.get());
    if (!read.calset || !present(rows)) return false;
    common::SubObjectFromJson(read.calset.get(), rows);

    ComPtr<IFontDisp> calendar = font_of(value, "is_calfont", "calfont");
    ComPtr<IFontDisp> activity = font_of(value, "is_actfont", "actfont");

    if (sysquote_ && host_link_) sysquote_->SetQSysUnknown(nullptr);
    sysquote_ = std::move(read.sysquote);
    fieldset_ = std::move(read.fieldset);
    calset_ = std::move(read.calset);
    if (host_link_) link_system_strings();
    // Both fonts are assigned even when null, so a text without a font removes the held one;
    // load_stream, by contrast, keeps it.
    calendar_font_ = std::move(calendar);
    activity_font_ = std::move(activity);
    return SUCCEEDED(InitNew());
}

HRESULT CVeltaMetaForm::Post(BSTR className, BSTR json, BSTR* status)
{
    using namespace common::json_status;
    // Set to the literal key by the branch taken, and used in the success text; the failure text
    // repeats the name as the caller gave it.
    std::u16string_view key;
    HRESULT hr = E_FAIL;
    if (common::IsRequestKey(className, "all")) {
        key = u"all";
        hr = SetJson(json);
    } else if (common::IsRequestKey(className, "jsonbackup")) {
        key = u"jsonbackup";
        // Unlike "all", which goes through SetJson, this request hands the parsed text straight to
        // read_json. A text that does not parse comes back as a discarded value and is refused
        // before any part is copied.
        hr = common::JsonGuard([&] {
            const Json value = common::JsonFromBstr(json);
            if (value.is_discarded()) return E_FAIL;
            return read_json(value) ? S_OK : E_FAIL;
        });
    } else {
        common::SetStatusText(status, UndefinedClass(u"POST"));
        return E_FAIL;
    }
    // Whatever the cause, the caller gets E_FAIL; the particular code from SetJson or the guard is
    // not passed on.
    if (FAILED(hr)) {
        common::SetStatusText(status, Failure(u"POST", platform::bstr_view(className)));
        return E_FAIL;
    }
    common::SetStatusText(status, Success(u"POST", key));
    return S_OK;
}

HRESULT CVeltaMetaForm::Get(BSTR className, BSTR* json, BSTR* status)
{
    using namespace common::json_status;
    if (common::IsRequestKey(className, "all")) {
        if (FAILED(GetJson(json))) {
            common::SetStatusText(status, Failure(u"GET", platform::bstr_view(className)));
            return E_FAIL;
        }
        common::SetStatusText(status, Success(u"GET", u"all"));
        return S_OK;
    }
    if (common::IsRequestKey(className, "jsonbackup")) {
        // The output is nulled right after this test, so every failure below leaves the caller
        // with no string to free.
        if (!json) return E_POINTER;
        *json = nullptr;
        // Exceptions must not leave a COM method. A JSON error gets the text for a value that
        // cannot be converted, and anything else the general failure text.
        try {
            *json = common::JsonToBstr(json_value());
        } catch (const Json::exception&) {
            *json = nullptr;
            common::SetStatusText(status, NotConvertible(u"GET", u"jsonbackup"));
            return E_FAIL;
        } catch (...) {
            common::SetStatusText(status, Failure(u"GET", u"jsonbackup"));
            return E_FAIL;
        }
        // No exception but a null string means the allocation failed, so this case has its own
        // code, E_OUTOFMEMORY.
        if (!*json) {
            common::SetStatusText(status, Failure(u"GET", u"jsonbackup"));
            return E_OUTOFMEMORY;
        }
        common::SetStatusText(status, Success(u"GET", u"jsonbackup"));
        return S_OK;
    }
    common::SetStatusText(status, UndefinedClass(u"GET"));
    return E_FAIL;
}

}  // namespace templex
