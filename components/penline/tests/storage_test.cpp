// Storage persistence: an attribute's record in the "Contents" stream of a compound file, read
// by an independent reader (python3-olefile) and loaded back.
#include <platform/storage/storage.h>
#include <platform/testing/paths.h>
#include <platform/testing/process.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "q_line.h"
#include "q_rect2.h"
#include "test_util.h"

using namespace penline;
using namespace penline_test;
using platform::ComPtr;

namespace {

std::filesystem::path temp_file(const char* name)
{
    auto path = std::filesystem::path(platform::testing::binary_path()) / "tests" / name;
    std::filesystem::remove(path);
    return path;
}

// The hex of the "Contents" stream as python3-olefile reads it.
std::string contents_hex(const std::filesystem::path& path)
{
    return platform::testing::run_process(
               {SUITE_PYTHON, "-c",
                "import olefile,sys; print(olefile.OleFileIO(sys.argv[1]).openstream('Contents').read().hex())",
                path.string()})
        .output;
}

template <typename I> void save_to_file(I* object, const std::filesystem::path& path)
{
    ComPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(path.u16string().c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                               storage.put()),
              S_OK);
    ComPtr<IPersistStorage> persist;
    ASSERT_EQ(object->QueryInterface(persist.put()), S_OK);
    ASSERT_EQ(persist->Save(storage.get(), FALSE), S_OK);
    ASSERT_EQ(persist->SaveCompleted(nullptr), S_OK);
    ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
}

template <typename I> HRESULT load_from_file(I* object, const std::filesystem::path& path)
{
    ComPtr<IStorage> storage;
    HRESULT hr =
        StgOpenStorage(path.u16string().c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, storage.put());
    if (FAILED(hr)) return hr;
    ComPtr<IPersistStorage> persist;
    object->QueryInterface(persist.put());
    return persist->Load(storage.get());
}

TEST(StoragePersistence, BoxRecordInContentsStream)
{
    auto box = make_object<CQRect2, IQRect2>();
    box->SetProperty(1, 5, RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), 3, 4, VARIANT_TRUE, RGB(10, 11, 12), -1, 2);
    const auto path = temp_file("penline_box.stg");
    save_to_file(box.get(), path);
    EXPECT_EQ(contents_hex(path), "5100010203000405060007080900030104000a0b0c00ffff0200\n");

    auto back = make_object<CQRect2, IQRect2>();
    ASSERT_EQ(load_from_file(back.get(), path), S_OK);
    VARIANT_BOOL same = 0;
    EXPECT_EQ(box->IsSame(back.get(), &same), S_OK);
    std::filesystem::remove(path);
}

TEST(StoragePersistence, OlderLineRecordInContentsStream)
{
    auto line = make_object<CQLine, IQLine>();
    line->put_Style(8);
    line->put_Color(0x80000008);
    const auto path = temp_file("penline_line.stg");
    save_to_file(line.get(), path);
    EXPECT_EQ(contents_hex(path), "080008000080\n");

    auto back = make_object<CQLine, IQLine>();
    ASSERT_EQ(load_from_file(back.get(), path), S_OK);
    SHORT code = 0;
    back->get_Style(&code);
    EXPECT_EQ(code, 8);

    // A storage without the stream is refused and changes nothing.
    const auto empty = temp_file("penline_empty.stg");
    {
        ComPtr<IStorage> storage;
        ASSERT_EQ(StgCreateDocfile(empty.u16string().c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                   storage.put()),
                  S_OK);
        storage->Commit(STGC_DEFAULT);
    }
    EXPECT_TRUE(FAILED(load_from_file(back.get(), empty)));
    back->get_Style(&code);
    EXPECT_EQ(code, 8);
    std::filesystem::remove(path);
    std::filesystem::remove(empty);
}

}  // namespace
