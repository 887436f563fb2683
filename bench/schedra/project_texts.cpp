// Writes the generated projects' texts into a folder, to compare a build's answers byte for byte
// with another's (the benchmarks' speed work must not change a character):
//
//     project_texts <folder> [activities ...]
//
// For each size (default 1000 and 10000, 3 layers; 100000 takes 4 layers) and for a single
// chain of 2,000 activities (and 2,000 others): the project's JSON (GetJson), its backup snapshot (Get
// "jsonbackup"), the JSON after its own text is read back (SetJson), after the undo engine takes
// a step back and forth, and after the term optimisation of every layer (dates and critical
// path).
#include <common/json_face.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>

#include <revertix/revertix.h>
#include <schedra/iprojlayer.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "project_gen.h"

namespace {

using platform::ComPtr;

std::string whole(IQJson* face)
{
    platform::Bstr text;
    if (FAILED(face->GetJson(text.put()))) return "GetJson failed";
    return common::BstrToUtf8(text.get());
}

std::string backup(IQJson* face)
{
    platform::Bstr text, status;
    const platform::Bstr key(std::u16string_view(u"jsonbackup"));
    if (FAILED(face->Get(key.get(), text.put(), status.put()))) return "Get failed";
    return common::BstrToUtf8(text.get());
}

void write(const std::string& folder, const std::string& name, const std::string& text)
{
    std::ofstream(folder + "/" + name, std::ios::binary) << text;
}

void write_project(const std::string& folder, const std::string& tag, const schedra_bench::ProjectShape& shape)
{
    auto project = schedra_bench::GenerateProject(shape);
    if (!project.document()) {
        std::fprintf(stderr, "%s: the project could not be made\n", tag.c_str());
        return;
    }
    ComPtr<IQJson> face;
    project.document()->QueryInterface(IID_IQJson, face.put_void());
    const std::string text = whole(face.get());
    write(folder, tag + ".json", text);
    write(folder, tag + ".backup.json", backup(face.get()));
    platform::Bstr again = platform::Bstr::adopt(common::Utf8ToBstr(text));
    write(folder, tag + ".setjson.json", SUCCEEDED(face->SetJson(again.get())) ? whole(face.get()) : "SetJson failed");
    ComPtr<IQCmdProc> engine;
    project.document()->QueryInterface(IID_IQCmdProc, engine.put_void());
    if (engine) {
        engine->FullCommit();
        project.document()->put_IsOptimizeCritical(1);
        engine->Commit();
        const bool stepped = engine->Undo() == S_FALSE && engine->Redo() == S_OK;
        write(folder, tag + ".undo.json", stepped ? backup(face.get()) : "undo failed");
        engine->ClearCommands();
    }
    project.document()->put_IsCritical(1);
    std::string after;
    for (const auto& layer : schedra_bench::ProjectLayers(project.document())) {
        platform::Bstr message;
        after += layer->OptimizeTerm(1, message.put()) == S_OK ? "" : "refused ";
    }
    write(folder, tag + ".optimized.json", after + whole(face.get()));
    std::printf("%s: %zu bytes\n", tag.c_str(), text.size());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: project_texts <folder> [activities ...]\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000};
    for (int n : sizes) {
        schedra_bench::ProjectShape shape;
        shape.activities = n;
        if (n >= 100000) shape.layers = 4;
        write_project(folder, "project" + std::to_string(n), shape);
    }
    schedra_bench::ProjectShape chain;
    chain.activities = 4000;
    chain.layers = 1;
    chain.days = 2100;
    chain.network = schedra_bench::NetworkKind::Chain;
    write_project(folder, "chain2000", chain);
    schedra_bench::EndBenchRuntime(0);
}
