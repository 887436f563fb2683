// The registry image and the XML defaults form of the item column set.
#include <common/contents_image.h>
#include <common/xml_dom.h>

#include <limits>
#include <string>
#include <vector>

#include "font_xml.h"
#include "presetta_strings.h"
#include "registry_values.h"
#include "rostel_field.h"
#include "rostel_field_set.h"
#include "xml_nodes.h"

namespace presetta {

namespace {

// Both subkeys, DataSize and BinaryData, hold a value of this name, so saving and loading must
// share it. With a changed name, sets already stored would no longer be found.
constexpr std::u16string_view kValueName = u"RostelFieldSet";

// The length comes from the BSTR itself, so zeros inside the text are kept. A null BSTR becomes an
// empty text, which both callers refuse with E_INVALIDARG.
std::u16string field_store_text_of(BSTR text)
{
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

}  // namespace

// ---- registry -----------------------------------------------------------------------------------

HRESULT CRostelFieldSet::LoadDefault(BSTR bstrKey)
{
    const std::u16string key_text = field_store_text_of(bstrKey);
    platform::RegKey key;
    if (key_text.empty() || !reg::create_key(HKEY_CURRENT_USER, key_text, key)) return E_INVALIDARG;
    // The test is against S_OK because LoadDefaultFromKey reports every missing or unusable image
    // with S_FALSE, which FAILED would let pass. The caller gets S_OK either way and cannot tell a
    // stored set from the standard one.
    if (LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(key.get())) != S_OK) SetDefault();
    return S_OK;
}

HRESULT CRostelFieldSet::SaveDefault(BSTR bstrKey)
{
    const std::u16string key_text = field_store_text_of(bstrKey);
    platform::RegKey key;
    if (key_text.empty() || !reg::create_key(HKEY_CURRENT_USER, key_text, key)) return E_INVALIDARG;
    // The result is passed on as it is: a set that could not be written comes back as S_FALSE, so
    // callers have to compare with S_OK rather than use SUCCEEDED.
    return SaveDefaultFromKey(reinterpret_cast<LONG_PTR>(key.get()));
}

HRESULT CRostelFieldSet::SaveDefaultFromKey(LONG_PTR hKey)
{
    const HKEY key = reinterpret_cast<HKEY>(hKey);
    std::vector<std::uint8_t> image;
    // The whole image is built in memory first, so a set that cannot be serialised leaves the
    // registry values as they were.
    if (FAILED(common::write_contents_image([&](IStream* s) { return save_stream(s, TRUE); }, image))) return S_FALSE;
    // Registry sizes are DWORDs; without this check the casts below would cut the length of a
    // larger image.
    if (image.size() > std::numeric_limits<DWORD>::max()) return S_FALSE;
    platform::RegKey size_key, data_key;
    const std::u16string name(kValueName);
    // The chain stops at the first step that fails. If the size is written and the data is not,
    // the two disagree: a new size of 400 beside old data of 380 bytes makes LoadDefaultFromKey
    // return S_FALSE.
    if (!reg::create_key(key, u"DataSize", size_key) ||
        !reg::write_dword(size_key.get(), kValueName, static_cast<DWORD>(image.size())) ||
        !reg::create_key(key, u"BinaryData", data_key) ||
        RegSetValueEx(data_key.get(), name.c_str(), 0, REG_BINARY, image.data(), static_cast<DWORD>(image.size())) !=
            ERROR_SUCCESS)
        return S_FALSE;
    return S_OK;
}

HRESULT CRostelFieldSet::LoadDefaultFromKey(LONG_PTR hKey)
{
    const HKEY key = reinterpret_cast<HKEY>(hKey);
    const std::u16string name(kValueName);
    DWORD expected = 0;
    platform::RegKey size_key;
    if (reg::create_key(key, u"DataSize", size_key)) {
        DWORD type = 0, size = sizeof expected;
        if (RegQueryValueEx(size_key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&expected), &size) !=
            ERROR_SUCCESS) {
            // A failed query may have left something in the variable. Zero marks the size as
            // unknown, as it does when the key cannot be opened, and ends the load below.
            expected = 0;
            strings::show_message(strings::format_message(strings::kDwordValueUnreadable, kValueName));
        }
    }
    if (expected == 0) return S_FALSE;

    platform::RegKey data_key;
    DWORD type = 0, size = 0;
    // With no buffer given, this query only asks for the length of the data.
    if (!reg::create_key(key, u"BinaryData", data_key) ||
        RegQueryValueEx(data_key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return S_FALSE;
    // The stored size must agree before anything of that size is read.
    if (size != expected) return S_FALSE;
    std::vector<std::uint8_t> image(size);
    if (RegQueryValueEx(data_key.get(), name.c_str(), nullptr, &type, image.data(), &size) != ERROR_SUCCESS) {
        std::u16string text = strings::format_message(strings::kBinaryValueUnreadable, kValueName);
        // The message may still hold a %lu after formatting; its three characters give way to the
        // expected byte count, such as 412.
        const auto at = text.find(u"%lu");
        if (at != std::u16string::npos) text.replace(at, 3, xml::decimal(expected));
        strings::show_message(text);
        return S_FALSE;
    }
    platform::ComPtr<IStorage> storage;
    platform::ComPtr<IStream> stream;
    if (FAILED(common::open_contents_image(image, storage, stream))) return S_FALSE;
    if (FAILED(load_stream(stream.get()))) return S_FALSE;
    return S_OK;
}

// ---- XML ----------------------------------------------------------------------------------------

HRESULT CRostelFieldSet::LoadDefaultFromXml(IUnknown* pXmlDoc)
{
    const auto document = xml::as_document(pXmlDoc);
    if (!document) return S_FALSE;
    // The columns go before the search, so a document without any leaves the set empty instead of
    // keeping the earlier ones. Something that is not a document has already returned and changes
    // nothing.
    take_columns({});
    std::vector<platform::ComPtr<IXMLDOMNode>> nodes;
    // A document without columns keeps none: its owner then takes the standard ones.
    if (!common::xml::select_all(document.get(), u"/dataRoot/RostelFieldSet/RostelField", nodes) || nodes.empty())
        return S_FALSE;
    std::vector<platform::ComPtr<IUnknown>> columns;
    for (const auto& node : nodes) {
        auto column = CRostelField::make();
        if (!column) return E_OUTOFMEMORY;
        // A node that does not load with S_OK is skipped, and the rest keep their document order.
        if (column->InitFromXml(node.get()) == S_OK)
            columns.push_back(platform::ComPtr<IUnknown>(static_cast<IRostelField*>(column.get())));
    }
    take_columns(std::move(columns));
    // The new columns are already in place here. When the font cannot be read, the set keeps them,
    // has no font and returns S_FALSE without reaching InitNew.
    font_.reset();
    platform::ComPtr<IFontDisp> font;
    if (!LoadFontFromXml(document.get(), u"Item", font.put())) return S_FALSE;
    font_ = std::move(font);
    doc_version_ = 1;
    return InitNew();
}

HRESULT CRostelFieldSet::SaveDefaultFromXml(IUnknown* pXmlDoc)
{
    const auto document = xml::as_document(pXmlDoc);
    if (!document) return S_FALSE;
    const auto root = xml::select_single(document.get(), u"/dataRoot");
    if (!root) return S_FALSE;
    const auto set_node = common::xml::child_element(document.get(), root.get(), u"RostelFieldSet");
    if (!set_node) return S_FALSE;
    // The old column elements are collected before the removal starts, and the current ones are
    // appended afterwards, so saving twice into one document does not double them.
    std::vector<platform::ComPtr<IXMLDOMNode>> old;
    common::xml::select_all(set_node.get(), u"RostelField", old);
    for (const auto& node : old) {
        platform::ComPtr<IXMLDOMNode> removed;
        set_node->removeChild(node.get(), removed.put());
    }
    for (const auto& column : columns_) {
        const auto field = FieldOf(column.get());
        auto element = xml::create_element(document.get(), u"RostelField");
        // A column that yields no field or element is left out without ending the save; the result
        // below depends on the font alone.
        if (!field || !element) continue;
        if (field->SetToXml(element.get()) == S_OK) xml::append(set_node.get(), element.get());
    }
    return SaveFontToXml(document.get(), u"Item", font_.get()) ? S_OK : S_FALSE;
}

}  // namespace presetta
