// Item rows: the layers' row references follow moved, inserted and deleted rows, and the
// document's row operations keep the items, the sheet's rows, the row references, the print
// ranges and the print header and footer in step, each insert as one undo step.
#include <revertix/revertix.h>

#include <functional>
#include <map>
#include <set>

#include "item_rows_fixture.h"

namespace schedra_test {
namespace {

class ItemRowsTest : public ItemRowsFixture {
protected:
    // The rows the layer's objects named after the item stand on (nodes, routed activities and
    // comments alike).
    std::set<SHORT> rows_of(IProjLayer* layer, const std::string& name)
    {
        std::set<SHORT> rows;
        ComPtr<IUnknown> nodes, acts, comments;
        layer->get_Nodes(nodes.put());
        layer->get_Activities(acts.put());
        layer->get_Comments(comments.put());
        const auto take = [&](SHORT row, BSTR n) {
            if (text(n) == name) rows.insert(row);
        };
        schedra::ForEachItem<IProjNode>(nodes.query<IProjNodes>().get(), [&](IProjNode* o) {
            SHORT row = 0;
            platform::Bstr n;
            o->get_HeadingPosition(&row), o->get_Name(n.put()), take(row, n.get());
        });
        schedra::ForEachItem<IProjAct>(acts.query<IProjActs>().get(), [&](IProjAct* o) {
            SHORT row = 0;
            platform::Bstr n;
            o->get_HeadingPosition(&row), o->get_Name(n.put()), take(row, n.get());
        });
        schedra::ForEachItem<IProjComment>(comments.query<IProjComments>().get(), [&](IProjComment* o) {
            SHORT row = 0;
            platform::Bstr n;
            o->get_HeadingPosition(&row), o->get_Text(n.put()), take(row, n.get());
        });
        return rows;
    }
    static bool layer_dirty(IProjLayer* layer) { return ComPtr<IProjLayer>(layer).query<IPersistStreamInit>()->IsDirty() == S_OK; }
    static void save_clean(IProjLayer* layer)
    {
        auto stream = MemStream::make();
        ComPtr<IProjLayer>(layer).query<IPersistStreamInit>()->Save(stream.get(), TRUE);
    }
    // One undo step: the guard raised and lowered as often, committed, never revoked.
    static bool one_step(const std::string& log)
    {
        int up = 0, down = 0;
        std::size_t at = 0;
        while ((at = log.find('+', at)) != std::string::npos) ++up, ++at;
        at = 0;
        while ((at = log.find('-', at)) != std::string::npos) ++down, ++at;
        return up > 0 && up == down && log.size() >= 6 && log.ends_with("commit") &&
               log.find("revoke") == std::string::npos;
    }
};

TEST_F(ItemRowsTest, LayerRenumbersItsRowReferences)
{
    auto layer = layer_at(doc.get(), 0);
    // The item tree gets its new row first, as the document's insert does it.
    ComPtr<IRostel> spare;
    ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, spare.put_void()), S_OK);
    struct Case {
        const char* what;
        std::function<HRESULT(IProjLayer*)> op;
        std::map<int, SHORT> moved;  // original row -> row afterwards (the others stay)
    };
    const Case cases[] = {
        {"move 5 onto 2", [](IProjLayer* l) { return l->MoveItemNode(5, 2); }, {{2, 3}, {3, 4}, {4, 5}, {5, 2}}},
        {"move 2 onto 5", [](IProjLayer* l) { return l->MoveItemNode(2, 5); }, {{2, 5}, {3, 2}, {4, 3}, {5, 4}}},
        {"insert at 0", [&](IProjLayer* l) { return root()->Add(spare.get()), l->InsertItemNode(0); },
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}}},
        // Objects on the deleted row keep its number, which now names the next row.
        {"delete 3", [](IProjLayer* l) { return l->DeleteItemNode(3); }, {{4, 3}, {5, 4}, {6, 5}, {7, 6}}},
    };
    for (const auto& c : cases) {
        const std::string before = state();
        EXPECT_EQ(c.op(layer.get()), S_OK) << c.what;
        for (int r = 0; r < kRows; ++r) {
            const SHORT expected = c.moved.count(r) ? c.moved.at(r) : static_cast<SHORT>(r);
            EXPECT_EQ(rows_of(layer.get(), "item " + std::to_string(r)), std::set<SHORT>{expected})
                << c.what << " row " << r;
        }
        // Put the references back for the next case by the opposite operation.
        if (std::string(c.what) == "move 5 onto 2") layer->MoveItemNode(2, 5);
        if (std::string(c.what) == "move 2 onto 5") layer->MoveItemNode(5, 2);
        if (std::string(c.what) == "insert at 0") layer->DeleteItemNode(0), root()->Remove(spare.get());
        if (std::string(c.what) != "delete 3") { EXPECT_EQ(state(), before) << c.what; }
    }

    save_clean(layer.get());
    EXPECT_EQ(layer->MoveItemNode(4, 4), S_FALSE);
    EXPECT_FALSE(layer_dirty(layer.get()));
}

TEST_F(ItemRowsTest, RowsUsedOnlyByRoutedActivitiesHoldNoData)
{
    ComPtr<IUnknown> added;
    ASSERT_EQ(doc->InsertItemRec(nullptr, added.put()), S_OK);  // appended: row 8, empty
    auto layer = layer_at(doc.get(), 0);
    EXPECT_EQ(layer->IsExistData(8), S_FALSE);
    EXPECT_EQ(doc->IsExistData(added.get()), S_FALSE);
    ComPtr<IUnknown> acts;
    layer->get_Activities(acts.put());
    ComPtr<IDispatch> first;
    acts.query<IProjActs>()->Item(0, first.put());
    first.query<IProjAct>()->put_HeadingPosition(8);
    EXPECT_EQ(layer->IsExistData(8), S_FALSE);
    ComPtr<IUnknown> comment;
    ASSERT_EQ(layer_at(doc.get(), 1)->AddComment(1, 2, 8, comment.put()), S_OK);
    EXPECT_EQ(doc->IsExistData(added.get()), S_OK);
    EXPECT_EQ(doc->IsExistData(item_at(3).get()), S_OK);
}

TEST_F(ItemRowsTest, MovedRowsTakeTheirItemsAndReferencesAlong)
{
    // Print ranges name spans of rows: a move outside them leaves them as they are.
    add_range(0, 1);
    add_range(6, 7);
    struct Case {
        SHORT from, onto;
        std::vector<int> order;  // the items of the rows afterwards
    };
    for (const Case& c : {Case{2, 5, {0, 1, 3, 4, 5, 2, 6, 7}}, Case{5, 2, {0, 1, 5, 2, 3, 4, 6, 7}}}) {
        const std::string before = state();
        std::vector<std::string> expected;
        for (int i : c.order)
            expected.push_back("item " + std::to_string(i));
        auto moved = item_at(c.from), base = item_at(c.onto);
        EXPECT_EQ(doc->MoveItemRec(moved.get(), base.get()), S_OK);
        EXPECT_EQ(row_names(), expected) << c.from << " onto " << c.onto;
        EXPECT_EQ(disagreements(), std::vector<std::string>{}) << c.from << " onto " << c.onto;
        EXPECT_TRUE(dirty(doc.get()));
        // The opposite move gives the project back.
        EXPECT_EQ(doc->MoveItemRec(moved.get(), item_at(c.from).get()), S_OK);
        EXPECT_EQ(state(), before) << c.from << " onto " << c.onto;
    }
}

TEST_F(ItemRowsTest, MovesThatChangeNothingStillNotify)
{
    const std::string before = state();
    auto row = item_at(3);
    ComPtr<IRostel> stranger;
    CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, stranger.put_void());
    for (IUnknown* base : {row.get(), static_cast<IUnknown*>(nullptr), static_cast<IUnknown*>(stranger.get())}) {
        const int refreshes = plan()->layout_refreshes();
        EXPECT_EQ(doc->MoveItemRec(row.get(), base), S_OK);
        EXPECT_GT(plan()->layout_refreshes(), refreshes);
        EXPECT_EQ(state(), before);
    }
}

TEST_F(ItemRowsTest, InsertedRowsAreEmptyAndMoveHeaderAndFooter)
{
    // The base row has a height, texts and a font of its own: the new row takes none of them.
    auto* base_row = sheet().row(3);
    base_row->height = 4, base_row->texts = {u"a", u"b"};
    sheet_face()->put_ItemFont(3, make_font().get());
    sheet_face()->put_ItemFontColor(3, 0x0000FF);
    add_range(0, 3);
    struct Case {
        SHORT at, header, footer, header_after, footer_after;
    };
    for (const Case& c : {Case{0, 0, -1, 1, -1}, Case{3, -1, 3, -1, 3}, Case{3, -1, -1, -1, -1}, Case{3, 4, 5, 5, 6}}) {
        doc->put_PrintHeaderPosition(c.header);
        doc->put_PrintFooterPosition(c.footer);
        const std::string before = state();
        recorded();
        ComPtr<IUnknown> made;
        ASSERT_EQ(doc->InsertItemRec(item_at(c.at).get(), made.put()), S_OK) << c.at;
        EXPECT_TRUE(one_step(recorded())) << c.at;
        EXPECT_TRUE(platform::ComPtr<IUnknown>(made).get() == item_at(c.at).get()) << c.at;
        EXPECT_EQ(item_name(c.at), "") << c.at;
        const auto* row = sheet().row(c.at);
        EXPECT_EQ(row->height, 2);
        EXPECT_TRUE(row->texts.empty());
        EXPECT_FALSE(row->font);
        SHORT header = 0, footer = 0;
        doc->get_PrintHeaderPosition(&header), doc->get_PrintFooterPosition(&footer);
        EXPECT_EQ(header, c.header_after) << c.at;
        EXPECT_EQ(footer, c.footer_after) << c.at;
        EXPECT_EQ(disagreements(), std::vector<std::string>{}) << c.at;
        // Deleting the new row again gives the project back.
        EXPECT_EQ(doc->DeleteItemRec(made.get()), S_OK);
        EXPECT_EQ(state(), before) << c.at;
    }
}

TEST_F(ItemRowsTest, DuplicatedRowsCopyEverythingOfTheirRow)
{
    auto* source = sheet().row(3);
    source->height = 4, source->texts = {u"a", u"b"};
    sheet_face()->put_ItemFont(3, make_font().get());
    sheet_face()->put_ItemFontColor(3, 0x0000FF);
    const std::string before = state();
    ComPtr<IUnknown> made;
    ASSERT_EQ(doc->DuplicateItemRec(item_at(1).get(), item_at(3).get(), made.put()), S_OK);
    EXPECT_TRUE(one_step(recorded()));
    EXPECT_EQ(row_names(), (std::vector<std::string>{"item 0", "item 3", "item 1", "item 2", "item 3", "item 4",
                                                     "item 5", "item 6", "item 7"}));
    const auto* copy = sheet().row(1);
    EXPECT_EQ(copy->height, 4);
    EXPECT_EQ(copy->texts, (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_TRUE(copy->font);
    EXPECT_EQ(copy->font_color, 0x0000FFu);
    EXPECT_NE(copy->font.get(), sheet().row(4)->font.get());
    EXPECT_EQ(copy->copy_flags, 0);
    EXPECT_EQ(sheet().row(4)->copy_flags, 0);
    // The references of the rows below moved with them.
    EXPECT_EQ(rows_of(layer_at(doc.get(), 0).get(), "item 3"), (std::set<SHORT>{4}));
    EXPECT_EQ(doc->DeleteItemRec(made.get()), S_OK);
    EXPECT_EQ(state(), before);
}

TEST_F(ItemRowsTest, BlocksOfRowsGoAboveTheLowerRow)
{
    const std::string before = state();
    ASSERT_EQ(doc->_insertItemRecMulti(4, 2, 1), S_OK);
    EXPECT_EQ(row_names(), (std::vector<std::string>{"item 0", "item 1", "item 2", "item 3", "item 4", "item 2",
                                                     "item 3", "item 4", "item 5", "item 6", "item 7"}));
    for (int r : {2, 3, 4})
        EXPECT_EQ(rows_of(layer_at(doc.get(), 1).get(), "item " + std::to_string(r)), (std::set<SHORT>{SHORT(r + 3)}));
    EXPECT_EQ(disagreements(), std::vector<std::string>{});
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(doc->DeleteItemRec(item_at(2).get()), S_OK);
    EXPECT_EQ(state(), before);

    ASSERT_EQ(doc->_insertItemRecMulti(2, 4, 0), S_OK);
    EXPECT_EQ(row_names(), (std::vector<std::string>{"item 0", "item 1", "", "", "", "item 2", "item 3", "item 4",
                                                     "item 5", "item 6", "item 7"}));
    for (SHORT r : {2, 3, 4})
        EXPECT_EQ(sheet().row(r)->height, 2);
    EXPECT_EQ(disagreements(), std::vector<std::string>{});

    // A block reaching beyond the last row inserts nothing.
    const std::string now = state();
    EXPECT_EQ(doc->_insertItemRecMulti(3, 40, 1), S_OK);
    EXPECT_EQ(state(), now);
    EXPECT_EQ(doc->_insertItemRecMulti(-1, 2, 1), S_FALSE);
}

TEST_F(ItemRowsTest, RowLimitsAndRefusals)
{
    // The only row is never deleted; an item that is not a row is refused without a change.
    ComPtr<IRostel> stranger;
    CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, stranger.put_void());
    const std::string before = state();
    EXPECT_EQ(doc->DeleteItemRec(stranger.get()), E_INVALIDARG);
    EXPECT_EQ(state(), before);
    // An item that cannot be cloned: nothing is inserted, nothing renumbered.
    auto not_an_item = MemStream::make();
    ComPtr<IUnknown> made;
    EXPECT_EQ(doc->InsertItem(not_an_item.get(), made.put()), E_NOINTERFACE);
    EXPECT_EQ(doc->InsertItemRec(not_an_item.get(), made.put()), S_FALSE);
    EXPECT_EQ(doc->DuplicateItemRec(item_at(0).get(), not_an_item.get(), made.put()), S_FALSE);
    EXPECT_FALSE(made);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(recorded(), "+ - revoke commit + - revoke commit");  // both steps dropped

    make_rows(1);
    EXPECT_EQ(doc->DeleteItemRec(item_at(0).get()), S_FALSE);

    make_rows(16000);
    EXPECT_EQ(doc->InsertItemRec(item_at(0).get(), made.put()), S_FALSE);
    EXPECT_EQ(doc->DuplicateItemRec(item_at(0).get(), item_at(1).get(), made.put()), S_FALSE);
    EXPECT_EQ(doc->_insertItemRecMulti(0, 1, 0), S_OK);
    EXPECT_EQ(sheet().row_count(), 16002);
    while (sheet().items->size() < 32000)
        sheet().items->push_back(schedra::CreateItemRow());
    EXPECT_EQ(doc->_insertItemRecMulti(0, 0, 0), S_FALSE);

    sheet().items.reset();
    EXPECT_EQ(doc->InsertItemRec(nullptr, made.put()), E_FAIL);
    EXPECT_EQ(doc->DuplicateItemRec(nullptr, nullptr, made.put()), E_FAIL);
    EXPECT_EQ(doc->_insertItemRecMulti(0, 0, 0), E_FAIL);
    EXPECT_EQ(doc->DeleteItemRec(stranger.get()), S_FALSE);
}

TEST_F(ItemRowsTest, DeletingTheLastRowsPullsTheTopRowBack)
{
    sheet().screen.pt0.y = 7;
    ASSERT_EQ(doc->DeleteItemRec(item_at(7).get()), S_OK);
    LONG top = 0;
    sheet_face()->get_TopRow(0, &top);
    EXPECT_EQ(top, 6);  // seven rows of one unit: the last unit is 6
}

// The same project with the real undo engine, which takes its snapshots from the document's own
// JSON face: undoing a row operation gives the project back as it was.
class ItemRowsUndoTest : public ItemRowsFixture {
protected:
    void register_overrides() override
    {
        ComPtr<IClassFactory> real;
        ASSERT_EQ(CoGetClassObject(CLSID_QCmdProc, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, real.put_void()),
                  S_OK);
        ASSERT_EQ(CoRegisterClassObject(CLSID_QCmdProc, real.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &engine_cookie_),
                  S_OK);
    }
    // The project as the JSON form has it (lines, masters, terms and ranges filled in), so that a
    // project read back from a snapshot compares equal; then the first snapshot, as after
    // opening a project.
    void take_first_snapshot()
    {
        platform::Bstr json;
        ASSERT_EQ(doc.query<IQJson>()->GetJson(json.put()), S_OK);
        ASSERT_EQ(doc.query<IQJson>()->SetJson(json.get()), S_OK);
        engine = doc.query<IQCmdProc>();  // reading a project gives it a new undo engine
        ASSERT_TRUE(engine);
        engine->Commit();
    }
    void TearDown() override
    {
        engine = nullptr;
        ItemRowsFixture::TearDown();
        CoRevokeClassObject(engine_cookie_);
    }
    std::string project_json()
    {
        platform::Bstr json;
        EXPECT_EQ(doc.query<IQJson>()->GetJson(json.put()), S_OK);
        return text(json.get());
    }

    ComPtr<IQCmdProc> engine;
    DWORD engine_cookie_ = 0;
};

TEST_F(ItemRowsUndoTest, UndoGivesTheProjectBack)
{
    add_range(1, 6);
    doc->put_PrintHeaderPosition(0);
    doc->put_PrintFooterPosition(6);
    take_first_snapshot();
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"insert", [&] { ComPtr<IUnknown> made; doc->InsertItemRec(item_at(0).get(), made.put()); }},
        {"duplicate", [&] { ComPtr<IUnknown> made; doc->DuplicateItemRec(item_at(1).get(), item_at(3).get(), made.put()); }},
        {"block", [&] { doc->_insertItemRecMulti(4, 2, 1); }},
        // A move and a deletion raise no step of their own: the caller's step holds them.
        {"move", [&] { engine->SetSemapho(1); doc->MoveItemRec(item_at(2).get(), item_at(5).get()); engine->SetSemapho(0); engine->Commit(); }},
        {"delete", [&] { engine->SetSemapho(1); doc->DeleteItemRec(item_at(7).get()); engine->SetSemapho(0); engine->Commit(); }},
    };
    for (const auto& c : cases) {
        const std::string before = project_json();
        c.edit();
        EXPECT_NE(project_json(), before) << c.what;
        LONG can = 0;
        engine->CanUndo(&can);
        ASSERT_TRUE(can) << c.what;
        ASSERT_EQ(engine->Undo(), S_OK) << c.what;
        const std::string after = project_json();
        EXPECT_EQ(after, before) << c.what;
        EXPECT_EQ(disagreements(), std::vector<std::string>{}) << c.what;
    }
}

}  // namespace
}  // namespace schedra_test
