// The library as its callers meet it: registered, found by ProgID and created by class id.
#include <platform/com/runtime.h>
#include <platform/registry.h>
#include <platform/testing/paths.h>
#include <platform/testing/temp_folder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <rostelpane/ids.h>
#include <rostelpane/iviews.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::ComPtr;

class RegisteredLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        // A private registry, so that the registration under test is our own.
        dir_ = folder_.emplace("rostelpane-module").path();
        keep("VELTA_REGISTRY_MACHINE", dir_ / "machine.db");
        keep("VELTA_REGISTRY_USER", dir_ / "user.db");
        platform::registry_reset_for_tests();
        handle_ = dlopen(platform::testing::binary_path(ROSTELPANE_LIBRARY_PATH).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        auto reg = reinterpret_cast<DllRegisterServerFn>(dlsym(handle_, "DllRegisterServer"));
        ASSERT_NE(reg, nullptr);
        ASSERT_EQ(reg(), S_OK);
    }
    void TearDown() override
    {
        CoFreeUnusedLibraries();
        if (handle_) dlclose(handle_);
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        platform::registry_reset_for_tests();
        fs::remove_all(dir_);
    }
    void keep(const char* name, const fs::path& value)
    {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }

    fs::path dir_;
    std::optional<platform::testing::TempFolder> folder_;  // the folder dir_ names, removed with the fixture
    void* handle_ = nullptr;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The item tree answers under the suite's published id, its ProgIDs name that id, and the id it
// was first registered under still makes the same control (stored forms may name it).
TEST_F(RegisteredLibrary, TheItemTreeIsMadeUnderItsPublishedIdAndItsOldOne)
{
    EXPECT_EQ(CLSID_RostelTreeView, make_guid("B69B4E80-0803-11D3-A4FD-00104B115836"));
    for (const char16_t* prog_id : {u"Rostelpane.RostelTreeView", u"Rostelpane.RostelTreeView.1"}) {
        CLSID found{};
        EXPECT_EQ(CLSIDFromProgID(prog_id, &found), S_OK);
        EXPECT_EQ(found, CLSID_RostelTreeView);
    }
    for (const CLSID& id : {CLSID_RostelTreeView, CLSID_RostelTreeViewOld}) {
        ComPtr<IRostelTreeView> tree;
        ASSERT_EQ(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelTreeView, tree.put_void()), S_OK);
        // Whichever id made it, the control names the published one.
        ComPtr<IPersist> persist = ComPtr<IRostelTreeView>(tree).query<IPersist>();
        ASSERT_TRUE(persist);
        CLSID own{};
        EXPECT_EQ(persist->GetClassID(&own), S_OK);
        EXPECT_EQ(own, CLSID_RostelTreeView);
    }
}

}  // namespace
