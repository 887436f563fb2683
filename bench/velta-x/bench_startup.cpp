// Start-up of the editor until its main window with the network is drawn, as a user starts it:
// the program velta-x run as a process, without a display, driven by an input script that sizes
// the window to 1200 x 800, renders it once as a shot would (`grab`: the picture is made and
// dropped, no file is encoded or written) and ends it. Empty (arg 0) and on the bundled sample
// (arg 1), and on the generated project of 10,000 activities over 3 layers saved as a .veltax
// file (written once by bench_write_project), beside the same for a bare Qt window
// (bench_bare_window), the floor, which renders its window the same way and ends. Timed: from the
// fork to the end of the process, so loading, start-up, the first drawing and quitting.
#include <platform/testing/paths.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A private home for the runs: user store, state and the script.
struct StartHome {
    fs::path dir = fs::temp_directory_path() / ("velta_bench_startup_" + std::to_string(::getpid()));
    StartHome()
    {
        fs::create_directories(dir);
        std::ofstream(dir / "script.txt") << "size 1200,800\ngrab\nquit\n";
    }
    ~StartHome()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

StartHome& home()
{
    static StartHome made;
    return made;
}

// Runs the program to its end; false when it could not be started or did not end with 0.
// The helper programs live in <build>/bench/programs, a folder deeper than the benchmarks, so the
// build folder they read the registry store from is handed to them.
bool run(const std::string& program, const std::vector<std::string>& args)
{
    const std::string build = platform::testing::binary_path();
    const std::string d = home().dir.string();  // made by this process, before the fork
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("SUITE_BINARY_DIR", build.c_str(), 1);
        ::setenv("VELTA_REGISTRY_USER", (d + "/user.db").c_str(), 1);
        ::setenv("XDG_STATE_HOME", d.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", d.c_str(), 1);
        ::setenv("SUITE_INPUT_SCRIPT", (d + "/script.txt").c_str(), 1);
        ::setenv("SUITE_SCREENSHOT_DIR", d.c_str(), 1);
        ::setenv("SUITE_UI_LOG", (d + "/ui.log").c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void timed_runs(benchmark::State& state, const std::string& program, const std::vector<std::string>& args)
{
    using Clock = std::chrono::steady_clock;
    run(program, args);  // the first start of a build fills the caches
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!run(program, args)) return state.SkipWithError(("could not run " + program).c_str());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

void BM_StartBareWindow(benchmark::State& state)
{
    timed_runs(state, platform::testing::binary_path(BENCH_BARE_WINDOW), {});
}
BENCHMARK(BM_StartBareWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_StartEditor(benchmark::State& state)
{
    std::vector<std::string> args;
    if (state.range(0)) args.push_back(platform::testing::source_path("data/samples/sample.veltax"));
    timed_runs(state, platform::testing::binary_path(BENCH_EDITOR), args);
    state.SetLabel(state.range(0) ? "sample" : "empty");
}
BENCHMARK(BM_StartEditor)->ArgName("sample")->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

#ifdef BENCH_WRITE_PROJECT
void BM_StartEditorOn10k(benchmark::State& state)
{
    // Written once for the run, beside the home's other files; the editor opens a copy each time
    // so that nothing it does to the file carries over to the next start.
    static const bool written =
        run(platform::testing::binary_path(BENCH_WRITE_PROJECT), {(home().dir / "generated.veltax").string()});
    if (!written) return state.SkipWithError("the generated project could not be written");
    const fs::path copy = home().dir / "project.veltax";
    std::error_code ec;
    fs::copy_file(home().dir / "generated.veltax", copy, fs::copy_options::overwrite_existing, ec);
    if (ec) return state.SkipWithError("the generated project could not be copied");
    timed_runs(state, platform::testing::binary_path(BENCH_EDITOR), {copy.string()});
    state.SetLabel("10,000 activities");
}
BENCHMARK(BM_StartEditorOn10k)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
