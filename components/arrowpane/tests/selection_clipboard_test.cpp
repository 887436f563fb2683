// The selection as a whole: select all and the counts, delete with its question, cut, copy and
// paste through the clipboard, the layer copy and transfer, and the end of an item-row range.
#include <common/memory_storage.h>
#include <platform/storage/ole_persist.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/input_player.h>
#include <platform/ui/window.h>

#include <QAbstractButton>
#include <QDialog>
#include <QTimer>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <algorithm>
#include <schedra/iprojlayers.h>

#include <cstring>

#include "view_edits.h"
#include "view_geometry.h"
#include "selection_fixture.h"

namespace arrowpane_test {
namespace {

using arrowpane::ViewEdit;
using arrowpane::ViewEditRequest;

// The steps an undo engine keeps from a record of calls: a commit at guard 0 keeps one, unless a
// revoke (which also drops the guard) came before it; commits inside a raised guard keep nothing.
int kept_steps(const std::vector<std::string>& calls)
{
    // Tracing a few records shows the rule: "+", "commit", "-", "commit" gives 1, since the inner
    // commit falls inside the raised guard. "+", "revoke", "commit" gives 0, since the revoke
    // drops the guard and the commit after it is swallowed.
    int depth = 0, kept = 0;
    bool revoked = false;
    for (const auto& call : calls) {
        if (call == "+") {
            ++depth;
        } else if (call == "-") {
            // Clamped at zero because a revoke may already have dropped the guard. The "-" that
            // still follows from the enclosing scope must not push the depth below zero, or later
            // commits would not count.
            depth = std::max(0, depth - 1);
        } else if (call == "revoke") {
            depth = 0;
            revoked = true;
        } else if (call == "commit" && depth == 0) {
            // The revoked mark lasts for one commit at guard 0. That commit uses it up without
            // being counted, and the next one counts again.
            if (!revoked) ++kept;
            revoked = false;
        }
    }
    return kept;
}

// Adds a record of placements to the shared fixture. The tests start from a current layer with the
// nodes a, b and c, the activities a->b and b->c and one comment. Counts lists nodes, activities
// and comments in that order, so the untouched layer reads {3, 2, 1}.
class SelectionClipboardTest : public SelectionFixture {
protected:
    // Places a pasted layer as the tracker would (when asked): records the request and the
    // pasted counts, then lets every other edit run for real.
    void stand_in_for_placement()
    {
        // The layer is counted during the call because the view drops its temporary layer once the
        // paste is over, as the tests check afterwards. Returning true reports the placement as
        // done, so no pointer input is needed.
        v_->edit_handler = [this](ViewEdit e, const ViewEditRequest& r) {
            if (e != ViewEdit::PastePlace) return arrowpane::RunSelectionEdit(*v_, e, r);
            placed.push_back(counts_of(ComPtr<IUnknown>(r.object).query<IProjLayer>().get()));
            return true;
        };
    }

    // Holds one entry for each placement request. Tests compare the whole vector, so a second,
    // unexpected placement fails them too.
    std::vector<Counts> placed;
};

TEST_F(SelectionClipboardTest, SelectAllListsNodesThenActivitiesThenCommentsWithTheirCounts)
{
    // A second layer's order: two nodes, one activity, one comment.
    auto other = current_layer(doc_.get());
    auto n1 = node_at(300, 90, other.get());
    auto n2 = node_at(400, 90, other.get());
    auto act = act_between(n1.get(), n2.get(), other.get());
    ComPtr<IUnknown> cmt;
    ASSERT_EQ(other->AddComment(4, 8, 5, cmt.put()), S_OK);
    // Building the layer leaves records of its own. They are cleared here so that the codes
    // checked below come from the select-all alone.
    reset();

    ASSERT_EQ(view_->DoSelectAll(), S_OK);
    EXPECT_EQ(v_->selection(), (std::vector<IUnknown*>{id(n1.get()), id(n2.get()), id(act.get()), id(cmt.get())}));
    SHORT acts = 0, nodes = 0, comments = 0;
    ASSERT_EQ(view_->GetSelectionCountEx(&acts, &nodes, &comments), S_OK);
    // GetSelectionCountEx gives activities first, then nodes, then comments, which is not the
    // order of Counts. Two nodes, one activity and one comment therefore read 1, 2, 1 here.
    EXPECT_EQ(std::tie(acts, nodes, comments), std::make_tuple(SHORT{1}, SHORT{2}, SHORT{1}));
    EXPECT_EQ(others_->codes, std::vector<DISPID>{1});
    LONG exists = 0;
    EXPECT_EQ(view_->get_IsExistSelection(&exists), S_OK);
    EXPECT_EQ(exists, 1);

    EXPECT_EQ(view_->ResetSelection(), S_OK);
    EXPECT_EQ(view_->get_IsExistSelection(&exists), S_OK);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(view_->GetSelectionCountEx(&acts, &nodes, &comments), S_OK);
    EXPECT_EQ(std::tie(acts, nodes, comments), std::make_tuple(SHORT{0}, SHORT{0}, SHORT{0}));

    // Without a document there is nothing to select.
    EXPECT_EQ(make_view()->DoSelectAll(), S_OK);
}

TEST_F(SelectionClipboardTest, DeleteAsksFirstOnlyWhenMoreThanOneObjectIsSelected)
{
    // The comment carries no activity and is no activity's end, so its deletion takes nothing else
    // along: {3, 2, 1} becomes {3, 2, 0}.
    select({note_.get()});
    ASSERT_EQ(view_->DoSelectedDelete(), S_OK);
    EXPECT_TRUE(ui_->boxes.empty()) << "one object goes without a question";
    EXPECT_EQ(counts_of(layer_.get()), (Counts{3, 2, 0}));
    EXPECT_TRUE(v_->selection().empty());
    EXPECT_EQ(steps.back(), "commit");
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "revoke"), 0);
    // The click notification is posted rather than sent, so it reaches the record after the queue
    // has been pumped. The codes for the other views need no such wait.
    platform::ui::pump_messages();
    EXPECT_EQ(posted, (std::vector<std::pair<UINT, int>>{{arrowpane::PVN_NETWORK_CLICK, 0}}));
    EXPECT_EQ(others_->codes, std::vector<DISPID>{1});

    reset();
    select({a_.get(), ab_.get()});
    // Answers are queued before the call that raises the question. This one serves the first
    // attempt, and the IDYES pushed later serves the second with the same two objects still
    // selected.
    ui_->answers.push_back(IDNO);
    ASSERT_EQ(view_->DoSelectedDelete(), S_OK);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"本当に削除しますか");
    EXPECT_EQ(ui_->boxes[0].type, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
    EXPECT_EQ(counts_of(layer_.get()), (Counts{3, 2, 0})) << "No changes nothing";
    EXPECT_EQ(v_->selection().size(), 2u);
    // The question comes before the undo guard is raised, so a refusal leaves not even an empty
    // step behind.
    EXPECT_TRUE(steps.empty());

    ui_->answers.push_back(IDYES);
    ASSERT_EQ(view_->DoSelectedDelete(), S_OK);
    // b goes with the activity's other end, but still carries b->c and stays.
    EXPECT_EQ(counts_of(layer_.get()), (Counts{2, 1, 0}));
}

TEST_F(SelectionClipboardTest, ViewModeOneLeavesDeleteAloneAndRefusesCutAndPaste)
{
    // The clipboard is filled first, in the normal mode. Otherwise the refused paste below could
    // be put down to an empty clipboard instead of the view mode.
    select({ab_.get()});
    ASSERT_EQ(view_->DoSelectedCopy(), S_OK);
    view_->Detach();
    doc_->put_ViewMode(1);
    ForwardingDocument& shown = attachable(doc_.get());
    ASSERT_EQ(view_->Attach(&shown), S_OK);
    // Two objects are selected on purpose: outside this mode they would raise the delete question.
    // The absence of a box shows that the mode is checked before the question.
    select({ab_.get(), a_.get()});
    reset();

    EXPECT_EQ(view_->DoSelectedDelete(), S_OK);
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(counts_of(layer_.get()), (Counts{3, 2, 1}));
    // Starting from -1 tells an answer of 0 from an output that was never written.
    LONG cut = -1, copy = -1, paste = -1;
    EXPECT_EQ(view_->get_CanCut(&cut), S_OK);
    EXPECT_EQ(view_->get_CanCopy(&copy), S_OK);
    EXPECT_EQ(view_->get_CanPaste(&paste), S_OK);
    EXPECT_EQ(std::tie(cut, copy, paste), std::make_tuple(0, 1, 0));

    // The mode changes while the view stays attached, and the answers follow at once. They must be
    // worked out on each call and not kept from the attach.
    doc_->put_ViewMode(0);
    EXPECT_EQ(view_->get_CanCut(&cut), S_OK);
    EXPECT_EQ(view_->get_CanPaste(&paste), S_OK);
    EXPECT_EQ(std::tie(cut, paste), std::make_tuple(1, 1));
    // An empty layer offers nothing to cut or copy.
    auto empty = current_layer(doc_.get());
    // The new layer is now the current one, so copying is refused on account of its emptiness,
    // although the clipboard still holds a layer.
    EXPECT_EQ(view_->get_CanCopy(&copy), S_OK);
    EXPECT_EQ(copy, 0);
}

TEST_F(SelectionClipboardTest, CopyTakesTheWholeLayerWhileSelectedCopyTakesTheSelectionWithItsEndNodes)
{
    // Copy and cut of the whole layer fail outright without a selection, while the selected
    // variants at the end of this test answer S_FALSE. Callers that test with FAILED see the two
    // differently.
    EXPECT_EQ(view_->DoCopy(), E_FAIL) << "nothing selected";
    EXPECT_EQ(view_->DoCut(), E_FAIL);

    // The selection merely opens the way for DoCopy and does not limit it: one selected node still
    // puts the whole {3, 2, 1} on the clipboard.
    select({a_.get()});
    ASSERT_EQ(view_->DoCopy(), S_OK);
    EXPECT_EQ(clipboard_layer(), (Counts{3, 2, 1}));

    v_->ClearSelectionState();
    select({bc_.get(), note_.get()});
    reset();
    ASSERT_EQ(view_->DoSelectedCopy(), S_OK);
    // One activity and one comment were selected. The activity cannot stand without its ends, so b
    // and c are added and the copy holds two nodes, one activity and one comment.
    EXPECT_EQ(clipboard_layer(), (Counts{2, 1, 1}));
    // The activity's two nodes joined the selection; the layer keeps everything.
    EXPECT_EQ(v_->selection(), (std::vector<IUnknown*>{id(bc_.get()), id(note_.get()), id(b_.get()), id(c_.get())}));
    SHORT acts = 0, nodes = 0, comments = 0;
    view_->GetSelectionCountEx(&acts, &nodes, &comments);
    EXPECT_EQ(std::tie(acts, nodes, comments), std::make_tuple(SHORT{1}, SHORT{2}, SHORT{1}));
    EXPECT_EQ(counts_of(layer_.get()), (Counts{3, 2, 1}));
    EXPECT_TRUE(others_->codes.empty()) << "a copy changes nothing";
    // The copy is built in a temporary layer. It must be let go afterwards, and the current layer
    // restored, or later edits would land in the wrong place.
    EXPECT_FALSE(v_->selection_edits().selection_layer);
    ComPtr<IUnknown> current;
    doc_->get_CurrentLayer(current.put());
    EXPECT_EQ(id(current.get()), id(layer_.get())) << "the current layer is given back";

    v_->ClearSelectionState();
    // S_FALSE is a success code, and the combined cut and paste command relies on that to go on to
    // its paste when nothing is selected.
    EXPECT_EQ(view_->DoSelectedCopy(), S_FALSE);
    EXPECT_EQ(view_->DoSelectedCut(), S_FALSE);
}

TEST_F(SelectionClipboardTest, SelectedCutRemovesTheSelectionInUndoStepsAndCutEmptiesTheLayer)
{
    select({ab_.get()});
    ASSERT_EQ(view_->DoSelectedCut(), S_OK);
    // The clipboard and the layer differ on b. It is copied as an end of a->b, yet it stays in the
    // layer as an end of b->c, so both sides hold two nodes and one activity.
    EXPECT_EQ(clipboard_layer(), (Counts{2, 1, 0}));
    // b still carries b->c; a goes with its activity.
    EXPECT_EQ(counts_of(layer_.get()), (Counts{2, 1, 1}));
    EXPECT_TRUE(v_->selection().empty());
    EXPECT_EQ(others_->codes, std::vector<DISPID>{1});
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "revoke"), 0);
    EXPECT_GE(std::count(steps.begin(), steps.end(), "commit"), 2) << "the removal and the copy";
    // Raises and drops of the guard must balance. A guard left raised would make later commits
    // keep no step.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "+"), std::count(steps.begin(), steps.end(), "-"));

    select({c_.get()});
    ASSERT_EQ(view_->DoCut(), S_OK);
    EXPECT_EQ(counts_of(layer_.get()), (Counts{0, 0, 0}));
    // The whole cut takes what the first cut left, namely b, c, b->c and the comment, which gives
    // {2, 1, 1}. It also replaces the earlier clipboard content.
    EXPECT_EQ(clipboard_layer(), (Counts{2, 1, 1}));
    EXPECT_TRUE(v_->selection().empty());
}

TEST_F(SelectionClipboardTest, PasteHandsTheClipboardLayerToThePlacementAndDiscardsIt)
{
    stand_in_for_placement();
    select({ab_.get(), note_.get()});
    ASSERT_EQ(view_->DoSelectedCopy(), S_OK);

    // A view of a second project takes what the first copied.
    auto second = new_document();
    ASSERT_TRUE(current_layer(second.get()));
    auto other = host(RECT{0, 0, 400, 300});
    ASSERT_EQ(other->Attach(&attachable(second.get())), S_OK);
    auto* o = impl(other.get());
    o->edit_handler = [&](ViewEdit e, const ViewEditRequest& r) {
        if (e != ViewEdit::PastePlace) return arrowpane::RunSelectionEdit(*o, e, r);
        placed.push_back(counts_of(ComPtr<IUnknown>(r.object).query<IProjLayer>().get()));
        return true;
    };
    LONG can = 0;
    EXPECT_EQ(other->get_CanPaste(&can), S_OK);
    EXPECT_EQ(can, 1);
    ASSERT_EQ(other->DoPaste(), S_OK);
    EXPECT_EQ(placed, (std::vector<Counts>{{2, 1, 1}}));
    EXPECT_FALSE(o->selection_edits().selection_layer);
    other->Detach();
}

TEST_F(SelectionClipboardTest, ObjectsCopiedInOneViewArriveWhereTheClickDropsThemInAnotherProject)
{
    select({ab_.get()});
    ASSERT_EQ(view_->DoSelectedCopy(), S_OK);

    // A second project with a term and twenty item rows, shown in a view of its own.
    auto second = new_document();
    auto target = current_layer(second.get());
    ASSERT_EQ(second.query<IQTimeScale>()->CreateFromDays(46113.0, 100, nullptr, nullptr, 0, 1), S_OK);
    auto items = second.query<IRostelDocument>();
    ComPtr<IUnknown> root;
    items->Init(0);
    items->get_Root(root.put());
    // The number of items must agree with the sheet below, which is given twenty rows, twenty
    // heights and twenty row items.
    for (int i = 0; i < 20; ++i) {
        ComPtr<IRostel> item;
        ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void()), S_OK);
        root.query<IRostel>()->Add(item.get());
    }
    auto rows = FakeSheet::make();
    rows->f = network_sheet(40, 20);
    rows->heights = std::vector<SHORT>(20, 1);
    for (int i = 0; i < 20; ++i)
        rows->items.push_back(ComPtr<IUnknown>(static_cast<IPropertyNotifySink*>(RecordingSink::make().get())));
    ForwardingDocument& shown = attachable(second.get());
    // The document's own sheet takes the view's figures after it was given its item columns,
    // which lay its screen out again from the columns.
    match_document_sheet(second.get(), 40);
    // The view is handed the same fake sheet that the test later asks for the column under the
    // click, so both work from the same figures.
    shown.sheet = ComPtr<IUnknown>(static_cast<IQSheetDC*>(rows.get()));
    auto other = host(RECT{0, 0, 800, 400});
    ASSERT_EQ(other->Attach(&shown), S_OK);
    auto* o = impl(other.get());
    o->UpdateLayout();
    // Attaching and laying out may leave records too. Clearing them here leaves the paste's own
    // calls to be counted.
    steps.clear();

    const POINT drop{400, 125};
    // The input is queued before DoPaste so that it can arrive while that call is still waiting
    // for a place to drop. The coordinates in the script repeat those of the drop point and must
    // be changed together with them.
    QTimer::singleShot(0, [&] {
        platform::ui::InputPlayer player(o->control_window());
        EXPECT_TRUE(player.play("click left 400,125\nkey escape", 5000)) << player.error();
    });
    ASSERT_EQ(other->DoPaste(), S_OK);
    platform::ui::pump_messages();

    EXPECT_EQ(counts_of(target.get()), (Counts{2, 1, 0}));
    // The group's pivot (its leftmost node, a) lands on the column shown under the click.
    LONG column = 0, offset = 0, row = 0, slot = 0;
    // The expected column is read from the sheet instead of being written down as a number, so the
    // test holds if the sheet's geometry changes.
    ASSERT_EQ(rows->LPtoSH(drop.x, drop.y, &column, &offset, &row, &slot, 0), S_OK);
    std::vector<LONG> columns;
    arrowpane::ForEachMember<IProjNodes>(target.get(), [&](IUnknown* node) {
        LONG c = 0;
        ComPtr<IUnknown>(node).query<IProjNode>()->get_HorzID(&c);
        columns.push_back(c);
        return true;
    });
    // Sorting frees the check from the order in which the layer lists its nodes. What matters is
    // one node on the clicked column and the other five further on.
    std::sort(columns.begin(), columns.end());
    // a and b stood five columns apart.
    EXPECT_EQ(columns, (std::vector<LONG>{column, column + 5}));
    // The document's paste, then the placement's merge as a step of its own.
    EXPECT_EQ(kept_steps(steps), 2) << ::testing::PrintToString(steps);
    EXPECT_FALSE(o->selection_edits().selection_layer);
    other->Detach();
}

TEST_F(SelectionClipboardTest, PasteOfNothingOrOfForeignBytesFailsWithoutATemporaryLayer)
{
    stand_in_for_placement();
    // Registering a name twice gives the same format number, so bytes stored under it here are
    // found by the view when it looks for its own format.
    const UINT format = RegisterClipboardFormat(u"VeltaX64.Document.1");
    const auto put_bytes = [&](const std::vector<std::uint8_t>& bytes) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // SetClipboardData wants movable memory, and once it has succeeded the system owns the
        // block. That is why the handle is not freed here.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
        SetClipboardData(format, h);
        CloseClipboard();
    };
    // A compound file whose "Contents" holds no layer.
    common::MemoryStorage junk;
    ASSERT_EQ(common::CreateMemoryStorage(junk), S_OK);
    ComPtr<IStream> contents;
    ASSERT_EQ(junk.storage->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                         contents.put()),
              S_OK);
    ULONG written = 0;
    contents->Write("\xFF\xFF\xFF\x7F", 4, &written);
    // The stream is released before the commit, so the image is taken with no stream of the
    // storage still open.
    contents = nullptr;
    junk.storage->Commit(STGC_DEFAULT);
    std::vector<std::uint8_t> image;
    ASSERT_EQ(common::StorageImage(junk.bytes.get(), image), S_OK);

    struct Case {
        const char* what;
        std::function<void()> fill;
        // Tells whether a real failure code is demanded. Where it is false, any result but S_OK
        // will do, including S_FALSE.
        bool fails;
    } cases[] = {
        {"empty", [] { OpenClipboard(nullptr), EmptyClipboard(), CloseClipboard(); }, true},
        {"not a storage", [&] { put_bytes({'a', 'b', 'c'}); }, false},
        {"no layer inside", [&] { put_bytes(image); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.fill();
        reset();
        const HRESULT hr = view_->DoPaste();
        EXPECT_NE(hr, S_OK);
        if (c.fails) {
            EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
        }
        EXPECT_TRUE(placed.empty());
        // These checks hold for all three cases: whatever the clipboard offered, no temporary
        // layer is left behind and the current layer is untouched.
        EXPECT_FALSE(v_->selection_edits().selection_layer);
        EXPECT_EQ(counts_of(layer_.get()), (Counts{3, 2, 1}));
    }
}

TEST_F(SelectionClipboardTest, CutAndPasteCommandStillPastesWithNothingSelected)
{
    stand_in_for_placement();
    select({note_.get()});
    ASSERT_EQ(view_->DoSelectedCopy(), S_OK);
    v_->ClearSelectionState();
    // The command cuts and then pastes. With nothing selected the cut leaves the clipboard alone,
    // so the comment copied earlier is what gets placed: {0, 0, 1}.
    send(view_.get(), WM_COMMAND, MAKEWPARAM(32858, 0));
    EXPECT_EQ(placed, (std::vector<Counts>{{0, 0, 1}})) << "the cut answered S_FALSE, which is no failure";
    EXPECT_EQ(counts_of(layer_.get()), (Counts{3, 2, 1}));

    placed.clear();
    select({a_.get()});
    send(view_.get(), WM_COMMAND, MAKEWPARAM(32858, 0));
    // The cut still copies a before declining to remove it, so the paste receives one node without
    // activities.
    EXPECT_EQ(placed, (std::vector<Counts>{{1, 0, 0}}));
    EXPECT_EQ(counts_of(layer_.get()), (Counts{3, 2, 1})) << "a node that carries activities is not cut";
}

TEST_F(SelectionClipboardTest, LayerCopyAndTransferMergeIntoTheChosenLayers)
{
    auto target = current_layer(doc_.get());
    // Making the second layer also made it current. The fixture's layer is put back so that the
    // commands work from it.
    doc_->put_CurrentLayer(ComPtr<IUnknown>(layer_).get());
    std::vector<arrowpane::LayerTargets> asked;
    std::function<bool(arrowpane::LayerTargets&)> answer;
    v_->selection_edits().choose_targets = [&](arrowpane::CProjView&, arrowpane::LayerTargets& t) {
        // The request is recorded before the answer alters it, so the mode checked later is the
        // one the command offered and not the one chosen.
        asked.push_back(t);
        return answer(t);
    };

    // Copy into the chosen layer: both layers hold the objects, the views follow.
    answer = [&](arrowpane::LayerTargets& t) {
        t.layers.push_back(ComPtr<IUnknown>(target));
        return true;
    };
    select({ab_.get()});
    reset();
    send(view_.get(), WM_COMMAND, MAKEWPARAM(33000, 0));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].mode, 1) << "the chosen layers are offered first";
    EXPECT_EQ(counts_of(target.get()), (Counts{2, 1, 0}));
    EXPECT_EQ(counts_of(layer_.get()), (Counts{3, 2, 1}));
    EXPECT_EQ(others_->codes, std::vector<DISPID>{1});
    EXPECT_EQ(steps.back(), "commit");
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "revoke"), 0);

    // A transfer to a new layer moves them and tells the host instead of the views.
    ComPtr<IUnknown> made;
    // Adding a layer may change the current one, so it is saved and put back around the call. The
    // command must still find its source layer when this returns. Mode 2 goes with the newly made
    // layer.
    answer = [&](arrowpane::LayerTargets& t) {
        ComPtr<IUnknown> current;
        doc_->get_CurrentLayer(current.put());
        doc_->AddLayer(0, 2, 7, 1, made.put());
        doc_->put_CurrentLayer(current.get());
        t.mode = 2;
        t.layers.push_back(made);
        return true;
    };
    v_->ClearSelectionState();
    select({note_.get()});
    reset();
    send(view_.get(), WM_COMMAND, MAKEWPARAM(33001, 0));
    platform::ui::pump_messages();
    EXPECT_EQ(counts_of(made.query<IProjLayer>().get()), (Counts{0, 0, 1}));
    EXPECT_EQ(counts_of(layer_.get()), (Counts{3, 2, 0}));
    EXPECT_EQ(posted, (std::vector<std::pair<UINT, int>>{{arrowpane::PVN_NETWORK_CLICK, 1}}));
    EXPECT_TRUE(others_->codes.empty());

    // OK without a target, and a cancel: nothing changes.
    answer = [](arrowpane::LayerTargets&) { return true; };
    select({a_.get()});
    reset();
    send(view_.get(), WM_COMMAND, MAKEWPARAM(33001, 0));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"転送先のレイヤが選択されていません");
    EXPECT_EQ(ui_->boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    // By the rule of kept_steps this record keeps nothing: the revoke drops the guard and the
    // commit after it is swallowed.
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "revoke", "commit"}));
    answer = [](arrowpane::LayerTargets&) { return false; };
    reset();
    send(view_.get(), WM_COMMAND, MAKEWPARAM(33001, 0));
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "commit"}));
    EXPECT_EQ(counts_of(layer_.get()), (Counts{3, 2, 0}));
}

TEST_F(SelectionClipboardTest, TheTargetDialogOfAOneLayerProjectTransfersIntoANewLayer)
{
    select({ab_.get()});
    bool shown = false;
    // The hook is set before the command is sent, because the dialog is answered while that call
    // is still running. The OK button is found by its object name, which is the text of its
    // command number.
    platform::testing::when_shown([&](QDialog* d) {
        shown = true;
        if (auto* ok = d->findChild<QAbstractButton*>(QString::number(IDOK))) ok->click();
    });
    send(view_.get(), WM_COMMAND, MAKEWPARAM(33001, 0));
    platform::ui::pump_messages();
    // Without this flag a command that never opened its dialog would fail further down with
    // misleading counts.
    ASSERT_TRUE(shown);
    EXPECT_EQ(posted, (std::vector<std::pair<UINT, int>>{{arrowpane::PVN_NETWORK_CLICK, 1}}));
    // a and a->b move to the new layer. b remains because b->c still needs it, which leaves two
    // nodes, one activity and the comment.
    EXPECT_EQ(counts_of(layer_.get()), (Counts{2, 1, 1}));
    ComPtr<IUnknown> layers;
    doc_->get_Layers(layers.put());
    SHORT count = 0;
    layers.query<IProjLayers>()->get_Count(&count);
    EXPECT_EQ(count, 2) << "the dialog made the new layer";
}

TEST_F(SelectionClipboardTest, TheMoveCommandWrapsTheGroupMoveInOneStepAndTellsTheViews)
{
    std::vector<ViewEdit> asked;
    v_->edit_handler = [&](ViewEdit e, const ViewEditRequest& r) {
        asked.push_back(e);
        if (e != ViewEdit::GroupMove) return arrowpane::RunSelectionEdit(*v_, e, r);
        // Writing the move into the same record as the undo calls makes their order visible: it
        // must fall between the raising and the dropping of the guard, so that the commit covers
        // it as one step.
        steps.push_back("move");
        return true;
    };
    select({ab_.get()});
    reset();
    send(view_.get(), WM_COMMAND, MAKEWPARAM(32860, 0));
    // The command itself passes through the handler first and is run for real. From there it asks
    // for the group move through the same handler, hence two entries.
    EXPECT_EQ(asked, (std::vector<ViewEdit>{ViewEdit::Command, ViewEdit::GroupMove}));
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "move", "-", "commit"}));
    // The move is announced with -1, where the delete, cut and layer copy tests see 1.
    EXPECT_EQ(others_->codes, std::vector<DISPID>{-1});
}

TEST_F(SelectionClipboardTest, EachEditLeavesTheUndoStepsItOwns)
{
    auto other = current_layer(doc_.get());
    doc_->put_CurrentLayer(ComPtr<IUnknown>(layer_).get());
    stand_in_for_placement();
    v_->selection_edits().choose_targets = [&](arrowpane::CProjView&, arrowpane::LayerTargets& t) {
        t.layers.push_back(ComPtr<IUnknown>(other));
        return true;
    };
    const auto command = [&](UINT id) { send(view_.get(), WM_COMMAND, MAKEWPARAM(id, 0)); };
    struct Case {
        const char* what;
        // A null pointer means the case runs with nothing selected.
        IUnknown* selected;
        std::function<void()> edit;
        // The number of steps kept_steps must find, not the number of commits. Commits made inside
        // a raised guard do not add to it.
        int kept;
    } cases[] = {
        // The removal runs inside the deletion's and the cut's own step: one undo brings the
        // objects back.
        {"delete", bc_.get(), [&] { view_->DoSelectedDelete(); }, 1},
        {"cut", note_.get(), [&] { view_->DoSelectedCut(); }, 1},
        // A copy changes nothing of the project: it leaves no step.
        {"copy", ab_.get(), [&] { view_->DoSelectedCopy(); }, 0},
        // The document's paste; the placement's merges are steps of their own.
        {"paste", nullptr, [&] { view_->DoPaste(); }, 1},
        // The removal runs inside the transfer's own step.
        {"transfer", ab_.get(), [&] { command(33001); }, 1},
        {"layer copy", a_.get(), [&] { command(33000); }, 1},
    };
    // The cases run in order on one project and one clipboard. The paste takes what the copy
    // before it left there, so moving or removing a case can change what the later ones work on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        v_->ClearSelectionState();
        if (c.selected) select({c.selected});
        // The record is cleared after selecting, so that the count covers the edit alone.
        reset();
        c.edit();
        EXPECT_EQ(kept_steps(steps), c.kept) << ::testing::PrintToString(steps);
    }
}

TEST_F(SelectionClipboardTest, TheReleaseEndsAnItemRowRangeAndAOneRowRangeToggles)
{
    // Puts the view into the state of a row drag in progress and then sends the button release,
    // which finishes it. The pointer position is the same each time, so the anchor and current
    // rows decide the result.
    const auto release = [&](int anchor, int current) {
        v_->set_drag_state(12);
        v_->set_row_drag(anchor, current);
        SendMessage(v_->control_window(), WM_LBUTTONUP, 0, MAKELPARAM(50, 100));
    };
    // The range is dragged upwards, from row 3 to row 1, yet the rows come out in ascending order
    // with both ends included.
    release(3, 1);
    EXPECT_EQ(v_->selected_rows(),
              (std::vector<IUnknown*>{id(sheet_->items[1].get()), id(sheet_->items[2].get()), id(sheet_->items[3].get())}));
    EXPECT_TRUE(v_->selection_edits().row_move) << "the rows were chosen from none";
    EXPECT_EQ(v_->drag_state(), 0);

    // Anchor and current row are equal, so the row is toggled: row 2 was selected and drops out,
    // leaving 1 and 3. Row 5 below was not selected and is added, which makes three.
    release(2, 2);
    EXPECT_EQ(v_->selected_rows(), (std::vector<IUnknown*>{id(sheet_->items[1].get()), id(sheet_->items[3].get())}));
    EXPECT_FALSE(v_->selection_edits().row_move);
    release(5, 5);
    EXPECT_EQ(v_->selected_rows().size(), 3u);

    // An anchor of -1 stands for no starting row. The release must leave the three selected rows
    // as they are and not read it as a range from -1 to 4.
    release(-1, 4);
    EXPECT_EQ(v_->selected_rows().size(), 3u) << "no anchor adds nothing";
    EXPECT_EQ(v_->drop_target_row(), -1);
}

}  // namespace
}  // namespace arrowpane_test
