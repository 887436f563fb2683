// The system object's stream, storage, file and JSON forms and Clone.
#include <common/json_forms.h>
#include <common/memory_storage.h>
#include <common/stream_io.h>
#include <platform/storage/ole_persist.h>

#include <cstring>
#include <string>

#include "velta_system.h"

namespace presetta {

using common::Json;

namespace {

// A font in a stream may only be the standard font.
const CLSID kFontClasses[] = {CLSID_StdFont};

// A part that is null or has no stream face reads nothing and counts as success. part_save skips
// by the same rule and leaves no mark, so a stream fits only an object that has the same parts as
// the one that wrote it.
template <typename I> HRESULT part_load(I* part, IStream* stream)
{
    platform::ComPtr<IPersistStreamInit> persist;
    if (!part || FAILED(part->QueryInterface(persist.put())) || !persist) return S_OK;
    return persist->Load(stream);
}
template <typename I> HRESULT part_save(I* part, IStream* stream, BOOL fClearDirty)
{
    platform::ComPtr<IPersistStreamInit> persist;
    if (!part || FAILED(part->QueryInterface(persist.put())) || !persist) return S_OK;
    return persist->Save(stream, fClearDirty);
}

HRESULT write_font(IStream* stream, IFontDisp* font)
{
    // The variant only borrows the font and is not cleared, so the reference count is unchanged. A
    // null font is written as well, as a null dispatch pointer, which keeps the four font places
    // in the stream.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = font;
    return platform::write_variant_to_stream(v, stream);
}

// The font of a read value (null for none).
IFontDisp* font_in(const platform::Variant& value)
{
    const VARIANT& v = value.get();
    // The two pointer types share one place in the VARIANT, so punkVal serves both. An empty value
    // or a null pointer means that there is no font.
    if ((v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) || !v.punkVal) return nullptr;
    IFontDisp* font = nullptr;
    if (FAILED(v.punkVal->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&font)))) return nullptr;
    font->Release();  // the value keeps it alive while it is used
    return font;
}

std::string utf8(const std::u16string& text)
{
    return common::ToUtf8(text);
}

}  // namespace

// ---- stream -----------------------------------------------------------------------------------

HRESULT CVeltaSystem::save_stream(IStream* pStm, BOOL fClearDirty)
{
    // The stream holds four parts and then four fonts, with nothing between them to tell them
    // apart. load_stream has to read in exactly this order, so a change here needs the same change
    // there. The layer values, the new-project values and the source texts are not part of the
    // stream.
    if (!pStm) return E_POINTER;
    HRESULT hr = part_save(fields_.get(), pStm, fClearDirty);
    if (SUCCEEDED(hr)) hr = part_save(sysquote_.get(), pStm, fClearDirty);
    if (SUCCEEDED(hr)) hr = part_save(week_lib_.get(), pStm, fClearDirty);
    if (SUCCEEDED(hr)) hr = part_save(year_lib_.get(), pStm, fClearDirty);
    if (FAILED(hr)) return hr;
    using Getter = HRESULT (CVeltaSystem::*)(IFontDisp**);
    // The fonts come through the property getters, not from the members, so the stream gets what a
    // client of the object would see.
    for (Getter get : {&CVeltaSystem::get_ActivityFont, &CVeltaSystem::get_ItemFont, &CVeltaSystem::get_FormFont,
                       &CVeltaSystem::get_CalendarFont}) {
        platform::ComPtr<IFontDisp> font;
        if (FAILED(hr = (this->*get)(font.put())) || FAILED(hr = write_font(pStm, font.get()))) return hr;
    }
    // Reached only when all parts and fonts are written; a failure on the way leaves the flag as
    // it was.
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

// Each part reads itself; a failing part ends the load and the parts before it keep what they
// read. Each font is set through its own property, whose setter decides what to keep.
HRESULT CVeltaSystem::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    HRESULT hr = part_load(fields_.get(), pStm);
    if (SUCCEEDED(hr)) hr = part_load(sysquote_.get(), pStm);
    if (SUCCEEDED(hr)) hr = part_load(week_lib_.get(), pStm);
    if (SUCCEEDED(hr)) hr = part_load(year_lib_.get(), pStm);
    if (FAILED(hr)) return hr;
    using Setter = HRESULT (CVeltaSystem::*)(IFontDisp*);
    // The setters stand in the order in which save_stream wrote the fonts. Another order would
    // read without an error and give the fonts to the wrong properties.
    for (Setter put : {&CVeltaSystem::put_ActivityFont, &CVeltaSystem::put_ItemFont, &CVeltaSystem::put_FormFont,
                       &CVeltaSystem::put_CalendarFont}) {
        // Made anew for each font, and alive until the end of the round. It owns the font that
        // font_in hands to the setter without a reference of its own.
        platform::Variant font;
        if (FAILED(hr = platform::read_variant_from_stream(pStm, font.put(), kFontClasses))) return hr;
        (this->*put)(font_in(font));
    }
    dirty_ = false;
    return S_OK;
}

// ---- file -------------------------------------------------------------------------------------

// A file that is not a compound file is refused as it is: opening never rewrites the user's file.
HRESULT CVeltaSystem::Load(LPCOLESTR pszFileName, DWORD)
{
    if (!pszFileName) return E_INVALIDARG;
    // The old storage is let go first. It may hold this same file with writing denied to others,
    // which would get in the way of opening it again.
    file_storage_.reset();
    platform::ComPtr<IStorage> storage;
    HRESULT hr = StgOpenStorage(pszFileName, nullptr, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE,
                                nullptr, 0, storage.put());
    // After any failure a second try asks for reading only and denies others nothing, so that a
    // write-protected file, or one in use elsewhere, can still be opened.
    if (FAILED(hr)) {
        storage.reset();
        hr = StgOpenStorage(pszFileName, nullptr, STGM_TRANSACTED | STGM_READ | STGM_SHARE_DENY_NONE, nullptr, 0,
                            storage.put());
    }
    if (FAILED(hr)) return hr;
    // The storage is kept for later saves under the same name. Both modes are transacted, so
    // nothing written to it reaches the file before a Commit.
    file_storage_ = storage;
    hr = static_cast<IPersistStorage*>(this)->Load(storage.get());
    if (FAILED(hr)) return hr;
    dirty_ = false;
    // The name and the clear flag are set only after the contents were read; a failed read leaves
    // the previous name.
    cur_file_ = pszFileName;
    return S_OK;
}

HRESULT CVeltaSystem::Save(LPCOLESTR pszFileName, BOOL fRemember)
{
    // A null name, or the current one, means saving into the storage already held. The names are
    // compared character by character, so another spelling of the same path counts as a new name.
    const bool named = pszFileName && std::u16string_view(pszFileName) != cur_file_;
    platform::ComPtr<IStorage> aside;
    if (named) {
        // The old storage is set aside and not closed, so that it can come back when the new file
        // cannot be made or is only a copy.
        aside = std::move(file_storage_);
        platform::ComPtr<IStorage> created;
        // An existing file of that name is replaced, not added to.
        const HRESULT hr = StgCreateDocfile(
            pszFileName, STGM_TRANSACTED | STGM_CREATE | STGM_READWRITE | STGM_SHARE_DENY_WRITE, 0, created.put());
        if (FAILED(hr)) {
            file_storage_ = std::move(aside);
            return hr;
        }
        file_storage_ = std::move(created);
    }
    HRESULT hr = S_OK;
    if (file_storage_) {
        IPersistStorage* const storage_face = this;
        hr = storage_face->Save(file_storage_.get(), TRUE);
        if (hr == S_OK) {
            // The storage is transacted, so without this Commit the saved contents would be lost
            // when it is released.
            hr = file_storage_->Commit(0);
            // Save leaves the object waiting, as the storage contract has it; SaveCompleted lets
            // it write again. It follows the Commit, so the object is told only once the file
            // really has the contents.
            if (SUCCEEDED(hr)) storage_face->SaveCompleted(file_storage_.get());
        }
    }
    if (named) {
        // A remembered save moves the object to the new file, and the old storage closes at the
        // return. In the other cases the old storage comes back and the new one closes, so saving
        // a copy leaves the current file and the dirty flag alone.
        if (fRemember && SUCCEEDED(hr)) {
            dirty_ = false;
            cur_file_ = pszFileName;
        } else {
            file_storage_ = std::move(aside);
        }
    }
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CVeltaSystem::SaveCompleted(LPCOLESTR)
{
    // Nothing is left to do: Save has already taken or dropped the new name by fRemember.
    return S_OK;
}

HRESULT CVeltaSystem::GetCurFile(LPOLESTR* ppszFileName)
{
    if (!ppszFileName) return E_POINTER;
    // The text comes from the COM task allocator because the caller frees it with CoTaskMemFree.
    // The size counts the terminator, so an object without a file gives an empty text and not
    // null.
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((cur_file_.size() + 1) * sizeof(OLECHAR)));
    if (!out) return E_OUTOFMEMORY;
    std::memcpy(out, cur_file_.c_str(), (cur_file_.size() + 1) * sizeof(OLECHAR));
    *ppszFileName = out;
    return S_OK;
}

// ---- JSON -------------------------------------------------------------------------------------

Json CVeltaSystem::json_value() const
{
    // Writing the new-project group sets the master type back, as every load does.
    const_cast<CVeltaSystem*>(this)->new_.master_type = 0;
    // The keys written here are the ones that read_json looks for; one renamed on this side alone
    // would make the reader fall back to its default without an error. The result also serves
    // ShowProperty as its copy for a cancel.
    Json j = Json::object();
    j["layer"] = {{"dispMode", layer_.display_mode},     {"textMode", layer_.text_mode},
                  {"textFormat", layer_.text_format},    {"holidayStyle", layer_.holiday_style},
                  {"leaderType", layer_.leader_type},    {"leaderStyle", layer_.leader_style},
                  {"leaderAlign", layer_.leader_align}};
    j["new_dialog"] = {{"preDays", new_.pre_days},
                       {"postDays", new_.post_days},
                       {"actTemp", new_.activity_template},
                       {"blankLines", new_.blank_lines},
                       {"itemCombo", new_.is_item_combo != 0}};
    j["actFont"] = common::FontToJson(activity_font_.get());
    j["itmFont"] = common::FontToJson(item_font_.get());
    // The JSON library takes its strings as UTF-8 and throws on a dump of other bytes, hence the
    // conversion of the UTF-16 members.
    j["itm_dsrc"] = utf8(item_data_source_);
    j["itm_dmst"] = utf8(item_master_name_);
    // Each part gives its own JSON and is put in whole; its inner form is its own matter.
    j["drawAttr"] = common::JsonFromSubObject(draw_attr_.get());
    j["form"] = {{"is_custom", custom_form_ != 0},
                 {"ksys", common::JsonFromSubObject(tablon_.get())},
                 {"frm_dsrc", utf8(form_data_source_)},
                 {"frm_dmst", utf8(form_master_name_)}};
    j["calDisp"] = common::JsonFromSubObject(cal_display_.get());
    j["itemFieldSet"] = common::JsonFromSubObject(fields_.get());
    j["sysquote"] = common::JsonFromSubObject(sysquote_.get());
    j["wmstlib"] = common::JsonFromSubObject(week_lib_.get());
    j["ymstlib"] = common::JsonFromSubObject(year_lib_.get());
    j["projTemp"] = common::JsonFromSubObject(template_.get());
    j["is_log"] = is_logging_ != 0;
    // The value is the folder, in spite of the key's name; get_LogFilePath adds the file name.
    j["logFile"] = utf8(log_folder_);
    return j;
}

// The logging switch and folder are the local defaults file's alone: a project's JSON never
// decides where the editor writes.
bool CVeltaSystem::read_json(Json& j)
{
    // A missing key gives a default and not the held value, so a short JSON resets what it leaves
    // out. The defaults of the layer and new-project groups are the same as in load_system_values:
    // textMode without a value is 2 in both.
    Json layer = common::JsonGetValue(j, "layer");
    layer_.display_mode = static_cast<SHORT>(common::JsonGetInt(layer, "dispMode", 0));
    layer_.text_mode = static_cast<SHORT>(common::JsonGetInt(layer, "textMode", 2));
    layer_.text_format = static_cast<SHORT>(common::JsonGetInt(layer, "textFormat", 1));
    layer_.holiday_style = static_cast<SHORT>(common::JsonGetInt(layer, "holidayStyle", 1));
    layer_.leader_type = static_cast<SHORT>(common::JsonGetInt(layer, "leaderType", 1));
    layer_.leader_style = static_cast<SHORT>(common::JsonGetInt(layer, "leaderStyle", 0));
    layer_.leader_align = static_cast<SHORT>(common::JsonGetInt(layer, "leaderAlign", 1));
    Json dialog = common::JsonGetValue(j, "new_dialog");
    new_.pre_days = static_cast<SHORT>(common::JsonGetInt(dialog, "preDays", 0));
    new_.post_days = static_cast<SHORT>(common::JsonGetInt(dialog, "postDays", 0));
    new_.master_type = 0;
    new_.activity_template = static_cast<SHORT>(common::JsonGetInt(dialog, "actTemp", -1));
    new_.blank_lines = static_cast<SHORT>(common::JsonGetInt(dialog, "blankLines", 10));
    // Only a real boolean is taken: false gives 0, while a number 0, the text "false" or a missing
    // key gives 1. The contains test comes first, so the lookup behind it does not add a key.
    new_.is_item_combo = dialog.contains("itemCombo") && dialog["itemCombo"].is_boolean()
                             ? (dialog["itemCombo"].get<bool>() ? 1 : 0)
                             : 1;
    // adopt takes over the reference that JsonToFont returns without adding one; a plain
    // assignment on top of it would leak the font.
    activity_font_ = platform::ComPtr<IFontDisp>::adopt(common::JsonToFont(common::JsonGetValue(j, "actFont")));
    item_font_ = platform::ComPtr<IFontDisp>::adopt(common::JsonToFont(common::JsonGetValue(j, "itmFont")));
    item_data_source_ = common::Utf8ToU16(common::JsonGetString(j, "itm_dsrc", ""));
    item_master_name_ = common::Utf8ToU16(common::JsonGetString(j, "itm_dmst", ""));
    common::SubObjectFromJson(draw_attr_.get(), common::JsonGetValue(j, "drawAttr"));
    Json form = common::JsonGetValue(j, "form");
    // A missing is_custom counts as on, unlike the XML entry, where a missing CustomForm gives 0.
    custom_form_ = common::JsonGetBool(form, "is_custom", true) ? 1 : 0;
    common::SubObjectFromJson(tablon_.get(), common::JsonGetValue(form, "ksys"));
    form_data_source_ = common::Utf8ToU16(common::JsonGetString(form, "frm_dsrc", ""));
    form_master_name_ = common::Utf8ToU16(common::JsonGetString(form, "frm_dmst", ""));
    common::SubObjectFromJson(cal_display_.get(), common::JsonGetValue(j, "calDisp"));
    common::SubObjectFromJson(fields_.get(), common::JsonGetValue(j, "itemFieldSet"));
    common::SubObjectFromJson(sysquote_.get(), common::JsonGetValue(j, "sysquote"));
    common::SubObjectFromJson(week_lib_.get(), common::JsonGetValue(j, "wmstlib"));
    common::SubObjectFromJson(year_lib_.get(), common::JsonGetValue(j, "ymstlib"));
    common::SubObjectFromJson(template_.get(), common::JsonGetValue(j, "projTemp"));
    // The link is made again once both libraries have their new contents, just as LoadDefault does
    // after its reads.
    link_master_libraries();
    dirty_ = false;
    return true;
}

// ---- Clone ------------------------------------------------------------------------------------

HRESULT CVeltaSystem::Clone(IUnknown** ppClone)
{
    // The copy is made by writing this object to a stream in memory and reading it back, so it has
    // what the stream form carries. Everything else in it is as make() sets it.
    if (!ppClone) return E_INVALIDARG;
    auto copy = CVeltaSystem::make();
    if (!copy) return E_OUTOFMEMORY;
    common::MemoryStorage memory;
    HRESULT hr = common::CreateMemoryStorage(memory);
    platform::ComPtr<IStream> stream;
    if (SUCCEEDED(hr)) hr = common::create_contents(memory.storage.get(), stream.put());
    if (SUCCEEDED(hr)) hr = save_stream(stream.get(), TRUE);
    if (SUCCEEDED(hr)) {
        LARGE_INTEGER start{};
        // After the write the stream stands at its end. Without going back to the start,
        // load_stream would find nothing to read.
        hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    }
    if (SUCCEEDED(hr)) hr = copy->load_stream(stream.get());
    if (FAILED(hr)) return hr;
    // The caller's reference comes from this QueryInterface and the local one ends at the return.
    // After a failure above, that local reference was the only one and the copy goes with it.
    return copy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppClone));
}

}  // namespace presetta
