#pragma once
// Helpers of the system object tests: objects made directly, a defaults file named in the
// registry, and the owned objects reached through QueryInterface.
#include <common/xml_dom.h>
#include <platform/text/convert.h>

#include <fstream>

#include "test_util.h"
#include "velta_system.h"

namespace presetta_test {

using presetta::CVeltaSystem;

inline ComPtr<CVeltaSystem> make_system()
{
    auto system = CVeltaSystem::make();
    EXPECT_TRUE(system) << "the owned objects' libraries must be registered";
    return system;
}

template <typename I> ComPtr<I> owned(IUnknown* system)
{
    ComPtr<I> face;
    EXPECT_EQ(system->QueryInterface(face.put()), S_OK);
    return face;
}

inline std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SystemTest : public PresettaTest {
protected:
    // Writes the text as the defaults file and names it in the registry.
    std::filesystem::path use_defaults(const std::string& utf8_text)
    {
        const auto path = dir_ / "defaults.xml";
        std::ofstream(path, std::ios::binary) << utf8_text;
        name_defaults(path);
        return path;
    }
    static void name_defaults(const std::filesystem::path& path)
    {
        platform::RegKey key;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Default", 0, nullptr, 0,
                                 KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr),
                  ERROR_SUCCESS);
        const std::u16string text = platform::utf8_to_utf16(path.string());
        ASSERT_EQ(RegSetValueEx(key.get(), u"XmlFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                static_cast<DWORD>((text.size() + 1) * 2)),
                  ERROR_SUCCESS);
    }
    // The document the file holds now.
    ComPtr<IXMLDOMDocument> saved_document(const std::filesystem::path& path)
    {
        return xml_document(common::Utf8ToU16(read_file(path)));
    }
    static std::size_t count(IXMLDOMNode* node, std::u16string_view query)
    {
        std::vector<ComPtr<IXMLDOMNode>> nodes;
        common::xml::select_all(node, query, nodes);
        return nodes.size();
    }
};

}  // namespace presetta_test
