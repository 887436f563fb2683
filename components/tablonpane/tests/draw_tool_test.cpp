// Mouse editing of the form view, driven by scripted input on the control's window: creating
// with a drawing tool, selecting by click, Shift-click and band, moving several objects as one
// action, copying by Ctrl-drag, the context menu and the failure of an embedded object.
#include <common/testing/face_stubs.h>
#include <platform/com/object.h>
#include <platform/com/runtime.h>
#include <platform/gdi/devices.h>

#include <algorithm>
#include <string>
#include <vector>

#include <platform/gdi/devices.h>

#include "counting_engine.h"
#include "draw_tool.h"
#include "view_fixture.h"

using platform::ComPtr;
using tablon_test::rect_text;

namespace {

// A host that hides the fields listed in `hidden` and answers nothing else.
class HidingHost final : public platform::ComObject<HidingHost, face_stubs::TablonSysObjStub> {
public:
    HRESULT STDMETHODCALLTYPE DrawSystem(SHORT, HDC, RECT*, SHORT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UpdateSystem(SHORT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetGraphelUnknown(IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetSysVisible(SHORT n, LONG* p) override
    {
        *p = std::find(hidden.begin(), hidden.end(), n) == hidden.end() ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NotifyChanged() override { return S_OK; }

    std::vector<SHORT> hidden;
};

class DrawToolTest : public tablon_test::ViewFixture {
protected:
    std::u16string undo_text() const
    {
        BSTR text = nullptr;
        view_->GetUndoMenuText(&text);
        std::u16string out = text ? std::u16string(text) : std::u16string();
        SysFreeString(text);
        return out;
    }
    IUnknown* selection(SHORT i) const
    {
        IUnknown* unk = nullptr;
        view_->Selections(i, &unk);
        return unk;
    }
    bool is_selected(IQDrawObj* obj) const
    {
        for (SHORT i = 0; i < selected(); ++i) {
            ComPtr<IQDrawObj> d;
            if (IUnknown* s = selection(i); s && SUCCEEDED(s->QueryInterface(IID_IQDrawObj, d.put_void())) &&
                                            d.get() == obj)
                return true;
        }
        return false;
    }
    SHORT index_of(IQDrawObj* obj) const
    {
        SHORT index = -1;
        form_->GetIndex(obj, &index);
        return index;
    }
    // The centre of an object's rectangle in pixels.
    POINT centre(IQDrawObj* obj) const
    {
        const RECT r = position(obj);
        return device(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    ComPtr<IQDrawObj> last_object() const
    {
        SHORT n = count();
        IUnknown* unk = nullptr;
        ComPtr<IEnumVARIANT> all;
        form_->QueryInterface(IID_IEnumVARIANT, all.put_void());
        ComPtr<IQDrawObj> last;
        all->Reset();
        for (SHORT i = 0; i < n; ++i) {
            VARIANT v;
            VariantInit(&v);
            ULONG got = 0;
            if (all->Next(1, &v, &got) != S_OK) break;
            unk = v.punkVal;
        }
        if (unk) unk->QueryInterface(IID_IQDrawObj, last.put_void());
        return last;
    }
};

TEST_F(DrawToolTest, AToolClickCreatesNothingAndADragCreatesOneObjectInWholeMillimetres)
{
    view_->put_Tool(4);
    play("click left " + at(device(POINT{1000, 1000})));
    EXPECT_EQ(count(), 0);
    SHORT tool = -1;
    view_->get_Tool(&tool);
    EXPECT_EQ(tool, 0);

    // A rectangle drawn from its bottom right to its top left comes out normalised.
    view_->put_Tool(4);
    play("drag left " + at(device(POINT{1400, 1200})) + " to " + at(device(POINT{1000, 900})) + " steps 4");
    ASSERT_EQ(count(), 1);
    view_->get_Tool(&tool);
    EXPECT_EQ(tool, 0);
    const auto box = last_object();
    const RECT r = position(box.get());
    EXPECT_LT(r.left, r.right);
    EXPECT_LT(r.top, r.bottom);
    for (LONG v : {r.left, r.top, r.right, r.bottom})
        EXPECT_EQ(v % 10, 0) << rect_text(r);
    EXPECT_NEAR(r.left, 1000, 30);
    EXPECT_NEAR(r.bottom, 1200, 30);
    EXPECT_TRUE(is_selected(box.get()));
    EXPECT_NE(undo_text().find(u"書式要素の作成/追加"), std::u16string::npos);
    view_->Undo();
    EXPECT_EQ(count(), 0);

    // A line keeps the direction it was drawn in.
    view_->put_Tool(3);
    play("drag left " + at(device(POINT{1400, 1200})) + " to " + at(device(POINT{1000, 900})) + " steps 4");
    ASSERT_EQ(count(), 1);
    const RECT line = position(last_object().get());
    EXPECT_GT(line.left, line.right) << rect_text(line);
    EXPECT_GT(line.top, line.bottom) << rect_text(line);
}

TEST_F(DrawToolTest, ShiftClickAddsAndRemovesAndABandTouchingAnObjectSelectsIt)
{
    const auto a = add_object(4, RECT{500, 500, 800, 700});
    const auto b = add_object(6, RECT{1200, 500, 1500, 700});
    play("click left " + at(centre(a.get())));
    EXPECT_EQ(selected(), 1);
    EXPECT_TRUE(is_selected(a.get()));
    play("hold shift\nclick left " + at(centre(b.get())) + "\nfree");
    EXPECT_EQ(selected(), 2);
    play("hold shift\nclick left " + at(centre(b.get())) + "\nfree");
    EXPECT_EQ(selected(), 1);
    EXPECT_TRUE(is_selected(a.get()));

    // A click on empty paper clears; a band over a corner of b only selects b.
    play("click left " + at(device(POINT{2500, 1800})));
    EXPECT_EQ(selected(), 0);
    play("drag left " + at(device(POINT{1700, 900})) + " to " + at(device(POINT{1450, 650})) + " steps 4");
    EXPECT_EQ(selected(), 1);
    EXPECT_TRUE(is_selected(b.get()));
}

// A band over a system text whose field the host hides passes it by, as the paper does; a shown
// system text and a plain box under the same band are selected.
TEST_F(DrawToolTest, ABandPassesBySystemObjectsTheirHostHides)
{
    auto host = HidingHost::make();
    host->hidden = {7};
    form_->SetQSysUnknown(static_cast<IQSysObj*>(host.get()));
    const auto system_text = [&](SHORT field, RECT r) {
        auto obj = add_object(8, r);
        obj->put_System(1);
        obj->put_SysID(field);
        return obj;
    };
    const auto hidden = system_text(7, RECT{500, 500, 800, 700});
    const auto shown = system_text(2, RECT{1000, 500, 1300, 700});
    const auto box = add_object(4, RECT{500, 900, 800, 1100});
    play("drag left " + at(device(POINT{400, 400})) + " to " + at(device(POINT{1400, 1200})) + " steps 4");
    EXPECT_EQ(selected(), 2);
    EXPECT_FALSE(is_selected(hidden.get()));
    EXPECT_TRUE(is_selected(shown.get()));
    EXPECT_TRUE(is_selected(box.get()));

    // Shown again, the same band takes it too.
    host->hidden.clear();
    play("drag left " + at(device(POINT{400, 400})) + " to " + at(device(POINT{1400, 1200})) + " steps 4");
    EXPECT_EQ(selected(), 3);
    form_->SetQSysUnknown(nullptr);
}

// With the cursor position on, the tip keeps following the mouse through a drag: a band, a
// rectangle and a line drawn with their tools each leave the tip's text at the last point. The
// tip goes when the drag ends: the pointer may leave the window then, where no move hides it.
TEST_F(DrawToolTest, TheCursorTipFollowsTheMouseThroughADragAndGoesAtItsEnd)
{
    ASSERT_EQ(view_->put_CursorPosition(1), S_OK);
    const POINT from = device(POINT{600, 600}), to = device(POINT{1500, 1300});
    const auto tip_at = [&](POINT p) {
        SendMessage(window(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        return impl_->cursor_tip_text();
    };
    const std::u16string at_start = tip_at(from), at_end = tip_at(to);
    ASSERT_NE(at_start, at_end);
    for (SHORT tool : {0, 4, 3}) {
        tip_at(from);
        view_->put_Tool(tool);
        play("drag left " + at(from) + " to " + at(to) + " steps 6");
        EXPECT_FALSE(impl_->cursor_tip_shown()) << tool;
        EXPECT_EQ(impl_->cursor_tip_text(), at_end) << tool;
    }
    EXPECT_EQ(count(), 2);
}

TEST_F(DrawToolTest, DraggingOneOfThreeSelectedMovesAllAsOneActionKeepingTheirOrder)
{
    const auto a = add_object(4, RECT{500, 500, 800, 700});
    const auto b = add_object(6, RECT{1200, 500, 1500, 700});
    const auto c = add_object(4, RECT{500, 1000, 800, 1200});
    view_->ClearCommands();
    view_->SelectAll();
    ASSERT_EQ(selected(), 3);
    const RECT before[3] = {position(a.get()), position(b.get()), position(c.get())};
    const POINT from = centre(b.get());
    play("drag left " + at(from) + " to " + at(POINT{from.x + 60, from.y + 30}) + " steps 5");
    const RECT after[3] = {position(a.get()), position(b.get()), position(c.get())};
    const LONG dx = after[0].left - before[0].left, dy = after[0].top - before[0].top;
    EXPECT_GT(dx, 100);
    EXPECT_GT(dy, 50);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(after[i].left - before[i].left, dx) << i;
        EXPECT_EQ(after[i].bottom - before[i].bottom, dy) << i;
    }
    EXPECT_EQ(index_of(a.get()), 0);
    EXPECT_EQ(index_of(b.get()), 1);
    EXPECT_EQ(index_of(c.get()), 2);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(selected(), 3);
    EXPECT_NE(undo_text().find(u"書式要素の移動/変更"), std::u16string::npos);
    view_->Undo();
    EXPECT_EQ(rect_text(position(a.get())), rect_text(before[0]));
    EXPECT_EQ(rect_text(position(b.get())), rect_text(before[1]));
    EXPECT_EQ(rect_text(position(c.get())), rect_text(before[2]));
    LONG more = 1;
    view_->get_CanUndo(&more);
    EXPECT_EQ(more, 0);
}

// A click that leaves the selection and the form as they were records no step, so that the next
// undo takes back the last real change; one that changes the selection is a step of its own.
TEST_F(DrawToolTest, AClickThatChangesNothingRecordsNoStep)
{
    const auto a = add_object(4, RECT{500, 500, 800, 700});
    const auto b = add_object(6, RECT{1200, 500, 1500, 700});
    const std::string blank = at(device(POINT{2500, 1800}));
    struct Case {
        const char* what;
        std::vector<IQDrawObj*> selected_before;
        std::string click;
        bool recorded;
        SHORT selected_after;
    };
    const Case cases[] = {
        {"blank paper, nothing selected", {}, "click left " + blank, false, 0},
        {"the only selected object", {a.get()}, "click left " + at(centre(a.get())), false, 1},
        {"blank paper clears a selection", {a.get()}, "click left " + blank, true, 0},
        {"another object", {a.get()}, "click left " + at(centre(b.get())), true, 1},
        {"a tool clicked on blank paper", {}, "tool", false, 0},
    };
    for (const Case& c : cases) {
        // Each selection made beforehand is a step of its own.
        view_->ClearCommands();
        for (IQDrawObj* o : c.selected_before)
            play("hold shift\nclick left " + at(centre(o)) + "\nfree");
        ASSERT_EQ(selected(), static_cast<SHORT>(c.selected_before.size())) << c.what;
        if (c.click == "tool") {
            view_->put_Tool(4);
            play("click left " + blank);
        } else {
            play(c.click);
        }
        EXPECT_EQ(selected(), c.selected_after) << c.what;
        EXPECT_EQ(count(), 2) << c.what;
        // One undo takes back the click's step, or else the last selection made before it.
        LONG can = 0;
        view_->get_CanUndo(&can);
        EXPECT_EQ(can != 0, c.recorded || !c.selected_before.empty()) << c.what;
        if (!can) continue;
        view_->Undo();
        const std::size_t back = c.selected_before.size() - (c.recorded ? 0 : 1);
        EXPECT_EQ(selected(), static_cast<SHORT>(back)) << c.what;
        for (std::size_t i = 0; i < back; ++i)
            EXPECT_TRUE(is_selected(c.selected_before[i])) << c.what;
    }

    // Under the host's engine no click that only selects asks for a snapshot: the snapshot holds
    // no selection, so its undo would take nothing back and swallow the undo of the last change.
    // Moving an object asks for one.
    auto host = tablonpane_test::Engine::make();
    host->form = form_.query<IUnknown>();
    ASSERT_EQ(view_->Attach(static_cast<IQCmdProc*>(host.get())), S_OK);
    for (const std::string& click : {blank, at(centre(a.get())), at(centre(b.get())), blank})
        play("click left " + click);
    EXPECT_EQ(host->full_commits, 0);
    const POINT from = centre(a.get());
    play("drag left " + at(from) + " to " + at(POINT{from.x + 40, from.y}) + " steps 4");
    EXPECT_EQ(host->full_commits, 1);
}

TEST_F(DrawToolTest, CtrlDragPlacesACopyThatOneUndoRemoves)
{
    const auto a = add_object(4, RECT{500, 500, 800, 700});
    view_->ClearCommands();
    const RECT before = position(a.get());
    const POINT from = centre(a.get());
    play("hold ctrl\ndrag left " + at(from) + " to " + at(POINT{from.x + 80, from.y}) + " steps 4\nfree");
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(rect_text(position(a.get())), rect_text(before));
    const auto copy = last_object();
    EXPECT_NE(copy.get(), a.get());
    EXPECT_GT(position(copy.get()).left, before.left + 200);
    EXPECT_EQ(selected(), 1);
    EXPECT_TRUE(is_selected(copy.get()));
    view_->Undo();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(rect_text(position(a.get())), rect_text(before));
}

TEST_F(DrawToolTest, ASelectedObjectShowsItsTrackerInThePaint)
{
    const auto a = add_object(4, RECT{500, 500, 800, 700});
    const auto painted = [this] {
        HDC dc = platform::CreateRecordingDC(1000, 500);
        ComPtr<IViewObjectEx> viewer;
        view_->QueryInterface(IID_IViewObjectEx, viewer.put_void());
        const RECTL bounds{0, 0, 1000, 500};
        viewer->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
        std::string calls = platform::GetRecordedCalls(dc);
        DeleteDC(dc);
        return calls;
    };
    const auto count_of = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    const std::string plain = painted();
    play("click left " + at(centre(a.get())));
    ASSERT_EQ(selected(), 1);
    const std::string marked = painted();
    // Eight handles and the hatched border's four bands.
    EXPECT_EQ(count_of(marked, "FillRect(") - count_of(plain, "FillRect("), 8);
    EXPECT_EQ(count_of(marked, "PatBlt(") - count_of(plain, "PatBlt("), 4);
}

TEST_F(DrawToolTest, TheContextMenuShowsOnAnObjectOnlyAndSelectsIt)
{
    const auto a = add_object(4, RECT{500, 500, 800, 700});
    play("click left " + at(centre(a.get())));
    ASSERT_EQ(selected(), 1);
    play("click right " + at(device(POINT{2500, 1800})));
    EXPECT_TRUE(ui_->menus.empty());
    EXPECT_EQ(selected(), 1);

    play("click left " + at(device(POINT{2500, 1800})));
    ASSERT_EQ(selected(), 0);
    ui_->menu_choices.push_back(0);
    tablonpane::CDrawTool(*impl_).OnRButtonDown(0, centre(a.get()));
    ASSERT_EQ(ui_->menus.size(), 1u);
    EXPECT_EQ(selected(), 1);
    bool has_copy = false;
    for (const auto& text : ui_->menus[0])
        has_copy = has_copy || text.find(u"コピー") != std::u16string::npos;
    EXPECT_TRUE(has_copy);
}

TEST_F(DrawToolTest, AnEmbeddedObjectThatCannotBeMadeLeavesNothingAndSaysSo)
{
    view_->ClearCommands();
    view_->put_Tool(10);
    play("drag left " + at(device(POINT{1000, 900})) + " to " + at(device(POINT{1400, 1200})) + " steps 4");
    EXPECT_EQ(count(), 0);
    ASSERT_FALSE(ui_->boxes.empty());
    EXPECT_EQ(ui_->boxes.back().text, u"オブジェクトの作成に失敗しました");
    LONG can = 1;
    view_->get_CanUndo(&can);
    EXPECT_EQ(can, 0);
}

}  // namespace
