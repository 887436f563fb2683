// Opens arbitrary bytes as a compound file and reads every element it finds.
#include <platform/storage.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void walk(IStorage* stg, int depth)
{
    if (depth > 32) return;
    platform::ComPtr<IEnumSTATSTG> e;
    if (FAILED(stg->EnumElements(0, nullptr, 0, e.put()))) return;
    STATSTG st;
    ULONG got = 0;
    while (e->Next(1, &st, &got) == S_OK) {
        const std::u16string name = st.pwcsName ? st.pwcsName : u"";
        CoTaskMemFree(st.pwcsName);
        if (st.type == STGTY_STREAM) {
            platform::ComPtr<IStream> s;
            if (SUCCEEDED(stg->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, s.put()))) {
                std::uint8_t buf[4096];
                ULONG n = 0;
                while (SUCCEEDED(s->Read(buf, sizeof buf, &n)) && n > 0) {
                }
            }
        } else {
            platform::ComPtr<IStorage> child;
            if (SUCCEEDED(
                    stg->OpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, child.put())))
                walk(child.get(), depth + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::ComPtr<ILockBytes> lb;
    if (FAILED(platform::create_memory_lock_bytes(data, size, lb.put()))) return 0;
    platform::ComPtr<IStorage> stg;
    if (SUCCEEDED(
            StgOpenStorageOnILockBytes(lb.get(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, stg.put())))
        walk(stg.get(), 0);
    return 0;
}
