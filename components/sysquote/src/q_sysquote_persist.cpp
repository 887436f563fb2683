// The stored forms of the table: stream, registry image, XML and JSON.
#include <common/contents_image.h>
#include <common/stream_io.h>
#include <common/text_convert.h>
#include <common/xml_dom.h>
#include <platform/com/memory.h>
#include <platform/registry.h>
#include <platform/ui/service.h>

#include "q_sysquote.h"
#include "sysquote_item.h"
#include "sysquote_strings.h"

namespace sysquote {

namespace {

// Passed to the registry through data() as a C string, which works only while the view covers a
// whole literal with its terminator.
constexpr std::u16string_view kValueName = u"QSysquote";
// The largest registry image read: far beyond any table, small enough to allocate.
constexpr DWORD kMaxImageBytes = 64u << 20;

HRESULT read_guid(IStream* stream, GUID& guid)
{
    // Read field by field, 4 + 2 + 2 + 8 = 16 bytes, in the order write_guid uses. The caller's
    // value changes only when all four reads succeed.
    GUID g{};
    HRESULT hr = common::read_u32(stream, g.Data1);
    if (SUCCEEDED(hr)) hr = common::read_u16(stream, g.Data2);
    if (SUCCEEDED(hr)) hr = common::read_u16(stream, g.Data3);
    if (SUCCEEDED(hr)) hr = common::read_exact(stream, g.Data4);
    if (SUCCEEDED(hr)) guid = g;
    return hr;
}

HRESULT write_guid(IStream* stream, const GUID& g)
{
    HRESULT hr = common::write_u32(stream, g.Data1);
    if (SUCCEEDED(hr)) hr = common::write_u16(stream, g.Data2);
    if (SUCCEEDED(hr)) hr = common::write_u16(stream, g.Data3);
    if (SUCCEEDED(hr)) hr = common::write_all(stream, g.Data4);
    return hr;
}

}  // namespace

// ---- stream ----------------------------------------------------------------------------------

HRESULT CQSysquote::read_entries(IStream* stream, GUID& data_class, Entries& entries)
{
    // A count of zero or below, such as -1, skips the loop and gives an empty table; the signed
    // 16-bit type also keeps the count within kMaxEntries.
    SHORT count = 0;
    HRESULT hr = read_guid(stream, data_class);
    if (SUCCEEDED(hr)) hr = common::read_i16(stream, count);
    if (FAILED(hr)) return hr;
    // No record length is stored by the table: each item reads its own part and must leave the
    // stream at the start of the next, so this order has to match save_stream.
    for (SHORT i = 0; i < count; ++i) {
        Entry e;
        platform::ComPtr<IPersistStreamInit> persist;
        if (FAILED(hr = new_item(e.item))) return hr;
        if (FAILED(hr = e.item->QueryInterface(persist.put()))) return hr;
        // A record that does not read ends the load: what follows it cannot be found.
        if (FAILED(hr = persist->Load(stream))) return hr;
        e.object = e.item;
        entries.push_back(std::move(e));
    }
    return S_OK;
}

HRESULT CQSysquote::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    // Reading goes into locals and the members change only after the last record, so a stream that
    // breaks at entry 3 of 5 leaves the current entries and class identifier in place.
    GUID data_class{};
    Entries entries;
    if (const HRESULT hr = read_entries(pStm, data_class, entries); FAILED(hr)) return hr;
    data_class_ = data_class;
    replace_entries(std::move(entries));
    return InitNew();
}

HRESULT CQSysquote::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    HRESULT hr = write_guid(pStm, data_class_);
    // The cast loses nothing: Add and the XML and JSON loads stop at kMaxEntries, and a stream's
    // own count is a SHORT.
    if (SUCCEEDED(hr)) hr = common::write_i16(pStm, static_cast<SHORT>(entries_.size()));
    for (const Entry& e : entries_) {
        if (FAILED(hr)) break;
        platform::ComPtr<IPersistStreamInit> persist;
        hr = e.item->QueryInterface(persist.put());
        if (SUCCEEDED(hr)) hr = persist->Save(pStm, TRUE);
    }
    if (FAILED(hr)) return hr;
    // A save that clears the changed state leaves the table clean, so that its owner (a project
    // that counts its table among its changes) is not left modified by a completed save.
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

// ---- registry --------------------------------------------------------------------------------

namespace {

HRESULT open_subkey(HKEY parent, const char16_t* name, platform::RegKey& key)
{
    // RegCreateKeyEx opens the key or creates it, so a load also leaves an empty subkey where
    // there was none, and it asks for write access too.
    return RegCreateKeyEx(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, key.put(), nullptr) == ERROR_SUCCESS
               ? S_OK
               : E_FAIL;
}

void show_message(std::u16string_view text, std::u16string_view caption = {})
{
    const std::u16string t(text), c(caption);
    if (caption.empty())
        AfxMessageBox(text, MB_OK);
    else
        MessageBox(GetActiveWindow(), t.c_str(), c.c_str(), MB_OK);
}

}  // namespace

HRESULT CQSysquote::SaveDefaultFromKey(LONG_PTR hKey)
{
    const HKEY parent = reinterpret_cast<HKEY>(hKey);
    std::vector<std::uint8_t> image;
    if (FAILED(common::write_contents_image([this](IStream* s) { return Save(s, TRUE); }, image))) return S_FALSE;
    if (image.size() >= 0xFFFFFFFFull) return S_FALSE;
    const auto size = static_cast<DWORD>(image.size());
    platform::RegKey key;
    // An image of 3000 bytes stores 3000 under DataSize and the bytes under BinaryData;
    // LoadDefaultFromKey sizes its buffer from the first, so the two belong together.
    if (FAILED(open_subkey(parent, u"DataSize", key)) ||
        RegSetValueEx(key.get(), kValueName.data(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&size), sizeof size) !=
            ERROR_SUCCESS)
        return S_FALSE;
    if (FAILED(open_subkey(parent, u"BinaryData", key)) ||
        RegSetValueEx(key.get(), kValueName.data(), 0, REG_BINARY, image.data(), size) != ERROR_SUCCESS)
        return S_FALSE;
    return S_OK;
}

HRESULT CQSysquote::LoadDefaultFromKey(LONG_PTR hKey)
{
    const HKEY parent = reinterpret_cast<HKEY>(hKey);
    platform::RegKey key;
    DWORD size = 0;
    if (SUCCEEDED(open_subkey(parent, u"DataSize", key))) {
        DWORD type = 0, got = sizeof size;
        // A missing value, another type or another length counts as size 0 after a message, and
        // ends below as S_FALSE. A subkey that cannot be opened ends there too, but silently.
        if (RegQueryValueEx(key.get(), kValueName.data(), nullptr, &type, reinterpret_cast<BYTE*>(&size), &got) !=
                ERROR_SUCCESS ||
            type != REG_DWORD || got != sizeof size) {
            size = 0;
            show_message(strings::format_message(strings::kDwordValueUnreadable, kValueName));
        }
    }
    if (size == 0) return S_FALSE;
    // Checked before the allocation, since the number comes straight from the registry. This case
    // and a failed allocation give E_FAIL; the other failures here give S_FALSE.
    if (size > kMaxImageBytes) return E_FAIL;

    std::vector<std::uint8_t> image;
    try {
        image.resize(size);
    } catch (const std::bad_alloc&) {
        return E_FAIL;
    }
    DWORD type = 0, got = 0;
    // The query without a buffer tells a missing image, which ends quietly, from one that is
    // present but cannot be read, which is reported to the user.
    if (FAILED(open_subkey(parent, u"BinaryData", key)) ||
        RegQueryValueEx(key.get(), kValueName.data(), nullptr, &type, nullptr, &got) != ERROR_SUCCESS)
        return S_FALSE;
    // The buffer is as long as DataSize says, so got is set back to that. With a size of 100, a
    // stored value of 120 bytes fails with ERROR_MORE_DATA, while one of 80 bytes is read and the
    // image is then cut to 80.
    got = size;
    if (const LSTATUS read = RegQueryValueEx(key.get(), kValueName.data(), nullptr, &type, image.data(), &got);
        read != ERROR_SUCCESS) {
        show_message(strings::registry_error_text(read), strings::kRegistryErrorCaption);
        show_message(strings::format_message(strings::kBinaryValueUnreadable, kValueName, size));
        return S_FALSE;
    }
    image.resize(got);

    platform::ComPtr<IStorage> storage;
    platform::ComPtr<IStream> stream;
    if (FAILED(common::open_contents_image(image, storage, stream))) return S_FALSE;
    return Load(stream.get()) == S_OK ? S_OK : S_FALSE;
}

HRESULT CQSysquote::disp_LoadDefaultFromKey(LONGLONG hKey)
{
    return LoadDefaultFromKey(static_cast<LONG_PTR>(hKey));
}
HRESULT CQSysquote::disp_SaveDefaultFromKey(LONGLONG hKey)
{
    return SaveDefaultFromKey(static_cast<LONG_PTR>(hKey));
}

namespace {

template <typename Step> HRESULT with_user_key(BSTR name, Step step)
{
    // The key is a local, so the handle is meant for the duration of step only and must not be
    // kept. The path lies below HKEY_CURRENT_USER and is created when absent, for loading as well
    // as saving.
    platform::RegKey key;
    const std::u16string path(platform::bstr_view(name));
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, key.put(), nullptr) != ERROR_SUCCESS)
        return E_INVALIDARG;
    return step(reinterpret_cast<LONG_PTR>(key.get()));
}

}  // namespace

HRESULT CQSysquote::LoadDefault(BSTR bstrKey)
{
    return with_user_key(bstrKey, [this](LONG_PTR key) { return LoadDefaultFromKey(key); });
}
HRESULT CQSysquote::SaveDefault(BSTR bstrKey)
{
    return with_user_key(bstrKey, [this](LONG_PTR key) { return SaveDefaultFromKey(key); });
}

// ---- XML -------------------------------------------------------------------------------------

HRESULT CQSysquote::SaveDefaultFromXml(IUnknown* pXmlUnk)
{
    platform::ComPtr<IXMLDOMDocument> document;
    if (!pXmlUnk || FAILED(pXmlUnk->QueryInterface(document.put())) || !document) return S_FALSE;
    // The document must already have its dataRoot element; without one the save ends before
    // anything is changed.
    const auto root = common::xml::select_single(document.get(), u"/dataRoot");
    if (!root) return S_FALSE;
    // The earlier table is taken out first, so that repeated saves do not pile up QSysquote
    // elements whose items the load would then read together.
    if (const auto old = common::xml::select_single(document.get(), u"/dataRoot/QSysquote")) {
        platform::ComPtr<IXMLDOMNode> removed;
        root->removeChild(old.get(), removed.put());
    }
    platform::ComPtr<IXMLDOMElement> table;
    HRESULT hr = common::xml::create_element(document.get(), u"QSysquote", table);
    if (SUCCEEDED(hr)) hr = common::xml::append_child(root.get(), table.get());
    if (FAILED(hr)) return hr;
    for (const Entry& e : entries_) {
        platform::ComPtr<IXMLDOMElement> element;
        if (FAILED(hr = common::xml::create_element(document.get(), u"QSysquoteItem", element))) return hr;
        // An item that cannot write itself is left out and the save goes on, while a failure to
        // create or append an element ends it.
        if (SUCCEEDED(e.item->SetToXml(element.get())))
            if (FAILED(hr = common::xml::append_child(table.get(), element.get()))) return hr;
    }
    return S_OK;
}

HRESULT CQSysquote::LoadDefaultFromXml(IUnknown* pXmlUnk)
{
    platform::ComPtr<IXMLDOMDocument> document;
    if (!pXmlUnk || FAILED(pXmlUnk->QueryInterface(document.put())) || !document) return S_FALSE;
    // From here on the old entries are gone, so a document without matching items leaves an empty
    // table; a null or unsuitable object was turned away above with the table intact. data_class_
    // keeps its value, as the XML form does not carry it.
    replace_entries({});
    std::vector<platform::ComPtr<IXMLDOMNode>> nodes;
    if (!common::xml::select_all(document.get(), u"/dataRoot/QSysquote/QSysquoteItem", nodes)) return S_FALSE;
    Entries entries;
    for (const auto& node : nodes) {
        if (entries.size() >= kMaxEntries) break;
        Entry e;
        // A node that does not load is skipped: of three items with a bad second one, the first
        // and third remain, in that order.
        if (FAILED(new_item(e.item)) || e.item->InitFromXml(node.get()) != S_OK) continue;
        e.object = e.item;
        entries.push_back(std::move(e));
    }
    replace_entries(std::move(entries));
    return InitNew();
}

// ---- JSON ------------------------------------------------------------------------------------

common::Json CQSysquote::json_value() const
{
    common::Json j = common::Json::object();
    j["clsid"] = common::ToUtf8(platform::guid_to_u16string(data_class_));
    common::Json members;  // null until the first entry
    // An entry that yields no JSON value is left out. When nothing is added, members stays null,
    // which read_json answers with false.
    for (const Entry& e : entries_) {
        // The table's own entries are read directly; others through their JSON face.
        if (const auto* own = dynamic_cast<const CSysquoteItem*>(e.item.get()))
            members.push_back(own->json_value());
        else if (common::Json value = common::JsonFromSubObject(e.object.get()); !value.is_null())
            members.push_back(std::move(value));
    }
    j["member"] = std::move(members);
    return j;
}

bool CQSysquote::read_json(common::Json& j)
{
    replace_entries({});
    const std::string clsid = common::JsonGetString(j, "clsid", "");
    if (clsid.empty()) return false;
    // Text that is not a class identifier gives the zero GUID instead of a failure. The assignment
    // comes before the member check, so the snapshot of an empty table, whose member is null,
    // still restores the identifier.
    data_class_ = platform::guid_from_string(std::string_view(clsid)).value_or(GUID{});
    common::Json members = common::JsonGetValue(j, "member");
    if (members.is_null()) return false;
    // A single plain value is wrapped so that the loop has one element to try; an array is walked
    // by its elements and an object by its values.
    if (!members.is_array() && !members.is_object()) members = common::Json::array({members});
    Entries entries;
    for (const common::Json& member : members) {
        if (entries.size() >= kMaxEntries) break;
        auto item = CSysquoteItem::make();
        if (!item) return false;
        // The item's read_json takes a reference it may change, so it works on a copy. A member it
        // refuses is skipped and the rest are still read.
        common::Json value = member;
        if (!item->read_json(value)) continue;
        Entry e;
        e.item = platform::ComPtr<ISysquoteItem>(item.get());
        e.object = e.item;
        entries.push_back(std::move(e));
    }
    replace_entries(std::move(entries));
    InitNew();
    return true;
}

}  // namespace sysquote
