// The system object's defaults: the XML defaults file, the registry texts, the default system
// strings and the logging switch.
#include <common/json_value_face.h>
#include <common/xml_dom.h>
#include <platform/com/runtime.h>
#include <platform/text/convert.h>

#include <nlohmann/json.hpp>

#include <string>
#include <sysquote/default_items.h>
#include <sysquote/ids.h>
#include <sysquote/isysquoteitem.h>
#include <vector>

#include "defaults_values.h"
#include "font_xml.h"
#include "presetta_strings.h"
#include "registry_values.h"
#include "velta_system.h"
#include "xml_nodes.h"

namespace presetta {

namespace {

// The project document whose strings the system strings are; taken when its name is not
// registered.
constexpr CLSID kPlanworkClass = make_guid("85867894-2870-11D3-A535-00104B115836");

// A registry text is at most this many bytes in the ANSI code page.
constexpr std::size_t kRegistryTextBytes = 4095;

// The registry texts always live below the program's key.
struct RegistryText {
    // Both views point at literals and own nothing. Each registry call therefore copies the name
    // into a string first, because the API needs a terminated name and a view does not promise
    // one.
    std::u16string_view subkey;
    std::u16string_view value;
};

// The text of a value (stored as UTF-16, whatever its type); empty when it is missing. A value
// too long to be the suite's own is shown as unreadable.
std::u16string read_registry_text(HKEY key, RegistryText t)
{
    platform::RegKey sub;
    if (!reg::create_key(key, t.subkey, sub)) return {};
    const std::u16string name(t.value);
    DWORD type = 0, size = 0;
    // Passing no buffer asks for the size alone. A value that is not there ends here with an empty
    // text and no message, so a first run stays quiet.
    if (RegQueryValueEx(sub.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    std::u16string text;
    // The limit is tested before the buffer is made: (4095 + 1) * 2 = 8192 bytes, the longest text
    // with its terminator. A larger value is not read at all.
    bool read = size <= (kRegistryTextBytes + 1) * sizeof(char16_t);
    if (read) {
        std::vector<BYTE> bytes(size);
        read = RegQueryValueEx(sub.get(), name.c_str(), nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS;
        // The units are put together low byte first, and an odd last byte is dropped: a size of 5
        // gives two units. The loop uses the size that the second query wrote back, not the first
        // one.
        for (std::size_t i = 0; read && i + 1 < size; i += 2)
            text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
        // The stored size normally counts the terminator, so the text is cut at the first null;
        // anything stored behind it is ignored.
        if (const auto end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
        // The second limit counts bytes in the code page, not units. 2048 two-byte characters take
        // 4096 bytes there and are refused, though as UTF-16 with a terminator they are just 4098
        // bytes and pass the first test.
        read = read && platform::utf16_to_cp932(text).size() <= kRegistryTextBytes;
    }
    // The user is told which value failed, but the caller gets the same empty text as for a
    // missing value and cannot tell the two apart.
    if (!read) {
        strings::show_message(strings::format_message(strings::kTextValueUnreadable, t.value));
        return {};
    }
    return text;
}

// Returns nothing: a key that cannot be had or a refused write goes unreported, and the save that
// called it carries on.
void write_registry_text(HKEY key, RegistryText t, std::u16string_view text)
{
    platform::RegKey sub;
    if (!reg::create_key(key, t.subkey, sub)) return;
    const std::u16string name(t.value);
    const std::u16string value(text);
    // The size is in bytes and includes the terminator, so "abc" is written as 8 bytes. An empty
    // text is stored as a lone terminator of 2 bytes; the value is not deleted.
    RegSetValueEx(sub.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
}

// The item and form sources share the value name DataSourceName, so only the subkey keeps them
// apart.
constexpr RegistryText kItemSource{u"ItemDataSource", u"DataSourceName"};
constexpr RegistryText kItemMaster{u"ItemDataSource", u"ItemMasterName"};
constexpr RegistryText kFormSource{u"FormDataSource", u"DataSourceName"};
constexpr RegistryText kFormMaster{u"FormDataSource", u"FormMasterName"};

// The default stands in only when entry_value gives nothing; a stored 0 is a real value and is
// returned as 0.
SHORT read_value(IXMLDOMDocument* document, std::u16string_view group, std::u16string_view name, SHORT def)
{
    const auto v = xml::entry_value(document, group, name, VT_I2);
    return v ? v->get().iVal : def;
}
// Any number but 0 counts as on and is brought to 1. The save steps write on as -1, so -1 in the
// file comes back as 1 and compares equal to a switch set in memory.
LONG read_switch(IXMLDOMDocument* document, std::u16string_view group, std::u16string_view name, LONG def)
{
    const auto v = xml::entry_value(document, group, name, VT_I2);
    return v ? (v->get().iVal ? 1 : 0) : def;
}
void write_value(IXMLDOMDocument* document, std::u16string_view group, std::u16string_view name, long long value)
{
    xml::write_entry(document, group, name, xml::decimal(value));
}

// The element of /dataRoot/<group>/<name>, found or made, with the value as an attribute.
void write_attribute_entry(IXMLDOMDocument* document, std::u16string_view group, std::u16string_view name,
                           std::u16string_view value)
{
    // The attribute has the same name as the element that carries it: the group SubItems with the
    // name Count gives a Count element with a Count attribute. If the element cannot be had,
    // nothing is written.
    const auto element = xml::as_element(xml::entry_element(document, group, name).get());
    if (element) xml::set_attribute(element.get(), name, platform::Variant(value));
}

}  // namespace

// ---- the defaults document --------------------------------------------------------------------

HRESULT CVeltaSystem::LoadDefault(BSTR)
{
    // The argument is not used; the path comes from defaults_. If the document does not open, the
    // held values are left as they were.
    if (!defaults_.OpenDefaultsXmlDocument()) return E_FAIL;
    IXMLDOMDocument* const document = defaults_.document();
    // This step and load_form_values return nothing and may stop half way, for example at a
    // missing font. The load still goes on with the other parts.
    load_system_values();
    draw_attr_->LoadDefaultFromXml(document);
    load_form_values();
    // The calendar display reads the document already open (its own LoadDefault would read and
    // parse the same file again).
    if (cal_display_) cal_display_->LoadDefaultFromXml(document);
    // Any answer but S_OK, even a success code such as S_FALSE, puts the field set back to its own
    // defaults.
    if (fields_ && fields_->LoadDefaultFromXml(document) != S_OK) fields_->SetDefault();
    if (sysquote_) {
        const HRESULT loaded = sysquote_->LoadDefaultFromXml(document);
        // The count starts at 0 so that a failing get_Count leads to the completion below. A table
        // of 13 strings is completed too; one of 14 that loaded with S_OK is left alone.
        SHORT count = 0;
        sysquote_->get_Count(&count);
        if (loaded != S_OK || count < 14) add_default_system_strings();
    }
    if (week_lib_) week_lib_->LoadDefaultFromXml(document);
    if (year_lib_) year_lib_->LoadDefaultFromXml(document);
    // The mere presence of the Log element turns logging on, and its text is the folder. Without
    // the element the folder is cleared too, so that no folder from an earlier load stays behind.
    if (const auto log = xml::select_single(document, u"/dataRoot/Log")) {
        is_logging_ = 1;
        log_folder_ = common::xml::text_of(log.get());
    } else {
        is_logging_ = 0;
        log_folder_.clear();
    }
    // This has to follow the last read from the document, because the local pointer is borrowed
    // from defaults_ and is not to be used after the release.
    ReleaseXmlSettings();
    link_master_libraries();
    // The snapshot is taken last, after the libraries are linked, so that SaveDefault compares
    // against the values as the load really left them.
    stored_state_ = defaults_state();
    return S_OK;
}

void CVeltaSystem::load_system_values()
{
    IXMLDOMDocument* const d = defaults_.document();
    layer_.display_mode = read_value(d, u"Layer", u"DisplayMode", 0);
    layer_.text_mode = read_value(d, u"Layer", u"TextMode", 2);
    layer_.text_format = read_value(d, u"Layer", u"TextFormat", 1);
    layer_.holiday_style = read_value(d, u"Layer", u"HolidayStyle", 1);
    layer_.leader_type = read_value(d, u"Layer", u"LeaderType", 1);
    layer_.leader_style = read_value(d, u"Layer", u"LeaderStyle", 0);
    layer_.leader_align = read_value(d, u"Layer", u"LeaderAlign", 1);
    new_.pre_days = read_value(d, u"NewDialog", u"PreDays", 0);
    new_.post_days = read_value(d, u"NewDialog", u"PostDays", 0);
    // The file's MasterType entry is written by the save but not read here; a load sets the type
    // to 0.
    new_.master_type = 0;
    // The fallback of -1 is used because 0 is a possible stored value; read_json falls back to the
    // same number.
    new_.activity_template = read_value(d, u"NewDialog", u"ActivityTemplate", -1);
    new_.blank_lines = read_value(d, u"NewDialog", u"BlankLines", 10);
    new_.is_item_combo = read_switch(d, u"NewDialog", u"ItemCombo", 1);
    // A missing font entry ends the system values here.
    activity_font_.reset();
    // When this font fails, the item font and both registry texts keep what they held before the
    // load, since all of them come later in this method.
    if (!LoadFontFromXml(d, u"Activity", activity_font_.put())) return;
    item_font_.reset();
    if (!LoadFontFromXml(d, u"Item", item_font_.put())) return;
    platform::RegKey program;
    // The item texts live in the registry under the current user, not in the defaults file, so
    // copying the file alone does not carry them along.
    if (!reg::create_key(HKEY_CURRENT_USER, kProgramKeyName, program)) return;
    item_data_source_ = read_registry_text(program.get(), kItemSource);
    item_master_name_ = read_registry_text(program.get(), kItemMaster);
}

void CVeltaSystem::load_form_values()
{
    IXMLDOMDocument* const d = defaults_.document();
    // A file without this entry gives 0 here, while read_json takes a missing is_custom as on. The
    // two forms differ in this one switch, so do not merge their defaults.
    custom_form_ = read_switch(d, u"Tablon", u"CustomForm", 0);
    // A failure in tablon_ leaves both form texts as they were; the switch above has already been
    // taken from the file.
    if (tablon_ && FAILED(tablon_->LoadDefaultFromXml(d))) return;
    platform::RegKey program;
    if (!reg::create_key(HKEY_CURRENT_USER, kProgramKeyName, program)) return;
    form_data_source_ = read_registry_text(program.get(), kFormSource);
    form_master_name_ = read_registry_text(program.get(), kFormMaster);
}

// Entries that other programs wrote since the last load survive: the file is read again and
// only this object's parts are written. A save with nothing changed since the last load or save
// leaves the file alone (the program saves at every exit); one with a change writes the same.
HRESULT CVeltaSystem::SaveDefault(BSTR)
{
    std::optional<DefaultsState> state = defaults_state();
    // The first test matters: two empty optionals compare equal, so without it a state that cannot
    // be taken would pass as unchanged and the save would be skipped.
    if (state && stored_state_ == state) {
        // What the writing steps do to the held values.
        empty_sub_masters();
        sub_master_id_ = -1;
        return S_OK;
    }
    // The document is read anew just before the parts write into it, which is what keeps the
    // entries of other programs.
    if (!defaults_.OpenDefaultsXmlDocument()) return E_FAIL;
    IXMLDOMDocument* const document = defaults_.document();
    save_system_values();
    draw_attr_->SaveDefaultFromXml(document);
    save_form_values();
    if (cal_display_) cal_display_->SaveDefaultFromXml(document);
    if (fields_) fields_->SaveDefaultFromXml(document);
    if (sysquote_) sysquote_->SaveDefaultFromXml(document);
    if (week_lib_) week_lib_->SaveDefaultFromXml(document);
    if (year_lib_) year_lib_->SaveDefaultFromXml(document);
    const HRESULT hr = UpdateDefaultXml();
    // The state is taken again after the write, because the steps above change held values: the
    // sub masters are emptied and their ID becomes -1. After a failed write the stored state is
    // dropped, so the next save writes in full instead of taking the file as up to date.
    stored_state_ = hr == S_OK ? defaults_state() : std::nullopt;
    return hr;
}

// Packs what SaveDefault would write into one byte string plus a list of JSON values, for
// comparing only; nothing reads it back. A new saved value has to be added here too, or a change
// to it alone would not reach the file. The logging switch and folder are left out because
// SaveDefault does not write them.
std::optional<CVeltaSystem::DefaultsState> CVeltaSystem::defaults_state()
{
    DefaultsState result;
    std::string& state = result.values;
    // Each number takes the full width of a long long whatever its own type, so neighbouring
    // values cannot run together.
    auto put = [&state](long long v) { state.append(reinterpret_cast<const char*>(&v), sizeof v); };
    auto put_text = [&](std::u16string_view text) {
        // The length goes before the text so that a shifted border shows: "ab" and "c" give other
        // bytes than "a" and "bc".
        put(static_cast<long long>(text.size()));
        state.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    };
    for (const SHORT v : {layer_.display_mode, layer_.text_mode, layer_.text_format, layer_.holiday_style,
                          layer_.leader_type, layer_.leader_style, layer_.leader_align, new_.pre_days, new_.post_days,
                          new_.master_type, new_.activity_template, new_.blank_lines, sub_master_id_})
        put(v);
    put(new_.is_item_combo);
    put(custom_form_);
    // The sub masters count by their number alone, since a save empties them and writes a count of
    // 0.
    put(static_cast<long long>(sub_masters_.size()));
    for (const std::u16string* text : {&item_data_source_, &item_master_name_, &form_data_source_, &form_master_name_})
        put_text(*text);
    for (IFontDisp* font : {activity_font_.get(), item_font_.get()}) {
        FontProperties p;
        if (!ReadFontProperties(font, p)) {
            // The mark for no readable font. A readable one starts with the length of its name,
            // which is 0 or more, so the two cannot be mixed up.
            put(-1);
            continue;
        }
        put_text(platform::bstr_view(p.name.get()));
        // The size is compared as the raw integer of the currency type, in ten-thousandths: 9
        // points is 90000. That avoids any rounding between two snapshots.
        for (const long long v :
             {static_cast<long long>(p.size.int64), static_cast<long long>(p.bold), static_cast<long long>(p.italic),
              static_cast<long long>(p.underline), static_cast<long long>(p.strikethrough),
              static_cast<long long>(p.weight), static_cast<long long>(p.charset)})
            put(v);
    }
    // No names are written, so the fixed order tells the parts apart, and a missing part still
    // leaves its -1 in place.
    IUnknown* const parts[] = {draw_attr_.get(), tablon_.get(),   cal_display_.get(), fields_.get(),
                               sysquote_.get(),  week_lib_.get(), year_lib_.get()};
    for (IUnknown* part : parts) {
        if (!part) {
            put(-1);
            continue;
        }
        // The part's whole state, as its JSON face gives it (the value, else the text).
        platform::ComPtr<IQJsonValue> json;
        nlohmann::json value;
        if (SUCCEEDED(part->QueryInterface(json.put())) && json && json->GetJsonValue(&value) == S_OK) {
            put(1);
            // The value is kept as it is and not turned into text, which spares a dump for each
            // part; comparing the lists then compares the values in depth.
            result.parts.push_back(std::move(value));
            continue;
        }
        platform::ComPtr<IQJson> text_face;
        platform::Bstr text;
        // A part that can give neither form makes the whole state unknown. SaveDefault then cannot
        // prove that nothing changed, and writes.
        if (FAILED(part->QueryInterface(text_face.put())) || !text_face || text_face->GetJson(text.put()) != S_OK)
            return std::nullopt;
        put(2);
        put_text(platform::bstr_view(text.get()));
    }
    return result;
}

void CVeltaSystem::save_system_values()
{
    IXMLDOMDocument* const d = defaults_.document();
    write_value(d, u"Layer", u"DisplayMode", layer_.display_mode);
    write_value(d, u"Layer", u"TextMode", layer_.text_mode);
    write_value(d, u"Layer", u"TextFormat", layer_.text_format);
    write_value(d, u"Layer", u"HolidayStyle", layer_.holiday_style);
    write_value(d, u"Layer", u"LeaderType", layer_.leader_type);
    write_value(d, u"Layer", u"LeaderStyle", layer_.leader_style);
    write_value(d, u"Layer", u"LeaderAlign", layer_.leader_align);
    write_value(d, u"NewDialog", u"PreDays", new_.pre_days);
    write_value(d, u"NewDialog", u"PostDays", new_.post_days);
    write_value(d, u"NewDialog", u"MasterType", new_.master_type);
    write_value(d, u"NewDialog", u"ActivityTemplate", new_.activity_template);
    write_value(d, u"NewDialog", u"BlankLines", new_.blank_lines);
    // On is written as -1, the automation form of true; read_switch turns it back into 1.
    write_value(d, u"NewDialog", u"ItemCombo", new_.is_item_combo ? -1 : 0);
    SaveFontToXml(d, u"Activity", activity_font_.get());
    SaveFontToXml(d, u"Item", item_font_.get());
    platform::RegKey program;
    if (!reg::create_key(HKEY_CURRENT_USER, kProgramKeyName, program)) return;
    write_registry_text(program.get(), kItemSource, item_data_source_);
    write_registry_text(program.get(), kItemMaster, item_master_name_);
    // Sub masters do not outlive a save: they are emptied in memory, and the two entries below
    // tell the file the same, a count of 0 and an ID of -1.
    empty_sub_masters();
    sub_master_id_ = -1;
    write_attribute_entry(d, u"SubItems", u"Count", u"0");
    write_attribute_entry(d, u"SubItems", u"SubMasterID", u"-1");
}

void CVeltaSystem::save_form_values()
{
    IXMLDOMDocument* const d = defaults_.document();
    write_value(d, u"Tablon", u"CustomForm", custom_form_ ? -1 : 0);
    // If tablon_ fails, the form texts are not written to the registry. The CustomForm entry is
    // already in the document and still goes to the file with it.
    if (tablon_ && FAILED(tablon_->SaveDefaultFromXml(d))) return;
    platform::RegKey program;
    if (!reg::create_key(HKEY_CURRENT_USER, kProgramKeyName, program)) return;
    write_registry_text(program.get(), kFormSource, form_data_source_);
    write_registry_text(program.get(), kFormMaster, form_master_name_);
}

// A save that did not reach the file is answered as a failure.
HRESULT CVeltaSystem::UpdateDefaultXml()
{
    IXMLDOMDocument* const document = defaults_.document();
    // With no document open there is nothing to write, and that counts as success.
    if (!document) return S_OK;
    VARIANT path;
    VariantInit(&path);
    // The path is copied because save takes its VARIANT by value; the copy belongs to this method
    // and is cleared whatever save answers.
    if (FAILED(VariantCopy(&path, &defaults_.path()))) return E_FAIL;
    const HRESULT hr = document->save(path);
    VariantClear(&path);
    return hr == S_OK ? S_OK : E_FAIL;
}

HRESULT CVeltaSystem::ReleaseXmlSettings()
{
    // Pointers borrowed from defaults_.document() end their use here. A later get_DefaultXml opens
    // the document again.
    defaults_.release();
    return S_OK;
}

HRESULT CVeltaSystem::get_DefaultXml(IUnknown** pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    // Opens the document on first demand and leaves it open in defaults_, so later callers share
    // the same one. The caller gets a reference of its own and has to release it.
    if (!defaults_.document()) defaults_.OpenDefaultsXmlDocument();
    IXMLDOMDocument* const document = defaults_.document();
    if (!document) return E_FAIL;
    return document->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}
HRESULT CVeltaSystem::put_DefaultXml(IUnknown*)
{
    return E_NOTIMPL;
}

// ---- logging ----------------------------------------------------------------------------------

HRESULT CVeltaSystem::get_IsLogging(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = is_logging_;
    return S_OK;
}

// The log file in the folder the defaults file names; the folder's own separator is kept.
HRESULT CVeltaSystem::get_LogFilePath(BSTR* pVal)
{
    if (!pVal) return E_INVALIDARG;
    // With logging off the answer is S_FALSE and the output is not touched. S_FALSE passes a
    // SUCCEEDED test, so a caller has to compare with S_OK before using the path.
    if (!is_logging_) return S_FALSE;
    std::u16string path = log_folder_;
    // A separator is added only where none ends the folder: "logs" becomes "logs/", while "logs/"
    // and "logs\" stay as they are. An empty folder gives the bare file name.
    if (!path.empty() && path.back() != u'/' && path.back() != u'\\') path += u'/';
    path += strings::kLogFileName;
    *pVal = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

// ---- the default system strings ---------------------------------------------------------------

// Only the entries whose ID the strings lack are added, so that a short table is completed
// rather than doubled.
void CVeltaSystem::add_default_system_strings()
{
    // The class registered under the program's name wins; the constant is the fallback when the
    // lookup fails.
    CLSID owner = kPlanworkClass;
    CLSID registered{};
    if (SUCCEEDED(CLSIDFromProgID(u"Schedra.Planwork", &registered))) owner = registered;
    sysquote_->put_DataClassID(owner);
    // The items' class is looked up once for all of them (creating each through CoCreateInstance
    // read its registration again for every item).
    platform::ComPtr<IClassFactory> items;
    if (FAILED(
            CoGetClassObject(CLSID_SysquoteItem, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, items.put_void())) ||
        !items)
        return;
    for (const sysquote::DefaultItem& d : sysquote::kDefaultItems) {
        platform::Bstr name;
        // Only S_OK means that the ID is already there. Such an entry is left untouched, so a
        // string the user has changed keeps its text.
        if (sysquote_->FindName(d.id, name.put()) == S_OK) continue;
        platform::ComPtr<ISysquoteItem> item;
        // One item that cannot be made is passed over and the rest are still tried.
        if (FAILED(items->CreateInstance(nullptr, IID_ISysquoteItem, item.put_void())) || !item) continue;
        item->put_ID(d.id);
        item->put_Name(platform::Bstr(d.name).get());
        item->put_Format(platform::Bstr(d.format).get());
        item->put_SysID(d.sys_id);
        item->put_Visible(1);
        item->put_Data(platform::Bstr(d.data).get());
        // From here the item's single reference is held by the raw pointer. It goes to the table
        // when Add succeeds, and is given back below when Add fails; releasing it in both cases
        // would take it from the table.
        IUnknown* const unk = static_cast<IDispatch*>(item.detach());
        if (FAILED(sysquote_->Add(unk))) unk->Release();
    }
}

}  // namespace presetta
