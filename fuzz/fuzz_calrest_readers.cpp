// Feeds arbitrary bytes to the readers of the holiday masters and libraries: the masters' and
// libraries' stream, JSON and XML forms, the library file (a record archive, read directly and
// opened by path), the registry image of a library and the moved-holiday list. A refused read
// must leave the object as it was; a library file taken saves itself again (its masters' days
// taken back from the master objects) and opens to the same library.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/storage/storage.h>
#include <platform/ui/service.h>
#include <platform/xml.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "master_lib.h"
#include "master_records.h"
#include "moved_holidays.h"
#include "wm_doc.h"

namespace {

using fuzz::Bytes;

std::shared_ptr<platform::ui::RecordingUiService> g_ui;
const fuzz::ScratchFolder* g_scratch = nullptr;

template <typename C> void load_stream(Bytes bytes)
{
    if (auto object = C::make()) (void)fuzz::load_keeps_state(*object, bytes);
}

// The JSON form, as UTF-8 text; a refused text leaves the object as it was.
template <typename C> void set_json(Bytes bytes)
{
    auto object = C::make();
    if (!object) return;
    const auto before = fuzz::saved(*object);
    const platform::Bstr json = platform::Bstr::adopt(common::Utf8ToBstr(fuzz::chars_of(bytes)));
    if (FAILED(object->SetJson(json.get())) && fuzz::saved(*object) != before) std::abort();
    platform::Bstr back;
    (void)object->GetJson(back.put());
}

platform::ComPtr<IXMLDOMDocument> document_of(Bytes bytes)
{
    platform::ComPtr<IXMLDOMDocument> document;
    if (FAILED(platform::CreateXmlDocument(document.put()))) return {};
    VARIANT_BOOL ok = VARIANT_FALSE;
    const platform::Bstr text = platform::Bstr::adopt(common::Utf8ToBstr(fuzz::chars_of(bytes)));
    if (document->loadXML(text.get(), &ok) != S_OK) return {};
    return document;
}

// The defaults document's library part, then each master on the document element.
template <typename Lib, typename Master> void load_xml(Bytes bytes)
{
    auto document = document_of(bytes);
    if (!document) return;
    if (auto library = Lib::make()) {
        (void)library->LoadDefaultFromXml(document.get());
        (void)library->SaveDefaultFromXml(document.get());
    }
    platform::ComPtr<IXMLDOMElement> root;
    if (document->get_documentElement(root.put()) == S_OK && root) {
        if (auto master = Master::make()) (void)master->InitFromXml(root.get());
    }
}

template <typename Record> void read_archive(Bytes bytes)
{
    try {
        calrest::read_record_archive(bytes, Record::class_info());
    } catch (const platform::ArchiveException&) {
    }
}

// The library file opened by path; a refused file leaves the library as it was.
template <typename Lib> void open_file(Bytes bytes)
{
    auto library = Lib::make();
    if (!library) return;
    const std::u16string path = g_scratch->write("library.dat", bytes);
    const auto before = fuzz::saved(*library);
    if (FAILED(library->Load(path.c_str(), STGM_READ))) {
        if (fuzz::saved(*library) != before) std::abort();
        return;
    }
    // A library opened from a file saves itself as a file (each master's days taken back from its
    // master object) that opens again to the same library.
    const std::u16string out = g_scratch->write("library-out.dat", {});
    if (FAILED(library->Save(out.c_str(), FALSE))) std::abort();
    auto again = Lib::make();
    if (FAILED(again->Load(out.c_str(), STGM_READ)) || fuzz::saved(*again) != fuzz::saved(*library)) std::abort();
}

// The registry image: the first byte gives the length of the stored default name, the rest is
// the compound file image of "Data".
template <typename Kind> void load_registry_image(Bytes bytes)
{
    if (bytes.empty()) return;
    const std::size_t name_size = std::min<std::size_t>(bytes[0], bytes.size() - 1);
    const Bytes name = bytes.subspan(1, name_size), image = bytes.subspan(1 + name_size);
    platform::RegKey parent;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\FuzzImage", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                       parent.put(), nullptr) != ERROR_SUCCESS)
        return;
    RegDeleteTree(parent.get(), nullptr);
    {
        platform::RegKey lib, defaults;
        const std::u16string subkey(Kind::kRegistrySubkey), value(Kind::kDefaultValue);
        const DWORD size = static_cast<DWORD>(image.size());
        RegCreateKeyEx(parent.get(), subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, lib.put(), nullptr);
        RegSetValueEx(lib.get(), u"DataSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&size), sizeof size);
        RegSetValueEx(lib.get(), u"Data", 0, REG_BINARY, image.data(), size);
        RegCreateKeyEx(parent.get(), u"Default", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, defaults.put(), nullptr);
        RegSetValueEx(defaults.get(), value.c_str(), 0, REG_SZ, name.data(), static_cast<DWORD>(name.size()));
    }
    if (auto library = calrest::CMasterLib<Kind>::make()) (void)library->LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(parent.get()));
}

// The moved-holiday list named by the user's registry value.
void load_moved_holidays(Bytes bytes)
{
    const std::u16string path = g_scratch->write("happymonday.xml", bytes);
    platform::RegKey key;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\HolidayFile", 0, nullptr, 0,
                       KEY_ALL_ACCESS, nullptr, key.put(), nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueEx(key.get(), u"HappyMonday", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                  static_cast<DWORD>((path.size() + 1) * sizeof(char16_t)));
    (void)calrest::ReloadMovedHolidays();
    const auto list = calrest::moved_holidays();
    if (list && list->elements.size() != calrest::moved_holiday_count()) std::abort();
    // A yearly master takes the list's dates into its own.
    if (auto master = calrest::CYMaster::make()) (void)fuzz::saved(*master);
}

std::vector<std::uint8_t> value_bytes(HKEY key, const char16_t* name)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    std::vector<std::uint8_t> bytes(size);
    if (RegQueryValueEx(key, name, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS) return {};
    bytes.resize(size);
    return bytes;
}

// The forms each library writes, with the shipped libraries loaded.
template <typename Kind> void write_library_seeds(std::uint8_t first, IXMLDOMDocument* shipped)
{
    using Lib = calrest::CMasterLib<Kind>;
    using Master = typename Kind::MasterClass;
    const std::string kind = Kind::kJsonList;
    auto library = Lib::make();
    // The library saves a file only once it has opened one (an empty one will do).
    const std::u16string path = g_scratch->write("seed.dat", {});
    library->Load(path.c_str(), STGM_READ);
    library->LoadDefaultFromXml(shipped);
    fuzz::write_seed(kind + "-master", first, fuzz::saved(*Master::make()));
    fuzz::write_seed(kind + "-library", first + 2, fuzz::saved(*library));
    if (SUCCEEDED(library->Save(path.c_str(), FALSE))) {
        const auto file = fuzz::file_bytes(g_scratch->path() / "seed.dat");
        fuzz::write_seed(kind + "-archive", first + 4, file);
        fuzz::write_seed(kind + "-file", first + 12, file);
    }
    platform::Bstr json;
    Master::make()->GetJson(json.put());
    fuzz::write_seed(kind + "-master-json", first + 6, common::BstrToUtf8(json.get()));
    library->GetJson(json.put());
    fuzz::write_seed(kind + "-library-json", first + 8, common::BstrToUtf8(json.get()));
    platform::RegKey parent;
    RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\FuzzSeed", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, parent.put(),
                   nullptr);
    if (SUCCEEDED(library->SaveDefaultFromKey(reinterpret_cast<LONG_PTR>(parent.get())))) {
        platform::RegKey lib, defaults;
        const std::u16string subkey(Kind::kRegistrySubkey), value(Kind::kDefaultValue);
        RegOpenKeyEx(parent.get(), subkey.c_str(), 0, KEY_READ, lib.put());
        RegOpenKeyEx(parent.get(), u"Default", 0, KEY_READ, defaults.put());
        auto name = value_bytes(defaults.get(), value.c_str());
        name.resize(std::min<std::size_t>(name.size(), 255));
        std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(name.size())};
        seed.insert(seed.end(), name.begin(), name.end());
        const auto image = value_bytes(lib.get(), u"Data");
        seed.insert(seed.end(), image.begin(), image.end());
        fuzz::write_seed(kind + "-registry", first == 0 ? 14 : 14 + 0x80, seed);
    }
}

void write_seeds()
{
    const auto shipped = document_of(fuzz::file_bytes(fuzz::source_path("/data/holidays/holiday_libraries.xml")));
    if (!shipped) std::abort();
    write_library_seeds<calrest::YearLibraryKind>(0, shipped.get());
    write_library_seeds<calrest::WeekLibraryKind>(1, shipped.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Private registry stores, and message boxes recorded rather than shown.
    static const fuzz::ScratchFolder scratch("calrest");
    g_scratch = &scratch;
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    g_ui = std::make_shared<platform::ui::RecordingUiService>();
    static platform::ui::ScopedUiService ui(g_ui);
    CoInitialize(nullptr);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calrest;
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    const Bytes bytes = input->rest;
    switch (input->first % 16) {
    case 0: load_stream<CYMaster>(bytes); break;
    case 1: load_stream<CWMaster>(bytes); break;
    case 2: load_stream<CYMasterLib>(bytes); break;
    case 3: load_stream<CWMasterLib>(bytes); break;
    case 4: read_archive<CYearObj>(bytes); break;
    case 5: read_archive<CWeekObj>(bytes); break;
    case 6: set_json<CYMaster>(bytes); break;
    case 7: set_json<CWMaster>(bytes); break;
    case 8: set_json<CYMasterLib>(bytes); break;
    case 9: set_json<CWMasterLib>(bytes); break;
    case 10: load_xml<CYMasterLib, CYMaster>(bytes); break;
    case 11: load_xml<CWMasterLib, CWMaster>(bytes); break;
    case 12: open_file<CYMasterLib>(bytes); break;
    case 13: open_file<CWMasterLib>(bytes); break;
    case 14:
        if (input->first & 0x80)
            load_registry_image<WeekLibraryKind>(bytes);
        else
            load_registry_image<YearLibraryKind>(bytes);
        break;
    case 15: load_moved_holidays(bytes); break;
    }
    g_ui->boxes.clear();
    return 0;
}
