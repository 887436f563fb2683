#pragma once
// A view on a real project whose current layer the test fills with nodes, activities and
// comments, selects them by hand and watches the undo steps, the notices to the other views and
// the messages to the host window.
#include <platform/storage/ole_persist.h>
#include <platform/ui/clipboard.h>

#include <optional>

#include <chronoruler/iqtimescale.h>
#include <penline/iqline2.h>
#include <penline/iqrect2.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>

#include "view_fixture.h"

namespace arrowpane_test {

class SelectionFixture : public ViewFixture {
protected:
    // Whether the document gets the activity font the objects fall back on.
    virtual bool gives_activity_font() const { return true; }
    void SetUp() override
    {
        ViewFixture::SetUp();
        pane_->set_proc([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m >= arrowpane::PVN_NETWORK_CLICK && m <= arrowpane::PVN_SHOW_PROPERTIES) {
                posted.emplace_back(m, static_cast<int>(w));
                return 0;
            }
            return DefWindowProc(h, m, w, l);
        });
        view_ = view_on_sheet(network_sheet(40, 20), std::vector<SHORT>(20, 1));
        layer_ = current_layer(doc_.get());
        ASSERT_TRUE(layer_);
        match_document_sheet(doc_.get(), 40);
        // The font the objects fall back on (a document made without a system object has none).
        FONTDESC desc{};
        desc.cbSizeofstruct = sizeof desc;
        platform::Bstr face(u"Mincho");
        desc.lpstrName = face.get();
        desc.cySize.int64 = 100000;
        desc.sWeight = 400;
        ComPtr<IFontDisp> font;
        ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
        if (gives_activity_font()) doc_->put_ActivityFont(font.get());
        v_ = impl(view_.get());
        v_->UpdateLayout();
        // A term, so that nodes stand on the columns they are made at.
        ASSERT_EQ(doc_.query<IQTimeScale>()->CreateFromDays(46113.0, 100, nullptr, nullptr, 0, 1), S_OK);
        // A small network: nodes a, b, c with activities a->b and b->c, and one comment.
        a_ = node_at(300, 90);
        b_ = node_at(400, 90);
        c_ = node_at(500, 130);
        ab_ = act_between(a_.get(), b_.get());
        bc_ = act_between(b_.get(), c_.get());
        note_ = comment_at(4, 8, 5);
        others_ = listen(doc_.get());
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
        reset();
    }
    void TearDown() override
    {
        a_ = b_ = c_ = nullptr;
        ab_ = bc_ = nullptr;
        note_ = nullptr;
        layer_ = nullptr;
        view_->Detach();
        ViewFixture::TearDown();
    }
    void reset()
    {
        steps.clear();
        posted.clear();
        others_->codes.clear();
        platform::ui::pump_messages();
        posted.clear();
    }

    ComPtr<IProjNode> node_at(LONG x, LONG y, IProjLayer* layer = nullptr)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ((layer ? layer : layer_.get())->AddNode(x, y, 0, made.put()), S_OK);
        steps.clear();
        return made.query<IProjNode>();
    }
    ComPtr<IProjAct> act_between(IProjNode* a, IProjNode* b, IProjLayer* layer = nullptr)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ((layer ? layer : layer_.get())->AddAct(a, b, made.put()), S_OK);
        steps.clear();
        return made.query<IProjAct>();
    }
    ComPtr<IProjComment> comment_at(LONG first, LONG last, SHORT row)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer_->AddComment(first, last, row, made.put()), S_OK);
        steps.clear();
        return made.query<IProjComment>();
    }
    // Adds objects to the view's selection, in order.
    void select(std::initializer_list<IUnknown*> objects)
    {
        for (IUnknown* object : objects)
            v_->SelectOne(MK_CONTROL, object);
    }
    static IUnknown* id(IUnknown* object) { return ComPtr<IUnknown>(object).query<IUnknown>().get(); }

    // The number of nodes, activities and comments of a layer.
    struct Counts {
        SHORT nodes = 0, acts = 0, comments = 0;
        bool operator==(const Counts&) const = default;
    };
    static Counts counts_of(IProjLayer* layer)
    {
        Counts c;
        ComPtr<IUnknown> nodes, acts, comments;
        layer->get_Nodes(nodes.put());
        layer->get_Activities(acts.put());
        layer->get_Comments(comments.put());
        nodes.query<IProjNodes>()->get_Count(&c.nodes);
        acts.query<IProjActs>()->get_Count(&c.acts);
        comments.query<IProjComments>()->get_Count(&c.comments);
        return c;
    }
    // What the clipboard holds under the suite's layer format, read as a layer (none: empty).
    static std::optional<Counts> clipboard_layer()
    {
        const UINT format = RegisterClipboardFormat(u"VeltaX64.Document.1");
        ComPtr<IDataObject> board;
        if (FAILED(OleGetClipboard(board.put())) || !board) return std::nullopt;
        FORMATETC f{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
        STGMEDIUM m{};
        if (FAILED(board->GetData(&f, &m))) return std::nullopt;
        ComPtr<IProjLayer> loaded;
        const HRESULT hr = OleLoad(m.pstg, IID_IProjLayer, nullptr, loaded.put_void());
        ReleaseStgMedium(&m);
        if (FAILED(hr)) return std::nullopt;
        const Counts c = counts_of(loaded.get());
        loaded->Init(1);
        return c;
    }

    ComPtr<IProjLayer> layer_;
    ComPtr<IProjNode> a_, b_, c_;
    ComPtr<IProjAct> ab_, bc_;
    ComPtr<IProjComment> note_;
    ComPtr<IProjView> view_;
    arrowpane::CProjView* v_ = nullptr;
    ComPtr<RecordingSink> others_;
    std::vector<std::pair<UINT, int>> posted;
};

}  // namespace arrowpane_test
