// Writes the generated project of 10,000 activities over 3 layers (project_gen.h) as a native
// .veltax file at the path given, as the editor saves it: for the start-up benchmark, which
// times the editor opening it. Exits 0 when the file was written.
#include <common/first_start.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>

#include <cstdio>
#include <filesystem>
#include <presetta/ids.h>
#include <presetta/iveltasystem.h>
#include <string>

#include "project_gen.h"
#include "velta_doc.h"
#include "velta_doc_env.h"

namespace {

using platform::ComPtr;

bool write_project(const std::filesystem::path& file)
{
    auto failed = [](const char* what) {
        std::fprintf(stderr, "bench_write_project: %s\n", what);
        return false;
    };
    if (!schedra_bench::PrepareBenchRuntime()) return failed("the component libraries could not be prepared");
    // The system object of a program's first start: the shipped defaults.
    ComPtr<IVeltaSystem> system;
    if (FAILED(common::PrepareUserDefaults())) return failed("the user defaults could not be prepared");
    if (FAILED(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem,
                                system.put_void())))
        return failed("the system object could not be made");
    if (FAILED(system->LoadDefault(platform::Bstr(u"Software\\QUELLARCorp\\Velta-X").get())))
        return failed("the shipped defaults could not be loaded");
    veltax::doc_environment().system = [&system] { return system.get(); };
    veltax::doc_environment().starting = [] { return false; };
    auto project = schedra_bench::GenerateProject();
    if (!project.document()) return failed("the project could not be generated");
    if (!schedra_bench::GiveDefaultForm(project.document())) return failed("the project's print form could not be made");
    veltax::CVeltaXDoc doc;
    doc.TakePlanwork(ComPtr<IPlanwork>(project.document()));
    const bool saved = doc.OnSaveDocument(file.u16string().c_str());
    doc.TakePlanwork(nullptr);
    return saved || failed("the project could not be saved");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const bool written = write_project(std::filesystem::absolute(argv[1]));
    schedra_bench::EndBenchRuntime(written ? 0 : 1);
}
