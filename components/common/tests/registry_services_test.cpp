#include <common/defaults_xml.h>
#include <common/stock_frame.h>
#include <platform/com/object.h>
#include <platform/registry.h>
#include <platform/testing/paths.h>
#include <platform/testing/temp_folder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Points both registry stores at fresh files for the test, so no other test's registrations
// are touched.
class PrivateRegistry : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = folder_.emplace("common-registry").path();
        save("VELTA_REGISTRY_MACHINE", (dir_ / "machine.db").string());
        save("VELTA_REGISTRY_USER", (dir_ / "user.db").string());
        platform::registry_reset_for_tests();
    }
    void TearDown() override
    {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        platform::registry_reset_for_tests();
        fs::remove_all(dir_);
    }
    void save(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
    static void set_string(HKEY root, const std::u16string& key_name, const char16_t* value_name,
                           const std::u16string& text)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(root, key_name.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, value_name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                static_cast<DWORD>((text.size() + 1) * 2)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void register_stock_library(const std::u16string& path)
    {
        set_string(HKEY_CLASSES_ROOT,
                   u"CLSID\\" + platform::guid_to_u16string(common::kStockPageLibraryClass) + u"\\InprocServer32",
                   nullptr, path);
    }
    fs::path dir_;
    std::optional<platform::testing::TempFolder> folder_;  // the folder dir_ names, removed with the fixture

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Remembers which interface the frame asked it for.
class Context final : public platform::ComObject<Context, IPersist> {
public:
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        asked = riid;
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    IID asked = GUID_NULL;
};

using StockFrame = PrivateRegistry;

constexpr CLSID kPages[2] = {make_guid("11111111-2222-3333-4444-555555555555"),
                             make_guid("66666666-7777-8888-9999-AAAAAAAAAAAA")};

HRESULT show(IUnknown* context)
{
    IUnknown* object = context;
    return common::ShowStockPropertyFrame(nullptr, u"時間軸", &object, 1, kPages, 2, context);
}

TEST_F(StockFrame, LoadsTheRegisteredLibraryAndAnswersItsFrame)
{
    auto context = Context::make();
    register_stock_library(std::u16string(fs::path(platform::testing::binary_path(FAKE_STOCKPAGE_PATH)).u16string()));
    EXPECT_EQ(show(static_cast<IPersist*>(context.get())), S_FALSE);
    EXPECT_EQ(context->asked, kPages[1]);
    IUnknown* object = static_cast<IPersist*>(context.get());
    EXPECT_EQ(common::ShowStockPropertyFrame(nullptr, u"時間軸", &object, 1, kPages, 2, object, u"[c]", u"[f]"), S_OK);
}

TEST_F(StockFrame, FailsWithoutAUsableLibrary)
{
    auto context = Context::make();
    IUnknown* unk = static_cast<IPersist*>(context.get());
    EXPECT_EQ(show(unk), E_FAIL);                     // not registered
    register_stock_library(u"libfake_stockpage.so");  // a bare name is never searched for
    EXPECT_EQ(common::StockPageLibraryPath(), u"");
    EXPECT_EQ(show(unk), E_FAIL);
    register_stock_library((dir_ / "missing.so").u16string());
    EXPECT_EQ(show(unk), E_FAIL);
    register_stock_library(
        std::u16string(fs::path(platform::testing::binary_path(FAKE_NOSTOCK_PATH)).u16string()));  // no export
    EXPECT_EQ(show(unk), E_FAIL);
    EXPECT_EQ(context->asked, GUID_NULL);
}

using DefaultsXml = PrivateRegistry;

constexpr const char16_t* kDefaultKey = u"Software\\QUELLARCorp\\Velta-X\\Default";

TEST_F(DefaultsXml, WithoutAPathTheKeyIsCreatedAndNothingOpens)
{
    common::DefaultsXmlOpener opener;
    EXPECT_EQ(opener.OpenDefaultsXmlDocument(), 0);
    EXPECT_NE(opener.document(), nullptr);  // created, kept, not loaded
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kDefaultKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(DefaultsXml, OpensTheRegisteredFile)
{
    const fs::path file = dir_ / "既定値.xml";
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><dataRoot><Log>1</Log></dataRoot>";
    set_string(HKEY_CURRENT_USER, kDefaultKey, u"XmlFile", file.u16string());
    common::DefaultsXmlOpener opener;
    ASSERT_EQ(opener.OpenDefaultsXmlDocument(), 1);
    EXPECT_EQ(opener.path().vt, VT_BSTR);
    EXPECT_EQ(platform::bstr_view(opener.path().bstrVal), file.u16string());
    platform::ComPtr<IXMLDOMElement> root;
    ASSERT_EQ(opener.document()->get_documentElement(root.put()), S_OK);
    platform::Bstr name;
    root->get_nodeName(name.put());
    EXPECT_EQ(name.str(), u"dataRoot");
}

TEST_F(DefaultsXml, MissingMalformedOrOversizedPathsGiveZero)
{
    common::DefaultsXmlOpener opener;
    set_string(HKEY_CURRENT_USER, kDefaultKey, u"XmlFile", (dir_ / "missing.xml").u16string());
    EXPECT_EQ(opener.ReadDefaultXmlFilePath(), 1);
    EXPECT_EQ(opener.OpenDefaultsXmlDocument(), 0);

    const fs::path bad = dir_ / "bad.xml";
    std::ofstream(bad) << "<dataRoot><unclosed></dataRoot>";
    set_string(HKEY_CURRENT_USER, kDefaultKey, u"XmlFile", bad.u16string());
    EXPECT_EQ(opener.OpenDefaultsXmlDocument(), 0);

    set_string(HKEY_CURRENT_USER, kDefaultKey, u"XmlFile", std::u16string(4096, u'a'));  // 8194 bytes with its NUL
    EXPECT_EQ(opener.ReadDefaultXmlFilePath(), 0);
}

TEST_F(DefaultsXml, PathOfAnyValueTypeIsRead)
{
    const std::u16string path = (dir_ / "d.xml").u16string();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kDefaultKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, u"XmlFile", 0, REG_BINARY, reinterpret_cast<const BYTE*>(path.c_str()),
                  static_cast<DWORD>(path.size() * 2));  // no NUL at the end
    RegCloseKey(key);
    common::DefaultsXmlOpener opener;
    ASSERT_EQ(opener.ReadDefaultXmlFilePath(), 1);
    EXPECT_EQ(platform::bstr_view(opener.path().bstrVal), path);
}

}  // namespace
