#pragma once
// A realistic project document for benchmarks: a real `Planwork` set up as a program sets up a
// new project, filled with a deterministic network through the real layers and their node,
// activity and comment lists.
//
// Use:
//     auto project = schedra_bench::GenerateProject();      // 10,000 activities, 3 layers
//     IPlanwork* doc = project.document();
//     for (const auto& layer : project.layers()) ...        // the layers, in list order
//     IProjNode* start = project.start_node(0);             // layer 0's start node
//
// What is made (default shape):
// - the process is prepared once (PrepareBenchRuntime): the build tree's registry store for the
//   other components' classes, a private user store, a Qt application without a display, COM,
//   message boxes recorded instead of shown, and the library's own classes (document, layers,
//   lists, nodes, activities, comments, progress line, print ranges, outlines ...) registered
//   from the statically linked code;
// - the document is created by class identifier, `put_ViewMode(1)` and `Init(0)` (no system
//   object), its time scale a day scale of `days` days from `first_day`, `rows` item rows (each 4
//   row units high: sub-lines 1 to 3) named "項目 n", one layer per `layers` ("レイヤ...");
// - `activities` activities are shared out evenly over the layers. In each layer about half form
//   a connected network from the layer's start node (chains of 2 to 6 activities forking off
//   earlier nodes, about a third of the chains joining a later node, some joins drawn as dotted
//   dummies); the rest are short independent chains (1 to 4 activities), one of them a chain of
//   `drag_chain` activities whose head is drag_node(layer). About 12,000 nodes for 10,000
//   activities. Every activity runs forward in time (1 to 12 days), so the network has no
//   loop; no two nodes of a layer share a sheet position, so no check merges anything;
//   activities lie on every row, dates cover the whole term;
// - each layer has its start node set, its progress line shown at 40 % of the term, and the
//   activities' progress (Ratio) set from it (100 before the line, 0 after, partial across);
//   activities carry names, work and cost;
// - `comments` comments are shared out over the layers, on random rows and spans;
// - with `resources`, every activity with work carries resources in both forms (see ProjectShape);
// - the document is left unmodified (`IsDirty` S_FALSE) with an empty undo history.
//
// The same shape and seed always give the same project. The document is taken apart
// (`Init(1)`) when the GeneratedProject goes; keep it alive while using any of its objects.
// Everything runs on the thread that called PrepareBenchRuntime first.
#include <platform/com/com_ptr.h>

#include <cstddef>
#include <cstdint>
#include <schedra/schedra.h>
#include <string>
#include <tablonstore/itablondocument.h>
#include <vector>

namespace schedra_bench {

// The shape of each layer's connected network.
enum class NetworkKind {
    Braided,  // chains forking off earlier nodes and joining later ones (as described above)
    Chain,    // one chain of all the network's activities, one column each (make `days` room)
};

struct ProjectShape {
    int activities = 10000;
    int layers = 3;
    int rows = 200;
    int comments = 300;
    int days = 730;            // length of the term in days (the sheet's columns)
    DATE first_day = 46113.0;  // 2026-04-01
    int drag_chain = 12;       // activities of each layer's chain headed by drag_node(layer)
    NetworkKind network = NetworkKind::Braided;
    std::uint32_t seed = 20261214;
    // Every activity with work also carries resources: workers and a machine in its JSON
    // extension, and the same in an XML resource document kept as its Sysquote.
    bool resources = false;
};

// What was made, counted over all layers.
struct ProjectFigures {
    int nodes = 0;
    int activities = 0;
    int dummies = 0;
    int comments = 0;
    int rows = 0;
};

class GeneratedProject {
public:
    GeneratedProject() = default;
    GeneratedProject(GeneratedProject&&) noexcept = default;
    GeneratedProject& operator=(GeneratedProject&& other) noexcept;
    GeneratedProject(const GeneratedProject&) = delete;
    GeneratedProject& operator=(const GeneratedProject&) = delete;
    ~GeneratedProject();

    IPlanwork* document() const { return document_.get(); }
    const std::vector<platform::ComPtr<IProjLayer>>& layers() const { return layers_; }
    // The layer's start node (the root of its connected network).
    IProjNode* start_node(std::size_t layer) const { return start_nodes_.at(layer).get(); }
    // The head of the layer's chain of drag_chain fixed activities (nothing else hangs off it).
    IProjNode* drag_node(std::size_t layer) const { return drag_nodes_.at(layer).get(); }
    // The progress line's date of every layer.
    DATE progress_date() const { return progress_date_; }
    const ProjectFigures& figures() const { return figures_; }

private:
    friend GeneratedProject GenerateProject(const ProjectShape&);
    friend GeneratedProject NewBlankProject(const ProjectShape&);
    void release();

    platform::ComPtr<IPlanwork> document_;
    std::vector<platform::ComPtr<IProjLayer>> layers_;
    std::vector<platform::ComPtr<IProjNode>> start_nodes_;
    std::vector<platform::ComPtr<IProjNode>> drag_nodes_;
    DATE progress_date_ = 0;
    ProjectFigures figures_;
};

// Prepares the process as described above; once, later calls do nothing. False when COM or the
// document's class could not be set up.
bool PrepareBenchRuntime();

// A new project of the given shape; an empty GeneratedProject (document() null) when the
// document could not be set up (the other components' libraries not built or registered).
GeneratedProject GenerateProject(const ProjectShape& shape = {});

// The project's frame alone: the document with its time scale, its item rows and its layers
// (only layers() and figures().rows are filled in), for a caller that draws its own network.
// Its undo history and changed state are left as the set-up left them.
GeneratedProject NewBlankProject(const ProjectShape& shape);

// The message boxes the process has shown so far (recorded, answered with their default), and
// the text of one of them: a benchmark whose operation reports its failure only in a message
// compares the count before and after.
std::size_t MessagesShown();
std::u16string MessageText(std::size_t index);

// Ends the process with the status: removes the private user store and leaves at once, without
// running the destructors of static objects (see bench_main.cpp, which calls it after the
// benchmarks). Output is flushed first.
[[noreturn]] void EndBenchRuntime(int status);

// Gives the project the meta form's default print form, made from the build's store as a new
// project gets it; false when the print-form libraries are not registered.
bool GiveDefaultForm(IPlanwork* document);

// A new print form from the build's store on A3 landscape paper, drawn at 96 dpi, whose schedule
// area (system draw object 0) is the rectangle; null when the library is not registered.
platform::ComPtr<ITablonDocument> MakeFormWithArea(const RECT& area);
// Moves the schedule area of such a form.
void SetFormArea(ITablonDocument* form, const RECT& area);

// The document's layers, in list order.
std::vector<platform::ComPtr<IProjLayer>> ProjectLayers(IPlanwork* document);

}  // namespace schedra_bench
