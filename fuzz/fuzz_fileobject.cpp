// Feeds arbitrary bytes to the file object's readers; the first byte picks the file record
// alone, the object's stream face, a compound-file image loaded through its storage face, or a
// file taken by its path (`LoadFile`, as the object's insert does). A refused load must leave
// the object as it was; an accepted record writes itself and reads back the same, and a taken
// file is written out again byte for byte.
#include <common/memory_storage.h>
#include <platform/com/com_ptr.h>
#include <platform/com/variant.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "file_object.h"
#include "fuzz_support.h"
#include "file_record.h"
#include "fuzz_support.h"

namespace {

using fileobject::CFileObject;
using fileobject::FileRecord;

void read_record(fuzz::Bytes bytes)
{
    auto in = fuzz::stream_over(bytes);
    if (!in) return;
    FileRecord record{u"kept.txt", "text/plain", {'k'}};
    const FileRecord kept = record;
    if (FAILED(fileobject::ReadFileRecord(in.get(), record))) {
        if (record != kept) std::abort();
        return;
    }
    platform::ComPtr<IStream> out;
    if (FAILED(platform::create_memory_stream(nullptr, 0, out.put()))) std::abort();
    if (FAILED(fileobject::WriteFileRecord(out.get(), record))) std::abort();
    LARGE_INTEGER start{};
    out->Seek(start, STREAM_SEEK_SET, nullptr);
    FileRecord again;
    if (FAILED(fileobject::ReadFileRecord(out.get(), again)) || again != record) std::abort();
}

platform::ComPtr<CFileObject> kept_object()
{
    auto object = CFileObject::make();
    const std::uint8_t bytes[] = {1, 0,   0,   0,   3,   0,   0,   0,   'a', 0,   '.', 0, 'b', 0, 10, 0,  0,
                                  0, 't', 'e', 'x', 't', '/', 'p', 'l', 'a', 'i', 'n', 1, 0,   0, 0,  'k'};
    auto in = fuzz::stream_over(bytes);
    if (!in || FAILED(static_cast<IPersistStreamInit*>(object.get())->Load(in.get()))) std::abort();
    return object;
}

void read_object_stream(fuzz::Bytes bytes)
{
    auto object = kept_object();
    fuzz::load_keeps_state(*static_cast<IPersistStreamInit*>(object.get()), bytes);
}

void read_storage(fuzz::Bytes bytes)
{
    common::MemoryStorage image;
    if (FAILED(common::OpenMemoryStorage(bytes, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, image))) return;
    auto object = kept_object();
    const FileRecord before = object->record();
    if (FAILED(static_cast<IPersistStorage*>(object.get())->Load(image.storage.get())) && object->record() != before)
        std::abort();
}

const fuzz::ScratchFolder& scratch()
{
    static const fuzz::ScratchFolder folder("fileobject");
    return folder;
}

void read_file(fuzz::Bytes bytes)
{
    const std::u16string path = scratch().write("taken.pdf", bytes);
    auto object = kept_object();
    const FileRecord before = object->record();
    if (FAILED(object->LoadFile(platform::Bstr(path).get()))) {
        if (object->record() != before) std::abort();
        return;
    }
    const std::u16string out = scratch().write("out.bin", {});
    if (FAILED(object->SaveFile(platform::Bstr(out).get()))) std::abort();
    const auto written = fuzz::file_bytes(scratch().path() / "out.bin");
    if (!std::equal(written.begin(), written.end(), bytes.begin(), bytes.end())) std::abort();
}

}  // namespace

// With FUZZ_WRITE_SEEDS set, the file a file object writes out (`SaveFile`) is the seed of the
// path reader.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::offer_seeds([] {
        auto object = kept_object();
        const std::u16string out = scratch().write("seed.txt", {});
        if (FAILED(object->SaveFile(platform::Bstr(out).get()))) std::abort();
        fuzz::write_seed("file", 3, fuzz::Bytes(fuzz::file_bytes(scratch().path() / "seed.txt")));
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
        read_object_stream(input->rest);
        break;
    case 2:
        read_storage(input->rest);
        break;
    default:
        read_file(input->rest);
        break;
    }
    return 0;
}
