#pragma once
// A view on a real project with the network edits themselves answering (no stand-in): a new
// project of ten item rows of two units, columns and units of 20 pixels right of x 200, the real
// undo engine (its first snapshot taken, as after opening a project), the messages
// to the host and the other views' notices recorded.
#include <platform/ui/window.h>

#include <QTimer>

#include <functional>
#include <chronoruler/iqtimescale.h>
#include <common/json_face.h>
#include <revertix/revertix.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>

#include "view_fixture.h"

namespace arrowpane_test {

class NetEditsFixture : public ViewFixture {
protected:
    static constexpr DATE kFirstDay = 45383.0;  // 1 April 2024
    static constexpr int kItemRows = 10;

    void SetUp() override
    {
        ViewFixture::SetUp();
        // The real undo engine in place of the recording one.
        CoRevokeClassObject(cookies_.front());
        cookies_.erase(cookies_.begin());
        pane_->set_proc([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m >= arrowpane::PVN_NETWORK_CLICK && m <= arrowpane::PVN_SHOW_PROPERTIES) {
                posted.push_back(m);
                return 0;
            }
            return DefWindowProc(h, m, w, l);
        });
        // A new project as the program makes one: from the system's defaults, with one layer.
        ComPtr<IUnknown> system;
        ASSERT_EQ(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, system.put_void()),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc_.put_void()), S_OK);
        ASSERT_EQ(doc_->InitOption(system.get()), S_OK);
        docs_.push_back(doc_);
        // A term of 100 days from 1 April 2024, holidays shown, so that columns have dates.
        ComPtr<IUnknown> scale_unknown;
        doc_->get_TimeScale(scale_unknown.put());
        auto scale = scale_unknown.query<IQTimeScale>();
        ASSERT_TRUE(scale);
        scale->put_StartDate(kFirstDay);
        scale->put_Units(100);
        ASSERT_EQ(scale->CreateFromDays(kFirstDay, 100, nullptr, nullptr, 0, 1), S_OK);
        // Ten item rows of two units, and the figures of the view's sheet.
        // The new project brings its blank rows already; the rest are inserted.
        SHORT made = 0;
        doc_.query<IQSheetDC>()->get_ItemCount(&made);
        ASSERT_LE(made, kItemRows);
        for (int i = made; i < kItemRows; ++i) {
            ComPtr<IUnknown> row;
            ASSERT_EQ(doc_->InsertItemRec(nullptr, row.put()), S_OK);
        }
        // The figures below were taken with the item area closed; a new project opens it.
        doc_->put_IsItemExpand(0);
        match_document_sheet(doc_.get(), 40);
        doc_->_updateXDC();
        // The project as its JSON form has it, so that a project read back compares equal.
        platform::Bstr json;
        ASSERT_EQ(doc_.query<IQJson>()->GetJson(json.put()), S_OK);
        ASSERT_EQ(doc_.query<IQJson>()->SetJson(json.get()), S_OK);
        engine_ = doc_.query<IQCmdProc>();
        ASSERT_TRUE(engine_);
        engine_->Commit();  // the first snapshot, as after opening a project
        layer_ = layer_of_document();
        ASSERT_TRUE(layer_);
        ForwardingDocument& shown = attachable(doc_.get());
        view_ = host();
        ASSERT_EQ(view_->Attach(&shown), S_OK);
        steps.clear();
        v_ = impl(view_.get());
        v_->UpdateLayout();
        others_ = listen(doc_.get());
        // A first paint fills what the document fills lazily (the item rows' texts), so that a
        // project taken before an edit compares with one taken after it.
        RedrawWindow(v_->control_window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        platform::ui::pump_messages();
        engine_->Commit();  // the project as the view was given it (attaching fills its lines)
    }
    void TearDown() override
    {
        if (view_) view_->Detach();
        ViewFixture::TearDown();
    }

    ComPtr<IProjLayer> layer_of_document()
    {
        ComPtr<IUnknown> current;
        doc_->get_CurrentLayer(current.put());
        return current.query<IProjLayer>();
    }
    std::string project_json()
    {
        platform::Bstr json;
        EXPECT_EQ(doc_.query<IQJson>()->GetJson(json.put()), S_OK);
        const std::u16string text = json.get() ? std::u16string(json.get()) : std::u16string();
        return std::string(text.begin(), text.end());
    }
    // Whether the project is the one given (where it differs, an excerpt).
    ::testing::AssertionResult same_project(const std::string& before)
    {
        const std::string after = project_json();
        if (after == before) return ::testing::AssertionSuccess();
        std::size_t at = 0;
        while (at < after.size() && at < before.size() && after[at] == before[at])
            ++at;
        const std::size_t from = at > 80 ? at - 80 : 0;
        return ::testing::AssertionFailure() << "the project differs at " << at << ": " << before.substr(from, 160)
                                             << "\n -- \n"
                                             << after.substr(from, 160);
    }
    // Undoes the last step and answers whether the project is the one given. The host drops the
    // view's selection before an undo rebuilds the project's objects, and so does this.
    ::testing::AssertionResult undone_to(const std::string& before)
    {
        LONG can = 0;
        engine_->CanUndo(&can);
        if (!can) return ::testing::AssertionFailure() << "no step to undo";
        v_->ResetSelection();
        if (FAILED(engine_->Undo())) return ::testing::AssertionFailure() << "undo failed";
        layer_ = layer_of_document();
        return same_project(before);
    }
    // The pixel point of a sheet cell: the column's left edge, the row's first unit line.
    POINT cell(LONG column, LONG row, LONG slot = 1)
    {
        POINT pt{};
        doc_.query<IQSheetDC>()->SHtoLP(column, 0, row, slot, &pt.x, &pt.y, 0);
        return pt;
    }
    // The number of steps that can be undone (the history walked back and forth again).
    int undo_steps()
    {
        v_->ResetSelection();
        int n = 0;
        for (LONG can = 1; engine_->CanUndo(&can), can && n < 100; ++n)
            engine_->Undo();
        for (int i = 0; i < n; ++i)
            engine_->Redo();
        layer_ = layer_of_document();
        return n;
    }
    ComPtr<IProjNode> node_at(POINT pt)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer_->AddNode(pt.x, pt.y, 0, made.put()), S_OK);
        layer_->put_CurrentNode(nullptr);
        engine_->Commit();
        return made.query<IProjNode>();
    }
    void click(POINT pt, UINT keys = 0)
    {
        SendMessage(v_->control_window(), WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(pt.x, pt.y));
        platform::ui::pump_messages();
    }
    void mode(SHORT m) { ASSERT_EQ(view_->put_InputMode(m), S_OK); }
    template <typename Collection> int count_of(HRESULT (STDMETHODCALLTYPE IProjLayer::*get)(IUnknown**))
    {
        ComPtr<IUnknown> list;
        (layer_.get()->*get)(list.put());
        SHORT n = 0;
        if (auto c = list.query<Collection>()) c->get_Count(&n);
        return n;
    }
    int nodes() { return count_of<IProjNodes>(&IProjLayer::get_Nodes); }
    int acts() { return count_of<IProjActs>(&IProjLayer::get_Activities); }
    ComPtr<IUnknown> current(int kind)
    {
        ComPtr<IUnknown> object;
        if (kind == 0) layer_->get_CurrentNode(object.put());
        if (kind == 1) layer_->get_CurrentActivity(object.put());
        if (kind == 2) layer_->get_CurrentComment(object.put());
        return object;
    }
    static IUnknown* id_of(IUnknown* o) { return o ? ComPtr<IUnknown>(o).query<IUnknown>().get() : nullptr; }
    // The name box while it runs: `step` gets its edit field, once the box is open.
    void when_name_box(std::function<void(HWND box, HWND edit)> step)
    {
        auto* poll = new QTimer();
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, step = std::move(step)] {
            HWND box = GetDlgItem(v_->control_window(), 103);
            if (!box) return;
            poll->stop();
            poll->deleteLater();
            step(box, reinterpret_cast<HWND>(SendMessage(box, CBEM_GETEDITCONTROL)));
        });
        poll->start();
    }
    // Ends the name box as the keys would.
    static void press_key(HWND edit, UINT vk) { PostMessage(edit, WM_KEYDOWN, vk, 0); }

    ComPtr<IQCmdProc> engine_;
    ComPtr<IProjLayer> layer_;
    ComPtr<IProjView> view_;
    arrowpane::CProjView* v_ = nullptr;
    ComPtr<RecordingSink> others_;
    std::vector<UINT> posted;
};

}  // namespace arrowpane_test
