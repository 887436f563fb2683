// Opening a 5 MB plain archive file through a document (the held file, the whole file read,
// the document's Serialize over it) beside reading the same records with the archive alone over
// a file stream. The document should stay within 1.2 times the archive alone.
#include <platform/archive/archive.h>
#include <platform/com/com_ptr.h>
#include <platform/storage/storage.h>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "record_doc.h"

namespace {

struct File {
    File()
    {
        // Records of a number and a name of 20 characters, up to 5 MB.
        frame_test::RecordDoc doc;
        for (int i = 0; doc.records.size() * 48 < 5u * 1024 * 1024; ++i) {
            const std::string n = "記録" + std::to_string(i);
            std::u16string name = QString::fromStdString(n).toStdU16String();
            name.resize(20, u'_');
            doc.records.push_back({i, std::move(name)});
        }
        records = doc.records.size();
        path = QString(dir.filePath(QStringLiteral("records.rec"))).toStdU16String();
        if (FAILED(doc.SaveCopy(path))) std::abort();
    }
    QTemporaryDir dir;
    std::u16string path;
    std::size_t records = 0;
};

const File& file()
{
    static const File f;
    return f;
}

void BM_OpenPlainDocument(benchmark::State& state)
{
    const File& f = file();
    for (auto _ : state) {
        frame_test::RecordDoc doc;
        if (!doc.OnOpenDocument(f.path.c_str()) || doc.records.size() != f.records)
            return state.SkipWithError("the document did not open every record");
        benchmark::DoNotOptimize(doc.records.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 5 * 1024 * 1024);
}
BENCHMARK(BM_OpenPlainDocument)->Unit(benchmark::kMillisecond);

void BM_ReadRecordsWithTheArchive(benchmark::State& state)
{
    const File& f = file();
    for (auto _ : state) {
        platform::ComPtr<IStream> stream;
        if (FAILED(platform::create_file_stream(f.path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, stream.put())))
            return state.SkipWithError("the file could not be opened as a stream");
        std::vector<frame_test::RecordDoc::Record> records;
        platform::Archive ar(stream.get(), platform::Archive::Mode::load);
        frame_test::RecordDoc::read_records(ar, records);
        ar.close();
        if (records.size() != f.records) return state.SkipWithError("the archive did not read every record");
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 5 * 1024 * 1024);
}
BENCHMARK(BM_ReadRecordsWithTheArchive)->Unit(benchmark::kMillisecond);

}  // namespace
