// Feeds arbitrary bytes to the progress line's readers: its record (the older pen form, the
// flags, the column and the date, and the pen's own record) and its JSON form. The first byte
// picks the reader. A refused read must leave the line as it was; a record that is taken must
// come back the same when it is written and read again.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_schedra_state.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "q_line.h"
#include "q_line2.h"
#include "thunder_line.h"

namespace {

using platform::ComPtr;

ComPtr<schedra::CQThunderLine> sample_line()
{
    auto line = schedra::CQThunderLine::make();
    line->put_IsShowHandle(1);
    line->put_LineColor(0x00FF00);
    line->put_LineStyle(2);
    return line;
}

std::string json_of(schedra::CQThunderLine& line)
{
    BSTR text = nullptr;
    line.GetJson(&text);
    const platform::Bstr json = platform::Bstr::adopt(text);
    return common::BstrToUtf8(json.get());
}

void read_record(fuzz::Bytes bytes)
{
    auto line = sample_line();
    auto& face = static_cast<IPersistStreamInit&>(*line);
    if (FAILED(fuzz::load_keeps_state(face, bytes))) return;
    const auto written = fuzz::saved(face);
    auto again = schedra::CQThunderLine::make();
    auto& other = static_cast<IPersistStreamInit&>(*again);
    if (FAILED(other.Load(fuzz::stream_over(written).get())) || fuzz::saved(other) != written) std::abort();
}

void read_json(fuzz::Bytes bytes)
{
    auto line = sample_line();
    auto& face = static_cast<IPersistStreamInit&>(*line);
    const auto before = fuzz::saved(face);
    platform::Bstr text = platform::Bstr::adopt(common::Utf8ToBstr(fuzz::chars_of(bytes)));
    if (FAILED(line->SetJson(text.get())) && fuzz::saved(face) != before) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Private registry stores of this process's own, removed when it ends, and message boxes
    // answered, neither shown nor kept.
    static const fuzz::ScratchFolder scratch("schedra_tline");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    // The line's pens are made by class id, in this process.
    static auto lines = platform::ClassFactory::make(&platform::create_class_instance<penline::CQLine2>);
    static auto older = platform::ClassFactory::make(&platform::create_class_instance<penline::CQLine>);
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_QLine2, lines.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    CoRegisterClassObject(CLSID_QLine, older.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    fuzz::offer_seeds([] {
        auto line = sample_line();
        fuzz::write_seed("tline", 0, fuzz::saved(static_cast<IPersistStreamInit&>(*line)));
        line->SetFormatID(1);
        fuzz::write_seed("tline-rev1", 0, fuzz::saved(static_cast<IPersistStreamInit&>(*line)));
        fuzz::write_seed("tline.json", 1,
                         R"({"id":5,"is_handle":true,"line":{"color":{"b":0,"g":255,"r":0},"style":2,"width":2},)"
                         R"("today":{"day":6,"hour":0,"min":0,"month":4,"sec":0,"year":2024}})");
        fuzz::write_seed("tline-cleared.json", 1, json_of(*line));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::reset_schedra_state();
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    if (input->first % 2 == 0)
        read_record(input->rest);
    else
        read_json(input->rest);
    return 0;
}
