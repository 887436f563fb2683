// The library as callers meet it: registered, found by ProgID and created by class identifier.
#include <platform/com/runtime.h>
#include <platform/registry.h>
#include <platform/testing/paths.h>
#include <platform/testing/temp_folder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <revertix/revertix.h>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::ComPtr;

// Loads the library by path and registers it through its own exported function, so each test
// starts with the classes already in a registry of its own. TearDown undoes this for the next test
// in the same process.
class Library : public testing::Test {
protected:
    void SetUp() override
    {
        // A private registry, so that the registration under test is our own.
        dir_ = folder_.emplace("revertix-module").path();
        // Both locations are redirected before DllRegisterServer runs, so the entries it writes
        // end up in the temporary folder.
        keep("VELTA_REGISTRY_MACHINE", dir_ / "machine.db");
        keep("VELTA_REGISTRY_USER", dir_ / "user.db");
        platform::registry_reset_for_tests();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        // RTLD_NOW resolves the functions at load time, so a missing one fails here, with the text
        // of dlerror, and not in the middle of a test.
        handle_ = dlopen(platform::testing::binary_path(REVERTIX_LIBRARY_PATH).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        auto reg = reinterpret_cast<DllRegisterServerFn>(dlsym(handle_, "DllRegisterServer"));
        ASSERT_NE(reg, nullptr);
        ASSERT_EQ(reg(), S_OK);
    }
    void TearDown() override
    {
        // COM is shut down while the handle still keeps the library's code mapped; dlclose comes
        // after it.
        CoFreeUnusedLibraries();
        CoUninitialize();
        // TearDown also runs when an assertion in SetUp failed, so the handle may still be null.
        if (handle_) dlclose(handle_);
        // A variable that was unset before is removed again, since getenv tells unset from empty.
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        platform::registry_reset_for_tests();
        fs::remove_all(dir_);
    }
    // Copies the old value before setenv can invalidate the pointer from getenv. Call it once per
    // name: values are restored in the order recorded, so a second record would bring back the
    // first override.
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

TEST_F(Library, RegistersBothClassesUnderTheirProgIDs)
{
    const std::pair<const char16_t*, CLSID> ids[] = {
        {u"Revertix.QCmdProc", CLSID_QCmdProc},
        {u"Revertix.QCmdProc.1", CLSID_QCmdProc},
        {u"Revertix.QCmd", CLSID_QCmd},
        {u"Revertix.QCmd.1", CLSID_QCmd},
    };
    for (const auto& [prog_id, clsid] : ids) {
        CLSID found{};
        EXPECT_EQ(CLSIDFromProgID(prog_id, &found), S_OK);
        EXPECT_EQ(found, clsid);
    }
    // The backup object is described, never created here.
    ComPtr<IUnknown> none;
    EXPECT_TRUE(
        FAILED(CoCreateInstance(CLSID_BackupObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, none.put_void())));
}

TEST_F(Library, CreatesAnEngineThatWorksThroughItsInterface)
{
    ComPtr<IQCmdProc> engine;
    ASSERT_EQ(CoCreateInstance(CLSID_QCmdProc, nullptr, CLSCTX_INPROC_SERVER, IID_IQCmdProc, engine.put_void()), S_OK);
    SHORT max = 0;
    EXPECT_EQ(engine->get_UndoMax(&max), S_OK);
    EXPECT_EQ(max, 26);
    EXPECT_EQ(engine->FullCommit(), E_NOINTERFACE);  // no document yet
    ComPtr<IUnknown> other;
    EXPECT_EQ(engine->QueryInterface(make_guid("AAAAF608-C384-46EC-9A96-5DF89C8AC9B1"), other.put_void()),
              E_NOINTERFACE);

    // Aggregatable: an outer object receives the inner unknown.
    ComPtr<IUnknown> inner;
    // COM allows only IUnknown to be requested when an outer object is given. The engine plays the
    // outer here, and inner, declared later, is released before it.
    EXPECT_EQ(CoCreateInstance(CLSID_QCmdProc, engine.get(), CLSCTX_INPROC_SERVER, IID_IUnknown, inner.put_void()),
              S_OK);
}

TEST_F(Library, CommandObjectIsInert)
{
    ComPtr<IQCmd> cmd;
    ASSERT_EQ(CoCreateInstance(CLSID_QCmd, nullptr, CLSCTX_INPROC_SERVER, IID_IQCmd, cmd.put_void()), S_OK);
    // Starting from a non-null value proves that the call writes null; a null start would pass
    // even if the call left the variable alone.
    BSTR name = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(cmd->GetName(&name), S_OK);
    EXPECT_EQ(name, nullptr);
    IUnknown* unk = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(cmd->GetLastCommand(&unk), S_OK);
    EXPECT_EQ(unk, nullptr);
    unk = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(cmd->get_Next(&unk), S_OK);
    EXPECT_EQ(unk, nullptr);
    // The pointer is already null from the call before, so this checks the result code alone.
    EXPECT_EQ(cmd->get_Prev(&unk), S_OK);
    EXPECT_EQ(cmd->InitFromID(1, 2, nullptr), S_OK);
    EXPECT_EQ(cmd->Do(), S_OK);
    EXPECT_EQ(cmd->Undo(), S_OK);
    EXPECT_EQ(cmd->Redo(), S_OK);
    ComPtr<IQCmdProc> not_an_engine;
    EXPECT_EQ(cmd->QueryInterface(IID_IQCmdProc, not_an_engine.put_void()), E_NOINTERFACE);
}

}  // namespace
