// The view control object on real project documents: attaching and detaching, the change
// notices, its members and its own answers to the control plumbing.
#include <common/testing/mem_stream.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>

#include <algorithm>
#include <chronoruler/iqtimescale.h>
#include <cmath>
#include <penline/iqline2.h>
#include <penline/iqrect2.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <shellmate/shel_helper_stub.h>

#include "view_fixture.h"

namespace arrowpane_test {
namespace {

// The interfaces a view takes from its document. The tests use the list to filter requests and to
// count references; the order Attach must keep is written out separately in the first test.
const IID* const kDocumentFaces[] = {&IID_IQSheetDC, &IID_IQTimeScale, &IID_IQCalSet, &IID_IRostelFieldSet,
                                     &IID_IVeltaDrawAttr};

class ViewObjectTest : public ViewFixture {};

TEST_F(ViewObjectTest, AttachTakesTheFacesInOrderAndAdvisesOnceForTheSameDocument)
{
    auto doc = new_document();
    ForwardingDocument& forward = attachable(doc.get());
    auto view = host();
    // Counted with the view already made but not attached, so the difference below is due to
    // Attach alone.
    const int sinks = advised_sinks(doc.get());
    ASSERT_EQ(view->Attach(&forward), S_OK);
    std::vector<IID> order;
    // Keeps the first request for each face and drops repeats and other interfaces. The view may
    // ask twice or ask for more without breaking the test.
    for (const IID& iid : forward.asked)
        if (std::any_of(std::begin(kDocumentFaces), std::end(kDocumentFaces),
                        [&](const IID* f) { return *f == iid; }) ||
            iid == IID_IConnectionPointContainer)
            if (std::find(order.begin(), order.end(), iid) == order.end()) order.push_back(iid);
    // The connection point container comes last: the view subscribes only once it holds all five
    // faces, so a notice cannot find it half attached.
    const std::vector<IID> expected = {IID_IQSheetDC,       IID_IQTimeScale,    IID_IQCalSet,
                                       IID_IRostelFieldSet, IID_IVeltaDrawAttr, IID_IConnectionPointContainer};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(advised_sinks(doc.get()), sinks + 1);
    const DWORD cookie = impl(view.get())->advise_cookie();
    EXPECT_NE(cookie, 0u);

    // Emptied so that the counts below cover only the second Attach. A repeated attach must
    // neither subscribe again nor take the sheet anew, and the cookie stays the same.
    forward.asked.clear();
    EXPECT_EQ(view->Attach(&forward), S_OK);
    EXPECT_EQ(advised_sinks(doc.get()), sinks + 1) << "attaching the same document again changes nothing";
    EXPECT_EQ(impl(view.get())->advise_cookie(), cookie);
    EXPECT_EQ(forward.times_asked(IID_IQSheetDC), 0);
    EXPECT_EQ(view->Detach(), S_OK);
    EXPECT_EQ(advised_sinks(doc.get()), sinks);
}

TEST_F(ViewObjectTest, DetachReleasesEverythingAttachTook)
{
    auto doc = new_document();
    ForwardingDocument& shown = attachable(doc.get());
    // The document itself is the first entry and its five faces follow, so before[0] below belongs
    // to the document.
    std::vector<ComPtr<IUnknown>> faces{ComPtr<IUnknown>(doc.get())};
    for (const IID* iid : kDocumentFaces) {
        ComPtr<IUnknown> face;
        ASSERT_EQ(shown.QueryInterface(*iid, face.put_void()), S_OK);
        faces.push_back(face);
    }
    // Counted only after all six references are held, so that taking one face cannot alter the
    // number noted for another.
    std::vector<ULONG> before;
    for (auto& f : faces)
        before.push_back(references(f.get()));
    auto view = host();
    ASSERT_EQ(view->Attach(&shown), S_OK);
    EXPECT_GT(references(doc.get()), before[0]);
    ASSERT_EQ(view->Detach(), S_OK);
    // The counts must match exactly. One too many would be a leak, and one too few a release of
    // something the view never owned.
    for (std::size_t i = 0; i < faces.size(); ++i)
        EXPECT_EQ(references(faces[i].get()), before[i]) << "face " << i;
    ComPtr<IUnknown> held;
    // Without a document the call still succeeds and hands out null, so callers have to test the
    // pointer and not only the result.
    EXPECT_EQ(view.query<IOleDocumentView>()->GetDocument(held.put()), S_OK);
    EXPECT_FALSE(held);
}

TEST_F(ViewObjectTest, AFailingAdviseLeavesTheViewDetachedWithNothingHeld)
{
    auto doc = new_document();
    ForwardingDocument& forward = attachable(doc.get());
    // Makes the forwarding document refuse its events. As the view asks for them last, it already
    // holds the five faces when Attach fails.
    forward.refuse_events = true;
    std::vector<ComPtr<IUnknown>> faces;
    std::vector<ULONG> before;
    for (const IID* iid : kDocumentFaces) {
        ComPtr<IUnknown> face;
        ASSERT_EQ(forward.QueryInterface(*iid, face.put_void()), S_OK);
        before.push_back(references(face.get()));
        faces.push_back(face);
    }
    auto view = make_view();
    // The view has to give back everything it took and pass the error on. The checks below look at
    // its pointers, the forwarder's count and each face.
    EXPECT_EQ(view->Attach(&forward), E_NOINTERFACE);
    EXPECT_EQ(impl(view.get())->document(), nullptr);
    EXPECT_EQ(impl(view.get())->sheet(), nullptr);
    // Only the forwarder's own reference is left.
    EXPECT_EQ(forward.refs, 1u);
    for (std::size_t i = 0; i < faces.size(); ++i)
        EXPECT_EQ(references(faces[i].get()), before[i]) << "face " << i;
    // The view works on: the document attaches once it takes sinks again.
    forward.refuse_events = false;
    EXPECT_EQ(view->Attach(&forward), S_OK);
    EXPECT_EQ(view->Detach(), S_OK);
}

TEST_F(ViewObjectTest, AttachingARestrictedDocumentDropsACreationMode)
{
    struct Case {
        SHORT mode;
        SHORT doc_view_mode;
        SHORT after;
    };
    // In view mode 1 the modes 1, 2, 3 and 7 fall back to 0, while 4 and 8 stay. View mode 0 keeps
    // mode 1, and view mode 2 drops mode 2 as well. This is not the rule put_InputMode follows
    // once attached: there 7 is accepted and 8 is refused.
    const Case cases[] = {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {7, 1, 0}, {4, 1, 4}, {8, 1, 8}, {1, 0, 1}, {2, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " view mode " << c.doc_view_mode);
        auto doc = new_document(c.doc_view_mode);
        auto view = make_view();
        // The mode is set before there is a document, so nothing restricts it yet. Attach is what
        // has to check it again.
        ASSERT_EQ(view->put_InputMode(c.mode), S_OK);
        ASSERT_EQ(view->Attach(&attachable(doc.get())), S_OK);
        SHORT mode = -1;
        view->get_InputMode(&mode);
        EXPECT_EQ(mode, c.after);
        view->Detach();
    }
}

TEST_F(ViewObjectTest, AttachReadsTheDocumentsLineDefaultsAndTheViewWritesThemBack)
{
    auto doc = new_document();
    // Both defaults are set before the attach, because that is when the view reads them.
    doc->put_DefLineStyle(3);
    doc->put_DefLineShape(2);
    auto view = make_view();
    ASSERT_EQ(view->Attach(&attachable(doc.get())), S_OK);
    SHORT style = -1, shape = -1;
    view->get_LineStyle(&style);
    view->get_LineShape(&shape);
    EXPECT_EQ(style, 3);
    EXPECT_EQ(shape, 2);

    // The refused values sit just outside the ranges: style 6 and shape 7 fail, while style 5 and
    // shape 6 below are accepted.
    EXPECT_EQ(view->put_LineStyle(6), E_INVALIDARG);
    EXPECT_EQ(view->put_LineShape(7), E_INVALIDARG);
    EXPECT_EQ(view->put_LineStyle(-1), E_INVALIDARG);
    EXPECT_EQ(view->put_LineStyle(5), S_OK);
    EXPECT_EQ(view->put_LineShape(6), S_OK);
    // Read from the document and not from the view, to show that the accepted values were written
    // through.
    doc->get_DefLineStyle(&style);
    doc->get_DefLineShape(&shape);
    EXPECT_EQ(style, 5);
    EXPECT_EQ(shape, 6);
    view->Detach();
}

TEST_F(ViewObjectTest, TheInputModeRefusesCreationWhileRestrictedAndTogglesItsModes)
{
    auto doc = new_document(1);
    auto view = make_view();
    ASSERT_EQ(view->Attach(&attachable(doc.get())), S_OK);
    SHORT mode = -1;
    EXPECT_EQ(view->put_InputMode(4), S_OK);
    // Values outside 0 to 8 are errors and leave the mode alone. That differs from a creating mode
    // on a restricted document, which answers S_FALSE and sets the mode to 0.
    EXPECT_EQ(view->put_InputMode(9), E_INVALIDARG);
    EXPECT_EQ(view->put_InputMode(-1), E_INVALIDARG);
    view->get_InputMode(&mode);
    EXPECT_EQ(mode, 4) << "a refused mode keeps the mode";
    for (SHORT creating : {1, 2, 3, 5, 6, 8}) {
        // Starts from mode 4, so that the fall to 0 can be told from a refusal that merely keeps
        // the old mode.
        view->put_InputMode(4);
        EXPECT_EQ(view->put_InputMode(creating), S_FALSE) << creating;
        view->get_InputMode(&mode);
        EXPECT_EQ(mode, 0) << creating;
    }
    // The order matters: 7 comes last and leaves the view in mode 7, which the step after the loop
    // relies on. Each pass starts from 0 because setting a mode that is already on can switch it
    // off.
    for (SHORT allowed : {0, 4, 7}) {
        view->put_InputMode(0);
        EXPECT_EQ(view->put_InputMode(allowed), S_OK) << allowed;
        view->get_InputMode(&mode);
        EXPECT_EQ(mode, allowed);
    }
    // Outline by clicks: pressing it again leaves it and forgets the picked nodes.
    impl(view.get())->outline_nodes().push_back(doc.get());
    EXPECT_EQ(view->put_InputMode(7), S_OK);
    view->get_InputMode(&mode);
    EXPECT_EQ(mode, 0);
    EXPECT_TRUE(impl(view.get())->outline_nodes().empty());
    view->Detach();

    // The same view goes on with an unrestricted document, where mode 5 is allowed.
    auto editable = new_document(0);
    ASSERT_EQ(view->Attach(&attachable(editable.get())), S_OK);
    EXPECT_EQ(view->put_InputMode(5), S_OK);
    // The second call also answers S_OK. That it switched the mode off shows only in the mode read
    // back.
    EXPECT_EQ(view->put_InputMode(5), S_OK);
    view->get_InputMode(&mode);
    EXPECT_EQ(mode, 0) << "mode 5 pressed twice";
    view->put_InputMode(7);
    impl(view.get())->outline_nodes().push_back(editable.get());
    EXPECT_EQ(view->put_InputMode(1), S_OK);
    EXPECT_TRUE(impl(view.get())->outline_nodes().empty()) << "leaving mode 7 forgets the picked nodes";
    view->Detach();
}

TEST_F(ViewObjectTest, TheProgressLineModeSwitchesTheLineOnAsOneUndoStep)
{
    auto doc = new_document();
    auto layer = current_layer(doc.get());
    ASSERT_TRUE(layer);
    // Switched off first, so that entering the mode has something to change.
    layer->put_IsActualLine(0);
    auto view = make_view();
    ASSERT_EQ(view->Attach(&attachable(doc.get())), S_OK);
    // Drops what creating and attaching the document recorded, so the list below holds only the
    // steps of the mode change.
    steps.clear();
    EXPECT_EQ(view->put_InputMode(4), S_OK);
    LONG shown = 0;
    layer->get_IsActualLine(&shown);
    EXPECT_EQ(shown, 1);
    // One opening, one closing and one commit: the user can take back the line with a single undo.
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "commit"}));
    steps.clear();
    view->put_InputMode(0);
    // The mode was left in between, so this is a real entry into mode 4 and not a repeat. With the
    // line already shown, no undo step may be opened, as an empty one would be left behind.
    EXPECT_EQ(view->put_InputMode(4), S_OK);
    EXPECT_TRUE(steps.empty()) << "a line already shown is left alone";
    view->Detach();
}

TEST_F(ViewObjectTest, TheAttributeCopiesAreClonesOfTheirOwn)
{
    auto doc = new_document();
    attachable(doc.get());  // gives the document its drawing attributes
    auto attrs = ComPtr<IUnknown>(doc.get()).query<IVeltaDrawAttr>();
    ASSERT_TRUE(attrs);
    IUnknown* lent_line = nullptr;  // lent: no reference
    ASSERT_EQ(attrs->get_QLines(0, &lent_line), S_OK);
    ComPtr<IQLine2> original;
    // The query gives the test a reference of its own, which the lent pointer does not.
    ASSERT_EQ(lent_line->QueryInterface(IID_IQLine2, original.put_void()), S_OK);
    auto view = make_view();
    ASSERT_EQ(view->Attach(&attachable(doc.get())), S_OK);
    ComPtr<IUnknown> copy;
    ASSERT_EQ(view->get_NetDrawAttribute(copy.put()), S_OK);
    ASSERT_TRUE(copy);
    // Both sides are IUnknown pointers, which is how COM tells whether two interfaces belong to
    // one object.
    EXPECT_NE(copy.get(), ComPtr<IUnknown>(original.get()).query<IUnknown>().get());
    SHORT width = 0;
    original->get_Width(&width);
    // Changes the copy by 3, so that a shared object would show up as a different width in the
    // original.
    copy.query<IQLine2>()->put_Width(static_cast<SHORT>(width + 3));
    SHORT after = 0;
    original->get_Width(&after);
    EXPECT_EQ(after, width) << "changing the view's copy leaves the document's attribute";

    ComPtr<IUnknown> bar;
    ASSERT_EQ(view->get_BarDrawAttribute(bar.put()), S_OK);
    EXPECT_TRUE(bar.query<IQRect2>());

    // A put keeps a clone; something that is no line attribute leaves the member empty.
    EXPECT_EQ(view->put_NetDrawAttribute(original.get()), S_OK);
    ComPtr<IUnknown> kept;
    view->get_NetDrawAttribute(kept.put());
    ASSERT_TRUE(kept);
    EXPECT_NE(kept.get(), ComPtr<IUnknown>(original.get()).query<IUnknown>().get());
    // An object of the wrong kind is not an error: the call answers S_OK and the old clone is gone
    // afterwards.
    EXPECT_EQ(view->put_NetDrawAttribute(doc.get()), S_OK);
    // Emptied first, so that the clone from the earlier call cannot be mistaken for the new
    // answer.
    kept = nullptr;
    view->get_NetDrawAttribute(kept.put());
    EXPECT_FALSE(kept);
    EXPECT_EQ(view->put_BarDrawAttribute(nullptr), S_OK);
    bar = nullptr;
    view->get_BarDrawAttribute(bar.put());
    EXPECT_FALSE(bar);
    view->Detach();
}

TEST_F(ViewObjectTest, SimpleMembersAnswerAsStored)
{
    auto view = make_view();
    DATE limit = 0;
    EXPECT_EQ(view->get_LimitDate(nullptr), E_INVALIDARG);
    ASSERT_EQ(view->get_LimitDate(&limit), S_OK);
    SYSTEMTIME last{};
    last.wYear = 9999;
    last.wMonth = 12;
    last.wDay = 31;
    last.wHour = 23;
    last.wMinute = 59;
    last.wSecond = 59;
    DOUBLE expected = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&last, &expected));
    // The limit is the last second of the year 9999. A DATE counts in days, so 1e-7 allows for
    // less than 9 milliseconds of rounding.
    EXPECT_NEAR(limit, expected, 1e-7);

    EXPECT_EQ(view->SetSystemUnknown(nullptr), S_OK);
    auto doc = new_document(1);  // without a system object of its own
    EXPECT_EQ(view->SetSystemUnknown(doc.get()), E_NOINTERFACE);

    EXPECT_EQ(view->DoCut(), E_FAIL) << "nothing is selected";
    // The document serves as an object without the wanted interface. Such an object is refused,
    // while null is accepted and means that there is no helper.
    EXPECT_EQ(view->AttachShellmate(doc.get()), E_NOINTERFACE);
    EXPECT_EQ(view->AttachShellmate(nullptr), S_OK);
    EXPECT_EQ(view->AttachBrowser(doc.get()), E_NOINTERFACE);
    EXPECT_EQ(view->AttachBrowser(nullptr), S_OK);

    auto errors = view.query<ISupportErrorInfo>();
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IProjView), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IActColor), S_FALSE);

    ComPtr<IUnknown> held;
    // A null argument gives E_FAIL here, unlike get_LimitDate, which answers E_INVALIDARG.
    EXPECT_EQ(view.query<IOleDocumentView>()->GetDocument(nullptr), E_FAIL);
    ASSERT_EQ(view->Attach(&attachable(doc.get())), S_OK);
    EXPECT_EQ(view.query<IOleDocumentView>()->GetDocument(held.put()), S_OK);
    // The view hands back the very object it was attached to, which is the forwarder and not the
    // document behind it.
    EXPECT_EQ(held.get(), static_cast<IUnknown*>(&attachable(doc.get())));
    view->Detach();
}

TEST_F(ViewObjectTest, TheControlReportsItsAcceleratorsAndTakesMnemonicsOnlyWithTheFocus)
{
    auto view = host();
    auto control = view.query<IOleControl>();
    ASSERT_TRUE(control);
    CONTROLINFO info{};
    // The caller has to fill in the size before the call, as is usual for this structure.
    info.cb = sizeof info;
    ASSERT_EQ(control->GetControlInfo(&info), S_OK);
    EXPECT_EQ(info.cAccel, 10);
    EXPECT_NE(info.hAccel, nullptr);
    // The flags tell the container that the control wants Return and Escape for itself, so they
    // must not trigger a default or cancel button.
    EXPECT_EQ(info.dwFlags, CTRLINFO_EATS_RETURN | CTRLINFO_EATS_ESCAPE);
    // Left empty, because only the focus decides the answer and not the key in the message.
    MSG msg{};
    SetFocus(pane_);
    EXPECT_EQ(control->OnMnemonic(&msg), S_FALSE);
    SetFocus(impl(view.get())->control_window());
    EXPECT_EQ(control->OnMnemonic(&msg), S_OK);
}

TEST_F(ViewObjectTest, ObjectRectsClipTheWindowToWhatTheContainerShows)
{
    auto view = host();
    auto in_place = view.query<IOleInPlaceObjectWindowless>();
    arrowpane::CProjView* v = impl(view.get());
    const RECT pos{10, 10, 210, 110};
    // The visible part is 10,10 to 110,60 in the container. A window region counts from the
    // window's own corner, so 10 is taken off each side and the box becomes 0,0 to 100,50.
    const RECT clip{0, 0, 110, 60};
    ASSERT_EQ(in_place->SetObjectRects(&pos, &clip), S_OK);
    ASSERT_NE(v->window_region(), nullptr);
    RECT box{};
    GetRgnBox(v->window_region(), &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 100);
    EXPECT_EQ(box.bottom, 50);
    // The clip rectangle is kept as it was passed, in the container's coordinates and not cut to
    // the position.
    EXPECT_EQ(v->clip_rect().right, 110);
    RECT window{};
    GetWindowRect(v->control_window(), &window);
    // The region hides part of the window but does not resize it, so the width is still the full
    // 200.
    EXPECT_EQ(window.right - window.left, 200);

    ASSERT_EQ(in_place->SetObjectRects(&pos, &pos), S_OK);
    EXPECT_EQ(v->window_region(), nullptr) << "the whole window shows";
    const RECT apart{500, 500, 600, 600};
    ASSERT_EQ(in_place->SetObjectRects(&pos, &apart), S_OK);
    EXPECT_EQ(v->window_region(), nullptr) << "nothing shows: no region either";
    const RECT border{0, 0, 300, 150};
    ASSERT_EQ(view.query<IOleInPlaceActiveObject>()->ResizeBorder(&border, nullptr, TRUE), S_OK);
    GetWindowRect(v->control_window(), &window);
    EXPECT_EQ(window.right - window.left, 300) << "a new border is position and clip at once";
    EXPECT_EQ(v->window_region(), nullptr);
    EXPECT_EQ(v->clip_rect().right, 300);
    const RECT later{1, 2, 3, 4};
    EXPECT_EQ(in_place->SetObjectRects(nullptr, &later), S_OK);
    EXPECT_EQ(v->clip_rect().bottom, 4) << "without a position only the clip is taken";
    GetWindowRect(v->control_window(), &window);
    EXPECT_EQ(window.right - window.left, 300);
}

// The change notices: what each code resets, takes again or detaches, and whether it repaints.
TEST_F(ViewObjectTest, ChangeNoticesResetRetakeOrDetachAsTheirCodeSays)
{
    // One notice code and what it must do. Each flag is compared both ways, so an effect too many
    // fails just like a missing one.
    struct Case {
        DISPID code;
        bool resets;   // the document's current objects
        bool clears;   // the view's selection
        bool retakes;  // the sheet geometry and the other faces
        bool repaints;
        bool detaches;
    };
    // For example, -12 does everything except detach, -5 resets and clears but does not repaint,
    // and 0 only repaints. Notice -2 detaches and leaves the document's current objects as they
    // are.
    const Case cases[] = {
        {-12, true, true, true, true, false},  {-10, false, false, true, true, false},
        {-1, false, false, true, true, false}, {-5, true, true, false, false, false},
        {-2, false, true, false, false, true}, {0, false, false, false, true, false},
        {1, false, false, false, true, false},
    };
    auto view = host();
    arrowpane::CProjView* v = impl(view.get());
    // The notice goes straight to the view's own sink, so other listeners of the document play no
    // part.
    auto sink = view.query<IPropertyNotifySink>();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "notice " << c.code);
        auto doc = new_document();
        auto layer = current_layer(doc.get());
        ComPtr<IUnknown> node;
        ASSERT_EQ(layer->AddNode(300, 200, 0, node.put()), S_OK);
        ForwardingDocument& forward = attachable(doc.get());
        ASSERT_EQ(view->Attach(&forward), S_OK);
        // Taking the project cleared the layer's current node: the view's own click makes it so.
        layer->put_CurrentNode(node.get());
        v->SelectOne(0, node.get());
        platform::ui::pump_messages();
        // Requests and paints are counted from here, after the pending messages are handled.
        // Otherwise the attach and the selection would count as effects of the notice.
        forward.asked.clear();
        const int paints = v->paint_count();

        EXPECT_EQ(sink->OnChanged(c.code), S_OK);
        platform::ui::pump_messages();

        ComPtr<IUnknown> current;
        layer->get_CurrentNode(current.put());
        EXPECT_EQ(!current, c.resets);
        EXPECT_EQ(v->selection().empty(), c.clears);
        // Exactly once for a code that retakes, so taking the sheet twice for one notice fails
        // too.
        EXPECT_EQ(forward.times_asked(IID_IQSheetDC), c.retakes ? 1 : 0);
        EXPECT_EQ(forward.times_asked(IID_IQTimeScale), c.retakes ? 1 : 0);
        EXPECT_EQ(v->paint_count() > paints, c.repaints);
        EXPECT_EQ(v->document() == nullptr, c.detaches);
        // Called for each case, including the one whose notice has already detached the view, so
        // that the next document can be attached.
        view->Detach();
    }
}

TEST_F(ViewObjectTest, WithoutADocumentNoticesOnlyClearTheSelectionAndRepaint)
{
    struct Case {
        DISPID code;
        bool clears;
        bool repaints;
    };
    // The same codes clear and repaint as with a document attached. Only the effects that need a
    // document fall away.
    const Case cases[] = {{-12, true, true}, {-10, false, true}, {-5, true, false},
                          {-2, true, false}, {0, false, true},   {1, false, true}};
    auto view = host();
    arrowpane::CProjView* v = impl(view.get());
    auto sink = view.query<IPropertyNotifySink>();
    auto stand_in = RecordingSink::make();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "notice " << c.code);
        // The selection only needs some COM object, as there is no document that could supply a
        // node.
        v->SelectOne(0, static_cast<IPropertyNotifySink*>(stand_in.get()));
        platform::ui::pump_messages();
        const int paints = v->paint_count();
        EXPECT_EQ(sink->OnChanged(c.code), S_OK);
        platform::ui::pump_messages();
        EXPECT_EQ(v->selection().empty(), c.clears);
        EXPECT_EQ(v->paint_count() > paints, c.repaints);
        // Some codes keep the selection, so it is emptied here to start the next case afresh.
        v->ClearSelectionState();
    }
}

TEST_F(ViewObjectTest, ADocumentThatClosesDetachesItsViews)
{
    auto doc = new_document();
    auto view = host();
    ASSERT_EQ(view->Attach(&attachable(doc.get())), S_OK);
    const int sinks = advised_sinks(doc.get());
    // This time the notice comes from the document itself. The view therefore removes its sink
    // while the document is still notifying, and the list of sinks has to stand that.
    doc->RequestNotify(nullptr, -2);
    EXPECT_EQ(impl(view.get())->document(), nullptr);
    EXPECT_EQ(advised_sinks(doc.get()), sinks - 1);
}

}  // namespace
}  // namespace arrowpane_test

namespace arrowpane_test {
namespace {

// The web companion's helpers as the host hands them over: a shell helper and a browser object.
class FakeShellHelper final : public platform::ComObject<FakeShellHelper, shellmate::ShelHelperStub> {
public:
    HRESULT put_SearchDirectory(BSTR) override { return S_OK; }
    HRESULT CreateSearchesMenu(LONG_PTR) override { return S_OK; }
    // The comma expression clears the output first and then returns the error, so a caller never
    // sees an uninitialised string.
    HRESULT GetSearchesURL(LONG, BSTR* url, VARIANT*) override { return *url = nullptr, E_NOTIMPL; }
    HRESULT DoParamInputDlg(HWND, BSTR* text) override { return *text = nullptr, S_FALSE; }
};

// Lives on the stack of the test. Release therefore only counts and never deletes, and the view
// must have let go before the test returns.
class FakeBrowserObject final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // Both interfaces are answered with the same pointer, and every successful answer adds a
        // reference that the caller has to release.
        if (riid == IID_IUnknown || riid == IID_IProjViewBrowser) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // Starts at 1 for the test itself, so 1 later means that the view holds nothing.
    ULONG refs = 1;
};

TEST_F(ViewObjectTest, TheHostsHelpersAreHeldUntilReplacedOrDetached)
{
    auto view = make_view();
    auto shell = FakeShellHelper::make();
    const ULONG shell_refs = references(static_cast<ISLMShelHelper*>(shell.get()));
    EXPECT_EQ(view->AttachShellmate(static_cast<ISLMShelHelper*>(shell.get())), S_OK);
    EXPECT_EQ(impl(view.get())->shell_helper(), static_cast<ISLMShelHelper*>(shell.get()));
    // Replacing the helper by itself must neither add a second reference nor lose the only one.
    // The count below is one above the start.
    EXPECT_EQ(view->AttachShellmate(static_cast<ISLMShelHelper*>(shell.get())), S_OK) << "replaced by itself";
    EXPECT_EQ(references(static_cast<ISLMShelHelper*>(shell.get())), shell_refs + 1);
    EXPECT_EQ(view->DetachShellmate(), S_OK);
    EXPECT_EQ(references(static_cast<ISLMShelHelper*>(shell.get())), shell_refs);

    FakeBrowserObject browser;
    EXPECT_EQ(view->AttachBrowser(&browser), S_OK);
    EXPECT_EQ(impl(view.get())->browser(), static_cast<IUnknown*>(&browser));
    EXPECT_EQ(view->AttachBrowser(nullptr), S_OK) << "a null browser only lets the old one go";
    EXPECT_EQ(browser.refs, 1u);
    // Attached once more, because the null above already let the browser go and DetachBrowser
    // needs something to release.
    view->AttachBrowser(&browser);
    EXPECT_EQ(view->DetachBrowser(), S_OK);
    EXPECT_EQ(browser.refs, 1u);
}

TEST_F(ViewObjectTest, InitBindsTheViewToTheFrameOfItsSiteAndForgetsTheShellHelper)
{
    auto loose = make_view();
    // Init finds the frame through the client site, so a view without a site cannot be bound.
    EXPECT_EQ(loose->Init(), E_UNEXPECTED) << "no client site";
    auto view = host();
    auto shell = FakeShellHelper::make();
    // Attached before Init, so that the null pointer afterwards shows that Init dropped it.
    view->AttachShellmate(static_cast<ISLMShelHelper*>(shell.get()));
    ASSERT_EQ(view->Init(), S_OK);
    EXPECT_NE(impl(view.get())->frame_window(), nullptr);
    EXPECT_EQ(impl(view.get())->shell_helper(), nullptr);
}

TEST_F(ViewObjectTest, TheSystemObjectIsTakenByItsFace)
{
    auto view = make_view();
    ComPtr<IUnknown> system;
    ASSERT_EQ(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, system.put_void()),
              S_OK);
    const ULONG before = references(system.get());
    EXPECT_EQ(view->SetSystemUnknown(system.get()), S_OK);
    // Only more than before is asked for, since the number of references the view takes is its own
    // affair. What counts is the exact return to the old number after null.
    EXPECT_GT(references(system.get()), before);
    EXPECT_EQ(view->SetSystemUnknown(nullptr), S_OK);
    EXPECT_EQ(references(system.get()), before);
}

}  // namespace
}  // namespace arrowpane_test

namespace arrowpane_test {
namespace {

using common::testing::Bytes;
using common::testing::le16;
using common::testing::le32;
using common::testing::stream_of;

// Builds the stored form of a view: a version in 2 bytes, then width and height in 4 bytes each,
// 10 bytes in all. The casts keep the bit pattern, so -1 is written as 0xFFFFFFFF and negative
// sizes can be tested.
Bytes view_record(int version, std::int32_t cx, std::int32_t cy)
{
    Bytes b;
    le16(b, version);
    le32(b, static_cast<std::uint32_t>(cx));
    le32(b, static_cast<std::uint32_t>(cy));
    return b;
}

TEST_F(ViewObjectTest, TheViewStoresItsExtentAndRefusesABadRecordWhole)
{
    auto view = make_view();
    auto persist = view.query<IPersistStreamInit>();
    ASSERT_TRUE(persist);
    CLSID clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ProjView);
    EXPECT_EQ(persist->InitNew(), S_OK);
    // S_FALSE means unchanged: a new view has nothing that would have to be saved.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    auto saved = stream_of();
    ASSERT_EQ(persist->Save(saved.get(), TRUE), S_OK);
    // Extents are in hundredths of a millimetre, so 5080 is 50.8 mm, or two inches, each way.
    // Comparing the bytes pins the stored format, which older files depend on.
    EXPECT_EQ(saved->data(), view_record(1, 5080, 5080)) << "the natural extent";

    auto other = make_view();
    auto other_persist = other.query<IPersistStreamInit>();
    // The stream is a temporary that the test gives up after this statement, so Load has to read
    // all it needs before it returns.
    ASSERT_EQ(other_persist->Load(stream_of(view_record(1, 1234, 567)).get()), S_OK);
    SIZEL extent{};
    other.query<IOleObject>()->GetExtent(DVASPECT_CONTENT, &extent);
    EXPECT_EQ(extent.cx, 1234);
    EXPECT_EQ(extent.cy, 567);

    struct Refused {
        const char* what;
        Bytes bytes;
    };
    Bytes truncated = view_record(1, 10, 10);
    // Leaves 9 of 10 bytes. Version and width can still be read in full, so a loader that stored
    // the width at once would be caught below.
    truncated.pop_back();
    const Refused refused[] = {
        {"another version", view_record(2, 10, 10)},
        {"a negative width", view_record(1, -1, 10)},
        {"a negative height", view_record(1, 10, -1)},
        {"cut short", truncated},
        {"empty", {}},
    };
    // Every refused record must leave the extent at 1234 by 567. The sizes may be taken over only
    // after the whole record has been read and checked.
    for (const Refused& r : refused) {
        EXPECT_TRUE(FAILED(other_persist->Load(stream_of(r.bytes).get()))) << r.what;
        other.query<IOleObject>()->GetExtent(DVASPECT_CONTENT, &extent);
        EXPECT_EQ(extent.cx, 1234) << r.what;
        EXPECT_EQ(extent.cy, 567) << r.what;
    }

    auto pages = view.query<ISpecifyPropertyPages>();
    ASSERT_TRUE(pages);
    CAUUID list{};
    // The call succeeds with an empty list: the view offers no property pages, and a container
    // must not take that for an error.
    EXPECT_EQ(pages->GetPages(&list), S_OK);
    EXPECT_EQ(list.cElems, 0u);
}

}  // namespace
}  // namespace arrowpane_test
