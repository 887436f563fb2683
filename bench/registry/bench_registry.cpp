// Registry call costs on a store in a temporary folder: the reads the programs make at start-up
// (open a key, query a value) and single-value writes, each its own transaction.
#include <platform/registry.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Points the stores at a fresh folder once per process.
void use_temporary_stores()
{
    static const bool done = [] {
        char tmpl[] = "/tmp/registry-bench-XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        static const std::string dir = tmpl;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        ::setenv("VELTA_REGISTRY_MACHINE", (dir + "/machine.db").c_str(), 1);
        ::setenv("VELTA_REGISTRY_USER", (dir + "/user.db").c_str(), 1);
        platform::registry_reset_for_tests();
        return true;
    }();
    (void)done;
}

constexpr const char16_t* key_path = u"Software\\QUELLARCorp\\Velta-X\\QCal";

void open_and_query_dword(benchmark::State& state)
{
    use_temporary_stores();
    {
        platform::RegKey k;
        RegCreateKeyEx(HKEY_CURRENT_USER, key_path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.put(), nullptr);
        const DWORD v = 1;
        RegSetValueEx(k.get(), u"ViewHoliday", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    }
    for (auto _ : state) {
        platform::RegKey k;
        RegOpenKeyEx(HKEY_CURRENT_USER, key_path, 0, KEY_READ, k.put());
        DWORD v = 0;
        DWORD size = 4;
        benchmark::DoNotOptimize(
            RegQueryValueEx(k.get(), u"ViewHoliday", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size));
    }
}
BENCHMARK(open_and_query_dword);

void set_dword(benchmark::State& state)
{
    use_temporary_stores();
    platform::RegKey k;
    RegCreateKeyEx(HKEY_CURRENT_USER, key_path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.put(), nullptr);
    DWORD v = 0;
    for (auto _ : state) {
        ++v;
        benchmark::DoNotOptimize(
            RegSetValueEx(k.get(), u"TimeGrid", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4));
    }
}
BENCHMARK(set_dword);

}  // namespace
