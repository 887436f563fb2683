// Feeds arbitrary bytes to the project meta form's readers; the first byte picks its stream, its
// JSON form (SetJson) or a request (Post under "all", "jsonbackup" or another key). A refused
// stream or text must leave the meta form as it was; what was taken writes itself and reads
// back the same. The members are the other libraries' objects, made by class identifier from
// the build's registry store.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "meta_form.h"

namespace {

using platform::ComPtr;

ComPtr<templex::CVeltaMetaForm> new_meta()
{
    auto meta = templex::CVeltaMetaForm::make();
    if (!meta) std::abort();
    return meta;
}

std::u16string json_of(templex::CVeltaMetaForm& meta)
{
    platform::Bstr text;
    if (meta.GetJson(text.put()) != S_OK) std::abort();
    return text.str();
}

// A taken state hands its fonts out and writes itself as a stream that reads back into another
// meta form with the same JSON form. The stream keeps font names in the narrow code page: a
// character it cannot carry (a broken byte read as U+FFFD) is written as "?", so there the form
// read back may differ in that character only, and then it must write the very same bytes again.
void check_taken(templex::CVeltaMetaForm& meta)
{
    // The fonts taken are handed out to whoever asks.
    platform::ComPtr<IFontDisp> activity, calendar, form;
    if (FAILED(meta.get_ActivityFont(activity.put())) || FAILED(meta.get_CalendarFont(calendar.put())) ||
        FAILED(meta.get_FormFont(form.put())))
        std::abort();
    const std::u16string taken = json_of(meta);
    IPersistStreamInit& persist = meta;
    const auto written = fuzz::saved(persist);
    auto again = new_meta();
    auto in = fuzz::stream_over(written);
    IPersistStreamInit& persist_again = *again;
    if (FAILED(persist_again.Load(in.get()))) std::abort();
    if (json_of(*again) != taken && fuzz::saved(persist_again) != written) std::abort();
}

void read_stream(fuzz::Bytes bytes)
{
    auto meta = new_meta();
    IPersistStreamInit& persist = *meta;
    const std::u16string before = json_of(*meta);
    if (FAILED(fuzz::load_keeps_state(persist, bytes))) {
        if (json_of(*meta) != before) std::abort();
        return;
    }
    check_taken(*meta);
}

void read_json(fuzz::Bytes bytes, int how)
{
    auto meta = new_meta();
    const std::u16string before = json_of(*meta);
    platform::Bstr text(common::Utf8ToU16(fuzz::chars_of(bytes)));
    HRESULT hr = E_FAIL;
    if (how == 0) {
        hr = meta->SetJson(text.get());
    } else {
        static const char16_t* const keys[] = {u"all", u"jsonbackup", u"ALL"};
        platform::Bstr status;
        hr = meta->Post(platform::Bstr(keys[how - 1]).get(), text.get(), status.put());
        if (!status.get()) std::abort();  // the status text is always given
        if (how == 3 && SUCCEEDED(hr)) std::abort();
    }
    if (FAILED(hr)) {
        if (json_of(*meta) != before) std::abort();
        return;
    }
    const std::u16string taken = json_of(*meta);
    auto again = new_meta();
    platform::Bstr copy(taken);
    if (again->SetJson(copy.get()) != S_OK || json_of(*again) != taken) std::abort();
    check_taken(*meta);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CoInitialize(nullptr);
    fuzz::offer_seeds([] {
        auto meta = new_meta();
        IPersistStreamInit& persist = *meta;
        fuzz::write_seed("empty-stream", 0, fuzz::saved(persist));
        const std::string json = common::ToUtf8(json_of(*meta));
        fuzz::write_seed("json", 1, json);
        fuzz::write_seed("post-all", 2, json);
        fuzz::write_seed("post-backup", 3, json);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    switch (input->first % 5) {
    case 0:
        read_stream(input->rest);
        break;
    default:
        read_json(input->rest, input->first % 5 - 1);
        break;
    }
    return 0;
}
