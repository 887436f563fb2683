/*
 * Keeps a library of named masters as two parallel lists, names_ and masters_, in which entry i of
 * one belongs to entry i of the other. The library can be read from and written to a stream, a
 * file document, an XML document, a registry key or a JSON value. Each of the stream, file, XML
 * and JSON readers gathers a separate Entries first and hands it to replace_entries, which also
 * refreshes the enumeration. The registry form wraps the stream form in a compound file. The
 * organise calls load, run the dialog, save and then store the chosen default name; saving to a
 * file needs an earlier Load, tracked by file_open_.
 */
#include "master_lib.h"

#include <common/stream_io.h>
#include <common/text_convert.h>
#include <platform/com/global.h>
#include <platform/com/memory.h>
#include <platform/registry.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/storage.h>
#include <platform/text/convert.h>

#include <algorithm>
#include <cstring>

#include "xml_util.h"

namespace calrest {

namespace {

// The first four bytes of a written stream. read_stream steps over them without comparing, so a
// new value here would not by itself make a stream refused.
constexpr std::uint32_t kStreamVersion = 0x300;
// Name lengths in the stream: above this many bytes a name is refused.
constexpr std::uint32_t kMaxNameBytes = 0x100000;
// The registry image of a library is refused beyond this size.
constexpr DWORD kMaxBlobBytes = 64u * 1024 * 1024;
// The default name in the registry: at most this many characters are written and taken, and
// the value is read into a buffer of 4096 bytes.
constexpr std::size_t kMaxDefaultNameChars = 263;
// A default name cut to 263 characters takes 263 * 2 + 2 = 528 bytes with its terminating zero, so
// a value written by SaveDefaultFromKey fits this buffer with room to spare.
constexpr DWORD kDefaultNameBufferBytes = 4096;

std::u16string text_of(BSTR b)
{
    return std::u16string(platform::bstr_view(b));
}

// The text cut to at most n code units, never inside a surrogate pair.
std::u16string cut(std::u16string text, std::size_t n)
{
    if (text.size() <= n) return text;
    // A high surrogate in the last place kept would lose its partner, so the cut moves one unit
    // down. With n = 3 and "ab" followed by a surrogate pair (four units), text[2] is the high
    // half and the result is "ab".
    if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    text.resize(n);
    return text;
}

std::u16string utf16_from_le_bytes(const BYTE* data, DWORD size)
{
    std::u16string text;
    // Pairs are joined low byte first, up to the first zero unit or the end of the data; an odd
    // last byte is left out. The bytes 41 00 42 00 00 00 give "AB".
    for (DWORD i = 0; i + 1 < size; i += 2) {
        const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        text += c;
    }
    return text;
}

// The default name as the registry holds it. This library writes UTF-16 with its terminating
// zero; earlier versions wrote the text in the ANSI code page with one zero byte into the same
// REG_SZ value. ANSI text holds no zero byte before its end, so only the UTF-16 form has an
// even length ending in two zero bytes.
std::u16string default_name_from_bytes(const BYTE* data, DWORD size)
{
    // "A" in the ANSI form is 41 00: the size is even, but the byte before the last is not zero,
    // so it is taken as ANSI. The same name in UTF-16 is 41 00 00 00 and passes the test. "AB" in
    // ANSI is 41 42 00 and already fails on its odd size.
    if (size >= 2 && size % 2 == 0 && data[size - 2] == 0 && data[size - 1] == 0)
        return utf16_from_le_bytes(data, size);
    std::string_view ansi(reinterpret_cast<const char*>(data), size);
    // A value stored without its zero byte is kept whole: find then answers npos, and substr takes
    // everything.
    ansi = ansi.substr(0, ansi.find('\0'));
    return platform::cp932_to_utf16(ansi);
}

}  // namespace

// ---- dispatch -------------------------------------------------------------------------------

template <typename K> std::span<const platform::DispMember> CMasterLib<K>::dispatch_table(const Interface*)
{
    using C = CMasterLib<K>;
    using namespace platform;
    // The numbers are the dispatch identifiers, which a caller may have bound to, so a member
    // keeps its number and a new one takes a fresh number. The disp_ forms stand in where the
    // interface method lends or takes over a reference, or takes a handle. The table is static
    // because the returned span only points at it.
    static const DispMember table[] = {
        disp_method<&C::disp_Add>(1, u"Add"),
        disp_property<&C::get_EnumType, &C::put_EnumType>(2, u"EnumType", VT_I2),
        disp_method<&C::disp_FindIndex>(3, u"FindIndex", VT_UNKNOWN),
        disp_method<&C::disp_DoOrganizeDlg>(4, u"DoOrganizeDlg"),
        disp_method<&C::Init>(5, u"Init"),
        disp_property_get<&C::get_Count>(6, u"Count", VT_I2),
        disp_property<&C::get_Title, &C::put_Title>(7, u"Title", VT_BSTR),
        disp_method<&C::RemoveIndex>(8, u"RemoveIndex"),
        disp_property<&C::get_Default, &C::put_Default>(9, u"Default", VT_BSTR),
        disp_property<&C::get_SelectedMaster, &C::put_SelectedMaster>(10, u"SelectedMaster", VT_UNKNOWN),
        disp_property<&C::get_SelectedID, &C::put_SelectedID>(11, u"SelectedID", VT_I2),
        disp_method<&C::LoadDefault>(12, u"LoadDefault"),
        disp_method<&C::SaveDefault>(13, u"SaveDefault"),
        disp_method<&C::disp_LoadDefaultFromKey>(14, u"LoadDefaultFromKey"),
        disp_method<&C::disp_SaveDefaultFromKey>(15, u"SaveDefaultFromKey"),
        disp_method<&C::disp_DoOrganizeFromReg>(16, u"DoOrganizeFromReg"),
        disp_method<&C::GetDefaultMaster>(17, u"GetDefaultMaster", VT_UNKNOWN),
        disp_method<&C::disp_DoOrganize>(18, u"DoOrganize"),
        disp_method<&C::LoadDefaultFromXml>(19, u"LoadDefaultFromXml"),
        disp_method<&C::SaveDefaultFromXml>(20, u"SaveDefaultFromXml"),
    };
    return table;
}

// An automation caller keeps its own reference to the argument and releases it after the
// call: the library holds one of its own.
template <typename K> HRESULT CMasterLib<K>::disp_Add(BSTR bstrName, IUnknown* pUnk)
{
    // Add takes over one reference when it succeeds, and the automation caller will still release
    // its own. The extra reference is therefore taken before the call and given back when Add
    // refuses the entry, since a refused Add keeps nothing.
    if (pUnk) pUnk->AddRef();
    const HRESULT hr = Add(bstrName, pUnk);
    if (FAILED(hr) && pUnk) pUnk->Release();
    return hr;
}

// An automation caller releases what it receives: it gets a reference of its own.
template <typename K> HRESULT CMasterLib<K>::disp_FindIndex(SHORT nID, IUnknown** ppUnk)
{
    const HRESULT hr = FindIndex(nID, ppUnk);
    // FindIndex lends the pointer without a reference. Without this AddRef the caller's release
    // would take away the reference that masters_ holds.
    if (SUCCEEDED(hr) && ppUnk && *ppUnk) (*ppUnk)->AddRef();
    return hr;
}

template <typename K> HRESULT CMasterLib<K>::disp_DoOrganizeDlg(LONGLONG hWnd, BSTR bstrFileName)
{
    // The handle arrives as a 64-bit integer whatever the platform; LONG_PTR brings it to the
    // width of a pointer before it becomes a window handle. The other disp_ methods that take a
    // handle do the same.
    return DoOrganizeDlg(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)), bstrFileName);
}
template <typename K> HRESULT CMasterLib<K>::disp_LoadDefaultFromKey(LONGLONG hOleKey)
{
    return LoadDefaultFromKey(static_cast<LONG_PTR>(hOleKey));
}
template <typename K> HRESULT CMasterLib<K>::disp_SaveDefaultFromKey(LONGLONG hOleKey)
{
    return SaveDefaultFromKey(static_cast<LONG_PTR>(hOleKey));
}
template <typename K> HRESULT CMasterLib<K>::disp_DoOrganizeFromReg(LONGLONG hWnd, BSTR bstrKey)
{
    return DoOrganizeFromReg(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)), bstrKey);
}
template <typename K> HRESULT CMasterLib<K>::disp_DoOrganize(LONGLONG hWnd)
{
    return DoOrganize(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)));
}

// ---- entries --------------------------------------------------------------------------------

template <typename K> void CMasterLib<K>::rebuild_enum()
{
    // The enumeration holds its own lists, names under 0 and masters under 1, and does not follow
    // names_ and masters_ by itself. A change to an existing entry has to come through here; only
    // Add, which appends, updates the lists directly.
    this->enum_clear();
    for (const auto& name : names_)
        this->enum_add_text(0, name);
    for (const auto& master : masters_)
        this->enum_add_object(1, master.get());
}

template <typename K> void CMasterLib<K>::replace_entries(Entries entries)
{
    // Both lists are exchanged together so that their indexes keep matching, and the masters held
    // before are released. The default name is left alone; callers that load one set it
    // themselves.
    names_ = std::move(entries.names);
    masters_ = std::move(entries.masters);
    rebuild_enum();
}

template <typename K> void CMasterLib<K>::empty_library()
{
    // Besides the entries, the records of the file document are dropped and file_open_ is cleared,
    // so Save to a file answers E_FAIL until the next Load. default_name_ survives.
    replace_entries({});
    if (Document* document = this->persist_file_document()) document->discard();
    file_open_ = false;
}

template <typename K> HRESULT CMasterLib<K>::create_master(platform::ComPtr<IUnknown>& out)
{
    return K::MasterClass::create_instance(nullptr, IID_IUnknown, out.put_void());
}

template <typename K> bool CMasterLib<K>::has_master_face(IUnknown* unk)
{
    // Only the presence of the interface matters: the reference obtained by the query is released
    // when face goes out of scope. Null answers false.
    platform::ComPtr<MasterFace> face;
    return unk && SUCCEEDED(unk->QueryInterface(face.put())) && face;
}

template <typename K> HRESULT CMasterLib<K>::copy_named_master(std::u16string_view name, IUnknown** out)
{
    // The first entry with the name wins when names repeat. The caller gets what the master's
    // Clone makes rather than the entry itself. S_FALSE means that no entry has the name, or that
    // the one found lacks the master interface.
    for (std::size_t i = 0; i < names_.size() && i < masters_.size(); ++i) {
        if (names_[i] != name) continue;
        platform::ComPtr<MasterFace> face;
        if (!masters_[i] || FAILED(masters_[i]->QueryInterface(face.put())) || !face) return S_FALSE;
        return face->Clone(out);
    }
    return S_FALSE;
}

template <typename K> HRESULT CMasterLib<K>::Add(BSTR bstrName, IUnknown* pUnk)
{
    // On success the caller's reference passes to the library, so the caller must not release it
    // afterwards. On either refusal nothing has been stored and the reference is still the
    // caller's. Names are not checked for duplicates.
    if (!has_master_face(pUnk)) return E_INVALIDARG;
    if (masters_.size() >= kMaxEntries) return E_FAIL;
    names_.push_back(text_of(bstrName));
    masters_.push_back(platform::ComPtr<IUnknown>::adopt(pUnk));  // the caller's reference
    // Appending to both enumeration lists is enough here, as no earlier position changes; a full
    // rebuild_enum is not needed.
    this->enum_add_text(0, names_.back());
    this->enum_add_object(1, pUnk);
    return S_OK;
}

template <typename K> HRESULT CMasterLib<K>::get_EnumType(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = this->enum_mode_;
    return S_OK;
}

template <typename K> HRESULT CMasterLib<K>::put_EnumType(SHORT newVal)
{
    // The two accepted values are the numbers under which rebuild_enum files its lists: 0 for
    // names, 1 for masters.
    if (newVal != 0 && newVal != 1) return E_INVALIDARG;
    this->enum_mode_ = newVal;
    return S_OK;
}

template <typename K> HRESULT CMasterLib<K>::FindIndex(SHORT nID, IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    // The index counts from zero, so with three entries 0 to 2 are accepted. The pointer handed
    // out stays good only while something holds the master: a caller that keeps it past a removal
    // or a reload needs a reference of its own.
    if (nID < 0 || static_cast<std::size_t>(nID) >= masters_.size()) return E_INVALIDARG;
    *ppUnk = masters_[static_cast<std::size_t>(nID)].get();  // lent: no reference added
    return S_OK;
}

template <typename K> bool CMasterLib<K>::run_organise_dialog(HWND owner, std::u16string& chosen)
{
    // The dialog works on this library and starts from the present default name. chosen is written
    // only after OK, and default_name_ is not touched here: each caller decides when to store the
    // choice relative to its save.
    typename K::OrganiseDialog dialog(this, default_name_);
    if (dialog.DoModal(owner) != IDOK) return false;  // Cancel, or no dialog at all
    chosen = dialog.chosen_name();
    return true;
}

// The library kept in a file: its entries are read (a file that does not open leaves the library
// empty and the dialog still runs) and after OK written back. Unlike a silent save, a file that
// cannot be written is answered with the failure; the chosen name is stored all the same.
template <typename K> HRESULT CMasterLib<K>::DoOrganizeDlg(HWND hWnd, BSTR bstrFileName)
{
    const std::u16string path = text_of(bstrFileName);
    if (path.empty()) return E_INVALIDARG;  // there is no file to keep the library in
    // Emptying first means that a file that does not open leaves no entries of an earlier library
    // behind. The result of Load is ignored on purpose: Load sets file_open_ before it tries the
    // file, so the Save below can create a file that did not exist yet.
    empty_library();
    Load(path.c_str(), 0);
    std::u16string chosen;
    if (!run_organise_dialog(hWnd, chosen)) return S_FALSE;
    const HRESULT saved = Save(path.c_str(), TRUE);
    default_name_ = std::move(chosen);
    // Success codes other than S_OK are folded into S_OK, which leaves S_FALSE to mean that the
    // dialog was not confirmed.
    return FAILED(saved) ? saved : S_OK;
}

template <typename K> HRESULT CMasterLib<K>::Init(BSTR pszProfileName)
{
    profile_name_ = text_of(pszProfileName);
    return S_OK;
}

template <typename K> HRESULT CMasterLib<K>::get_Count(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<SHORT>(masters_.size());
    return S_OK;
}

template <typename K> HRESULT CMasterLib<K>::get_Title(SHORT nIndex, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // An index out of range answers E_FAIL here, in put_Title and in RemoveIndex, but E_INVALIDARG
    // in FindIndex.
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= names_.size()) return E_FAIL;
    *pVal = platform::bstr_from(names_[static_cast<std::size_t>(nIndex)]);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

template <typename K> HRESULT CMasterLib<K>::put_Title(SHORT nIndex, BSTR newVal)
{
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= names_.size()) return E_FAIL;
    names_[static_cast<std::size_t>(nIndex)] = text_of(newVal);
    // The enumeration was given the old text, so it has to be built again. default_name_ is not
    // renamed along with the entry: if it held the old title, it no longer finds this entry.
    rebuild_enum();
    return S_OK;
}

template <typename K> HRESULT CMasterLib<K>::RemoveIndex(SHORT nIndex)
{
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= names_.size() ||
        static_cast<std::size_t>(nIndex) >= masters_.size())
        return E_FAIL;
    // Both lists lose the same position, which keeps every later name beside its master. With
    // entries A, B, C, removing index 1 moves C from 2 to 1. A default name that named the removed
    // entry stays as it is.
    names_.erase(names_.begin() + nIndex);
    masters_.erase(masters_.begin() + nIndex);  // releases the entry's master
    rebuild_enum();
    return S_OK;
}

template <typename K> HRESULT CMasterLib<K>::get_Default(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = platform::bstr_from(default_name_);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

template <typename K> HRESULT CMasterLib<K>::put_Default(BSTR newVal)
{
    // The name is not checked against the entries; get_SelectedID answers 0 for a default that no
    // entry carries.
    default_name_ = text_of(newVal);
    return S_OK;
}

template <typename K> HRESULT CMasterLib<K>::get_SelectedMaster(BSTR bstrFile, BSTR bstrName, IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // The library itself is used for the load, so its former entries are gone after this call,
    // even when the file name is empty or the file cannot be read.
    empty_library();
    if (platform::bstr_view(bstrFile).empty()) return E_FAIL;
    const std::u16string path = text_of(bstrFile);
    const HRESULT hr = Load(path.c_str(), 0);
    if (FAILED(hr)) return hr;
    return copy_named_master(platform::bstr_view(bstrName), pVal);
}

template <typename K> HRESULT CMasterLib<K>::put_SelectedMaster(BSTR, BSTR, IUnknown*)
{
    return E_NOTIMPL;
}

template <typename K> HRESULT CMasterLib<K>::get_SelectedID(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    // With names A, B, C a default of "B" answers 1. An empty default answers -1, while a default
    // found nowhere answers 0, so 0 alone does not prove that the first entry is the default. Of
    // equal names the first is taken.
    if (default_name_.empty()) {
        *pVal = -1;
        return S_OK;
    }
    const auto it = std::find(names_.begin(), names_.end(), default_name_);
    *pVal = it == names_.end() ? 0 : static_cast<SHORT>(it - names_.begin());
    return S_OK;
}

template <typename K> HRESULT CMasterLib<K>::put_SelectedID(SHORT newVal)
{
    // The selection is stored as a name, not as an index, so it follows the entry when others are
    // removed. Where names repeat, get_SelectedID answers the first of them, whichever index was
    // given here.
    if (newVal < 0 || static_cast<std::size_t>(newVal) >= masters_.size()) return E_INVALIDARG;
    if (static_cast<std::size_t>(newVal) >= names_.size()) return E_FAIL;
    default_name_ = names_[static_cast<std::size_t>(newVal)];
    return S_OK;
}

template <typename K> HRESULT CMasterLib<K>::GetDefaultMaster(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    return copy_named_master(default_name_, pVal);
}

// The library kept in the defaults document. It is saved before the chosen name is stored, so
// the document keeps the default name that held before the dialog; a save that fails is
// answered with its failure.
template <typename K> HRESULT CMasterLib<K>::DoOrganizeFromReg(HWND hWnd, BSTR bstrKey)
{
    // Only a failure stops here. S_FALSE, the answer when the defaults document cannot be opened,
    // lets the dialog run on the entries the library already holds.
    if (const HRESULT loaded = LoadDefault(bstrKey); FAILED(loaded)) return loaded;
    std::u16string chosen;
    if (!run_organise_dialog(hWnd, chosen)) return S_FALSE;
    const HRESULT saved = SaveDefault(bstrKey);
    default_name_ = std::move(chosen);
    return FAILED(saved) ? saved : S_OK;
}

// The library as it is: nothing is loaded or saved.
template <typename K> HRESULT CMasterLib<K>::DoOrganize(HWND hWnd)
{
    std::u16string chosen;
    if (!run_organise_dialog(hWnd, chosen)) return S_FALSE;
    default_name_ = std::move(chosen);
    return S_OK;
}

// ---- XML ------------------------------------------------------------------------------------

template <typename K> HRESULT CMasterLib<K>::LoadDefaultFromXml(IUnknown* pXmlUnk)
{
    platform::ComPtr<IXMLDOMDocument> document;
    if (!pXmlUnk || FAILED(pXmlUnk->QueryInterface(document.put())) || !document) return S_FALSE;
    // The entries sit at /dataRoot/<library>/<entry>, with both element names taken from K.
    // SaveDefaultFromXml builds the same shape.
    const std::u16string entry_path =
        u"/dataRoot/" + std::u16string(K::kXmlLibrary) + u"/" + std::u16string(K::kXmlEntry);
    std::vector<platform::ComPtr<IXMLDOMNode>> nodes;
    if (!select_nodes(document.get(), entry_path, nodes)) return S_FALSE;

    Entries entries;
    for (const auto& node : nodes) {
        // Entries beyond kMaxEntries are left out and the load still succeeds; read_json and
        // persist_file_take refuse such a surplus instead.
        if (entries.masters.size() >= kMaxEntries) break;
        platform::ComPtr<IUnknown> master;
        if (FAILED(create_master(master))) continue;
        const auto face = master.template query<MasterFace>();
        // A master that fails to read its node is skipped before its name is stored, so the two
        // lists stay paired. S_FALSE is no failure, and such an entry is kept.
        if (!face || FAILED(face->InitFromXml(node.get()))) continue;
        const auto element = node.template query<IXMLDOMElement>();
        entries.names.push_back(text_attribute(element.get(), u"Name"));
        entries.masters.push_back(std::move(master));
    }
    // From here on the old entries are gone, even if no library element is found below. In that
    // case the library ends with the built-in default name and the answer is S_FALSE.
    replace_entries(std::move(entries));

    const auto library = select_single(document.get(), u"/dataRoot/" + std::u16string(K::kXmlLibrary));
    if (const auto element = library.template query<IXMLDOMElement>()) {
        default_name_ = text_attribute(element.get(), u"Default");
        return S_OK;
    }
    default_name_ = K::kBuiltInDefault;
    return S_FALSE;
}

template <typename K> HRESULT CMasterLib<K>::SaveDefaultFromXml(IUnknown* pXmlUnk)
{
    platform::ComPtr<IXMLDOMDocument> document;
    if (!pXmlUnk || FAILED(pXmlUnk->QueryInterface(document.put())) || !document) return S_FALSE;
    const auto root = select_single(document.get(), u"/dataRoot");
    if (!root) return S_FALSE;

    // The new library element is filled while still detached and joined to the document only at
    // the end. An error on the way therefore leaves the library element already in the document
    // untouched.
    platform::ComPtr<IXMLDOMElement> library;
    HRESULT hr = create_element(document.get(), K::kXmlLibrary, library);
    if (FAILED(hr)) return hr;
    // The ids count the entries written, starting at 1: if the second of three masters fails in
    // SetToXml, the first and third get 1 and 2. LoadDefaultFromXml does not read them; it goes by
    // document order.
    SHORT id = 1;
    for (std::size_t i = 0; i < names_.size() && i < masters_.size(); ++i) {
        platform::ComPtr<MasterFace> face;
        if (!masters_[i] || FAILED(masters_[i]->QueryInterface(face.put())) || !face) continue;
        platform::ComPtr<IXMLDOMElement> entry;
        if (FAILED(hr = create_element(document.get(), K::kXmlEntry, entry))) return hr;
        if (FAILED(face->SetToXml(entry.get()))) continue;  // the entry is dropped, id stays
        if (FAILED(hr = set_attribute(entry.get(), u"id", platform::Variant(id)))) return hr;
        if (FAILED(hr = set_attribute(entry.get(), u"Name", platform::Variant(names_[i])))) return hr;
        ++id;
        platform::ComPtr<IXMLDOMNode> added;
        if (FAILED(hr = library->appendChild(entry.get(), added.put()))) return hr;
    }
    if (FAILED(hr = set_attribute(library.get(), u"Default", platform::Variant(default_name_)))) return hr;

    platform::ComPtr<IXMLDOMNode> replaced;
    // An existing library element is replaced where it stands. Appending a second one would make
    // the entry path of LoadDefaultFromXml match the entries of both.
    if (const auto old = select_single(root.get(), K::kXmlLibrary))
        hr = root->replaceChild(library.get(), old.get(), replaced.put());
    else
        hr = root->appendChild(library.get(), replaced.put());
    return FAILED(hr) ? hr : S_OK;
}

template <typename K> HRESULT CMasterLib<K>::LoadDefault(BSTR)
{
    // The argument is not used. The document is held only during the call and released on both
    // ways out.
    if (!defaults_.OpenDefaultsXmlDocument()) {
        defaults_.release();
        return S_FALSE;
    }
    // The result is not passed on: once the document has been opened the answer is S_OK, also when
    // it holds no library and the built-in default name was taken.
    LoadDefaultFromXml(defaults_.document());
    defaults_.release();
    return S_OK;
}

// Unlike a plain write into a document, a failure to store the part or to save the file is
// reported: S_FALSE when the document has no place for the library, the save's error when the
// file cannot be written.
template <typename K> HRESULT CMasterLib<K>::SaveDefault(BSTR)
{
    if (!defaults_.OpenDefaultsXmlDocument()) {
        defaults_.release();
        return S_FALSE;
    }
    HRESULT hr = SaveDefaultFromXml(defaults_.document());
    // The file is written only after S_OK. SaveDefaultFromXml answers S_FALSE when there is no
    // /dataRoot to put the library in, and that answer goes to the caller with the file untouched.
    if (hr == S_OK) hr = defaults_.document()->save(defaults_.path());
    defaults_.release();
    return hr;
}

// ---- registry -------------------------------------------------------------------------------

template <typename K> HRESULT CMasterLib<K>::SaveDefaultFromKey(LONG_PTR hOleKey)
{
    const HKEY parent = reinterpret_cast<HKEY>(hOleKey);

    // The library's stream inside a compound file in memory.
    platform::ComPtr<ILockBytes> bytes;
    platform::ComPtr<IStorage> storage;
    platform::ComPtr<IStream> stream;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put())) ||
        FAILED(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                            storage.put())) ||
        FAILED(common::create_contents(storage.get(), stream.put())) || FAILED(Save(stream.get(), TRUE)))
        return E_FAIL;
    // The stream is released and the storage committed before the size is asked for, so that the
    // bytes measured and copied below are the complete compound file.
    stream.reset();
    if (FAILED(storage->Commit(STGC_OVERWRITE))) return E_FAIL;

    STATSTG st{};
    HGLOBAL block = nullptr;
    if (FAILED(bytes->Stat(&st, STATFLAG_NONAME)) || FAILED(GetHGlobalFromILockBytes(bytes.get(), &block)) || !block)
        return E_FAIL;
    // The size comes from Stat because a global block may be larger than the bytes in use. It has
    // to fit the DWORD that the registry calls take, and must not reach past the block.
    if (st.cbSize.QuadPart > 0xFFFFFFFFull || st.cbSize.QuadPart > GlobalSize(block)) return E_FAIL;
    const auto size = static_cast<DWORD>(st.cbSize.QuadPart);

    storage.reset();
    platform::RegKey key;
    const std::u16string subkey(K::kRegistrySubkey);
    const REGSAM access = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
    if (RegCreateKeyEx(parent, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.put(),
                       nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    // LoadDefaultFromKey sizes its buffer by DataSize and refuses a Data value of another length,
    // so both values must be written from the same size.
    if (RegSetValueEx(key.get(), u"DataSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&size), sizeof size) !=
        ERROR_SUCCESS)
        return E_FAIL;
    key.reset();
    if (RegCreateKeyEx(parent, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.put(),
                       nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    // The block belongs to bytes, which was created to free it on release. It is therefore only
    // locked and unlocked here, and bytes has to live until the value is written.
    const auto* data = static_cast<const BYTE*>(GlobalLock(block));
    const LSTATUS written = RegSetValueEx(key.get(), u"Data", 0, REG_BINARY, data, size);
    GlobalUnlock(block);
    if (written != ERROR_SUCCESS) return E_FAIL;
    key.reset();

    // The default name, as UTF-16 text with its terminating zero.
    if (RegCreateKeyEx(parent, u"Default", 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.put(), nullptr) !=
        ERROR_SUCCESS)
        return E_FAIL;
    // The default name goes under the separate key "Default" of the parent, in a value named by K,
    // and not beside the library's data. Each unit is stored low byte first: "A" becomes 41 00,
    // then 00 00 ends the text.
    const std::u16string name = cut(default_name_, kMaxDefaultNameChars);
    std::vector<BYTE> text;
    for (const char16_t c : name) {
        text.push_back(static_cast<BYTE>(c & 0xFF));
        text.push_back(static_cast<BYTE>(c >> 8));
    }
    text.push_back(0);
    text.push_back(0);
    const std::u16string value(K::kDefaultValue);
    if (RegSetValueEx(key.get(), value.c_str(), 0, REG_SZ, text.data(), static_cast<DWORD>(text.size())) !=
        ERROR_SUCCESS)
        return E_FAIL;
    return S_OK;
}

template <typename K> HRESULT CMasterLib<K>::LoadDefaultFromKey(LONG_PTR hOleKey)
{
    const HKEY parent = reinterpret_cast<HKEY>(hOleKey);
    // The library is emptied before anything is read, so each early return below, S_OK or E_FAIL,
    // leaves it without entries. default_name_ keeps its old value on those returns, as it is set
    // only at the very end.
    empty_library();

    platform::RegKey key;
    const std::u16string subkey(K::kRegistrySubkey);
    const REGSAM access = KEY_READ | KEY_WRITE;
    if (RegCreateKeyEx(parent, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.put(),
                       nullptr) != ERROR_SUCCESS)
        return S_OK;
    DWORD size = 0, type = 0, got = sizeof size;
    if (RegQueryValueEx(key.get(), u"DataSize", nullptr, &type, reinterpret_cast<BYTE*>(&size), &got) !=
            ERROR_SUCCESS ||
        got != sizeof size) {
        strings::show_message(strings::format_message(strings::kDwordValueUnreadable, u"DataSize"));
        return S_OK;
    }
    if (size == 0) return S_OK;
    // Checked before the buffer is allocated, so that a damaged size value cannot ask for up to 4
    // GB.
    if (size > kMaxBlobBytes) return E_FAIL;
    std::vector<BYTE> data(size);
    key.reset();
    DWORD data_size = 0;
    // This first query passes no buffer and only asks whether Data exists. A missing value ends
    // quietly with an empty library, whereas one that exists but cannot be read below is shown to
    // the user and answered with E_FAIL.
    if (RegCreateKeyEx(parent, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.put(),
                       nullptr) != ERROR_SUCCESS ||
        RegQueryValueEx(key.get(), u"Data", nullptr, &type, nullptr, &data_size) != ERROR_SUCCESS)
        return S_OK;
    got = size;
    if (RegQueryValueEx(key.get(), u"Data", nullptr, &type, data.data(), &got) != ERROR_SUCCESS) {
        strings::show_message(strings::format_message(strings::kBinaryValueUnreadable, u"Data", size));
        return E_FAIL;
    }
    // A Data value longer than DataSize already fails the query above, because the buffer is too
    // small; this catches the shorter one.
    if (got != size) return E_FAIL;
    key.reset();

    platform::ComPtr<ILockBytes> bytes;
    platform::ComPtr<IStorage> storage;
    platform::ComPtr<IStream> stream;
    if (FAILED(platform::create_memory_lock_bytes(data.data(), data.size(), bytes.put())) ||
        FAILED(StgOpenStorageOnILockBytes(bytes.get(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                          storage.put())) ||
        FAILED(storage->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.put())))
        return E_FAIL;
    if (Load(stream.get()) != S_OK) return E_FAIL;

    // The built-in name stands when the key cannot be opened or the value is missing or
    // unreadable. A missing value is normal and stays silent; another error, such as a value
    // longer than the buffer, is shown, but the load still succeeds.
    std::u16string name(K::kBuiltInDefault);
    if (RegCreateKeyEx(parent, u"Default", 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.put(), nullptr) ==
        ERROR_SUCCESS) {
        const std::u16string value(K::kDefaultValue);
        std::vector<BYTE> buffer(kDefaultNameBufferBytes);
        DWORD length = kDefaultNameBufferBytes;
        const LSTATUS read = RegQueryValueEx(key.get(), value.c_str(), nullptr, &type, buffer.data(), &length);
        if (read == ERROR_SUCCESS)
            name = cut(default_name_from_bytes(buffer.data(), std::min(length, kDefaultNameBufferBytes)),
                       kMaxDefaultNameChars);
        else if (read != ERROR_FILE_NOT_FOUND)
            strings::show_message(strings::format_message(strings::kStringValueUnreadable, value));
    }
    default_name_ = std::move(name);
    return S_OK;
}

// ---- stream and storage ---------------------------------------------------------------------

template <typename K>
HRESULT CMasterLib<K>::read_stream(IStream* stream, Entries& entries, std::int32_t extent[2]) const
{
    // The version and the extent carry nothing the library needs: a short read here shows up
    // as a failing read of the count.
    std::uint8_t header[20];
    // The 20 bytes are the version (4) and the extent pair written twice (2 * 8). Only the first
    // pair is taken: bytes 4 to 7 and 8 to 11, low byte first. If the header cannot be read,
    // extent keeps the values the caller put in.
    if (SUCCEEDED(common::read_exact(stream, header))) {
        extent[0] = static_cast<std::int32_t>(header[4] | (header[5] << 8) | (header[6] << 16) |
                                              (static_cast<std::uint32_t>(header[7]) << 24));
        extent[1] = static_cast<std::int32_t>(header[8] | (header[9] << 8) | (header[10] << 16) |
                                              (static_cast<std::uint32_t>(header[11]) << 24));
    }
    // The count is a signed 16-bit number. Zero or a negative value runs neither loop and gives an
    // empty library.
    std::int16_t n = 0;
    HRESULT hr = common::read_i16(stream, n);
    if (FAILED(hr)) return hr;
    for (std::int16_t i = 0; i < n; ++i) {
        std::uint32_t length = 0;
        if (FAILED(hr = common::read_u32(stream, length))) return hr;
        // The length counts bytes including the two of the terminating zero, so an empty name is
        // normally 2. A length of 0, with no bytes after it, is accepted as an empty name too.
        if (length == 0) {
            entries.names.emplace_back();
            continue;
        }
        // Too long is refused before the shape of the length is looked at.
        if (length > kMaxNameBytes) return E_ACCESSDENIED;
        if (length == 1 || length % 2 != 0) return E_FAIL;
        std::vector<std::uint8_t> bytes(length);
        if (FAILED(hr = common::read_exact(stream, bytes))) return hr;
        if (bytes[length - 2] != 0 || bytes[length - 1] != 0) return E_FAIL;
        std::u16string name;
        name.reserve(length / 2 - 1);
        // The loop stops before the terminating zero. "AB" has length 6: b takes 0 and 2, and at b
        // = 4 the test 4 + 2 < 6 ends it, leaving two units.
        for (std::uint32_t b = 0; b + 2 < length; b += 2)
            name += static_cast<char16_t>(bytes[b] | (bytes[b + 1] << 8));
        entries.names.push_back(std::move(name));
    }
    // The masters follow after all the names, in the same order. No length stands between them, so
    // each master must read exactly what it saved; one byte too many or too few would shift every
    // master after it.
    for (std::int16_t i = 0; i < n; ++i) {
        platform::ComPtr<IUnknown> master;
        if (FAILED(hr = create_master(master))) return hr;
        const auto persist = master.template query<IPersistStreamInit>();
        if (!persist) return E_NOINTERFACE;
        if (FAILED(hr = persist->Load(stream))) return hr;
        entries.masters.push_back(std::move(master));
    }
    return S_OK;
}

template <typename K> HRESULT CMasterLib<K>::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    Entries entries;
    // The present extent goes in as the starting value and comes back only after success, so a
    // failed load changes neither the entries nor the extent.
    std::int32_t extent[2] = {extent_[0], extent_[1]};
    const HRESULT hr = read_stream(pStm, entries, extent);
    if (FAILED(hr)) return hr;  // the library stays as it was
    replace_entries(std::move(entries));
    extent_[0] = extent[0];
    extent_[1] = extent[1];
    return S_OK;
}

template <typename K> HRESULT CMasterLib<K>::write_stream(IStream* stream, BOOL clear_dirty)
{
    const std::size_t n = masters_.size();
    // Version, extent, count and names are collected in memory first, so a name that is too long
    // is found before a single byte reaches the stream. The layout must stay in step with
    // read_stream.
    std::vector<std::uint8_t> head;
    auto put32 = [&](std::uint32_t v) {
        for (int s = 0; s < 32; s += 8)
            head.push_back(static_cast<std::uint8_t>((v >> s) & 0xFF));
    };
    put32(kStreamVersion);
    for (int twice = 0; twice < 2; ++twice) {
        put32(static_cast<std::uint32_t>(extent_[0]));
        put32(static_cast<std::uint32_t>(extent_[1]));
    }
    // The count is that of the masters, in two bytes, low byte first: 3 is written as 03 00. A
    // master without a name gets an empty one below, so the names always match the count.
    head.push_back(static_cast<std::uint8_t>(n & 0xFF));
    head.push_back(static_cast<std::uint8_t>((n >> 8) & 0xFF));
    for (std::size_t i = 0; i < n; ++i) {
        const std::u16string& name = i < names_.size() ? names_[i] : std::u16string();
        const std::uint64_t length = 2 * (static_cast<std::uint64_t>(name.size()) + 1);
        // The limit is 0x100000 bytes, terminating zero included: a name of 524287 units gives 2 *
        // 524288 = 1048576 and still passes, one more is refused. The 64-bit sum keeps the
        // doubling from overflowing.
        if (length > kMaxNameBytes) return E_FAIL;  // it could not be read back
        put32(static_cast<std::uint32_t>(length));
        for (const char16_t c : name) {
            head.push_back(static_cast<std::uint8_t>(c & 0xFF));
            head.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        head.push_back(0);
        head.push_back(0);
    }
    HRESULT hr = common::write_all(stream, head);
    if (FAILED(hr)) return hr;
    // Each master writes its own form directly to the stream, so a failure here leaves the stream
    // partly written. clear_dirty is passed on and so reaches the masters, not just the library.
    for (const auto& master : masters_) {
        const auto persist =
            master ? master.template query<IPersistStreamInit>() : platform::ComPtr<IPersistStreamInit>();
        if (!persist) return E_FAIL;
        if (FAILED(hr = persist->Save(stream, clear_dirty))) return hr;
    }
    return S_OK;
}

template <typename K> HRESULT CMasterLib<K>::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    return write_stream(pStm, fClearDirty);
}

// ---- file -----------------------------------------------------------------------------------

template <typename K> HRESULT CMasterLib<K>::Load(LPCOLESTR pszFileName, DWORD dwMode)
{
    if (!pszFileName) return E_INVALIDARG;
    file_open_ = true;  // the document exists after a load, read or not
    return FileBase::Load(pszFileName, dwMode);
}

template <typename K> HRESULT CMasterLib<K>::Save(LPCOLESTR pszFileName, BOOL fRemember)
{
    // A library that has not been through Load, or has been emptied since, has no file document to
    // save. A caller that wants a new file calls Load with its path first, as DoOrganizeDlg does.
    if (!file_open_) return E_FAIL;
    return FileBase::Save(pszFileName, fRemember);
}

template <typename K> HRESULT CMasterLib<K>::SaveCompleted(LPCOLESTR pszFileName)
{
    return FileBase::SaveCompleted(pszFileName);
}

template <typename K> HRESULT CMasterLib<K>::GetCurFile(LPOLESTR* ppszFileName)
{
    if (!ppszFileName) return E_POINTER;
    *ppszFileName = nullptr;
    // The output is already null at this point, so a caller that looks at it despite the failure
    // finds no stale pointer.
    if (!file_open_) return E_FAIL;
    return FileBase::GetCurFile(ppszFileName);
}

template <typename K> HRESULT CMasterLib<K>::persist_file_take(Document& document)
{
    Entries entries;
    for (const auto& record : document.records()) {
        if (!record) continue;  // an absent record is passed over
        // CreateMaster hands over a reference of its own, which adopt takes without adding
        // another.
        platform::ComPtr<IUnknown> master = platform::ComPtr<IUnknown>::adopt(record->CreateMaster());
        if (!master || entries.masters.size() >= kMaxEntries) {
            // Unlike load_stream, a failure here does not keep the old entries: the library is
            // emptied. That also clears file_open_, so Save is refused until another Load.
            empty_library();
            return E_FAIL;
        }
        entries.names.push_back(record->name);
        entries.masters.push_back(std::move(master));
    }
    replace_entries(std::move(entries));
    return S_OK;
}

template <typename K> HRESULT CMasterLib<K>::persist_file_store(Document& document)
{
    if (!file_open_) return E_FAIL;
    // The records of an earlier load or save are dropped first; otherwise the entries would be
    // appended to them and stand in the file twice.
    document.discard();
    for (std::size_t i = 0; i < names_.size() && i < masters_.size(); ++i) {
        if (!masters_[i]) continue;
        auto record = std::make_shared<typename K::Record>();
        record->name = names_[i];
        // A master that cannot be put into a record ends the whole store, while a null master is
        // merely skipped. The document then holds only the records made so far.
        if (FAILED(record->LoadFromMaster(masters_[i].get()))) return E_FAIL;
        document.records().push_back(std::move(record));
    }
    return S_OK;
}

// ---- JSON -----------------------------------------------------------------------------------

namespace {

// A master's JSON value. The library's own masters give theirs directly, without a trip through
// text; any other master through its JSON face.
template <typename K> common::Json master_json(IUnknown* master)
{
    if (const auto* own = dynamic_cast<const typename K::MasterClass*>(master)) return own->json_value();
    return common::JsonFromSubObject(master);
}

}  // namespace

template <typename K> common::Json CMasterLib<K>::json_value() const
{
    common::Json j = common::Json::object();
    j["default"] = common::ToUtf8(default_name_);
    // An empty library is written with null as its list rather than an empty array; read_json
    // takes null as a library without entries.
    if (masters_.empty() || names_.empty()) {
        j[K::kJsonList] = nullptr;
        return j;
    }
    common::Json list = common::Json::array();
    for (std::size_t i = 0; i < names_.size() && i < masters_.size(); ++i) {
        common::Json entry = common::Json::object();
        entry["name"] = common::ToUtf8(names_[i]);
        entry[K::kJsonMaster] = master_json<K>(masters_[i].get());
        list.push_back(std::move(entry));
    }
    j[K::kJsonList] = std::move(list);
    return j;
}

// The whole value is read before anything changes: a value that is no object, or whose entry
// list is not an array of objects with a string "name", is refused and the library stays. An
// entry whose master refuses its value is passed over.
template <typename K> bool CMasterLib<K>::read_json(common::Json& j)
{
    if (!j.is_object()) return false;
    const std::string name = common::JsonGetString(j, "default", "");
    common::Json& list = j[K::kJsonList];
    Entries entries;
    if (!list.is_null()) {
        // Too many entries refuse the whole value instead of being cut off, and nothing in the
        // library has changed at this point.
        if (!list.is_array() || list.size() > kMaxEntries) return false;
        for (common::Json& item : list) {
            if (!item.is_object()) return false;
            const auto found = item.find("name");
            if (found == item.end() || !found->is_string()) return false;
            std::u16string entry_name = common::Utf8ToU16(found->template get<std::string>());
            auto master = K::MasterClass::make();
            // The name is stored only after the master has taken its value and given its IUnknown,
            // so a skipped entry leaves no name without a master.
            if (!master || !master->read_json(item[K::kJsonMaster])) continue;
            platform::ComPtr<IUnknown> unknown;
            if (FAILED(master->QueryInterface(IID_IUnknown, unknown.put_void()))) continue;
            entries.names.push_back(std::move(entry_name));
            entries.masters.push_back(std::move(unknown));
        }
    }
    // Nothing below can refuse the value any more, so entries and default name change together.
    // The library then counts as unmodified.
    replace_entries(std::move(entries));
    default_name_ = common::Utf8ToU16(name);
    this->dirty_ = false;
    return true;
}

// The member bodies stand in this source file only, so other sources can link just the kinds
// instantiated here. A new kind of library needs its own line.
template class CMasterLib<YearLibraryKind>;
template class CMasterLib<WeekLibraryKind>;

}  // namespace calrest
