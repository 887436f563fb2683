// Feeds arbitrary bytes to the project term template: the first byte picks the stream record
// or the JSON text (through SetJson and through a "proj_temp" request). A refused stream must
// leave the template as it was; whatever a reader accepts, the term page's arithmetic over it
// must neither crash nor divide by zero.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/storage/storage.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "proj_template.h"
#include "term_calc.h"

namespace {

using spanset::CProjTemplate;

using fuzz::saved;

void load_stream(CProjTemplate& t, std::span<const std::uint8_t> bytes)
{
    const HRESULT hr = fuzz::load_keeps_state(t, bytes);
    if (SUCCEEDED(hr) && (bytes.size() < spanset::kStreamBytes || saved(t).size() != spanset::kStreamBytes))
        std::abort();
}

void load_json(CProjTemplate& t, std::span<const std::uint8_t> bytes, bool as_request)
{
    const std::string text(bytes.begin(), bytes.end());
    BSTR json = common::Utf8ToBstr(text);
    if (!json) return;
    if (as_request) {
        BSTR key = common::Utf8ToBstr("proj_temp");
        BSTR status = nullptr;
        t.Post(key, json, &status);
        SysFreeString(status);
        SysFreeString(key);
    } else {
        t.SetJson(json);
    }
    SysFreeString(json);
}

// The page's arithmetic over what was read: units and sizes a reader took unchecked must not
// divide by zero. No time scale class is registered here, so the working time scale stays
// empty and only the page's own arithmetic runs.
void run_page(CProjTemplate& t)
{
    spanset::TermCalculator calc;
    IUnknown* objects[] = {t.controlling_unknown()};
    if (!calc.load(objects)) std::abort();
    calc.start();
    if (calc.slots_per_day() < 1 || calc.max_days() < 1) std::abort();
    calc.days_typed(calc.fields().days);
    calc.calculate();
    calc.apply();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Private registry stores of this process's own, removed when it ends, and message boxes
    // answered, neither shown nor kept.
    static const fuzz::ScratchFolder scratch("spanset");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    auto t = CProjTemplate::make();
    if (!t) return 0;
    switch (data[0] % 3) {
    case 0:
        load_stream(*t, rest);
        break;
    case 1:
        load_json(*t, rest, false);
        break;
    default:
        load_json(*t, rest, true);
        break;
    }
    run_page(*t);
    return 0;
}
