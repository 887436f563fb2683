// The generated benchmark project (see project_gen.h for what it holds).
#include "project_gen.h"

#include <common/json_face.h>
#include <platform/com/runtime.h>
#include <platform/testing/paths.h>
#include <platform/text/convert.h>
#include <platform/ui/service.h>
#include <platform/xml/dom.h>

#include <QApplication>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chronoruler/iqtimescale.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <revertix/revertix.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>
#include <string>
#include <sysquote/iqsysclass.h>
#include <tablonstore/ids.h>
#include <tablonstore/iqdrawobj.h>
#include <templex/ids.h>
#include <unistd.h>
#include <unordered_set>

#include "by_name.h"
#include "common_node.h"
#include "planwork.h"
#include "print_range.h"
#include "print_ranges.h"
#include "proj_act.h"
#include "proj_acts.h"
#include "proj_comment.h"
#include "proj_comments.h"
#include "proj_item.h"
#include "proj_layer.h"
#include "proj_layers.h"
#include "proj_leader.h"
#include "proj_node.h"
#include "proj_nodes.h"
#include "proj_outlines.h"
#include "sheet_rows.h"
#include "sub_items.h"
#include "thunder_line.h"

namespace schedra_bench {

using platform::ComPtr;

namespace {

// The library's classes, made from the code linked into the benchmark rather than from a
// second copy of the library loaded through the registry.
struct GenClassEntry {
    const CLSID* clsid;
    platform::ClassCreator create;
};
// GenRuntime registers a class factory for each entry, so CoCreateInstance on one of these ids
// gets the linked code. Classes created below but not listed here, such as CLSID_Rostel and
// CLSID_TablonDocument, have to be found by other means.
const GenClassEntry kGenClasses[] = {
    {&CLSID_Planwork, &platform::create_class_instance<schedra::CPlanwork>},
    {&CLSID_ProjAct, &platform::create_class_instance<schedra::CProjAct>},
    {&CLSID_ProjNode, &platform::create_class_instance<schedra::CProjNode>},
    {&CLSID_ProjLeader, &platform::create_class_instance<schedra::CProjLeader>},
    {&CLSID_ProjActs, &platform::create_class_instance<schedra::CProjActs>},
    {&CLSID_QThunderLine, &platform::create_class_instance<schedra::CQThunderLine>},
    {&CLSID_ProjItem, &platform::create_class_instance<schedra::CProjItem>},
    {&CLSID_CommonNode, &platform::create_class_instance<schedra::CCommonNode>},
    {&CLSID_ProjNodes, &platform::create_class_instance<schedra::CProjNodes>},
    {&CLSID_SubItems, &platform::create_class_instance<schedra::CSubItems>},
    {&CLSID_PrintRange, &platform::create_class_instance<schedra::CPrintRange>},
    {&CLSID_PrintRanges, &platform::create_class_instance<schedra::CPrintRanges>},
    {&CLSID_ProjOutlines, &platform::create_class_instance<schedra::CProjOutlines>},
    {&CLSID_ProjComment, &platform::create_class_instance<schedra::CProjComment>},
    {&CLSID_ProjComments, &platform::create_class_instance<schedra::CProjComments>},
    {&CLSID_ProjLayer, &platform::create_class_instance<schedra::CProjLayer>},
    {&CLSID_ProjLayers, &platform::create_class_instance<schedra::CProjLayers>},
};

// Null stands both for a null object and for an interface the object doesn't offer. The HRESULT is
// dropped, so the caller has to test the pointer it gets.
template <typename I> ComPtr<I> gen_query(IUnknown* unk)
{
    ComPtr<I> out;
    if (unk) unk->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}

// Hands the object's reference to the list, which adopts it.
template <typename List> bool gen_adopt(List* list, IUnknown* object)
{
    // The extra reference is the one the list keeps. Only S_OK counts as taken: after any other
    // result, even another success code, the reference is given back here and the caller's own
    // pointer decides the object's life.
    object->AddRef();
    if (list->Add(schedra::ObjectArg(object)) == S_OK) return true;
    object->Release();
    return false;
}

struct GenRuntime {
    // The order matters: the environment must stand before the QApplication and the COM calls that
    // may read it, and COM must be initialised before the class objects are registered.
    GenRuntime()
    {
        setenv("VELTA_REGISTRY_MACHINE", platform::testing::binary_path("/registry/machine.db").c_str(), 0);
        user_store =
            std::filesystem::temp_directory_path() / ("schedra_bench_user_" + std::to_string(::getpid()) + ".db");
        // The last argument 0 leaves a variable that is already set as it is, so a caller can
        // choose its own stores or Qt platform from outside.
        setenv("VELTA_REGISTRY_USER", user_store.c_str(), 0);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // An application made earlier by the host program is kept, since Qt allows only one per
        // process. In that case app stays null and is not destroyed here.
        if (!QCoreApplication::instance()) app = std::make_unique<QApplication>(argc, argv);
        ui = std::make_unique<platform::ui::ScopedUiService>(recorder);
        ready = SUCCEEDED(CoInitialize(nullptr));
        for (const GenClassEntry& entry : kGenClasses) {
            auto factory = platform::ClassFactory::make(entry.create);
            DWORD cookie = 0;
            // The cookies are not kept, so the registrations last as long as the process. One
            // failure marks the whole runtime as not ready, though the loop still tries the
            // remaining classes.
            if (FAILED(CoRegisterClassObject(*entry.clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                             &cookie)))
                ready = false;
        }
    }
    ~GenRuntime()
    {
        std::error_code ec;
        std::filesystem::remove(user_store, ec);
    }
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // members rather than locals of the constructor.
    int argc = 1;
    char name[16] = "bench";
    char* argv[2] = {name, nullptr};
    std::filesystem::path user_store;
    std::unique_ptr<QApplication> app;
    // Declared before ui, so it is destroyed after it. MessagesShown and MessageText read the
    // recorded boxes from here.
    std::shared_ptr<platform::ui::RecordingUiService> recorder = std::make_shared<platform::ui::RecordingUiService>();
    std::unique_ptr<platform::ui::ScopedUiService> ui;
    bool ready = false;
};

// The sheet positions a layer's nodes take, so that no two of them meet.
class GenPlaces {
public:
    // The column count is an exclusive bound: with 100 columns the last usable one is 99.
    explicit GenPlaces(LONG columns) : columns_(columns) {}
    // The first free place at the column (or later) on the row, over the sub-lines 1 to 3;
    // false past the last column.
    bool take(LONG& column, SHORT row, LONG& sub, LONG preferred_sub)
    {
        // The caller's column is moved along in place, so after success it holds the column
        // actually taken, which may lie to the right of the one asked for.
        for (; column < columns_; ++column)
            for (LONG k = 0; k < 3; ++k) {
                // Tries the preferred sub-line first and then wraps round the other two: a
                // preference of 2 gives 2, 3, 1.
                const LONG s = 1 + (preferred_sub - 1 + k) % 3;
                // The insert is both the test and the claim: it reports false when the place was
                // already used, and otherwise marks it as used in the same step.
                if (used_.insert(key(column, row, s)).second) return sub = s, true;
            }
        return false;
    }

private:
    static std::uint64_t key(LONG column, SHORT row, LONG sub)
    {
        return static_cast<std::uint64_t>(column) << 24 | static_cast<std::uint64_t>(row) << 8 |
               static_cast<std::uint64_t>(sub);
    }
    LONG columns_;
    std::unordered_set<std::uint64_t> used_;
};

// A node together with the place it really got, so that later steps can reckon with its column and
// row without asking the node.
struct GenNode {
    ComPtr<schedra::CProjNode> node;
    LONG column;
    SHORT row;
};

// Fills one layer: the connected network from its start node, the drag chain, the independent
// chains and the comments.
class GenLayerFiller {
public:
    // The random engine and the figures are references shared by the fillers of all layers: the
    // draws run on from one layer to the next and the counts add up over the project. A list that
    // can't be had leaves a null member, which fill() checks before anything else.
    GenLayerFiller(IProjLayer* layer, const ProjectShape& shape, LONG columns, LONG progress_column,
                   std::mt19937& random, ProjectFigures& figures)
        : layer_(layer), shape_(shape), columns_(columns), progress_(progress_column), random_(random),
          figures_(figures), places_(columns)
    {
        ComPtr<IUnknown> list;
        layer->get_Nodes(list.put());
        nodes_ = gen_query<IProjNodes>(list.get());
        list = nullptr;
        layer->get_Activities(list.put());
        acts_ = gen_query<IProjActs>(list.get());
        list = nullptr;
        layer->get_Comments(list.put());
        comments_ = gen_query<IProjComments>(list.get());
    }

    // Fails only when a list is missing or the start node can't be made. Running out of room just
    // yields fewer activities or comments, so the real numbers are those in the figures. The drag
    // node stays null when no drag chain is wanted or its head finds no place.
    bool fill(int activities, int comments, ComPtr<IProjNode>& start, ComPtr<IProjNode>& drag)
    {
        if (!nodes_ || !acts_ || !comments_) return false;
        // The connected network: about half the activities, from a start node near the
        // beginning of the term.
        const GenNode* first = new_node(pick(0, 5), row(), 1);
        if (!first) return false;
        // Copied at once, because the pointer leads to last_, which the next new_node()
        // overwrites. It also gives fork_index() and join() the non-empty network they need.
        network_.push_back(*first);
        start = ComPtr<IProjNode>(static_cast<IProjNode*>(first->node.get()));
        const int network_acts = activities / 2;
        // Steps of one column on a single row, so the term's length limits it: from column 3 of
        // 100 it reaches column 99 after 96 activities. The loop below then adds whatever is still
        // missing as branches.
        if (shape_.network == NetworkKind::Chain) chain(*first, first->row, network_acts, network_acts, true, 1);
        // The misses are counted over the whole loop, not in a row, and end it when the sheet has
        // become too full to reach the target.
        for (int misses = 0; made_ < network_acts && misses < 1000;) {
            // A copy, since chain() appends to network_ and may move its elements.
            const GenNode from = network_[fork_index()];
            const SHORT r = chance(0.3) ? from.row : row();
            const GenNode* last = chain(from, r, pick(2, 6), network_acts, true);
            if (!last) {
                ++misses;
                continue;
            }
            // A join is not held to the network's limit, so the network can end one activity over
            // its half. The chains that follow count from made_ and so make up that much less.
            if (chance(0.33)) join(*last);
        }
        // The drag chain: drag_chain activities off the start of a row of their own.
        if (shape_.drag_chain > 0) {
            const GenNode* head = new_node(pick(0, columns_ / 4), row(), 1);
            if (head) {
                drag = ComPtr<IProjNode>(static_cast<IProjNode*>(head->node.get()));
                // Passing false keeps these nodes out of network_, so no branch forks from the
                // drag chain and no join leads into it. The limit is the layer's whole total, so
                // the chain may be cut short.
                chain(*head, head->row, shape_.drag_chain, activities, false);
            }
        }
        // Short independent chains for the rest.
        int misses = 0;
        // Each pass either makes at least one activity or counts a miss, so the loop must end. A
        // head whose chain fails stays in the layer as a lone node.
        while (made_ < activities && misses < 1000) {
            const GenNode* head = new_node(pick(0, columns_ - 20), row(), pick(1, 3));
            if (!head || !chain(*head, head->row, pick(1, 4), activities, false)) ++misses;
        }
        for (int i = 0; i < comments; ++i)
            add_comment(i);
        return true;
    }

private:
    // Both ends are included and low must not exceed high; the minimum of 40 days and one row set
    // by NewBlankProject keeps the ranges used here valid. Adding, dropping or reordering a draw
    // changes everything generated after it for the same seed.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    SHORT row() { return static_cast<SHORT>(pick(0, shape_.rows - 1)); }
    // A fork point of the network, the later nodes a little more likely, so that the network
    // reaches across the term.
    std::size_t fork_index()
    {
        // The square root shifts the draws towards the end: with 100 nodes, u = 0.25 gives index
        // 50, so about three quarters of the draws fall in the later half. The min() covers a
        // product that rounds up to the size itself.
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
        return std::min(network_.size() - 1, static_cast<std::size_t>(std::sqrt(u) * network_.size()));
    }

    // A node at the first free place from the column on; null past the term.
    const GenNode* new_node(LONG column, SHORT r, LONG sub)
    {
        // take() changes both values, so from here on the node uses the place found, not the one
        // asked for. The place stays claimed even if making the node fails afterwards.
        LONG at = column, s = 1;
        if (!places_.take(at, r, s, sub)) return nullptr;
        auto node = schedra::CProjNode::make();
        if (!node || FAILED(node->InitFromID(layer_, at, r, s))) return nullptr;
        if (!gen_adopt(nodes_.get(), node->controlling_unknown())) return nullptr;
        ++figures_.nodes;
        // The result points to this one member and holds only until the next call, so callers copy
        // it before asking for another node.
        last_ = GenNode{node, at, r};
        return &last_;
    }

    // Expects `to` to lie in a later column than `from`, which both chain() and join() ensure; the
    // ratio below divides by that distance.
    bool new_act(const GenNode& from, const GenNode& to, bool dummy)
    {
        auto act = schedra::CProjAct::make();
        if (!act || FAILED(act->InitFromNode(layer_, from.node->controlling_unknown(), to.node->controlling_unknown())))
            return false;
        // Dummies use up a number too but get no name, so the numbers in the activity names can
        // have gaps.
        ++serial_;
        if (dummy) {
            act->put_LineStyle(1);
            ++figures_.dummies;
        } else {
            std::u16string name = u"作業" + std::u16string(1, u' ');
            for (char c : std::to_string(serial_))
                name += static_cast<char16_t>(c);
            platform::Bstr text(name);
            act->put_Name(text.get());
            const LONG days = to.column - from.column;
            // Work and cost each draw their own factor, so the cost does not follow from the work.
            // Over 4 days, factors 3 and 2 give a work of 12 and a cost of 96000.
            act->put_Work(days * pick(1, 5));
            act->put_Cost(static_cast<DOUBLE>(days) * pick(1, 5) * 12000.0);
            SHORT ratio = 0;
            // Finished before the progress column is 100, not yet begun is 0, and one that spans
            // it gets its share: from column 10 to 20 with progress at 16 gives 100 * 6 / 10 = 60.
            // The clamp keeps a started activity above 0 where the division rounds down, as with 1
            // day out of 150.
            if (to.column <= progress_)
                ratio = 100;
            else if (from.column < progress_)
                ratio = static_cast<SHORT>(std::clamp<LONG>(100 * (progress_ - from.column) / days, 1, 99));
            act->put_Ratio(ratio);
        }
        if (!gen_adopt(acts_.get(), act->controlling_unknown())) return false;
        // made_ belongs to this layer and stops the loops in fill() and chain(), while the figures
        // run on over all layers.
        ++made_;
        ++figures_.activities;
        return true;
    }

    // A chain of up to `length` activities from the node along the row; its last node, or null
    // when not even one activity fitted. Network chains add their nodes to the network.
    // A step of 0 takes 1 to 12 columns at random, else that many.
    const GenNode* chain(GenNode from, SHORT r, int length, int limit, bool network, int step = 0)
    {
        // `from` is taken by value on purpose: callers pass nodes that live in last_ or network_,
        // and both change while the chain grows.
        bool any = false;
        for (int i = 0; i < length && made_ < limit; ++i) {
            const GenNode* next =
                step ? new_node(from.column + step, r, 1) : new_node(from.column + pick(1, 12), r, pick(1, 3));
            // Running out of room ends the chain early but keeps what was built, so the caller may
            // get a shorter chain than it asked for.
            if (!next) break;
            const GenNode to = *next;
            if (!new_act(from, to, false)) break;
            if (network) network_.push_back(to);
            from = to;
            any = true;
        }
        if (!any) return nullptr;
        // Kept apart from last_, so the returned end outlives further new_node() calls and holds
        // until the next chain that succeeds.
        end_ = from;
        return &end_;
    }

    // The chain's end joins a later node of the network (a dummy one time in four).
    void join(const GenNode& end)
    {
        // After eight draws without a later node the join is simply left out, which is common for
        // an end near the right edge.
        for (int tries = 0; tries < 8; ++tries) {
            const GenNode& to = network_[static_cast<std::size_t>(pick(0, static_cast<int>(network_.size()) - 1))];
            // Only strictly later columns are accepted. That keeps the duration above zero and the
            // network free of cycles, since every activity then runs to the right.
            if (to.column <= end.column || to.node.get() == end.node.get()) continue;
            new_act(end, to, chance(0.25));
            return;
        }
    }

    void add_comment(int index)
    {
        auto comment = schedra::CProjComment::make();
        if (!comment) return;
        // With at least 40 columns the start is at most columns - 30 and the length at most 25, so
        // a comment ends inside the term. Comments don't go through places_ and may share a place
        // with nodes.
        const LONG from = pick(0, columns_ - 30);
        if (FAILED(comment->InitFromID(layer_, from, from + pick(5, 25), row()))) return;
        std::u16string text = u"注記 ";
        for (char c : std::to_string(index + 1))
            text += static_cast<char16_t>(c);
        platform::Bstr b(text);
        comment->put_Text(b.get());
        if (gen_adopt(comments_.get(), comment->controlling_unknown())) ++figures_.comments;
    }

    // Not counted: the caller must hold the layer for as long as the filler works.
    IProjLayer* layer_;
    const ProjectShape& shape_;
    LONG columns_, progress_;
    std::mt19937& random_;
    ProjectFigures& figures_;
    // One set per filler, so nodes are kept apart within a layer only; two layers may use the same
    // position.
    GenPlaces places_;
    ComPtr<IProjNodes> nodes_;
    ComPtr<IProjActs> acts_;
    ComPtr<IProjComments> comments_;
    std::vector<GenNode> network_;
    GenNode last_{}, end_{};
    int made_ = 0;
    int serial_ = 0;
};

// The term's time scale and the item rows, each 4 units high.
bool gen_sheet(IPlanwork* doc, const ProjectShape& shape)
{
    auto scale = gen_query<IQTimeScale>(doc);
    if (!scale || FAILED(scale->CreateFromDays(shape.first_day, shape.days, nullptr, nullptr, 0, 1))) return false;
    auto items = gen_query<IRostelDocument>(doc);
    if (!items) return false;
    ComPtr<IUnknown> root;
    items->get_Root(root.put());
    // Init is called only when the document has no root item yet, and the root is then fetched
    // again.
    if (!root) {
        items->Init(0);
        items->get_Root(root.put());
    }
    auto parent = gen_query<IRostel>(root.get());
    if (!parent) return false;
    for (int i = 0; i < shape.rows; ++i) {
        ComPtr<IRostel> item;
        if (FAILED(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void())))
            return false;
        std::u16string name = u"項目 ";
        for (char c : std::to_string(i + 1))
            name += static_cast<char16_t>(c);
        platform::Bstr b(name);
        item->put_Name(b.get());
        parent->Add(item.get());
    }
    // The cast holds because CLSID_Planwork is registered above with the linked CPlanwork class.
    auto* impl = static_cast<schedra::CPlanwork*>(doc);
    if (impl->InitNewSheet() != 1 || !impl->sheet().items) return false;
    // The heights are set before the row starts and the layout are worked out, so that both are
    // built after the change.
    for (auto& row : *impl->sheet().items)
        row->height = 4;
    impl->sheet().BuildRowStarts();
    impl->RecalcSheetLayout();
    return true;
}

// Lets EndBenchRuntime see whether a runtime was ever made without making one by asking.
GenRuntime* made_runtime = nullptr;

GenRuntime& bench_runtime()
{
    static GenRuntime runtime;
    made_runtime = &runtime;
    return runtime;
}

}  // namespace

// The first call builds the runtime and later ones return the same answer, so a failed set-up is
// not tried again.
bool PrepareBenchRuntime()
{
    return bench_runtime().ready;
}

std::size_t MessagesShown()
{
    return bench_runtime().recorder->boxes.size();
}

// An index past the end gives an empty string, which looks the same as a box without text; compare
// with MessagesShown to tell them apart.
std::u16string MessageText(std::size_t index)
{
    const auto& boxes = bench_runtime().recorder->boxes;
    return index < boxes.size() ? boxes[index].text : std::u16string();
}

// _Exit runs no destructors and flushes no streams, so the output is flushed and the user store
// removed by hand first. Errors are ignored, as some of these files need not exist.
void EndBenchRuntime(int status)
{
    std::fflush(nullptr);
    if (made_runtime) {
        // The store is still open: its journal files go with it.
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(made_runtime->user_store.string() + suffix, ec);
    }
    std::_Exit(status);
}

// The project held so far is taken apart before the other's parts move in. Without the self check,
// that release would destroy the very document being assigned.
GeneratedProject& GeneratedProject::operator=(GeneratedProject&& other) noexcept
{
    if (this != &other) {
        release();
        document_ = std::move(other.document_);
        layers_ = std::move(other.layers_);
        start_nodes_ = std::move(other.start_nodes_);
        drag_nodes_ = std::move(other.drag_nodes_);
        progress_date_ = other.progress_date_;
        figures_ = other.figures_;
    }
    return *this;
}

GeneratedProject::~GeneratedProject()
{
    release();
}

// Nodes and layers are let go before the document is reset, and the document pointer last. A
// second call finds no document and does nothing, so the destructor can follow an explicit
// release.
void GeneratedProject::release()
{
    start_nodes_.clear();
    drag_nodes_.clear();
    layers_.clear();
    if (document_) document_->Init(1);
    document_ = nullptr;
}

// Any failure to reach the list gives an empty result. A layer that can't be read is skipped, so
// positions in the result need not match the document's own indexes.
std::vector<ComPtr<IProjLayer>> ProjectLayers(IPlanwork* document)
{
    std::vector<ComPtr<IProjLayer>> out;
    ComPtr<IUnknown> list;
    if (!document || FAILED(document->get_Layers(list.put()))) return out;
    auto layers = gen_query<IProjLayers>(list.get());
    SHORT count = 0;
    if (!layers || FAILED(layers->get_Count(&count))) return out;
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IDispatch> item;
        if (SUCCEEDED(layers->Item(i, item.put())) && item)
            if (auto layer = gen_query<IProjLayer>(item.get())) out.push_back(layer);
    }
    return out;
}

// Failure is reported as a project without a document, which callers test through document(). The
// minimum of 40 days is what the filler's ranges count on.
GeneratedProject NewBlankProject(const ProjectShape& shape)
{
    GeneratedProject project;
    if (!PrepareBenchRuntime() || shape.layers < 1 || shape.rows < 1 || shape.days < 40) return project;
    ComPtr<IPlanwork> doc;
    if (FAILED(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc.put_void())) || !doc)
        return project;
    doc->put_ViewMode(1);
    project.document_ = doc;  // from here on taken apart by the project, whatever happens
    if (FAILED(doc->Init(0)) || !gen_sheet(doc.get(), shape)) {
        project.release();
        return project;
    }
    auto* impl = static_cast<schedra::CPlanwork*>(doc.get());
    // Starts at 1 because the document is taken to bring its first layer itself; a shape with 3
    // layers adds 2.
    for (int i = 1; i < shape.layers; ++i)
        if (!impl->AddNewLayer(0, 2, 7, 1)) {
            project.release();
            return project;
        }
    project.layers_ = ProjectLayers(doc.get());
    project.figures_.rows = shape.rows;
    return project;
}

namespace {

// Resources in both forms for every activity with work of the layer: workers for the whole
// activity (shared over its days) and a machine per day, in the JSON extension and in an XML
// resource document.
bool give_resources(IProjLayer* layer)
{
    ComPtr<IUnknown> list;
    layer->get_Activities(list.put());
    auto acts = gen_query<IProjActs>(list.get());
    if (!acts) return false;
    SHORT count = 0;
    acts->get_Count(&count);
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IDispatch> item;
        acts->Item(i, item.put());
        auto act = gen_query<IProjAct>(item.get());
        auto json = gen_query<IQJson>(item.get());
        if (!act || !json) return false;
        LONG work = 0, id = 0;
        act->get_Work(&work);
        act->get_ActID(&id);
        // Activities without work, such as dummies, get no resources.
        if (work == 0) continue;
        platform::Bstr text;
        if (FAILED(json->GetJson(text.put())) || !text.get()) return false;
        // With exceptions switched off, unreadable text gives a discarded value, which the object
        // test below turns into a failure.
        nlohmann::json form = nlohmann::json::parse(platform::utf16_to_utf8(text.view()), nullptr, false);
        if (!form.is_object()) return false;
        // Between 2 and 6 workers, fixed by the activity's id rather than drawn, so the random
        // sequence is not touched. Id 7 gives 4 workers, and with a work of 10 a volume of 40.
        const int workers = 2 + id % 5;
        form["is_extjson"] = true;
        form["extjson"] = {{"resources",
                            {{{"name", "作業員"}, {"price", 18000}, {"volume", workers * work}, {"is_daily", true}},
                             {{"name", "重機"}, {"price", 45000}, {"volume", 1}}}}};
        if (FAILED(json->SetJson(platform::Bstr(platform::utf8_to_utf16(form.dump())).get()))) return false;
        ComPtr<IXMLDOMDocument> document;
        if (FAILED(platform::CreateXmlDocument(document.put())) || !document) return false;
        // Must carry the same names, prices and volumes as the JSON above, since both describe the
        // same resources.
        const std::u16string xml = u"<pm:dataRoot xmlns:pm=\"urn:velta-x:resources\"><pm:Resource name=\"作業員\" "
                                   u"price=\"18000\" volume=\"" +
                                   platform::utf8_to_utf16(std::to_string(workers * work)) +
                                   u"\" dailyFlag=\"true\"/><pm:Resource name=\"重機\" price=\"45000\" "
                                   u"volume=\"1\"/></pm:dataRoot>";
        VARIANT_BOOL ok = VARIANT_FALSE;
        // The flag is tested as well as the result, because loadXML can return a success code for
        // text that it could not parse.
        if (FAILED(document->loadXML(platform::Bstr(xml).get(), &ok)) || !ok) return false;
        if (FAILED(act->put_Sysquote(document.get()))) return false;
    }
    return true;
}

}  // namespace

GeneratedProject GenerateProject(const ProjectShape& shape)
{
    GeneratedProject project = NewBlankProject(shape);
    if (!project.document()) return project;
    auto* impl = static_cast<schedra::CPlanwork*>(project.document());
    const LONG columns = shape.days;
    const LONG progress_column = columns * 2 / 5;
    project.progress_date_ = shape.first_day + progress_column;
    std::mt19937 random(shape.seed);
    // Counts the layers really found, not those asked for, so all activities are shared out among
    // existing layers.
    const int layer_count = static_cast<int>(project.layers_.size());
    for (int i = 0; i < layer_count; ++i) {
        IProjLayer* layer = project.layers_[static_cast<std::size_t>(i)].get();
        // The remainder goes to the first layers, one each: 10 activities over 3 layers become 4,
        // 3 and 3.
        const int acts = shape.activities / layer_count + (i < shape.activities % layer_count ? 1 : 0);
        const int comments = shape.comments / layer_count + (i < shape.comments % layer_count ? 1 : 0);
        ComPtr<IProjNode> start, drag;
        GenLayerFiller filler(layer, shape, columns, progress_column, random, project.figures_);
        if (!filler.fill(acts, comments, start, drag)) {
            project.release();
            return project;
        }
        layer->put_StartNode(start.get());
        layer->put_IsActualLine(1);
        layer->put_ActualDate(project.progress_date_);
        project.start_nodes_.push_back(start);
        // Falls back to the start node, so that the list keeps one usable entry per layer, in step
        // with start_nodes_.
        project.drag_nodes_.push_back(drag ? drag : start);
        if (shape.resources && !give_resources(layer)) {
            project.release();
            return project;
        }
    }
    // Done once after all layers are filled; the commands are cleared after this, so none recorded
    // during generation remain where the document offers a command processor.
    impl->RecalcSheetLayout();
    if (auto engine = gen_query<IQCmdProc>(project.document())) engine->ClearCommands();
    impl->InitNew();
    return project;
}

bool GiveDefaultForm(IPlanwork* document)
{
    ComPtr<IQSysClass> meta;
    if (!document ||
        FAILED(CoCreateInstance(CLSID_VeltaMetaForm, nullptr, CLSCTX_INPROC_SERVER, IID_IQSysClass, meta.put_void())) ||
        !meta)
        return false;
    IUnknown* made = nullptr;
    if (FAILED(meta->CreateDefaultForm(&made)) || !made) return false;
    const HRESULT hr = document->put_Form(made);
    // The reference from CreateDefaultForm belongs to this function and is given back whether or
    // not the document accepted the form.
    made->Release();
    return SUCCEEDED(hr);
}

// COM must already be initialised, as PrepareBenchRuntime does. An empty pointer reports failure,
// and the holders then release whatever was made.
ComPtr<ITablonDocument> MakeFormWithArea(const RECT& area)
{
    ComPtr<ITablonDocument> form;
    ComPtr<IQDrawObj> schedule;
    if (FAILED(CoCreateInstance(CLSID_TablonDocument, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonDocument,
                                form.put_void())) ||
        FAILED(CoCreateInstance(CLSID_QDrawObj, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj, schedule.put_void())))
        return {};
    form->put_Dpi(96);
    // The id 0 is what SetFormArea later looks up, so the two must stay the same.
    schedule->put_SysID(0);
    RECT r = area;
    schedule->SetPosition(&r);
    // The form takes the reference over.
    if (FAILED(form->Add(schedule.get()))) return {};
    // Gives up the pointer without releasing it, since that reference now belongs to the form; an
    // ordinary release here would take away the form's own.
    [[maybe_unused]] IQDrawObj* taken = schedule.detach();
    return form;
}

void SetFormArea(ITablonDocument* form, const RECT& area)
{
    // A borrowed pointer, so it is not released. The QueryInterface below takes a separate
    // reference, which the holder gives back at the end.
    IUnknown* lent = nullptr;  // the form lends its system objects
    ComPtr<IQDrawObj> schedule;
    if (!form || form->FindSysObject(0, &lent) != S_OK || !lent ||
        FAILED(lent->QueryInterface(IID_IQDrawObj, schedule.put_void())))
        return;
    RECT r = area;
    schedule->SetPosition(&r);
}

}  // namespace schedra_bench
