#pragma once
// Helpers shared by the calendar tests: sets made directly, a private registry, XML documents
// from text and a fixture that records message boxes.
#include <common/testing/mem_stream.h>
#include <common/testing/text.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/registry.h>
#include <platform/testing/temp_folder.h>
#include <platform/ui/service.h>
#include <platform/xml/dom.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "cal_set.h"

namespace presetta_test {

using common::testing::bstr;
using common::testing::Bytes;
using common::testing::json_of;
using common::testing::le16;
using common::testing::le32;
using common::testing::le64f;
using common::testing::MemStream;
using platform::ComPtr;
using presetta::CQCalSet;

inline std::string utf8(std::u16string_view text)
{
    return common::ToUtf8(text);
}

inline std::string text_of(BSTR b)
{
    return b ? common::BstrToUtf8(b) : std::string();
}

// The rows of a set as "kind:format:line" items.
inline std::vector<std::string> rows_of(const CQCalSet& set)
{
    std::vector<std::string> out;
    for (const auto& r : set.state().rows)
        out.push_back(std::to_string(r.kind) + ":" + utf8(r.format) + ":" + std::to_string(r.line));
    return out;
}

inline Bytes saved_bytes(IPersistStreamInit* object)
{
    auto stream = MemStream::make();
    EXPECT_EQ(object->Save(stream.get(), FALSE), S_OK);
    return stream->data();
}

// A document loaded from text.
inline ComPtr<IXMLDOMDocument> xml_document(const std::u16string& text)
{
    ComPtr<IXMLDOMDocument> doc;
    EXPECT_EQ(platform::CreateXmlDocument(doc.put()), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    platform::Bstr b(text);
    EXPECT_EQ(doc->loadXML(b.get(), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    return doc;
}

inline std::string xml_text(IXMLDOMNode* node)
{
    platform::Bstr text;
    EXPECT_EQ(node->get_xml(text.put()), S_OK);
    return text_of(text.get());
}

// Run outside CTest, the tests still never touch the user's own settings.
inline void use_private_registry()
{
    if (std::getenv("VELTA_REGISTRY_USER")) return;
    static const platform::testing::TempFolder folder("presetta-registry");
    setenv("VELTA_REGISTRY_USER", folder.path("user.db").c_str(), 1);
    platform::registry_reset_for_tests();
}

inline constexpr const char16_t* kProgramKey = u"Software\\QUELLARCorp\\Velta-X";

// Every test starts with COM up, an empty program key and message boxes recorded.
class PresettaTest : public testing::Test {
protected:
    void SetUp() override
    {
        use_private_registry();
        CoInitialize(nullptr);
        RegDeleteTree(HKEY_CURRENT_USER, u"Software\\QUELLARCorp");
        dir_ = folder_.emplace("presetta").path();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir_);
        RegDeleteTree(HKEY_CURRENT_USER, u"Software\\QUELLARCorp");
        CoUninitialize();
    }

    static ComPtr<CQCalSet> make_set()
    {
        auto set = CQCalSet::make();
        EXPECT_TRUE(set) << "the line attributes library must be registered";
        return set;
    }
    // A set with the rows given as (kind, format), all with line flag 0, and clean.
    static ComPtr<CQCalSet> set_with(std::initializer_list<std::pair<SHORT, const char*>> rows)
    {
        auto set = make_set();
        for (auto [kind, format] : rows)
            EXPECT_EQ(set->Add(kind, bstr(format).get(), 0), S_OK);
        set->InitNew();
        return set;
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    std::filesystem::path dir_;
    std::optional<platform::testing::TempFolder> folder_;  // the folder dir_ names, removed with the fixture
};

}  // namespace presetta_test
