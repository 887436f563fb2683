// InitOptions: the meta form copies the system strings, item columns and calendar rows of the
// user's defaults, over a user registry store of the test's own and the shipped defaults file.
#include <common/first_start.h>
#include <common/text_convert.h>
#include <platform/registry.h>
#include <platform/testing/temp_folder.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <presetta/iqcaldisplay.h>
#include <presetta/iveltasystem.h>
#include <unistd.h>

#include "test_util.h"

namespace templex_test {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kDefaultsKey[] = u"Software\\QUELLARCorp\\Velta-X";

// A fresh user store for each test; the machine store (the build's registrations) stays.
class OptionsTest : public MetaTest {
protected:
    void SetUp() override
    {
        MetaTest::SetUp();
        dir_ = folder_.emplace("templex-options").path();
        const char* old = std::getenv("VELTA_REGISTRY_USER");
        if (old) saved_user_ = old;
        setenv("VELTA_REGISTRY_USER", (dir_ / "user.db").string().c_str(), 1);
        platform::registry_reset_for_tests();
    }
    void TearDown() override
    {
        if (saved_user_.empty())
            unsetenv("VELTA_REGISTRY_USER");
        else
            setenv("VELTA_REGISTRY_USER", saved_user_.c_str(), 1);
        platform::registry_reset_for_tests();
        fs::remove_all(dir_);
        MetaTest::TearDown();
    }

    // The user's defaults, loaded as the meta form loads them.
    ComPtr<IVeltaSystem> loaded_system()
    {
        auto system = create<IVeltaSystem>(CLSID_VeltaSystem);
        if (system) {
            EXPECT_EQ(system->LoadDefault(bstr(kDefaultsKey).get()), S_OK);
        }
        return system;
    }

    fs::path dir_;
    std::optional<platform::testing::TempFolder> folder_;  // the folder dir_ names, removed with the fixture
    std::string saved_user_;
};

// The user's default calendar is 21, whose stored rows are the month and the day.
void store_default_calendar()
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\QCal", 0, nullptr, 0,
                             KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD id = 21;
    ASSERT_EQ(RegSetValueEx(key, u"DefaultID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&id), sizeof id),
              ERROR_SUCCESS);
    RegCloseKey(key);
    auto rows = create<IQCalSet>(CLSID_QCalSet);
    rows->RemoveAll();
    ASSERT_EQ(rows->Add(2, bstr(u"%m").get(), 1), S_OK);
    ASSERT_EQ(rows->Add(7, bstr(u"%d").get(), 0), S_OK);
    ASSERT_EQ(rows->RegSave(bstr(u"Software\\QUELLARCorp\\Velta-X\\QCalSet21").get()), S_OK);
}

TEST_F(OptionsTest, NullLoadsTheUsersDefaultsAndKeepsIndependentClones)
{
    store_default_calendar();
    ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
    auto system = loaded_system();
    ASSERT_TRUE(system);
    OLE_COLOR line1 = 0, line2 = 0;
    system->get_DateLine1(&line1);
    system->get_DateLine2(&line2);

    auto meta = new_meta();
    ASSERT_EQ(meta->InitOptions(nullptr), S_OK);
    auto strings = face<IQSysquote>(meta.get());
    auto columns = face<IRostelFieldSet>(meta.get());
    auto rows = face<IQCalSet>(meta.get());
    ASSERT_TRUE(strings && columns && rows);
    EXPECT_EQ(json_of(strings.get()), json_of(face<IQSysquote>(system.get()).get()));
    EXPECT_EQ(json_of(columns.get()), json_of(face<IRostelFieldSet>(system.get()).get()));
    SHORT count = 0;
    strings->get_Count(&count);
    EXPECT_GE(count, 14);

    // The calendar rows are those stored under the system's default calendar.
    SHORT id = 0;
    ASSERT_EQ(face<IQCalDisplay>(system.get())->get_DefaultID(&id), S_OK);
    const std::u16string key =
        std::u16string(kDefaultsKey) + u"\\QCalSet" + (id < 10 ? u"0" : u"") + common::Utf8ToU16(std::to_string(id));
    auto want = create<IQCalSet>(CLSID_QCalSet);
    ASSERT_EQ(want->RegLoad(bstr(key).get()), S_OK);
    want->put_DateLine1_Color(line1);
    want->put_DateLine2_Color(line2);
    EXPECT_EQ(json_of(rows.get()), json_of(want.get()));
    EXPECT_EQ(id, 21);
    SHORT row_count = 0;
    rows->get_Count(&row_count);
    ASSERT_EQ(row_count, 2);
    SHORT kind = 0;
    rows->get_ID(1, &kind);
    EXPECT_EQ(kind, 7);
    OLE_COLOR got1 = 0, got2 = 0;
    EXPECT_EQ(meta->get_DateLine1(&got1), S_OK);
    EXPECT_EQ(meta->get_DateLine2(&got2), S_OK);
    EXPECT_EQ(got1, line1);
    EXPECT_EQ(got2, line2);

    EXPECT_EQ(face<IPersistStreamInit>(meta.get())->IsDirty(), S_FALSE);
}

TEST_F(OptionsTest, AGivenSystemIsCopiedNotShared)
{
    ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
    auto system = loaded_system();
    ASSERT_TRUE(system);
    system->put_DateLine1(RGB(10, 20, 30));
    system->put_DateLine2(RGB(40, 50, 60));

    auto meta = new_meta();
    ASSERT_EQ(meta->InitOptions(system.get()), S_OK);
    auto strings = face<IQSysquote>(meta.get());
    auto system_strings = face<IQSysquote>(system.get());
    ASSERT_TRUE(strings && system_strings);
    EXPECT_NE(strings.get(), system_strings.get());
    EXPECT_NE(face<IRostelFieldSet>(meta.get()).get(), face<IRostelFieldSet>(system.get()).get());
    OLE_COLOR color = 0;
    meta->get_DateLine1(&color);
    EXPECT_EQ(color, RGB(10, 20, 30));
    meta->get_DateLine2(&color);
    EXPECT_EQ(color, RGB(40, 50, 60));

    // A change of the system's strings does not reach the meta form's.
    platform::Bstr before;
    strings->get_SysText(2, before.put());
    system_strings->put_SysText(2, bstr(u"変更").get());
    platform::Bstr after;
    strings->get_SysText(2, after.put());
    EXPECT_EQ(after.view(), before.view());
    EXPECT_EQ(face<IPersistStreamInit>(meta.get())->IsDirty(), S_FALSE);

    // The date-line colours write through to the rows, and without rows nothing is done.
    EXPECT_EQ(meta->put_DateLine1(RGB(1, 1, 1)), S_OK);
    OLE_COLOR rows_color = 0;
    face<IQCalSet>(meta.get())->get_DateLine1_Color(&rows_color);
    EXPECT_EQ(rows_color, RGB(1, 1, 1));
    auto bare = new_meta();
    EXPECT_EQ(bare->put_DateLine2(RGB(1, 1, 1)), S_OK);
    EXPECT_EQ(bare->get_DateLine2(&color), S_OK);
    EXPECT_EQ(color, 0u);
}

TEST_F(OptionsTest, FailuresAreAnsweredAndLeaveTheMembersAbsent)
{
    // A system object without the faces asked for leaves those members absent.
    auto meta = new_meta();
    auto empty = PartsSystem::make();
    ASSERT_EQ(meta->InitOptions(empty.get()), S_OK);
    ComPtr<IQSysquote> strings;
    EXPECT_EQ(meta->QueryInterface(strings.put()), E_NOINTERFACE);

    // The user's defaults file cannot be read: the load's failure is answered.
    ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
    ASSERT_EQ(meta->InitOptions(nullptr), S_OK);
    ASSERT_EQ(meta->QueryInterface(strings.put()), S_OK);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Default", 0, nullptr, 0,
                             KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string missing = (dir_ / "missing.xml").u16string();
    ASSERT_EQ(RegSetValueEx(key, u"XmlFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(missing.c_str()),
                            static_cast<DWORD>((missing.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(meta->InitOptions(nullptr), E_FAIL);
    strings.reset();
    EXPECT_EQ(meta->QueryInterface(strings.put()), E_NOINTERFACE);
    ComPtr<IQCalSet> rows;
    EXPECT_EQ(meta->QueryInterface(rows.put()), E_NOINTERFACE);
}

}  // namespace
}  // namespace templex_test
