// Embedded objects made from data objects another program could hand over: arbitrary bytes
// offered under the suite's embed format (as a block, and when they open as one, as a compound
// file), or under another format, given to OleCreateFromData. Only the suite's insertable
// classes may be loaded from them; whatever is made is let go again.
#include <platform/com/runtime.h>
#include <platform/storage.h>
#include <platform/ui/insert_object.h>

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void create_from(IDataObject* data)
{
    platform::ComPtr<ILockBytes> bytes;
    platform::ComPtr<IStorage> target;
    if (FAILED(platform::create_memory_lock_bytes(nullptr, 0, bytes.put())) ||
        FAILED(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                            target.put())))
        return;
    platform::ComPtr<IOleObject> made;
    if (SUCCEEDED(
            OleCreateFromData(data, IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, target.get(), made.put_void())) &&
        made)
        made->Close(OLECLOSE_NOSAVE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QApplication* app = [] {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "fuzz_ole_create_from_data";
        static char* argv[] = {name, nullptr};
        CoInitialize(nullptr);
        return new QApplication(argc, argv);
    }();
    (void)app;
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    ++data;
    --size;

    platform::ComPtr<IDataObject> offer;
    platform::ui::DataCache* cache = nullptr;
    if (FAILED(platform::ui::create_data_object(offer.put(), &cache))) return 0;
    const CLIPFORMAT format =
        (mode & 1) ? SuiteEmbedFormat() : static_cast<CLIPFORMAT>(RegisterClipboardFormatW(u"Other"));
    STGMEDIUM medium{};
    if (mode & 2) {
        // The bytes as a compound file handed over as a storage.
        platform::ComPtr<ILockBytes> lb;
        platform::ComPtr<IStorage> stg;
        if (FAILED(platform::create_memory_lock_bytes(data, size, lb.put())) ||
            FAILED(
                StgOpenStorageOnILockBytes(lb.get(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, stg.put())))
            return 0;
        medium.tymed = TYMED_ISTORAGE;
        medium.pstg = stg.detach();
    } else if (FAILED(platform::ui::medium_of_bytes(data, size, TYMED_HGLOBAL, medium))) {
        return 0;
    }
    cache->cache_data(format, medium);
    create_from(offer.get());
    return 0;
}
