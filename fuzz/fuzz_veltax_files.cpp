// The schedule editor's file readers on arbitrary bytes. The first byte picks the reader:
//   0  an archived-storage record (count, compound file image) read into an object whose
//      storage form is its "Contents" stream; a refused record must leave the object as it was;
//   1  a signed JSON file checked against its digest, its text parsed when it is genuine;
//   2  the input as the JSON text of a file signed with its own digest (the genuine path);
//   3  the input as a favourites shortcut file, whose address is read and bounded.
#include <common/archived_storage.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/stream_io.h>
#include <platform/archive/archive.h>

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "fuzz_support.h"
#include <shellmate/favorites.h>
#include "signed_json.h"

namespace {

constexpr CLSID kFuzzKeeperClsid = make_guid("6F2E9A41-0B7C-4D35-8E16-C3A9F05B2D78");

// Keeps its whole "Contents" stream (up to a bound) as its state; a failed load keeps the old.
class FuzzKeeper final : public common::PersistentObject<FuzzKeeper> {
public:
    static constexpr const CLSID& kClassId = kFuzzKeeperClsid;
    std::vector<std::uint8_t> state{1, 2, 3};

    HRESULT load_stream(IStream* s) override
    {
        std::uint32_t n = 0;
        HRESULT hr = common::read_u32(s, n);
        if (FAILED(hr)) return hr;
        if (n > 4096) return STG_E_DOCFILECORRUPT;
        std::vector<std::uint8_t> bytes(n);
        if (FAILED(hr = common::read_exact(s, bytes))) return hr;
        state = std::move(bytes);
        return S_OK;
    }
    HRESULT save_stream(IStream* s, BOOL) override
    {
        HRESULT hr = common::write_u32(s, static_cast<std::uint32_t>(state.size()));
        if (SUCCEEDED(hr)) hr = common::write_all(s, state);
        return hr;
    }
};

void read_record(fuzz::Bytes bytes)
{
    auto keeper = FuzzKeeper::make();
    const auto before = keeper->state;
    auto stream = fuzz::stream_over(bytes);
    if (!stream) return;
    HRESULT hr = E_FAIL;
    try {
        platform::Archive ar(stream.get(), platform::Archive::Mode::load);
        hr = common::ReadOnlyStorageFromArchive(ar, keeper.query<IUnknown>().get());
    } catch (const platform::ArchiveException&) {
        hr = E_FAIL;
    }
    if (FAILED(hr) && keeper->state != before) std::abort();
}

void read_signed(std::string_view content)
{
    std::string_view text;
    if (veltax::VerifySignedJson(content, &text) != veltax::SignedJsonCheck::genuine) return;
    if (text.size() != content.size() - veltax::kSha512HexDigits) std::abort();
    // As the program does: a text nested too deeply is refused before it is parsed, and what
    // is parsed can be written again without running out of stack.
    const auto value = common::JsonParse(text);
    if (!value.is_discarded()) (void)veltax::SignedJsonText(value);
}

void read_shortcut(fuzz::Bytes bytes)
{
    static const fuzz::ScratchFolder folder("veltax_files");
    const std::u16string address = shellmate::ReadShortcutAddress(folder.write("entry.url", bytes));
    if (address.size() > 2048) std::abort();
}

std::vector<std::uint8_t> seed_record()
{
    auto keeper = FuzzKeeper::make();
    keeper->state = {'p', 'l', 'a', 'n'};
    auto stream = fuzz::stream_over({});
    platform::Archive ar(stream.get(), platform::Archive::Mode::store);
    common::WriteStorageToArchive(ar, keeper.query<IUnknown>().get());
    ar.close();
    return fuzz::contents(stream.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::offer_seeds([] {
        fuzz::write_seed("record", 0, seed_record());
        const std::string signed_file = veltax::SignedJsonContent({{"name", "工程"}, {"layers", {1, 2}}}, "QUJD");
        fuzz::write_seed("signed", 1, signed_file);
        fuzz::write_seed("text", 2, std::string_view(signed_file).substr(veltax::kSha512HexDigits));
        fuzz::write_seed("shortcut", 3, std::string_view("[InternetShortcut]\r\nURL=https://example.com/a.pdf\r\n"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    switch (input->first % 4) {
    case 0:
        read_record(input->rest);
        break;
    case 1:
        read_signed(fuzz::chars_of(input->rest));
        break;
    case 3:
        read_shortcut(input->rest);
        break;
    default: {
        const std::string_view text = fuzz::chars_of(input->rest);
        read_signed(veltax::Sha512HexOfBytes(text) + std::string(text));
        break;
    }
    }
    return 0;
}
