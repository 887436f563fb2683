// The shell helper's histories read back from arbitrary registry values. The first byte picks the
// history, the rest is a key image (fuzz_registry_image.h):
//   0: the file-choice history, "OpenURL" with "Count" and "URL<n>" values of any type and size.
//      The list read holds at most the counted entries, each within the entry length; written
//      into another key and read again it comes back the same.
//   1: the typed addresses ("url<n>" values) the helper loads into a dialog's combo box
//      (`LoadTypedHistory`). Each item it adds is one value's text, within an address's length
//      and without a NUL; what it loaded, saved back by the helper and loaded again, is the same.
#include <platform/com/runtime.h>
#include <platform/registry.h>
#include <platform/ui/controls.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dialogs.h"
#include "fuzz_registry_image.h"
#include "fuzz_support.h"
#include "shell_helper.h"

namespace {

std::shared_ptr<platform::ui::RecordingUiService> g_ui;

// Where the helper keeps the typed addresses, and the longest text it takes for one.
constexpr const char16_t* kTypedKey = u"Software\\QUELLARCorp\\Velta-X\\TypedURLs";
constexpr std::size_t kTypedMax = 2084;

platform::RegKey emptied_key(const char16_t* path)
{
    platform::RegKey key;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr) !=
        ERROR_SUCCESS)
        std::abort();
    fuzz::write_key_image(key.get(), {});
    return key;
}

// The combo box the typed addresses go into, made once: each input empties it first.
HWND typed_box()
{
    static const HWND box = [] {
        const HWND parent = platform::ui::create_window(nullptr, RECT{0, 0, 300, 200}, WS_POPUP, {});
        const HWND combo = platform::ui::create_control_px(parent, platform::ui::ControlKind::ComboBoxEx, 641,
                                                           {0, 0, 300, 200}, CBS_DROPDOWN);
        if (!combo) std::abort();
        return combo;
    }();
    SendMessage(box, CB_RESETCONTENT, 0, 0);
    return box;
}

std::vector<std::u16string> box_items(HWND box)
{
    std::vector<std::u16string> out;
    const int n = static_cast<int>(SendMessage(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        out.push_back(platform::ui::combo_box_text(box, i));
    return out;
}

shellmate::CSLMShelHelper& helper()
{
    static const auto made = shellmate::CSLMShelHelper::make();
    return *made;
}

void read_typed_history(fuzz::Bytes image)
{
    {
        platform::RegKey key = emptied_key(kTypedKey);
        fuzz::write_key_image(key.get(), image);
    }
    const HWND box = typed_box();
    if (FAILED(helper().LoadTypedHistory(box))) std::abort();
    const std::vector<std::u16string> loaded = box_items(box);
    for (const std::u16string& entry : loaded)
        if (entry.size() > kTypedMax || entry.find(u'\0') != std::u16string::npos) std::abort();
    if (FAILED(helper().SaveTypedHistory(box))) std::abort();
    SendMessage(box, CB_RESETCONTENT, 0, 0);
    if (FAILED(helper().LoadTypedHistory(box)) || box_items(box) != loaded) std::abort();
}

void write_seeds()
{
    platform::RegKey key = emptied_key(u"Software\\FuzzShellmate\\Seed");
    shellmate::WriteHistory(key.get(), {u"https://example.org/工程", u"/home/user/計画.csv"});
    fuzz::write_seed("history", 0, fuzz::Bytes(fuzz::key_image(key.get())));
    // The typed addresses as the helper saves them from its box.
    {
        platform::RegKey typed = emptied_key(kTypedKey);
    }
    const HWND box = typed_box();
    for (const char16_t* text : {u"https://example.org/工程表", u"example.org:8080/x", u"計画"})
        SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    helper().SaveTypedHistory(box);
    platform::RegKey typed;
    RegOpenKeyEx(HKEY_CURRENT_USER, kTypedKey, 0, KEY_READ, typed.put());
    fuzz::write_seed("typed", 1, fuzz::Bytes(fuzz::key_image(typed.get())));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // A user store of this process's own, removed when it ends; messages are recorded.
    static const fuzz::ScratchFolder scratch("shellmate_history");
    scratch.use_private_registry(false);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    CoInitialize(nullptr);
    g_ui = std::make_shared<platform::ui::RecordingUiService>();
    static platform::ui::ScopedUiService ui(g_ui);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    if (input->first % 2 == 1) {
        read_typed_history(input->rest);
        return 0;
    }
    g_ui->boxes.clear();
    platform::RegKey key = emptied_key(u"Software\\FuzzShellmate\\Read");
    fuzz::write_key_image(key.get(), input->rest);
    const std::vector<std::u16string> list = shellmate::ReadHistory(key.get());
    for (const std::u16string& entry : list)
        if (entry.size() > shellmate::kHistoryEntryMax || entry.find(u'\0') != std::u16string::npos) std::abort();
    platform::RegKey again = emptied_key(u"Software\\FuzzShellmate\\Again");
    if (!shellmate::WriteHistory(again.get(), list)) std::abort();
    g_ui->boxes.clear();
    if (shellmate::ReadHistory(again.get()) != list || !g_ui->boxes.empty()) std::abort();
    return 0;
}
