#pragma once
// The editor's application object in a test: the program's own profile key emptied before each
// test, the shipped defaults prepared, a recording UI service, and a browser check that answers
// what the test says. Component objects come from the build tree's registry.
#include <common/first_start.h>
#include <platform/com/guid.h>
#include <platform/registry/registry.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "globals.h"
#include "velta_app.h"
#include "velta_strings.h"

namespace veltax_test {

class TestVeltaXApp : public veltax::CVeltaXApp {
public:
    using CVeltaXApp::CVeltaXApp;
    HRESULT browser_answer = S_OK;
    std::u16string browser_version = u"1.0 (test)";
    std::vector<CLSID> created;  // the component classes asked for, in order

protected:
    HRESULT QueryBrowserVersion(std::u16string& version) override
    {
        version = browser_version;
        return browser_answer;
    }
    HRESULT CreateComponent(REFCLSID clsid, REFIID iid, void** object) override
    {
        created.push_back(clsid);
        return CVeltaXApp::CreateComponent(clsid, iid, object);
    }
};

// A profile value of the program, or -1 when it is not there.
inline long long stored_profile_int(std::u16string_view section, std::u16string_view entry)
{
    platform::RegKey key;
    const std::u16string path = std::u16string(veltax::strings::kProgramKey) + u"\\" + std::u16string(section);
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return -1;
    DWORD type = 0, value = 0, size = sizeof value;
    const std::u16string name(entry);
    if (RegQueryValueEx(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS)
        return -1;
    return static_cast<int>(value);
}

inline void write_profile_int(std::u16string_view section, std::u16string_view entry, int value)
{
    platform::RegKey key;
    const std::u16string path = std::u16string(veltax::strings::kProgramKey) + u"\\" + std::u16string(section);
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
        ERROR_SUCCESS);
    const std::u16string name(entry);
    const DWORD v = static_cast<DWORD>(value);
    ASSERT_EQ(RegSetValueEx(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v),
              ERROR_SUCCESS);
}

class VeltaAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteTree(HKEY_CURRENT_USER, veltax::strings::kProgramKey);
        ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
        veltax::g_bStartup = 1;
    }
    void TearDown() override
    {
        finish();
        platform::ui::pump_messages();
    }

    TestVeltaXApp& make_app(std::vector<std::u16string> args = {})
    {
        finish();
        veltax::g_bStartup = 1;  // every run of the program starts with the flag set
        app_ = std::make_unique<TestVeltaXApp>(std::move(args));
        return *app_;
    }
    // Runs the shut-down (closing the main window first, as the program's end does).
    void finish()
    {
        if (!app_) return;
        app_->ExitInstance();
        app_.reset();
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    std::unique_ptr<TestVeltaXApp> app_;
};

}  // namespace veltax_test
