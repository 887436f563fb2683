// Creation through the registry store: the test server library is registered with suite-regsvr
// into a temporary store and loaded by the runtime (this program does not link it).
#include <platform/com.h>
#include <platform/com/build_tree.h>
#include <platform/registry.h>
#include <platform/testing/paths.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "test_component.h"

using platform::ComObject;
using platform::ComPtr;

namespace {

std::string real_path(const char* p)
{
    char buf[PATH_MAX];
    return ::realpath(p, buf) ? std::string(buf) : std::string();
}

std::u16string widen(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// Runs suite-regsvr with the given arguments; answers its exit code.
int regsvr(std::initializer_list<std::string> args)
{
    const std::string program = platform::testing::binary_path(COM_REGSVR);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<std::string> a{program};
        a.insert(a.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : a)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool library_loaded(const std::string& path)
{
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) return false;
    ::dlclose(h);
    return true;
}

bool write_default(const std::u16string& key, const std::u16string& value)
{
    HKEY k = nullptr;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LSTATUS st = RegSetValueEx(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>((value.size() + 1) * 2));
    RegCloseKey(k);
    return st == ERROR_SUCCESS;
}

std::u16string read_default(const std::u16string& key, const char16_t* name = nullptr)
{
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return u"<missing>";
    char16_t buf[1024] = {};
    DWORD size = sizeof buf - 2, type = 0;
    const LSTATUS st = RegQueryValueEx(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    return st == ERROR_SUCCESS ? std::u16string(buf) : u"<missing>";
}

std::u16string read_user_value(const std::u16string& key, const char16_t* name)
{
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return u"<missing>";
    char16_t buf[1024] = {};
    DWORD size = sizeof buf - 2, type = 0;
    const LSTATUS st = RegQueryValueEx(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    return st == ERROR_SUCCESS ? std::u16string(buf) : u"<missing>";
}

class Runtime : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char tmpl[] = "/tmp/com-runtime-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        for (const char* name : {"VELTA_REGISTRY_MACHINE", "VELTA_REGISTRY_USER"}) {
            const char* v = std::getenv(name);
            saved_env_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        ::setenv("VELTA_REGISTRY_MACHINE", (dir_ + "/machine.db").c_str(), 1);
        ::setenv("VELTA_REGISTRY_USER", (dir_ + "/user.db").c_str(), 1);
        platform::registry_reset_for_tests();
        library_ = real_path(platform::testing::binary_path(COM_TEST_COMPONENT).c_str());
    }
    static void TearDownTestSuite()
    {
        for (const auto& [name, value] : saved_env_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        saved_env_.clear();
        platform::registry_reset_for_tests();
        std::filesystem::remove_all(dir_);
    }
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(regsvr({library_}), 0);
    }
    void TearDown() override
    {
        CoFreeUnusedLibraries();
        CoUninitialize();
    }

    static std::string dir_;
    static std::string library_;
    static std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};
std::string Runtime::dir_;
std::string Runtime::library_;
std::vector<std::pair<std::string, std::optional<std::string>>> Runtime::saved_env_;

TEST_F(Runtime, RegistrationRecordsTheAbsolutePathAndProgIDs)
{
    const std::u16string key = u"CLSID\\" + platform::guid_to_u16string(CLSID_TestWidget);
    EXPECT_EQ(read_default(key), u"Test Widget");
    EXPECT_EQ(read_default(key + u"\\InprocServer32"), widen(library_));
    EXPECT_EQ(read_default(key + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
    EXPECT_EQ(read_default(key + u"\\ProgID"), u"PlatformTest.Widget.1");
    EXPECT_EQ(read_default(key + u"\\VersionIndependentProgID"), u"PlatformTest.Widget");
    EXPECT_EQ(read_default(u"PlatformTest.Widget\\CurVer"), u"PlatformTest.Widget.1");
    EXPECT_EQ(read_user_value(u"Software\\PlatformTest", u"Widget"), widen(library_));  // the library's own step

    CLSID c = GUID_NULL;
    ASSERT_EQ(CLSIDFromProgID(u"PlatformTest.Widget.1", &c), S_OK);
    EXPECT_EQ(c, CLSID_TestWidget);
    c = GUID_NULL;
    ASSERT_EQ(CLSIDFromProgID(u"platformtest.widget", &c), S_OK);  // names compare without case
    EXPECT_EQ(c, CLSID_TestWidget);
    EXPECT_EQ(CLSIDFromProgID(u"PlatformTest.Nothing", &c), CO_E_CLASSSTRING);
    EXPECT_EQ(c, GUID_NULL);
    LPOLESTR prog = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestWidget, &prog), S_OK);
    EXPECT_EQ(std::u16string(prog), u"PlatformTest.Widget.1");
    CoTaskMemFree(prog);
    EXPECT_EQ(ProgIDFromCLSID(CLSID_TestMissing, &prog), REGDB_E_CLASSNOTREG);
}

TEST_F(Runtime, CreatesByClsidAndBothProgIDsThenUnloadsWhenUnused)
{
    for (const char16_t* name : {u"", u"PlatformTest.Widget.1", u"PlatformTest.Widget"}) {
        CLSID clsid = CLSID_TestWidget;
        if (*name) {
            ASSERT_EQ(CLSIDFromProgID(name, &clsid), S_OK);
        }
        ComPtr<ITestWidget> w;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITestWidget, w.put_void()), S_OK);
        ASSERT_TRUE(w);
        EXPECT_TRUE(library_loaded(library_));
        ASSERT_EQ(w->put_Value(21), S_OK);
        auto helper = w.query<ITestHelper>();  // answered by the widget's member object
        ASSERT_TRUE(helper);
        EXPECT_EQ(helper->Twice(21), 42);
        platform::Variant v;
        ASSERT_EQ(platform::dispatch_get_property(w.get(), 1, v.put()), S_OK);
        EXPECT_EQ(v.as_long(), 21);

        CoFreeUnusedLibraries();  // still in use
        EXPECT_TRUE(library_loaded(library_));
        helper = nullptr;
        w = nullptr;
        CoFreeUnusedLibraries();
        EXPECT_FALSE(library_loaded(library_));
        EXPECT_EQ(platform::loaded_server_library_count(), 0u);
    }
}

// An outer object of this program that aggregates the library's widget.
class Holder final : public ComObject<Holder, ITestHelper> {
public:
    HRESULT final_construct() override
    {
        return CoCreateInstance(CLSID_TestWidget, controlling_unknown(), CLSCTX_INPROC_SERVER, IID_IUnknown,
                                inner_.put_void());
    }
    void final_release() override { inner_ = nullptr; }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_ITestWidget || riid == IID_IDispatch) return inner_->QueryInterface(riid, ppv);
        return ComObject::query_extra_interface(riid, ppv);
    }
    LONG Twice(LONG v) override { return 20 * v; }  // the outer's own, hiding the inner helper

private:
    ComPtr<IUnknown> inner_;
};

TEST_F(Runtime, AggregatedByAnOuterObject)
{
    {
        auto holder = Holder::make();
        ASSERT_TRUE(holder);
        auto widget = holder.query<ITestWidget>();
        ASSERT_TRUE(widget);
        ASSERT_EQ(widget->put_Value(5), S_OK);
        LONG v = 0;
        ASSERT_EQ(widget->get_Value(&v), S_OK);
        EXPECT_EQ(v, 5);
        // Back through the inner interface to the outer object's own interfaces and identity.
        auto helper = widget.query<ITestHelper>();
        ASSERT_TRUE(helper);
        EXPECT_EQ(helper->Twice(2), 40);
        EXPECT_TRUE(platform::same_object(widget.get(), holder->controlling_unknown()));

        ComPtr<ITestWidget> refused;
        IUnknown* outer = holder->controlling_unknown();
        EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, outer, CLSCTX_INPROC_SERVER, IID_ITestWidget, refused.put_void()),
                  CLASS_E_NOAGGREGATION);
        CoFreeUnusedLibraries();
        EXPECT_TRUE(library_loaded(library_));
    }
    CoFreeUnusedLibraries();
    EXPECT_FALSE(library_loaded(library_));
}

// A gate the library's worker waits at until the test opens it.
struct WorkGate final : TestGate {
    std::mutex lock;
    std::condition_variable changed;
    bool reached = false;
    bool open = false;
    pid_t thread = 0;  // the worker's, as the kernel numbers it

    void pass() override
    {
        std::unique_lock<std::mutex> hold(lock);
        reached = true;
        thread = ::gettid();
        changed.notify_all();
        changed.wait(hold, [this] { return open; });
    }
};

// A thread the library starts keeps it loaded while its work runs, also with none of the
// library's objects left; once the work is over the library may go at once, and the thread ends
// without running any of the library's code after that.
TEST_F(Runtime, ALibrarysThreadKeepsItLoadedUntilItsWorkIsOver)
{
    static WorkGate gate;  // outlives the thread, whatever the test's outcome
    gate.reached = gate.open = false;
    {
        ComPtr<ITestWorker> worker;
        ASSERT_EQ(CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_INPROC_SERVER, IID_ITestWorker, worker.put_void()),
                  S_OK);
        ASSERT_EQ(worker->StartWork(&gate), S_OK);
    }
    {
        std::unique_lock<std::mutex> hold(gate.lock);
        gate.changed.wait(hold, [] { return gate.reached; });
    }
    CoFreeUnusedLibraries();
    EXPECT_TRUE(library_loaded(library_));

    {
        const std::lock_guard<std::mutex> hold(gate.lock);
        gate.open = true;
    }
    gate.changed.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (library_loaded(library_) && std::chrono::steady_clock::now() < deadline) {
        CoFreeUnusedLibraries();
        std::this_thread::yield();
    }
    EXPECT_FALSE(library_loaded(library_));
    const std::filesystem::path worker = "/proc/self/task/" + std::to_string(gate.thread);
    while (std::filesystem::exists(worker) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_FALSE(std::filesystem::exists(worker));
}

TEST_F(Runtime, BrokenRegistrationsAnswerErrors)
{
    const std::u16string key = u"CLSID\\" + platform::guid_to_u16string(CLSID_TestMissing) + u"\\InprocServer32";
    const std::string text_file = dir_ + "/not-a-library.so";
    std::ofstream(text_file) << "hello";
    Dl_info self{};
    ASSERT_TRUE(::dladdr(reinterpret_cast<void*>(&CoFreeUnusedLibraries), &self));
    struct {
        std::u16string path;
        HRESULT hr;
    } cases[] = {
        {u"/nonexistent/folder/libgone.so", CO_E_DLLNOTFOUND},
        {u"libcom_test_component.so", CO_E_DLLNOTFOUND},  // a bare name is never searched for
        {u"../lib/libcom_test_component.so", CO_E_DLLNOTFOUND},
        {widen(text_file), CO_E_DLLNOTFOUND},
        {widen(dir_), CO_E_DLLNOTFOUND},
        {widen(real_path(self.dli_fname)), CO_E_ERRORINDLL},  // a library without the entry points
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(write_default(key, c.path));
        ComPtr<IUnknown> p;
        EXPECT_EQ(CoCreateInstance(CLSID_TestMissing, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.put_void()), c.hr)
            << std::string(c.path.begin(), c.path.end());
        EXPECT_FALSE(p);
    }
    ComPtr<IUnknown> p;
    const CLSID never = make_guid("3F2B8C2F-5D1E-4C7A-9B61-0A1C2D3E4F50");
    EXPECT_EQ(CoCreateInstance(never, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.put_void()), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoGetClassObject(never, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, p.put_void()),
              REGDB_E_CLASSNOTREG);
}

TEST_F(Runtime, UnregisteringRemovesTheClassAndTheToolRefusesBadPaths)
{
    ASSERT_EQ(regsvr({"-u", library_}), 0);
    EXPECT_EQ(read_user_value(u"Software\\PlatformTest", u"Widget"), u"<missing>");
    CLSID c = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID(u"PlatformTest.Widget", &c), CO_E_CLASSSTRING);
    ComPtr<IUnknown> p;
    EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.put_void()),
              REGDB_E_CLASSNOTREG);
    EXPECT_NE(regsvr({"libcom_test_component.so"}), 0);
    EXPECT_NE(regsvr({dir_ + "/missing.so"}), 0);
    EXPECT_NE(regsvr({}), 0);
    EXPECT_EQ(CLSIDFromProgID(u"PlatformTest.Widget", &c), CO_E_CLASSSTRING);
}

// Answers are kept between look-ups, but every change to the registrations shows at the next one:
// those this process makes and those another process makes while it runs.
TEST_F(Runtime, LookUpsSeeEachChangeOfTheRegistrations)
{
    const auto lookups = [] {
        CLSID c = GUID_NULL;
        const HRESULT by_prog_id = CLSIDFromProgID(u"PlatformTest.Widget", &c);
        ComPtr<IUnknown> factory;
        const HRESULT by_clsid =
            CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void());
        return std::pair{by_prog_id, by_clsid};
    };
    const auto registered = std::pair{S_OK, S_OK};
    const auto unregistered = std::pair{CO_E_CLASSSTRING, REGDB_E_CLASSNOTREG};
    EXPECT_EQ(lookups(), registered);
    EXPECT_EQ(lookups(), registered);

    // Another process.
    ASSERT_EQ(regsvr({"-u", library_}), 0);
    EXPECT_EQ(lookups(), unregistered);
    EXPECT_EQ(lookups(), unregistered);
    ASSERT_EQ(regsvr({library_}), 0);
    EXPECT_EQ(lookups(), registered);

    // This process: the class moved to a library that is not there, then gone.
    const std::u16string key = u"CLSID\\" + platform::guid_to_u16string(CLSID_TestWidget);
    ASSERT_TRUE(write_default(key + u"\\InprocServer32", u"/nonexistent/libgone.so"));
    ComPtr<IUnknown> factory;
    EXPECT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void()),
              CO_E_DLLNOTFOUND);
    ASSERT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, key.c_str()), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, u"PlatformTest.Widget"), ERROR_SUCCESS);
    EXPECT_EQ(lookups(), unregistered);
    ASSERT_EQ(regsvr({library_}), 0);
    EXPECT_EQ(lookups(), registered);
}

TEST_F(Runtime, TheToolRefusesALibraryWhoseImportsDoNotResolve)
{
    // The runtime binds a library's calls lazily, when first made; registration is where a library
    // that could not make them is turned away.
    EXPECT_NE(regsvr({real_path(platform::testing::binary_path(COM_TEST_UNRESOLVED).c_str())}), 0);
    EXPECT_FALSE(library_loaded(real_path(platform::testing::binary_path(COM_TEST_UNRESOLVED).c_str())));
}

class FakeWidget final : public ComObject<FakeWidget, ITestHelper> {
public:
    LONG Twice(LONG v) override { return v + v + 1; }
};

TEST_F(Runtime, InProcessClassObjectsComeFirst)
{
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(platform::ClassFactory::create_instance(nullptr, IID_IClassFactory, factory.put_void(),
                                                      &platform::create_class_instance<FakeWidget>),
              S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_TestWidget, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    ComPtr<ITestHelper> h;
    ASSERT_EQ(CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_INPROC_SERVER, IID_ITestHelper, h.put_void()), S_OK);
    EXPECT_EQ(h->Twice(1), 3);
    EXPECT_FALSE(library_loaded(library_));
    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
    h = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_INPROC_SERVER, IID_ITestHelper, h.put_void()), S_OK);
    EXPECT_EQ(h->Twice(1), 2);  // the registered library again
}

// A module run from its build folder (the test program, <build>/tests/...) finds the data of the
// checkout it was built from; one that does not lie directly below a build folder, as an
// installed library does not, finds none.
TEST(BuildTreeData, FoundOnlyFromAModuleDirectlyBelowItsBuildFolder)
{
    static const char in_this_program = 0;
    const std::u16string found = platform::build_tree_data_dir(&in_this_program);
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(found),
                                            std::filesystem::path(platform::testing::source_path("data"))));

    const std::string component = platform::testing::binary_path(COM_TEST_COMPONENT);  // <build>/tests/lib
    void* library = ::dlopen(component.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const void* entry = ::dlsym(library, "DllGetClassObject");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(platform::build_tree_data_dir(entry), u"");
    ::dlclose(library);
}

TEST(Initialisation, CountsPerThread)
{
    const int base = platform::com_init_count();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), base == 0 ? S_OK : S_FALSE);
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    EXPECT_EQ(platform::com_init_count(), base + 2);
    OleUninitialize();
    CoUninitialize();
    EXPECT_EQ(platform::com_init_count(), base);
}

}  // namespace
