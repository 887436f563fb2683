// The stored forms of the form-editor defaults: the XML defaults file, the registry and JSON.
#include <common/contents_image.h>
#include <common/json_forms.h>
#include <common/xml_dom.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/registry.h>
#include <platform/storage/ole_persist.h>

#include <penline/ids.h>

#include "tablon_system.h"
#include "tablonpreset_strings.h"

namespace tablonpreset {

namespace xml = common::xml;

namespace {

// The class list load_font_from_registry hands to ole_load_from_stream with the stored form font;
// the standard font is its one entry.
constexpr CLSID kPersistFontClasses[] = {CLSID_StdFont};
// The largest font image read from the registry: far beyond any font, small enough to allocate.
constexpr DWORD kMaxFontImage = 1u << 20;

// For "Grid" this gives /dataRoot/Lines/Line[@status='Grid']. The key goes in unescaped, so it
// must not contain an apostrophe; the callers pass entries of kLineKeys.
std::u16string line_query(const char16_t* key)
{
    return u"/dataRoot/Lines/Line[@status='" + std::u16string(key) + u"']";
}

// The form font of the defaults file: the face as the element's text, the rest as attributes.
platform::ComPtr<IFontDisp> load_font_from_xml(IXMLDOMDocument* document)
{
    // Without a matching element the result is an empty pointer, which LoadDefaultFromXml passes
    // on to set_font, so the object then has no form font.
    const auto node = xml::select_single(document, u"/dataRoot/Fonts/Font[@categ='Form']");
    const auto element = node ? node.query<IXMLDOMElement>() : platform::ComPtr<IXMLDOMElement>();
    if (!element) return {};
    // An attribute that does not convert to a boolean reads as FALSE. The stored text -1 converts
    // to true.
    const auto flag = [&](std::u16string_view name) {
        platform::Variant v = xml::attribute(element.get(), name);
        return SUCCEEDED(v.change_type(VT_BOOL)) && v.get().boolVal ? TRUE : FALSE;
    };
    const auto number = [&](std::u16string_view name) {
        platform::Variant v = xml::attribute(element.get(), name);
        return SUCCEEDED(v.change_type(VT_I2)) ? v.get().iVal : SHORT{0};
    };
    // Read as a currency value, the fixed-point type FONTDESC uses for point sizes with four
    // decimals: 10.5 points is held as 105000. If the conversion fails, cySize keeps the zero from
    // the initialiser.
    platform::Variant size = xml::attribute(element.get(), u"Size");
    const std::u16string face = xml::text_of(element.get());
    platform::Bstr name(face);
    FONTDESC desc{};
    // The size of FONTDESC with 8-byte pointers: 4 for this field, 4 of padding, 8 for the name
    // pointer, 8 for the size, 2 + 2 for weight and charset and 3 x 4 for the flags make 40.
    desc.cbSizeofstruct = 40;
    // The descriptor only borrows the string; name owns it and has to live until
    // OleCreateFontIndirect has returned.
    desc.lpstrName = name.get();
    if (SUCCEEDED(size.change_type(VT_CY))) desc.cySize = size.get().cyVal;
    desc.sWeight = number(u"Weight");
    desc.sCharset = number(u"Charset");
    desc.fItalic = flag(u"Italic");
    desc.fUnderline = flag(u"Underline");
    desc.fStrikethrough = flag(u"Strikethrough");
    platform::ComPtr<IFontDisp> font;
    if (FAILED(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()))) font.reset();
    return font;
}

// Writes the font into the document in memory. False means there was no font, no /dataRoot, no
// IFont on the object, or a step that failed; the caller turns it into S_FALSE.
bool save_font_to_xml(IXMLDOMDocument* document, IFontDisp* font_disp)
{
    platform::ComPtr<IFont> font;
    const auto root = xml::select_single(document, u"/dataRoot");
    if (!font_disp || !root || FAILED(font_disp->QueryInterface(font.put())) || !font) return false;
    const auto fonts = xml::child_element(document, root.get(), u"Fonts");
    if (!fonts) return false;
    // An existing form font element is reused, so saving repeatedly updates one element instead of
    // adding another each time.
    auto node = xml::select_single(fonts.get(), u"Font[@categ='Form']");
    if (!node) {
        platform::ComPtr<IXMLDOMElement> created;
        if (FAILED(xml::create_element(document, u"Font", created)) ||
            FAILED(xml::append_child(fonts.get(), created.get())))
            return false;
        node = platform::ComPtr<IXMLDOMNode>(created.get());
    }
    const auto element = node.query<IXMLDOMElement>();
    platform::Bstr face;
    CY size{};
    BOOL bold = FALSE, italic = FALSE, underline = FALSE, strike = FALSE;
    SHORT weight = 0, charset = 0;
    font->get_Name(face.put());
    font->get_Size(&size);
    font->get_Bold(&bold);
    font->get_Italic(&italic);
    font->get_Underline(&underline);
    font->get_Strikethrough(&strike);
    font->get_Weight(&weight);
    font->get_Charset(&charset);
    // The category comes first because a newly created element has none, and both the query above
    // and load_font_from_xml find the element by it. From here the first failure stops the chain,
    // leaving the attributes already set in place.
    HRESULT hr = xml::set_attribute(element.get(), u"categ", u"Form");
    if (SUCCEEDED(hr)) hr = xml::set_attribute(element.get(), u"Size", platform::Variant(size));
    // load_font_from_xml does not read this attribute; it takes the boldness from Weight.
    if (SUCCEEDED(hr)) hr = xml::set_attribute(element.get(), u"Bold", platform::Variant(bold != FALSE));
    if (SUCCEEDED(hr)) hr = xml::set_attribute(element.get(), u"Italic", platform::Variant(italic != FALSE));
    if (SUCCEEDED(hr)) hr = xml::set_attribute(element.get(), u"Underline", platform::Variant(underline != FALSE));
    if (SUCCEEDED(hr)) hr = xml::set_attribute(element.get(), u"Strikethrough", platform::Variant(strike != FALSE));
    if (SUCCEEDED(hr)) hr = xml::set_attribute(element.get(), u"Weight", weight);
    if (SUCCEEDED(hr)) hr = xml::set_attribute(element.get(), u"Charset", charset);
    // The face name is the element's own text, which is where the loader looks for it.
    if (SUCCEEDED(hr)) hr = xml::set_text(element.get(), face.view());
    return SUCCEEDED(hr);
}

}  // namespace

// ---- XML -------------------------------------------------------------------------------------

HRESULT CTablonSystem::LoadDefaultFromXml(IUnknown* pXmlUnk)
{
    platform::ComPtr<IXMLDOMDocument> document;
    // Without a usable document the object keeps all its present values; past this point every
    // switch, size, line and the font are replaced.
    if (!pXmlUnk || FAILED(pXmlUnk->QueryInterface(document.put())) || !document) return S_FALSE;
    for (const Value& v : kValues) {
        const auto node = xml::select_single(document.get(), u"/dataRoot/Tablon/" + std::u16string(v.name));
        const std::u16string text = node ? xml::text_of(node.get()) : std::u16string();
        LONG value = v.fallback;
        if (!text.empty()) {
            platform::Variant converted(text);
            // Sizes and switches share one table, so the member pointer decides the conversion. A
            // size text of 2100 gives 2100; a switch text of -1 gives 1, so a switch loaded here
            // is 0, 1 or its fallback.
            const bool is_size = v.field == &CTablonSystem::paper_width_ || v.field == &CTablonSystem::paper_height_;
            // A text that does not convert counts as missing.
            if (is_size && SUCCEEDED(converted.change_type(VT_I4)))
                value = converted.get().lVal;
            else if (!is_size && SUCCEEDED(converted.change_type(VT_BOOL)))
                value = converted.get().boolVal ? 1 : 0;
        }
        this->*v.field = value;
    }
    // The lines are rebuilt with one add_line call for each key, in the order of kLineKeys. The
    // save methods pair line i with key i, so a missing element must still get its line here.
    clear_lines();
    for (const char16_t* key : kLineKeys) {
        const auto node = xml::select_single(document.get(), line_query(key));
        const auto element = node ? node.query<IXMLDOMElement>() : platform::ComPtr<IXMLDOMElement>();
        if (!element) {
            // A line absent from the file gets style 0, width 1 and colour 0, the same values
            // LoadDefaultFromKey falls back to.
            add_line(0, 1, 0);
            continue;
        }
        // A failed conversion yields a LONG zero, whose type differs from the one asked for. The
        // type checks in the add_line call below rely on that to choose 0 and not read the wrong
        // union member.
        const auto number = [&](std::u16string_view name, VARTYPE vt) {
            platform::Variant v = xml::attribute(element.get(), name);
            return SUCCEEDED(v.change_type(vt)) ? v : platform::Variant(LONG{0});
        };
        const platform::Variant color = number(u"Color", VT_UI4), style = number(u"Style", VT_I2),
                                width = number(u"Width", VT_I2);
        add_line(style.vt() == VT_I2 ? style.get().iVal : 0, width.vt() == VT_I2 ? width.get().iVal : 0,
                 color.vt() == VT_UI4 ? color.get().ulVal : 0);
    }
    set_font(load_font_from_xml(document.get()));
    return S_OK;
}

// Changes only the document in memory; SaveDefault is what writes it to disk. The result tells
// whether the font was written: failures among the switches, sizes and lines do not show in it.
HRESULT CTablonSystem::SaveDefaultFromXml(IUnknown* pXmlUnk)
{
    platform::ComPtr<IXMLDOMDocument> document;
    if (!pXmlUnk || FAILED(pXmlUnk->QueryInterface(document.put())) || !document) return S_FALSE;
    const auto root = xml::select_single(document.get(), u"/dataRoot");
    if (root) {
        const auto tablon = xml::child_element(document.get(), root.get(), u"Tablon");
        for (const Value& v : kValues) {
            if (!tablon) break;
            const auto node = xml::child_element(document.get(), tablon.get(), v.name);
            const bool is_size = v.field == &CTablonSystem::paper_width_ || v.field == &CTablonSystem::paper_height_;
            const LONG value = this->*v.field;
            // A set switch is written as -1, the numeric value of VARIANT_TRUE, whatever non-zero
            // number the field holds; a size is written in decimal, such as 2970.
            const std::string text = is_size ? std::to_string(value) : value ? "-1" : "0";
            // Copying char by char into UTF-16 is enough, since the text holds only digits and a
            // minus sign.
            if (node) xml::set_text(node.get(), std::u16string(text.begin(), text.end()));
        }
        // The lines are written only where the file already keeps lines.
        if (const auto lines = xml::select_single(document.get(), u"/dataRoot/Lines")) {
            // Bounded by both lists, as lines_ can be shorter than the keys, for example after
            // read_json. Elements of keys without a line are left as they are.
            for (std::size_t i = 0; i < kLineKeys.size() && i < lines_.size(); ++i) {
                SHORT style = 0, width = 0;
                OLE_COLOR color = 0;
                // A line that cannot report its attributes is skipped before its element is
                // touched, so the file keeps the old ones.
                if (FAILED(lines_[i]->GetProperty(&style, &width, &color))) continue;
                const std::u16string key(kLineKeys[i]);
                auto node = xml::select_single(lines.get(), u"Line[@status='" + key + u"']");
                if (!node) {
                    platform::ComPtr<IXMLDOMElement> created;
                    if (FAILED(xml::create_element(document.get(), u"Line", created)) ||
                        FAILED(xml::append_child(lines.get(), created.get())))
                        continue;
                    node = platform::ComPtr<IXMLDOMNode>(created.get());
                }
                const auto element = node.query<IXMLDOMElement>();
                // Gives a new element the key by which line_query will find it on the next load;
                // on an existing one it rewrites the same value.
                xml::set_attribute(element.get(), u"status", key);
                // Kept unsigned to match the VT_UI4 the loader asks for: a system colour such as
                // 0x80000005 is 2147483653, not a negative number.
                xml::set_attribute(element.get(), u"Color", platform::Variant(static_cast<ULONG>(color)));
                xml::set_attribute(element.get(), u"Style", style);
                xml::set_attribute(element.get(), u"Width", width);
            }
        }
    }
    return save_font_to_xml(document.get(), font_.get()) ? S_OK : S_FALSE;
}

HRESULT CTablonSystem::LoadDefault(BSTR)
{
    // Cleared before the file is opened, so when it cannot be opened the object is left without
    // lines, while the switches, sizes and font stay as they were.
    clear_lines();
    if (!defaults_.OpenDefaultsXmlDocument()) return S_FALSE;
    LoadDefaultFromXml(defaults_.document());
    defaults_.release();
    return S_OK;
}

// Unlike a plain write into a document, a defaults file that cannot be written back is reported.
HRESULT CTablonSystem::SaveDefault(BSTR)
{
    if (!defaults_.OpenDefaultsXmlDocument()) return S_FALSE;
    // The result is not used: S_FALSE here can simply mean that there is no font, and the other
    // values should still reach the file.
    SaveDefaultFromXml(defaults_.document());
    // The document and the path both come from defaults_, so the save has to precede release().
    const HRESULT saved = defaults_.document()->save(defaults_.path());
    defaults_.release();
    return SUCCEEDED(saved) ? S_OK : E_FAIL;
}

// ---- registry --------------------------------------------------------------------------------

namespace {

// Used for loading as well as saving, because open_subkey creates what is missing. Even a load
// therefore needs a parent key that allows sub-keys to be created.
constexpr REGSAM kAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

bool open_subkey(HKEY parent, const char16_t* name, platform::RegKey& key)
{
    return RegCreateKeyEx(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess, nullptr, key.put(), nullptr) ==
           ERROR_SUCCESS;
}

// A DWORD value of a sub-key (created when missing): the default silently when the sub-key
// cannot be opened, the default and the message `unreadable` when the value cannot be read.
DWORD read_dword(HKEY parent, const char16_t* subkey, const char16_t* name, DWORD def, std::u16string_view unreadable)
{
    platform::RegKey key;
    if (!open_subkey(parent, subkey, key)) return def;
    DWORD value = 0, type = 0, size = sizeof value;
    // The value must be a DWORD of exactly four bytes. A string value, or one that is absent from
    // the sub-key, takes the default and shows the message.
    if (RegQueryValueEx(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value) {
        strings::show_message(strings::format_message(unreadable, name));
        return def;
    }
    return value;
}

bool write_dword(HKEY parent, const char16_t* subkey, const char16_t* name, DWORD value)
{
    platform::RegKey key;
    return open_subkey(parent, subkey, key) &&
           RegSetValueEx(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
               ERROR_SUCCESS;
}

}  // namespace

HRESULT CTablonSystem::load_font_from_registry(HKEY key)
{
    // The old font goes first, so each early return below leaves the object without a font, never
    // with the previous one.
    set_font({});
    const DWORD size = read_dword(key, u"FontDataSize", u"FormFont", 0, strings::kDwordValueUnreadable);
    // Zero is what save_font_to_registry stores when there is no font, so it counts as success. A
    // size above 1048576 bytes fails before the buffer is allocated.
    if (size == 0 || size > kMaxFontImage) return size == 0 ? S_OK : E_FAIL;
    platform::RegKey data;
    DWORD type = 0, stored = 0;
    // With a null buffer the query only asks whether the value exists. A missing image means no
    // font and ends in S_OK, without a message.
    if (!open_subkey(key, u"FontData", data) ||
        RegQueryValueEx(data.get(), u"FormFont", nullptr, &type, nullptr, &stored) != ERROR_SUCCESS)
        return S_OK;
    // The buffer takes its length from FontDataSize, not from the image value. Longer stored data
    // makes the query below fail with a message; shorter data is caught by the comparison after
    // it: 480 bytes against a recorded 500 give E_FAIL.
    std::vector<std::uint8_t> image(size);
    DWORD got = size;
    if (RegQueryValueEx(data.get(), u"FormFont", nullptr, &type, image.data(), &got) != ERROR_SUCCESS) {
        strings::show_message(strings::format_message(strings::kBinaryValueUnreadable, u"FormFont", size));
        return E_FAIL;
    }
    if (got != size) return E_FAIL;
    // Declared before the stream so that it is released after it: locals are destroyed in reverse
    // order.
    platform::ComPtr<IStorage> storage;
    platform::ComPtr<IStream> stream;
    platform::ComPtr<IFontDisp> font;
    HRESULT hr = common::open_contents_image(image, storage, stream);
    if (SUCCEEDED(hr))
        hr = platform::ole_load_from_stream(stream.get(), IID_IFontDisp, kPersistFontClasses, font.put_void());
    if (FAILED(hr)) return E_FAIL;
    set_font(std::move(font));
    return S_OK;
}

// The values and lines are loaded whatever happens to the font, and the result reports the font
// alone, so after E_FAIL the rest has still been replaced.
HRESULT CTablonSystem::LoadDefaultFromKey(LONG_PTR hKey)
{
    const HKEY key = reinterpret_cast<HKEY>(hKey);
    // The number is taken as stored, without reducing switches to 0 or 1: a stored 5 stays 5,
    // where the XML and JSON loaders would give 1.
    for (const Value& v : kValues)
        this->*v.field = static_cast<LONG>(
            read_dword(key, u"Tablon", v.name, static_cast<DWORD>(v.fallback), strings::kDwordValueUnreadable));
    clear_lines();
    for (const char16_t* name : kLineKeys) {
        const DWORD color = read_dword(key, u"Color", name, 0, strings::kDwordValueUnreadable);
        const DWORD style = read_dword(key, u"PenStyle", name, 0, strings::kIntegerValueUnreadable);
        const DWORD width = read_dword(key, u"PenWidth", name, 1, strings::kIntegerValueUnreadable);
        // The casts keep the low 16 bits, which undoes the widening in SaveDefaultFromKey: a style
        // of -1 is stored as 0xFFFFFFFF and reads back as -1.
        add_line(static_cast<SHORT>(style), static_cast<SHORT>(width), color);
    }
    return load_font_from_registry(key);
}

HRESULT CTablonSystem::save_font_to_registry(HKEY key)
{
    // The zero size makes the next load find no font, even if an older image is still under
    // FontData. The result is E_FAIL all the same, so SaveDefaultFromKey reports failure for an
    // object without a font although its other values were written.
    if (!font_) {
        write_dword(key, u"FontDataSize", u"FormFont", 0);
        return E_FAIL;
    }
    platform::ComPtr<IPersistStream> persist;
    if (FAILED(font_->QueryInterface(persist.put())) || !persist) return E_FAIL;
    std::vector<std::uint8_t> image;
    // The image is built completely in memory before the registry is touched, so a font that
    // cannot be saved leaves the stored one alone. The length check keeps the cast to DWORD below
    // from cutting it.
    if (FAILED(common::write_contents_image([&persist](IStream* s) { return OleSaveToStream(persist.get(), s); },
                                            image)) ||
        image.size() > 0xFFFFFFFFull)
        return E_FAIL;
    const auto size = static_cast<DWORD>(image.size());
    platform::RegKey data;
    // The size and the image form a pair: the loader rejects an image whose length differs from
    // the recorded size, so a change to one must go with the other.
    const bool written = write_dword(key, u"FontDataSize", u"FormFont", size) && open_subkey(key, u"FontData", data) &&
                         RegSetValueEx(data.get(), u"FormFont", 0, REG_BINARY, image.data(), size) == ERROR_SUCCESS;
    return written ? S_OK : E_FAIL;
}

HRESULT CTablonSystem::SaveDefaultFromKey(LONG_PTR hKey)
{
    const HKEY key = reinterpret_cast<HKEY>(hKey);
    for (const Value& v : kValues)
        write_dword(key, u"Tablon", v.name, static_cast<DWORD>(this->*v.field));
    for (std::size_t i = 0; i < kLineKeys.size() && i < lines_.size(); ++i) {
        SHORT style = 0, width = 0;
        OLE_COLOR color = 0;
        if (FAILED(lines_[i]->GetProperty(&style, &width, &color))) continue;
        const char16_t* name = kLineKeys[i];
        // The three values of a line are written in turn, and the first failure skips the
        // remaining ones of that line only; the next line is still tried.
        if (write_dword(key, u"Color", name, color) && write_dword(key, u"PenStyle", name, static_cast<DWORD>(style)))
            write_dword(key, u"PenWidth", name, static_cast<DWORD>(width));
    }
    return save_font_to_registry(key);
}

// This form takes the key handle as a 64-bit integer and narrows it to pointer width before
// passing it on.
HRESULT CTablonSystem::disp_LoadDefaultFromKey(LONGLONG hKey)
{
    return LoadDefaultFromKey(static_cast<LONG_PTR>(hKey));
}
HRESULT CTablonSystem::disp_SaveDefaultFromKey(LONGLONG hKey)
{
    return SaveDefaultFromKey(static_cast<LONG_PTR>(hKey));
}

// ---- JSON ------------------------------------------------------------------------------------

common::Json CTablonSystem::json_value() const
{
    common::Json j = common::Json::object();
    for (const Value& v : kValues) {
        const bool is_size = v.field == &CTablonSystem::paper_width_ || v.field == &CTablonSystem::paper_height_;
        // Sizes become numbers and switches true or false, so a switch holding 5 is written as
        // true and comes back as 1.
        if (is_size)
            j[v.json] = this->*v.field;
        else
            j[v.json] = this->*v.field != 0;
    }
    common::Json lines = common::Json::array();
    // The lines carry no key here; their order in the array is their only link to kLineKeys.
    for (const auto& line : lines_)
        lines.push_back(common::JsonFromSubObject(line.get()));
    j["lines"] = std::move(lines);
    j["font"] = common::FontToJson(font_.get());
    return j;
}

// Missing members take the fallbacks of kValues. The method returns true in every case, so
// unusable lines or a missing font do not show in the result.
bool CTablonSystem::read_json(common::Json& j)
{
    clear_lines();
    for (const Value& v : kValues) {
        const bool is_size = v.field == &CTablonSystem::paper_width_ || v.field == &CTablonSystem::paper_height_;
        this->*v.field = is_size ? common::JsonGetInt(j, v.json, v.fallback)
                                 : (common::JsonGetBool(j, v.json, v.fallback != 0) ? 1 : 0);
    }
    const common::Json lines = common::JsonGetValue(j, "lines");
    // Unlike the XML and registry loaders, this does not fill up to four lines: without an array
    // lines_ stays empty, and an entry that cannot be created or read is skipped, so later ones
    // move up a place.
    if (lines.is_array()) {
        for (const common::Json& value : lines) {
            platform::ComPtr<IQLine> line;
            if (FAILED(CoCreateInstance(CLSID_QLine, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine, line.put_void())) ||
                !line || !common::SubObjectFromJson(line.get(), value))
                continue;
            // The enumerator gets the object before the move, since line is empty afterwards.
            enum_add_object(0, line.get());
            lines_.push_back(std::move(line));
        }
        // Puts the enumerator back to its start after the additions.
        Reset();
    }
    const common::Json font = common::JsonGetValue(j, "font");
    // adopt takes over the reference JsonToFont returns, without adding another. Anything but a
    // JSON object clears the font.
    set_font(font.is_object() ? platform::ComPtr<IFontDisp>::adopt(common::JsonToFont(font)) : nullptr);
    // The state just read counts as unchanged.
    dirty_ = false;
    return true;
}

}  // namespace tablonpreset
