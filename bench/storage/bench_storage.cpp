// Writing and reading back a 50 MB compound file of 1000 streams, next to copying the same
// file (with and without flushing it to disk, since a save flushes). Reading is also measured
// in a new process each time (nothing of the file is held in memory beforehand), with the
// peak memory of that process, and for a single stream, whose peak memory should follow the
// stream's size rather than the file's.
#include <platform/storage.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kStreams = 1000;
constexpr std::size_t kTotal = 50u * 1024 * 1024;

// The files of a run (150 MB) go when the program ends.
struct WorkDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("bench_storage." + std::to_string(::getpid()));
    WorkDir() { std::filesystem::create_directories(path); }
    ~WorkDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& work_dir()
{
    static const WorkDir dir;
    return dir.path;
}

std::u16string u16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// Every tenth stream is small (in the mini stream); the rest share the remaining bytes.
std::size_t stream_size(int i)
{
    if (i % 10 == 0) return 1000;
    return (kTotal - 100 * 1000) / 900;
}

const std::vector<std::uint8_t>& payload()
{
    static const std::vector<std::uint8_t> p = [] {
        std::vector<std::uint8_t> v(stream_size(1));
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
        return v;
    }();
    return p;
}

bool write_file(const std::u16string& path)
{
    platform::ComPtr<IStorage> stg;
    if (FAILED(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stg.put())))
        return false;
    for (int i = 0; i < kStreams; ++i) {
        platform::ComPtr<IStream> s;
        const std::u16string name = u"Stream" + u16(std::to_string(i));
        if (FAILED(stg->CreateStream(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, s.put())))
            return false;
        ULONG put = 0;
        if (FAILED(s->Write(payload().data(), static_cast<ULONG>(stream_size(i)), &put))) return false;
    }
    return SUCCEEDED(stg->Commit(STGC_DEFAULT));
}

// Reads one stream to its end in 64 KB pieces; answers the bytes read.
std::size_t read_one(IStorage* stg, int i)
{
    static std::vector<std::uint8_t> buf(1 << 16);
    platform::ComPtr<IStream> s;
    const std::u16string name = u"Stream" + u16(std::to_string(i));
    if (FAILED(stg->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, s.put()))) return 0;
    std::size_t total = 0;
    ULONG got = 0;
    while (SUCCEEDED(s->Read(buf.data(), static_cast<ULONG>(buf.size()), &got)) && got > 0)
        total += got;
    return total;
}

std::size_t read_file(const std::u16string& path)
{
    platform::ComPtr<IStorage> stg;
    if (FAILED(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, stg.put())))
        return 0;
    std::size_t total = 0;
    for (int i = 0; i < kStreams; ++i) {
        const std::size_t n = read_one(stg.get(), i);
        if (n != stream_size(i)) return 0;
        total += n;
    }
    return total;
}

// The file every reading benchmark reads, written once.
const std::filesystem::path& read_path()
{
    static const std::filesystem::path p = [] {
        const auto path = work_dir() / "read.stg";
        if (!std::filesystem::exists(path)) write_file(u16(path.string()));
        return path;
    }();
    return p;
}

void BM_WriteCompoundFile(benchmark::State& state)
{
    const auto path = u16((work_dir() / "write.stg").string());
    for (auto _ : state)
        if (!write_file(path)) state.SkipWithError("write failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kTotal));
}

void BM_ReadCompoundFile(benchmark::State& state)
{
    const auto path = u16(read_path().string());
    for (auto _ : state)
        benchmark::DoNotOptimize(read_file(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kTotal));
}

// What a child process measured of its work: how long it took, the child's peak resident memory
// and the processor time it used in all (which a busy machine does not stretch). All 0 when the
// child failed.
struct ChildRun {
    double seconds = 0;
    long peak = 0;
    double cpu_seconds = 0;
};

// Runs `work` in a new process, timed there, so that the fork and exit of this (large) process
// stay out of the figure and the work starts with nothing of the file in memory.
template <typename F> ChildRun run_in_child(F work)
{
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = work();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const bool sent = ::write(fds[1], &took, sizeof took) == static_cast<ssize_t>(sizeof took);
        _exit(ok && sent ? 0 : 1);
    }
    ::close(fds[1]);
    ChildRun run;
    const bool got =
        pid > 0 && ::read(fds[0], &run.seconds, sizeof run.seconds) == static_cast<ssize_t>(sizeof run.seconds);
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !got)
        return {};
    run.peak = usage.ru_maxrss * 1024L;
    run.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

// The peak memory of a child that does nothing: what every figure below starts from.
long idle_child_peak()
{
    static const long peak = run_in_child([] { return true; }).peak;
    return peak;
}

// Runs `work` once in a new process per iteration and reports its time and peak memory.
template <typename F> void measure_in_children(benchmark::State& state, F work)
{
    long peak = 0;
    double cpu = 0;
    for (auto _ : state) {
        const ChildRun run = run_in_child(work);
        if (run.peak == 0) {
            state.SkipWithError("child failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peak);
        cpu += run.cpu_seconds;
    }
    state.counters["peak_MB"] = static_cast<double>(peak - idle_child_peak()) / (1024.0 * 1024.0);
    state.counters["child_cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
}

void BM_ReadCompoundFileNewProcess(benchmark::State& state)
{
    const auto path = u16(read_path().string());
    measure_in_children(state, [&] { return read_file(path) > 0; });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kTotal));
}

// One stream of the 50 MB file: a large one (about 58 KB) or a small one (in the mini stream).
void BM_ReadOneStreamNewProcess(benchmark::State& state)
{
    const auto path = u16(read_path().string());
    const int which = static_cast<int>(state.range(0));
    measure_in_children(state, [&] {
        platform::ComPtr<IStorage> stg;
        if (FAILED(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, stg.put())))
            return false;
        return read_one(stg.get(), which) == stream_size(which);
    });
    state.counters["stream_KB"] = static_cast<double>(stream_size(which)) / 1024.0;
}

// The same copy as BM_CopyFile, in a new process: the reference for the peak memory above.
void BM_CopyFileNewProcess(benchmark::State& state)
{
    measure_in_children(state, [] {
        std::filesystem::copy_file(read_path(), work_dir() / "copy.stg",
                                   std::filesystem::copy_options::overwrite_existing);
        return true;
    });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kTotal));
}

void copy_once(const std::filesystem::path& from, const std::filesystem::path& to, bool flush)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    if (flush) {
        const int fd = ::open(to.c_str(), O_RDONLY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
}

void BM_CopyFile(benchmark::State& state)
{
    const auto& from = read_path();
    for (auto _ : state)
        copy_once(from, work_dir() / "copy.stg", state.range(0) != 0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kTotal));
}

}  // namespace

BENCHMARK(BM_WriteCompoundFile)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCompoundFile)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCompoundFileNewProcess)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOneStreamNewProcess)
    ->Arg(1)
    ->Arg(10)
    ->ArgNames({"stream"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFileNewProcess)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFile)->Arg(0)->Arg(1)->ArgNames({"fsync"})->UseRealTime()->Unit(benchmark::kMillisecond);
