// Writes the generated projects' texts into a folder, to compare a build's answers byte for byte
// with another's (the benchmarks' speed work must not change a character):
//
//     project_texts <folder> [activities ...]
//
// For each size (default 1000 and 10000, 3 layers; 100000 takes 4 layers), for a single chain of
// 2,000 activities (and 2,000 others) and for 10,000 activities over 20 layers: the project's
// JSON (GetJson), its backup snapshot (Get "jsonbackup"), the JSON after its own text is read back
// (SetJson), after the undo engine takes a step back and forth, after the term optimisation of
// every layer (dates and critical path), after it again once every 97th activity's work has
// grown, and after it again once each layer's start node has a new activity to its last node.
#include <common/json_face.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>

#include <revertix/revertix.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnodes.h>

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
    const auto layers = schedra_bench::ProjectLayers(project.document());
    const auto optimized = [&] {
        std::string after;
        for (const auto& layer : layers) {
            platform::Bstr message;
            after += layer->OptimizeTerm(1, message.put()) == S_OK ? "" : "refused ";
        }
        return after + whole(face.get());
    };
    write(folder, tag + ".optimized.json", optimized());
    // The same network with more work: no link changes.
    for (const auto& layer : layers) {
        ComPtr<IUnknown> list;
        layer->get_Activities(list.put());
        ComPtr<IProjActs> acts;
        if (list) list->QueryInterface(IID_IProjActs, acts.put_void());
        SHORT count = 0;
        if (acts) acts->get_Count(&count);
        for (SHORT i = 0; i < count; i += 97) {
            ComPtr<IDispatch> item;
            ComPtr<IProjAct> act;
            if (acts->Item(i, item.put()) == S_OK && item) item->QueryInterface(IID_IProjAct, act.put_void());
            LONG work = 0;
            if (act && SUCCEEDED(act->get_Work(&work)) && work > 0) act->put_Work(work + 3);
        }
    }
    write(folder, tag + ".more_work.json", optimized());
    // A new activity from each layer's start node to its last node in the list: new links.
    for (const auto& layer : layers) {
        ComPtr<IUnknown> start, list, last, added;
        layer->get_StartNode(start.put());
        layer->get_Nodes(list.put());
        ComPtr<IProjNodes> nodes;
        if (list) list->QueryInterface(IID_IProjNodes, nodes.put_void());
        SHORT count = 0;
        if (nodes) nodes->get_Count(&count);
        ComPtr<IDispatch> item;
        if (start && count > 0 && nodes->Item(static_cast<SHORT>(count - 1), item.put()) == S_OK && item)
            item->QueryInterface(IID_IUnknown, last.put_void());
        if (last && last != start) layer->AddAct(start.get(), last.get(), added.put());
    }
    write(folder, tag + ".new_link.json", optimized());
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
    schedra_bench::ProjectShape many;
    many.layers = 20;
    write_project(folder, "layers20", many);
    schedra_bench::EndBenchRuntime(0);
}
