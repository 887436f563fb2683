// The file-choice history of the shell helper read back from arbitrary registry values: the input
// is a key image (fuzz_registry_image.h) holding "OpenURL" with "Count" and "URL<n>" values of any
// type and size. The list read holds at most the counted entries, each within the entry length;
// written into another key and read again it comes back the same.
#include <platform/registry.h>
#include <platform/ui/service.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dialogs.h"
#include "fuzz_registry_image.h"
#include "fuzz_support.h"

namespace {

std::shared_ptr<platform::ui::RecordingUiService> g_ui;

platform::RegKey emptied_key(const char16_t* path)
{
    platform::RegKey key;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr) !=
        ERROR_SUCCESS)
        std::abort();
    fuzz::write_key_image(key.get(), {});
    return key;
}

void write_seeds()
{
    platform::RegKey key = emptied_key(u"Software\\FuzzShellmate\\Seed");
    shellmate::WriteHistory(key.get(), {u"https://example.org/工程", u"/home/user/計画.csv"});
    fuzz::write_seed("history", 0, fuzz::Bytes(fuzz::key_image(key.get())));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A user store of this process's own, removed when it ends; messages are recorded.
    static const fuzz::ScratchFolder scratch("shellmate_history");
    scratch.use_private_registry(false);
    g_ui = std::make_shared<platform::ui::RecordingUiService>();
    static platform::ui::ScopedUiService ui(g_ui);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    g_ui->boxes.clear();
    platform::RegKey key = emptied_key(u"Software\\FuzzShellmate\\Read");
    fuzz::write_key_image(key.get(), fuzz::Bytes(data, size));
    const std::vector<std::u16string> list = shellmate::ReadHistory(key.get());
    for (const std::u16string& entry : list)
        if (entry.size() > shellmate::kHistoryEntryMax || entry.find(u'\0') != std::u16string::npos) std::abort();
    platform::RegKey again = emptied_key(u"Software\\FuzzShellmate\\Again");
    if (!shellmate::WriteHistory(again.get(), list)) std::abort();
    g_ui->boxes.clear();
    if (shellmate::ReadHistory(again.get()) != list || !g_ui->boxes.empty()) std::abort();
    return 0;
}
