// Attaching a graph to a project: the answers for bad documents, the same document twice, the
// project's change notices and the advise sink.
#include <platform/com/ole_embed.h>
#include <schedra/iqsheetdc.h>

#include "test_util.h"

namespace graphel_test {
namespace {

// An object that is no project.
class Stranger final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid != IID_IUnknown) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = this;
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG Release() override { return static_cast<ULONG>(--refs); }
    int refs = 1;
};

// The project without its connection points.
class NoConnectionPoints final : public IUnknown {
public:
    explicit NoConnectionPoints(IUnknown* real) : inner(real) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            return S_OK;
        }
        if (riid == IID_IConnectionPointContainer) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return inner->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    IUnknown* inner;
};

class GraphAttachTest : public ProjectTest {
protected:
    // The count the graph gathered (one per activity and slot); a rebuild picks up activities
    // added since.
    static LONG total(IQGraph* g) { return impl(g)->layers().empty() ? -1 : impl(g)->layers().front()->UnitTotal; }
};

TEST_F(GraphAttachTest, BadDocumentsLeaveTheGraphDetached)
{
    auto g = attached_graph();
    ComPtr<IUnknown> document;
    EXPECT_EQ(g->Attach(nullptr), E_INVALIDARG);
    EXPECT_EQ(g->get_Document(document.put()), S_FALSE);
    Stranger stranger;
    EXPECT_EQ(g->Attach(&stranger), E_NOINTERFACE);
    EXPECT_TRUE(impl(g.get())->layers().empty());
    // Refused and not held: the graph outlives the stranger, and letting go of the graph
    // touches nothing of it.
    EXPECT_EQ(stranger.refs, 1);
    EXPECT_EQ(g->get_Document(document.put()), S_FALSE);
}

TEST_F(GraphAttachTest, WithoutConnectionPointsTheGraphAttachesAndAnswersTheFailure)
{
    add_act(layer_.get(), 0, 3, 3);
    NoConnectionPoints document(shown());
    auto g = graph();
    EXPECT_EQ(g->Attach(&document), E_NOINTERFACE);
    ComPtr<IUnknown> held;
    EXPECT_EQ(g->get_Document(held.put()), S_OK);
    EXPECT_GT(total(g.get()), 0);
    g->Detach();  // before the wrapper goes
}

TEST_F(GraphAttachTest, InitWithoutASiteFailsAndStaysDetached)
{
    auto g = graph();
    EXPECT_TRUE(FAILED(g->Init()));
    ComPtr<IUnknown> held;
    EXPECT_EQ(g->get_Document(held.put()), S_FALSE);
}

TEST_F(GraphAttachTest, TheSameDocumentTwiceIsNotPreparedAgain)
{
    add_act(layer_.get(), 0, 3, 3);
    auto g = attached_graph();
    const LONG before = total(g.get());
    ASSERT_GT(before, 0);
    add_act(layer_.get(), 5, 8, 3);
    EXPECT_EQ(g->Attach(shown()), S_OK);
    EXPECT_EQ(total(g.get()), before);
}

TEST_F(GraphAttachTest, NoticesWhileHiddenOnlyRebuildOrDetach)
{
    add_act(layer_.get(), 0, 3, 3);
    auto g = attached_graph();
    const LONG before = total(g.get());
    add_act(layer_.get(), 5, 8, 3);
    for (DISPID id : {-3, -4, 7}) {
        EXPECT_EQ(impl(g.get())->OnChanged(id), S_OK);
        EXPECT_EQ(total(g.get()), before) << id;  // hidden: nothing done
    }
    impl(g.get())->OnChanged(-11);
    EXPECT_GT(total(g.get()), before);
    impl(g.get())->OnChanged(-2);
    ComPtr<IUnknown> document;
    EXPECT_EQ(g->get_Document(document.put()), S_FALSE);
}

TEST_F(GraphAttachTest, TheAdviseSinkRebuildsOnDataAndRereadsTheViewsColumn)
{
    add_act(layer_.get(), 0, 3, 3);
    auto g = attached_graph();
    auto sink = g.query<IAdviseSink>();
    ASSERT_TRUE(sink);
    const LONG before = total(g.get());
    add_act(layer_.get(), 5, 8, 3);
    sink->OnDataChange(nullptr, nullptr);
    EXPECT_GT(total(g.get()), before);
    doc_.query<IQSheetDC>()->put_LeftColumn(0, 5);
    LONG left = 0;
    doc_.query<IQSheetDC>()->get_LeftColumn(0, &left);
    sink->OnViewChange(1, -1);
    EXPECT_EQ(impl(g.get())->left_column(), left);
}

}  // namespace
}  // namespace graphel_test
