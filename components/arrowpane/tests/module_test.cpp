// The library as a module: its shared state through starts and stops, the colour chooser, and
// its classes as the registry store knows them.
#include <platform/com/ole_control.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/registry.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <gtest/gtest.h>

#include <arrowpane/arrowpane.h>
#include <string>

#include "act_color.h"
#include "module_bitmaps.h"
#include "module_state.h"
#include "property_frame.h"

namespace {

using platform::ComPtr;

// Gives each test COM, a recording user interface service and, at the end, a running module again,
// whatever the test did to it.
class ArrowpaneModuleTest : public ::testing::Test {
protected:
    // S_OK and not S_FALSE is demanded: S_FALSE would mean that COM was already running on this
    // thread, for example through a test that did not undo its own start.
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override
    {
        // The frame is reset first because a test may have set a lambda that refers to its own
        // locals, which are gone by now. StartModule then brings back the shared state a test may
        // have stopped; if it is still running, the call changes nothing.
        arrowpane::SetPropertyFrame({});
        arrowpane::StartModule();
        CoUninitialize();
    }
    static std::u16string class_value(const std::u16string& sub)
    {
        HKEY key = nullptr;
        const std::u16string path = u"CLSID\\" + platform::guid_to_u16string(CLSID_ProjView) + sub;
        if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<none>";
        char16_t buffer[512] = {};
        DWORD size = sizeof buffer;
        const LSTATUS st = RegQueryValueEx(key, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size);
        RegCloseKey(key);
        return st == ERROR_SUCCESS ? std::u16string(buffer) : u"<none>";
    }
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    // Built from ui_ and therefore declared after it. Members are destroyed in reverse order, so
    // the service is taken out of use before this reference to it goes.
    platform::ui::ScopedUiService scoped_{ui_};
};

TEST_F(ArrowpaneModuleTest, EachStartMakesTheSharedStateAfreshAndEachStopFreesIt)
{
    // The module may be running already, so it is stopped first; otherwise the first round would
    // look at an older state and not at a fresh one.
    arrowpane::StopModule();
    EXPECT_EQ(arrowpane::CurrentModuleState(), nullptr);
    int last_generation = 0;
    for (int round = 0; round < 2; ++round) {
        arrowpane::ModuleState& state = arrowpane::StartModule();
        EXPECT_EQ(&arrowpane::StartModule(), &state) << "a second start keeps the running state";
        // Compared across rounds: a state made after a stop has to carry a higher number, which
        // tells a new state apart from an old one even at the same address.
        EXPECT_GT(state.generation, last_generation);
        last_generation = state.generation;
        for (const auto& brush : state.brushes)
            EXPECT_NE(brush.get(), nullptr);
        for (const auto& pen : state.pens)
            EXPECT_NE(pen.get(), nullptr);
        EXPECT_EQ(state.cf_veltax64, RegisterClipboardFormat(u"VeltaX64.Document.1"));
        // Checks both directions at once: entries 19 and 20 have to be empty and each other entry
        // has to hold a cursor.
        for (int i = 0; i < arrowpane::kCursorCount; ++i)
            EXPECT_EQ(state.cursors[i] == nullptr, i == 19 || i == 20) << "cursor entry " << i;
        arrowpane::StopModule();
        EXPECT_EQ(arrowpane::CurrentModuleState(), nullptr);
    }
}

TEST_F(ArrowpaneModuleTest, TheViewAcceleratorsAreTheTenKeysOfTheView)
{
    HACCEL table = arrowpane::CreateViewAccelerators();
    ASSERT_NE(table, nullptr);
    ACCEL entries[arrowpane::kViewAcceleratorCount] = {};
    // With no target the call only returns the number of entries. It is compared first, so that
    // the array below is known to have the right size before it is filled.
    ASSERT_EQ(CopyAcceleratorTable(table, nullptr, 0), arrowpane::kViewAcceleratorCount);
    CopyAcceleratorTable(table, entries, arrowpane::kViewAcceleratorCount);
    int copies = 0, cuts = 0, pastes = 0;
    // Several keys may lead to one command, so entries are counted per command: copy and paste
    // have two keys each, cut has one.
    for (const ACCEL& a : entries) {
        copies += a.cmd == 57634;
        cuts += a.cmd == 57635;
        pastes += a.cmd == 57637;
    }
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(cuts, 1);
    EXPECT_EQ(pastes, 2);
    DestroyAcceleratorTable(table);
}

TEST_F(ArrowpaneModuleTest, TheColourChooserKeepsItsColourAndRefusesANullOutPointer)
{
    ComPtr<IActColor> color;
    ASSERT_EQ(platform::create_class_instance<arrowpane::CActColor>(nullptr, IID_IActColor, color.put_void()), S_OK);
    // Starts with all bits set, so the 0 expected below must have been written by the call and
    // cannot be left over.
    OLE_COLOR value = 0xFFFFFFFF;
    EXPECT_EQ(color->get_SelectedColor(&value), S_OK);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(color->get_SelectedColor(nullptr), E_INVALIDARG);
    EXPECT_EQ(color->put_SelectedColor(0x00FF00), S_OK);
    EXPECT_EQ(color->get_SelectedColor(&value), S_OK);
    EXPECT_EQ(value, 0x00FF00u);
}

TEST_F(ArrowpaneModuleTest, TheColourFrameIsOwnedByTheActiveWindowWhenNoOwnerIsGiven)
{
    ComPtr<IActColor> color;
    ASSERT_EQ(platform::create_class_instance<arrowpane::CActColor>(nullptr, IID_IActColor, color.put_void()), S_OK);
    HWND active = platform::ui::create_window(nullptr, RECT{0, 0, 100, 100}, WS_POPUP, {});
    HWND given = platform::ui::create_window(nullptr, RECT{0, 0, 100, 100}, WS_POPUP, {});
    // Names the window the service reports as active. The first ShowProperty call passes no owner
    // and has to fall back on it; the second brings its own.
    ui_->active = active;
    struct Shown {
        HWND owner;
        std::u16string caption;
        IUnknown* object;
        IUnknown* context;
        ULONG pages;
    };
    std::vector<Shown> shown;
    // Takes the place of the real property frame, so no dialog opens. The caption is copied into a
    // string, as the pointer need only hold during the call, and S_FALSE is an answer that can be
    // recognised when ShowProperty passes it on.
    arrowpane::SetPropertyFrame([&](HWND owner, LPCOLESTR caption, IUnknown* object, ULONG pages, const CLSID*,
                                    IUnknown* context, LPCOLESTR, LPCOLESTR) {
        shown.push_back({owner, caption, object, context, pages});
        return S_FALSE;
    });
    EXPECT_EQ(color->ShowProperty(nullptr), S_FALSE) << "the frame's answer is the member's";
    EXPECT_EQ(color->ShowProperty(given), S_FALSE);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].owner, active);
    EXPECT_EQ(shown[1].owner, given);
    EXPECT_EQ(shown[0].caption, u"色");
    // COM promises one fixed pointer per object only for IUnknown. The frame's arguments are
    // therefore compared with that pointer, not with the IActColor one.
    ComPtr<IUnknown> identity;
    color->QueryInterface(IID_IUnknown, identity.put_void());
    EXPECT_EQ(shown[0].object, identity.get());
    EXPECT_EQ(shown[0].context, identity.get());
    EXPECT_EQ(shown[0].pages, 1u);
    DestroyWindow(active);
    DestroyWindow(given);
}

TEST_F(ArrowpaneModuleTest, BothClassesAreRegisteredWithTheirProgIdsAndTheViewAsAnInsertableControl)
{
    for (auto [clsid, prog, vi] : {std::tuple{&CLSID_ProjView, u"Arrowpane.ProjView.1", u"Arrowpane.ProjView"},
                                   std::tuple{&CLSID_ActColor, u"Arrowpane.ActColor.1", u"Arrowpane.ActColor"}}) {
        // Both the name with the version number and the one without it have to lead to the same
        // class.
        for (const char16_t* name : {prog, vi}) {
            CLSID found{};
            EXPECT_EQ(CLSIDFromProgID(name, &found), S_OK);
            EXPECT_EQ(found, *clsid);
        }
    }
    ComPtr<IProjView> view;
    // Creating the objects goes further than finding their names: it shows that the registered
    // library can be loaded and makes both classes.
    ASSERT_EQ(CoCreateInstance(CLSID_ProjView, nullptr, CLSCTX_INPROC_SERVER, IID_IProjView, view.put_void()), S_OK);
    ComPtr<IActColor> color;
    ASSERT_EQ(CoCreateInstance(CLSID_ActColor, nullptr, CLSCTX_INPROC_SERVER, IID_IActColor, color.put_void()), S_OK);
    EXPECT_EQ(class_value(u""), u"ProjView Class");
    for (const char16_t* mark : {u"\\Insertable", u"\\Control", u"\\Programmable"}) {
        HKEY key = nullptr;
        const std::u16string path = u"CLSID\\" + platform::guid_to_u16string(CLSID_ProjView) + mark;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    EXPECT_EQ(class_value(u"\\Version"), u"1.0");
    EXPECT_EQ(class_value(u"\\TypeLib"), platform::guid_to_u16string(LIBID_ARROWPANELib));
    DWORD status = 0;
    EXPECT_EQ(OleRegGetMiscStatus(CLSID_ProjView, DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 131473u);
    auto object = view.query<IOleObject>();
    ASSERT_TRUE(object);
    // Set back to 0 so that the second check cannot pass on the value read from the registry. The
    // registry and the object itself have to report the same status.
    status = 0;
    EXPECT_EQ(object->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 131473u);
}

}  // namespace

namespace {

TEST_F(ArrowpaneModuleTest, TheToolboxPictureTheRegistrationNamesIsOneTheModuleHolds)
{
    ComPtr<IProjView> view;  // creating the class registers the library first
    ASSERT_EQ(CoCreateInstance(CLSID_ProjView, nullptr, CLSCTX_INPROC_SERVER, IID_IProjView, view.put_void()), S_OK);
    const std::u16string value = class_value(u"\\ToolboxBitmap32");
    // The last comma is searched for, since the path in front of it may contain commas too.
    const auto comma = value.rfind(u',');
    ASSERT_NE(comma, std::u16string::npos) << "library path, resource id";
    const std::u16string id_text = value.substr(comma + 1);
    WORD id = 0;
    // Only digits are used, so a blank or a sign before the number does no harm. The digits 1, 0
    // and 2 build up as 1, 10 and 102.
    for (char16_t c : id_text)
        if (c >= u'0' && c <= u'9') id = static_cast<WORD>(id * 10 + (c - u'0'));
    EXPECT_EQ(id, arrowpane::kToolboxBitmap);
    // The owner frees the bitmap at the end of the test, also when the check fails.
    platform::GdiOwner<HBITMAP> picture(arrowpane::LoadModuleBitmap(id));
    EXPECT_TRUE(picture);
}

}  // namespace
