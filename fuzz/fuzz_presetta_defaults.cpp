// Feeds arbitrary bytes to the defaults readers of the system objects: a calendar set's registry
// key and its element of the defaults XML file, the drawing attributes' registry key and XML
// element, the system defaults file (a compound file opened by path), and the form defaults'
// registry key and XML element, the calendar display's registry key, the drawing attributes' and
// the item column set's defaults read by key name (`LoadDefault`), and the defaults XML file named
// by the user's registry value, read by the calendar display and the form defaults
// (`LoadDefault`). The first byte picks the reader; a registry reader gets the rest as a key image
// (fuzz_registry_image.h), an XML reader as the text of the defaults document. Nothing may crash,
// hang or leak, whatever the key, the document or the file holds; a column set whose key is
// refused takes its built-in columns.
//
// The objects create their parts (line and box attributes, fonts, holiday libraries) by class
// identifier: VELTA_REGISTRY_MACHINE must name a registry store in which those libraries are
// registered (FUZZ_BUILD_REGISTRY sets the build tree's).
#include <common/json_face.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/registry.h>
#include <platform/ui/service.h>
#include <platform/xml/dom.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "cal_display.h"
#include "cal_set.h"
#include "draw_attr.h"
#include "fuzz_registry_image.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "rostel_field_set.h"
#include "tablon_system.h"
#include "velta_system.h"

namespace {

using platform::ComPtr;

constexpr const char16_t* kCalSetKey = u"Software\\FuzzPresetta\\CalSet31";
constexpr const char16_t* kDrawAttrKey = u"Software\\FuzzPresetta\\DrawAttrByName";
constexpr const char16_t* kFieldSetKey = u"Software\\FuzzPresetta\\FieldSetByName";

const fuzz::ScratchFolder* g_scratch = nullptr;

// The key the registry readers are given, emptied and filled with the image.
platform::RegKey key_with(fuzz::Bytes image, const char16_t* path)
{
    platform::RegKey key;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr) !=
        ERROR_SUCCESS)
        std::abort();
    fuzz::write_key_image(key.get(), image);
    return key;
}

ComPtr<IXMLDOMDocument> document_of(fuzz::Bytes text)
{
    ComPtr<IXMLDOMDocument> doc;
    if (FAILED(platform::CreateXmlDocument(doc.put()))) std::abort();
    VARIANT_BOOL ok = VARIANT_FALSE;
    platform::Bstr xml = platform::Bstr::adopt(common::Utf8ToBstr(fuzz::chars_of(text)));
    doc->loadXML(xml.get(), &ok);
    return doc;
}

void read_cal_set_key(fuzz::Bytes bytes)
{
    key_with(bytes, kCalSetKey);
    auto set = presetta::CQCalSet::make();
    set->RegLoad(platform::Bstr(kCalSetKey).get());
}

void read_cal_set_xml(fuzz::Bytes bytes)
{
    auto doc = document_of(bytes);
    auto set = presetta::CQCalSet::make();
    for (SHORT id : {11, 31, 61})
        set->RegLoadXml(doc.get(), id);
}

void read_draw_attr_key(fuzz::Bytes bytes)
{
    auto key = key_with(bytes, u"Software\\FuzzPresetta\\DrawAttr");
    auto attr = presetta::CVeltaDrawAttr::make();
    attr->LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(key.get()));
}

void read_draw_attr_xml(fuzz::Bytes bytes)
{
    auto doc = document_of(bytes);
    auto attr = presetta::CVeltaDrawAttr::make();
    attr->LoadDefaultFromXml(doc.get());
}

void read_system_file(fuzz::Bytes bytes)
{
    const std::u16string path = g_scratch->write("system.vxs", bytes);
    auto system = presetta::CVeltaSystem::make();
    static_cast<IPersistFile*>(system.get())->Load(path.c_str(), STGM_READ);
}

void read_form_defaults_key(fuzz::Bytes bytes)
{
    auto key = key_with(bytes, u"Software\\FuzzPresetta\\FormDefaults");
    auto form = tablonpreset::CTablonSystem::make();
    form->LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(key.get()));
}

void read_form_defaults_xml(fuzz::Bytes bytes)
{
    auto doc = document_of(bytes);
    auto form = tablonpreset::CTablonSystem::make();
    form->LoadDefaultFromXml(doc.get());
}

void read_cal_display_key(fuzz::Bytes bytes)
{
    auto key = key_with(bytes, u"Software\\FuzzPresetta\\CalDisplay");
    auto display = presetta::CQCalDisplay::make();
    display->LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(key.get()));
}

// The defaults read by key name: the key is filled with the image first.
void read_draw_attr_by_name(fuzz::Bytes bytes)
{
    key_with(bytes, kDrawAttrKey);
    auto attr = presetta::CVeltaDrawAttr::make();
    if (attr->LoadDefault(platform::Bstr(kDrawAttrKey).get()) != S_OK) std::abort();
}

std::vector<std::uint8_t> json_of(IDispatch* object)
{
    platform::ComPtr<IQJson> json;
    platform::Bstr text;
    if (FAILED(object->QueryInterface(IID_IQJson, json.put_void())) || !json || FAILED(json->GetJson(text.put())))
        std::abort();
    const std::string utf8 = common::ToUtf8(text.view());
    return {utf8.begin(), utf8.end()};
}

// A key the column set cannot read leaves it with its built-in columns, never half of the key's.
void read_field_set_by_name(fuzz::Bytes bytes)
{
    auto key = key_with(bytes, kFieldSetKey);
    auto set = presetta::CRostelFieldSet::make();
    if (set->LoadDefault(platform::Bstr(kFieldSetKey).get()) != S_OK) std::abort();
    auto probe = presetta::CRostelFieldSet::make();
    if (probe->LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(key.get())) != S_OK) {
        auto built_in = presetta::CRostelFieldSet::make();
        built_in->SetDefault();
        if (json_of(set.get()) != json_of(built_in.get())) std::abort();
    }
}

// The defaults file the user's registry value names, holding the bytes.
void name_defaults_file(fuzz::Bytes bytes)
{
    const std::u16string path = g_scratch->write("defaults.xml", bytes);
    platform::RegKey key;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Default", 0, nullptr, 0, KEY_ALL_ACCESS,
                       nullptr, key.put(), nullptr) != ERROR_SUCCESS)
        std::abort();
    RegSetValueEx(key.get(), u"XmlFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                  static_cast<DWORD>((path.size() + 1) * sizeof(char16_t)));
}

void read_defaults_file(fuzz::Bytes bytes)
{
    name_defaults_file(bytes);
    auto display = presetta::CQCalDisplay::make();
    display->LoadDefault(nullptr);
    auto form = tablonpreset::CTablonSystem::make();
    form->LoadDefault(nullptr);
}

// The sound forms: each object saved by its own writer into a key, a file or the shipped
// defaults document.
void write_seeds()
{
    const auto shipped = fuzz::file_bytes(fuzz::source_path("/data/defaults/defaults.xml"));
    for (std::uint8_t selector : {1, 3, 6})
        fuzz::write_seed("defaults.xml", selector, fuzz::Bytes(shipped));
    {
        auto set = presetta::CQCalSet::make();
        set->CreateSystemDefault(3);
        set->RegSave(platform::Bstr(kCalSetKey).get());
        platform::RegKey key;
        RegOpenKeyEx(HKEY_CURRENT_USER, kCalSetKey, 0, KEY_READ, key.put());
        fuzz::write_seed("cal-set-key", 0, fuzz::Bytes(fuzz::key_image(key.get())));
    }
    {
        auto key = key_with({}, u"Software\\FuzzPresetta\\DrawAttr");
        auto attr = presetta::CVeltaDrawAttr::make();
        attr->SaveDefaultFromKey(reinterpret_cast<LONG_PTR>(key.get()));
        fuzz::write_seed("draw-attr-key", 2, fuzz::Bytes(fuzz::key_image(key.get())));
    }
    {
        auto key = key_with({}, u"Software\\FuzzPresetta\\CalDisplay");
        auto display = presetta::CQCalDisplay::make();
        display->SaveDefaultFromKey(reinterpret_cast<LONG_PTR>(key.get()));
        fuzz::write_seed("cal-display-key", 7, fuzz::Bytes(fuzz::key_image(key.get())));
    }
    {
        auto system = presetta::CVeltaSystem::make();
        const std::u16string path = g_scratch->write("seed.vxs", {});
        if (system && SUCCEEDED(static_cast<IPersistFile*>(system.get())->Save(path.c_str(), TRUE)))
            fuzz::write_seed("system-file", 4, fuzz::Bytes(fuzz::file_bytes(g_scratch->path() / "seed.vxs")));
    }
    {
        auto key = key_with({}, u"Software\\FuzzPresetta\\FormDefaults");
        auto form = tablonpreset::CTablonSystem::make();
        form->SaveDefaultFromKey(reinterpret_cast<LONG_PTR>(key.get()));
        fuzz::write_seed("form-defaults-key", 5, fuzz::Bytes(fuzz::key_image(key.get())));
    }
    {
        auto attr = presetta::CVeltaDrawAttr::make();
        attr->SaveDefault(platform::Bstr(kDrawAttrKey).get());
        platform::RegKey key;
        RegOpenKeyEx(HKEY_CURRENT_USER, kDrawAttrKey, 0, KEY_READ, key.put());
        fuzz::write_seed("draw-attr-by-name", 8, fuzz::Bytes(fuzz::key_image(key.get())));
    }
    {
        auto set = presetta::CRostelFieldSet::make();
        set->SetDefault();
        set->SaveDefault(platform::Bstr(kFieldSetKey).get());
        platform::RegKey key;
        RegOpenKeyEx(HKEY_CURRENT_USER, kFieldSetKey, 0, KEY_READ, key.put());
        fuzz::write_seed("field-set-by-name", 9, fuzz::Bytes(fuzz::key_image(key.get())));
    }
    {
        // The shipped defaults file as the calendar display and the form defaults write it back.
        name_defaults_file(fuzz::Bytes(shipped));
        presetta::CQCalDisplay::make()->SaveDefault(nullptr);
        tablonpreset::CTablonSystem::make()->SaveDefault(nullptr);
        fuzz::write_seed("defaults-file", 10, fuzz::Bytes(fuzz::file_bytes(g_scratch->path() / "defaults.xml")));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
#ifdef FUZZ_BUILD_REGISTRY
    setenv("VELTA_REGISTRY_MACHINE", fuzz::build_path("/registry/machine.db").c_str(), 0);
#endif
    // A user store of this process's own (the keys the readers are given live there), removed
    // when it ends; message boxes are answered, neither shown nor kept.
    static const fuzz::ScratchFolder scratch("presetta_defaults");
    g_scratch = &scratch;
    scratch.use_private_registry(false);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    switch (input->first % 11) {
    case 0:
        read_cal_set_key(input->rest);
        break;
    case 1:
        read_cal_set_xml(input->rest);
        break;
    case 2:
        read_draw_attr_key(input->rest);
        break;
    case 3:
        read_draw_attr_xml(input->rest);
        break;
    case 4:
        read_system_file(input->rest);
        break;
    case 5:
        read_form_defaults_key(input->rest);
        break;
    case 6:
        read_form_defaults_xml(input->rest);
        break;
    case 7:
        read_cal_display_key(input->rest);
        break;
    case 8:
        read_draw_attr_by_name(input->rest);
        break;
    case 9:
        read_field_set_by_name(input->rest);
        break;
    default:
        read_defaults_file(input->rest);
        break;
    }
    return 0;
}
