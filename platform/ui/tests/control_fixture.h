/*
 * Gives each test a host window, and on request the test control inside it, with the registry
 * redirected to a temporary directory. The suite setup loads and registers the control's library
 * once, and the static members keep that state for the suite's tests. SetUp then makes a fresh
 * host window and host object, and create() puts the control in place. Messages from the control
 * arrive in host_proc, which logs them for the tests to compare. Teardown runs from the control
 * outwards, so that COM references are gone before COM is shut down.
 */
#pragma once
// A host window with the test control created in it, over a temporary registry store in which
// the control's library is registered.
#include <platform/com.h>
#include <platform/registry.h>
#include <platform/testing/paths.h>
#include <platform/ui.h>
#include <platform/ui/control.h>
#include <platform/ui/control_site.h>

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_control.h"

namespace ui_test {

using platform::ComPtr;

// An object the host hands out on request, so that its references can be counted.
PLATFORM_INTERFACE(IHostThing, IUnknown, "6F1C3E52-8A41-4F0B-9C77-2D5E9B0A1C03"){};
class HostThing final : public platform::ComObject<HostThing, IHostThing> {};

inline constexpr UINT kSiteId = 0xE900;

// A fixture derived from this one forms a suite of its own, so the suite setup and teardown run
// again for it and must leave the static members reusable.
class ControlHosting : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char tmpl[] = "/tmp/ui-control-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        for (const char* name : {"VELTA_REGISTRY_MACHINE", "VELTA_REGISTRY_USER"}) {
            const char* v = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to an empty text, so that
            // teardown can unset it again.
            saved_env_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        ::setenv("VELTA_REGISTRY_MACHINE", (dir_ + "/machine.db").c_str(), 1);
        ::setenv("VELTA_REGISTRY_USER", (dir_ + "/user.db").c_str(), 1);
        // Comes after both variables name the temporary stores and before the library registers
        // itself, so that the registration lands there.
        platform::registry_reset_for_tests();
        char buf[PATH_MAX];
        library_ =
            ::dlopen(::realpath(platform::testing::binary_path(UI_TEST_CONTROL).c_str(), buf), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        auto reg = reinterpret_cast<DllRegisterServerFn>(::dlsym(library_, "DllRegisterServer"));
        live_ = reinterpret_cast<UiTestLiveCountFn>(::dlsym(library_, "ui_test_control_live"));
        ASSERT_TRUE(reg && live_);
        ASSERT_EQ(reg(), S_OK);
    }
    static void TearDownTestSuite()
    {
        if (library_) ::dlclose(library_);
        for (const auto& [name, value] : saved_env_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        saved_env_.clear();
        // The variables are restored before this reset, and the directory is removed after it.
        platform::registry_reset_for_tests();
        std::filesystem::remove_all(dir_);
    }

    void SetUp() override
    {
        // S_OK, unlike S_FALSE, means COM was not yet initialised on this thread, so this also
        // notices a test that left it initialised.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        thing_ = HostThing::make();
        // 440 - 40 by 330 - 30 gives the 400 by 300 that create() fills with the control.
        host_ = platform::ui::create_window(nullptr, RECT{40, 30, 440, 330}, WS_POPUP | WS_VISIBLE,
                                            [this](HWND h, UINT m, WPARAM w, LPARAM l) { return host_proc(h, m, w, l); });
        ASSERT_TRUE(host_);
        QApplication::setActiveWindow(host_->widget());
        platform::ui::pump_messages();
    }
    void TearDown() override
    {
        // The test's own reference goes first, since it would keep the control alive after its
        // site window is destroyed.
        ctl_ = nullptr;
        site_.DestroyWindow();
        // A test may already have destroyed the host itself.
        if (IsWindow(host_)) DestroyWindow(host_);
        platform::ui::pump_messages();
        thing_ = nullptr;
        CoUninitialize();
    }

    // Creates the control in the host over the host's client area.
    void create(LPCOLESTR class_name = nullptr)
    {
        const RECT r{0, 0, 400, 300};
        // Without a name the control is created by its class id; a name goes through the text
        // lookup instead.
        const HRESULT hr = class_name ? site_.CreateControl(class_name, u"UiTest", WS_CHILD | WS_VISIBLE, r, host_, kSiteId)
                                      : site_.CreateControl(CLSID_UiTestControl, u"UiTest", WS_CHILD | WS_VISIBLE, r,
                                                            host_, kSiteId);
        ASSERT_EQ(hr, S_OK);
        ctl_ = site_.control<IUiTestControl>();
        ASSERT_TRUE(ctl_);
        platform::ui::pump_messages();
    }
    HWND control_window() const
    {
        HWND w = nullptr;
        // The window stays null when there is no control or it has no in-place object.
        if (auto ipo = site_.control<IOleInPlaceObject>()) ipo->GetWindow(&w);
        return w;
    }
    std::string control_log() const
    {
        std::string s;
        if (ctl_) ctl_->GetLog(&s);
        return s;
    }

    // What the host saw: private messages and notifications by number, and the keys its
    // pre-translate filter was offered.
    std::vector<std::string> host_log_;

    // Works with the h it is given, since messages can arrive during create_window, before host_
    // is assigned.
    LRESULT host_proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == WM_NOTIFY && w >= platform::ui::kHostObjectFirst && w <= platform::ui::kHostObjectLast) {
            host_log_.push_back("request " + std::to_string(w));
            // 39002 is the one request answered. Others in the range are logged and the asker's
            // slot is left alone.
            if (w == 39002) platform::ui::AnswerHostObject(l, thing_.get());
            return 0;
        }
        // Private messages run from WM_USER up to 0xC000, where registered messages begin. They
        // are logged and still go to DefWindowProc.
        if (m >= WM_USER && m < 0xC000) host_log_.push_back("private " + std::to_string(m) + " " + std::to_string(w));
        return DefWindowProc(h, m, w, l);
    }

    inline static std::string dir_;
    inline static std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
    inline static void* library_ = nullptr;
    // Exported by the library; the tests read it as the number of controls now alive.
    inline static UiTestLiveCountFn live_ = nullptr;

    HWND host_ = nullptr;
    platform::ui::ControlWindow site_;
    ComPtr<IUiTestControl> ctl_;
    // The fixture's own reference, so a count of 1 means nobody else holds the object.
    ComPtr<HostThing> thing_;
};

}  // namespace ui_test
