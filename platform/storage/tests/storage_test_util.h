#pragma once
// Helpers shared by the storage tests.
#include <platform/storage.h>
#include <platform/testing/paths.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace storage_test {

using platform::ComPtr;
using Bytes = std::vector<std::uint8_t>;

// The modes the tests create and open their files in.
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;  // 0x1012
constexpr DWORD kOpenRead = STGM_READ | STGM_SHARE_EXCLUSIVE;                   // 0x10

inline Bytes pattern(std::size_t n, int seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 31 + seed * 7 + (i >> 8));
    return b;
}

inline std::u16string u16(const std::string& s)
{
    std::u16string r;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int n;
        if (c < 0x80)
            cp = c, n = 1;
        else if (c < 0xE0)
            cp = c & 0x1F, n = 2;
        else if (c < 0xF0)
            cp = c & 0x0F, n = 3;
        else
            cp = c & 0x07, n = 4;
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            r.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            r.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            r.push_back(static_cast<char16_t>(cp));
        }
    }
    return r;
}

inline Bytes read_all(IStream* s)
{
    Bytes out;
    s->Seek(platform::make_large(0), STREAM_SEEK_SET, nullptr);
    std::uint8_t buf[8192];
    for (;;) {
        ULONG got = 0;
        if (FAILED(s->Read(buf, sizeof buf, &got)) || got == 0) break;
        out.insert(out.end(), buf, buf + got);
    }
    return out;
}

inline HRESULT write_stream(IStorage* stg, const std::u16string& name, const Bytes& data)
{
    ComPtr<IStream> s;
    HRESULT hr = stg->CreateStream(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, s.put());
    if (FAILED(hr)) return hr;
    // An empty vector may have no buffer, and Write refuses a null one even for no bytes.
    static const std::uint8_t none = 0;
    ULONG put = 0;
    return s->Write(data.empty() ? &none : data.data(), static_cast<ULONG>(data.size()), &put);
}

inline Bytes read_stream(IStorage* stg, const std::u16string& name, HRESULT* result = nullptr)
{
    ComPtr<IStream> s;
    HRESULT hr = stg->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, s.put());
    if (result) *result = hr;
    if (FAILED(hr)) return {};
    return read_all(s.get());
}

inline Bytes file_bytes(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

inline void write_file(const std::filesystem::path& p, const Bytes& b)
{
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A fresh folder under the build tree for one test.
class TempDir {
public:
    TempDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::path(platform::testing::binary_path()) / "test-tmp" / "storage" /
                (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::filesystem::path path(const std::string& name) const { return path_ / name; }
    std::u16string u16path(const std::string& name) const { return u16(path(name).string()); }
    const std::filesystem::path& dir() const { return path_; }

private:
    std::filesystem::path path_;
};

// Names of a storage's elements in enumeration order.
inline std::vector<std::u16string> element_names(IStorage* stg)
{
    std::vector<std::u16string> names;
    ComPtr<IEnumSTATSTG> e;
    if (FAILED(stg->EnumElements(0, nullptr, 0, e.put()))) return names;
    STATSTG st;
    ULONG got = 0;
    while (e->Next(1, &st, &got) == S_OK && got == 1) {
        names.emplace_back(st.pwcsName);
        CoTaskMemFree(st.pwcsName);
    }
    return names;
}

// An image in memory as a storage opened for reading.
inline HRESULT open_image(const Bytes& image, IStorage** out, DWORD mode = STGM_READ | STGM_SHARE_EXCLUSIVE)
{
    ComPtr<ILockBytes> lb;
    HRESULT hr = platform::create_memory_lock_bytes(image.data(), image.size(), lb.put());
    if (FAILED(hr)) return hr;
    return StgOpenStorageOnILockBytes(lb.get(), nullptr, mode, nullptr, 0, out);
}

inline Bytes lock_bytes_contents(ILockBytes* lb)
{
    STATSTG st{};
    lb->Stat(&st, STATFLAG_NONAME);
    Bytes b(static_cast<std::size_t>(st.cbSize.QuadPart));
    ULONG got = 0;
    lb->ReadAt(platform::make_ularge(0), b.data(), static_cast<ULONG>(b.size()), &got);
    b.resize(got);
    return b;
}

}  // namespace storage_test
