// Opens arbitrary bytes as a compound file for reading and writing (direct or transacted, as the
// first byte says), changes it (writes into and grows its streams, adds, renames and removes
// elements), commits, and reopens the result: whatever the damaged file held, what the writer
// commits must open and read back.
#include <platform/storage.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

using platform::ComPtr;

constexpr DWORD kExclusive = STGM_SHARE_EXCLUSIVE;

// Reads every stream below stg; answers the number of elements seen.
std::size_t walk(IStorage* stg, int depth)
{
    if (depth > 16) return 0;
    ComPtr<IEnumSTATSTG> e;
    if (FAILED(stg->EnumElements(0, nullptr, 0, e.put()))) return 0;
    std::size_t seen = 0;
    STATSTG st;
    ULONG got = 0;
    while (e->Next(1, &st, &got) == S_OK && seen < 256) {
        ++seen;
        const std::u16string name = st.pwcsName ? st.pwcsName : u"";
        CoTaskMemFree(st.pwcsName);
        if (st.type == STGTY_STREAM) {
            ComPtr<IStream> s;
            if (SUCCEEDED(stg->OpenStream(name.c_str(), nullptr, STGM_READ | kExclusive, 0, s.put()))) {
                std::uint8_t buf[4096];
                ULONG n = 0;
                while (SUCCEEDED(s->Read(buf, sizeof buf, &n)) && n > 0) {
                }
            }
        } else if (st.type == STGTY_STORAGE) {
            ComPtr<IStorage> child;
            if (SUCCEEDED(stg->OpenStorage(name.c_str(), nullptr, STGM_READ | kExclusive, nullptr, 0, child.put())))
                seen += walk(child.get(), depth + 1);
        }
    }
    return seen;
}

// The names of the top level's elements (at most a few).
std::vector<std::u16string> top_names(IStorage* stg, std::vector<DWORD>& types)
{
    std::vector<std::u16string> names;
    ComPtr<IEnumSTATSTG> e;
    if (FAILED(stg->EnumElements(0, nullptr, 0, e.put()))) return names;
    STATSTG st;
    ULONG got = 0;
    while (names.size() < 8 && e->Next(1, &st, &got) == S_OK) {
        names.emplace_back(st.pwcsName ? st.pwcsName : u"");
        types.push_back(st.type);
        CoTaskMemFree(st.pwcsName);
    }
    return names;
}

// Answers whether "Contents" was created and holds the payload.
bool change(IStorage* stg, std::uint8_t ops, fuzz::Bytes payload)
{
    std::vector<DWORD> types;
    const auto names = top_names(stg, types);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const char16_t* name = names[i].c_str();
        if (types[i] == STGTY_STREAM && (ops & 0x02)) {
            // Overwrite the start of the stream and grow it past its end.
            ComPtr<IStream> s;
            if (SUCCEEDED(stg->OpenStream(name, nullptr, STGM_READWRITE | kExclusive, 0, s.put()))) {
                ULONG n = 0;
                s->Write(payload.data(), static_cast<ULONG>(payload.size()), &n);
                ULARGE_INTEGER size{};
                size.QuadPart = 5000 + payload.size();
                s->SetSize(size);
            }
        } else if (types[i] == STGTY_STORAGE && (ops & 0x04)) {
            ComPtr<IStorage> child;
            if (SUCCEEDED(stg->OpenStorage(name, nullptr, STGM_READWRITE | kExclusive, nullptr, 0, child.put()))) {
                ComPtr<IStream> s;
                if (SUCCEEDED(child->CreateStream(u"Added", STGM_READWRITE | kExclusive | STGM_CREATE, 0, 0, s.put())))
                    s->Write(payload.data(), static_cast<ULONG>(payload.size()), nullptr);
                child->Commit(STGC_DEFAULT);
            }
        }
    }
    if ((ops & 0x08) && !names.empty()) stg->RenameElement(names.front().c_str(), u"Renamed");
    if ((ops & 0x10) && names.size() > 1) stg->DestroyElement(names.back().c_str());
    ComPtr<IStorage> sub;
    if ((ops & 0x20) && SUCCEEDED(stg->CreateStorage(u"Sub", STGM_READWRITE | kExclusive | STGM_CREATE, 0, 0, sub.put())))
        sub->Commit(STGC_DEFAULT);
    ComPtr<IStream> added;
    ULONG written = 0;
    return SUCCEEDED(stg->CreateStream(u"Contents", STGM_READWRITE | kExclusive | STGM_CREATE, 0, 0, added.put())) &&
           added->Write(payload.data(), static_cast<ULONG>(payload.size()), &written) == S_OK &&
           written == payload.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    const std::uint8_t ops = data[0];
    const fuzz::Bytes file(data + 1, size - 1);
    const fuzz::Bytes payload = file.first(std::min<std::size_t>(file.size(), 700));
    ComPtr<ILockBytes> lb;
    if (FAILED(platform::create_memory_lock_bytes(file.data(), file.size(), lb.put()))) return 0;
    const DWORD mode = STGM_READWRITE | kExclusive | ((ops & 0x01) ? STGM_TRANSACTED : 0);
    bool committed = false, written = false;
    {
        ComPtr<IStorage> stg;
        if (FAILED(StgOpenStorageOnILockBytes(lb.get(), nullptr, mode, nullptr, 0, stg.put()))) return 0;
        walk(stg.get(), 0);
        written = change(stg.get(), ops, payload);
        if (ops & 0x40) {
            stg->Revert();
        } else {
            committed = SUCCEEDED(stg->Commit(STGC_DEFAULT));
        }
    }
    // What was committed opens again and holds what was written.
    ComPtr<IStorage> again;
    const HRESULT hr = StgOpenStorageOnILockBytes(lb.get(), nullptr, STGM_READ | kExclusive, nullptr, 0, again.put());
    if (committed && FAILED(hr)) std::abort();
    if (FAILED(hr)) return 0;
    walk(again.get(), 0);
    if (committed && written) {
        ComPtr<IStream> contents;
        if (FAILED(again->OpenStream(u"Contents", nullptr, STGM_READ | kExclusive, 0, contents.put()))) std::abort();
        const auto back = fuzz::contents(contents.get());
        if (back.size() != payload.size() || !std::equal(back.begin(), back.end(), payload.begin())) std::abort();
    }
    return 0;
}
