#pragma once
// Helpers shared by the holiday master tests.
#include <common/testing/mem_stream.h>
#include <common/testing/text.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/com/ole.h>
#include <platform/com/runtime.h>
#include <platform/registry.h>
#include <platform/storage/stream.h>
#include <platform/testing/temp_folder.h>
#include <platform/text/convert.h>
#include <platform/ui/service.h>
#include <platform/xml/dom.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "moved_holidays.h"

namespace calrest_test {

using common::testing::ascii;
using common::testing::bstr;
using common::testing::Bytes;
using common::testing::json_of;
using common::testing::le16;
using common::testing::le32;
using common::testing::MemStream;
using common::testing::stream_of;

inline std::string utf8(std::u16string_view text)
{
    return common::ToUtf8(text);
}

// The bytes an object saves through its stream face.
inline Bytes saved(IUnknown* object)
{
    auto persist = platform::ComPtr<IUnknown>(object).query<IPersistStreamInit>();
    auto s = stream_of();
    EXPECT_EQ(persist->Save(s.get(), TRUE), S_OK);
    return s->data();
}

inline Bytes read_file(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
inline void write_file(const std::filesystem::path& p, const std::string& text)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A document loaded from text, or from a file.
inline platform::ComPtr<IXMLDOMDocument> xml_document(const std::u16string& text)
{
    platform::ComPtr<IXMLDOMDocument> doc;
    EXPECT_EQ(platform::CreateXmlDocument(doc.put()), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    platform::Bstr b(text);
    EXPECT_EQ(doc->loadXML(b.get(), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    return doc;
}

// Run outside CTest, the tests still never touch the user's own settings.
inline void use_private_registry()
{
    if (std::getenv("VELTA_REGISTRY_USER")) return;
    static const platform::testing::TempFolder folder("calrest-registry");
    setenv("VELTA_REGISTRY_USER", folder.path("user.db").c_str(), 1);
    platform::registry_reset_for_tests();
}

inline const char16_t* kHolidayFileKey = u"Software\\QUELLARCorp\\Velta-X\\HolidayFile";

// Every test starts with COM up, no moved-holiday location in the registry, the shipped list
// found from the source tree and no list loaded; message boxes are recorded.
class CalrestTest : public testing::Test {
protected:
    void SetUp() override
    {
        use_private_registry();
        CoInitialize(nullptr);
        unsetenv("VELTA_DATA_DIR");
        RegDeleteTree(HKEY_CURRENT_USER, u"Software\\QUELLARCorp");
        calrest::moved_holidays_reset_for_tests();
        ui_ = std::make_shared<platform::ui::RecordingUiService>();
        scoped_ui_ = std::make_unique<platform::ui::ScopedUiService>(ui_);
        dir_ = folder_.emplace("calrest").path();
    }
    void TearDown() override
    {
        scoped_ui_.reset();
        std::filesystem::remove_all(dir_);
        RegDeleteTree(HKEY_CURRENT_USER, u"Software\\QUELLARCorp");
        calrest::moved_holidays_reset_for_tests();
        CoUninitialize();
    }

    // Names the moved-holiday list in the registry.
    static void register_list(const std::u16string& location)
    {
        platform::RegKey key;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kHolidayFileKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                 key.put(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key.get(), u"HappyMonday", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                                static_cast<DWORD>((location.size() + 1) * 2)),
                  ERROR_SUCCESS);
    }
    // Writes the defaults file "defaults.xml" with `text` and names it in the registry.
    void name_defaults_file(const std::string& text)
    {
        write_file(dir_ / "defaults.xml", text);
        const std::u16string path = path16("defaults.xml");
        platform::RegKey key;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Default", 0, nullptr, 0,
                                 KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key.get(), u"XmlFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                static_cast<DWORD>((path.size() + 1) * 2)),
                  ERROR_SUCCESS);
    }
    std::u16string path16(const std::string& name) const { return platform::utf8_to_utf16((dir_ / name).string()); }

    std::shared_ptr<platform::ui::RecordingUiService> ui_;
    std::unique_ptr<platform::ui::ScopedUiService> scoped_ui_;
    std::filesystem::path dir_;
    std::optional<platform::testing::TempFolder> folder_;  // the folder dir_ names, removed with the fixture
};

}  // namespace calrest_test
