// The system defaults loaded from the shipped defaults file, beside loading that file's document
// alone; and the defaults' JSON written and taken back, beside parsing and writing the same text
// with the JSON library alone.
#include <common/first_start.h>
#include <common/json_helpers.h>
#include <common/text_convert.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/registry.h>
#include <platform/testing/paths.h>
#include <platform/text/convert.h>
#include <platform/ui/service.h>
#include <platform/xml/dom.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "velta_system.h"

namespace {

// A user store and defaults copy of this run's own, removed at exit.
const std::filesystem::path kFolder =
    std::filesystem::temp_directory_path() / ("bench_presetta_system_" + std::to_string(::getpid()));

const bool kSetUp = [] {
    setenv("VELTA_REGISTRY_MACHINE", platform::testing::binary_path("/registry/machine.db").c_str(), 0);
    std::filesystem::create_directories(kFolder);
    setenv("VELTA_REGISTRY_USER", (kFolder / "user.db").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<platform::ui::RecordingUiService>());
    CoInitialize(nullptr);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(kFolder, ec);
    });
    return SUCCEEDED(common::PrepareUserDefaults());
}();

const platform::Bstr kKey(u"Software\\QUELLARCorp\\Velta-X");

platform::ComPtr<presetta::CVeltaSystem> loaded_system(benchmark::State& state)
{
    auto system = presetta::CVeltaSystem::make();
    if (!kSetUp || !system || system->LoadDefault(kKey.get()) != S_OK) {
        state.SkipWithError("the defaults libraries are not registered or the shipped file is missing");
        return {};
    }
    return system;
}

void BM_LoadDefault(benchmark::State& state)
{
    auto system = loaded_system(state);
    if (!system) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(system->LoadDefault(kKey.get()));
}
BENCHMARK(BM_LoadDefault)->Unit(benchmark::kMillisecond);

void BM_LoadDefaultsDocument(benchmark::State& state)
{
    const platform::Variant path(platform::utf8_to_utf16((kFolder / "defaults.xml").string()));
    for (auto _ : state) {
        platform::ComPtr<IXMLDOMDocument> document;
        platform::CreateXmlDocument(document.put());
        VARIANT_BOOL ok = VARIANT_FALSE;
        document->load(path.get(), &ok);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_LoadDefaultsDocument)->Unit(benchmark::kMillisecond);

void BM_JsonRoundTrip(benchmark::State& state)
{
    auto system = loaded_system(state);
    if (!system) return;
    for (auto _ : state) {
        platform::Bstr json;
        system->GetJson(json.put());
        benchmark::DoNotOptimize(system->SetJson(json.get()));
    }
}
BENCHMARK(BM_JsonRoundTrip)->Unit(benchmark::kMillisecond);

void BM_JsonParseAndDump(benchmark::State& state)
{
    auto system = loaded_system(state);
    if (!system) return;
    platform::Bstr json;
    system->GetJson(json.put());
    const std::string text = common::BstrToUtf8(json.get());
    for (auto _ : state) {
        const auto parsed = common::Json::parse(text);
        benchmark::DoNotOptimize(parsed.dump());
    }
}
BENCHMARK(BM_JsonParseAndDump)->Unit(benchmark::kMillisecond);

}  // namespace
