// The form document: its list and z-order, paper and grid, hit tests, rescaling, notices, the
// delegated fonts, the SVG text, the backup face and its teardown.
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>

#include "test_util.h"

namespace tablon_test {
namespace {

using namespace tablonstore;

// Runs every edit on a fresh form holding A, B and C and compares answer, order and dirty mark. An
// edit that moves nothing answers S_FALSE and must leave the form unmodified.
TEST_F(FormTest, ListEditsKeepTheOrderAndMarkDirtyOnlyWhenSomethingMoved)
{
    struct Case {
        const char* what;
        std::function<HRESULT(ITablonDocument*, std::vector<ComPtr<IQDrawObj>>&)> edit;
        HRESULT hr;
        const char* order;  // back to front
        bool dirty;
    };
    // The index counts in order of creation, A being 0, and does not follow later moves in the
    // form.
    auto obj = [](std::vector<ComPtr<IQDrawObj>>& v, int i) { return static_cast<IUnknown*>(v[i].get()); };
    // The target index counts after the object has been taken out: A to 2 turns ABC into BC and
    // then BCA. With three objects the last index is 2, so a move to 3 is refused with S_FALSE and
    // not with an error.
    const Case cases[] = {
        {"MoveIndex A to 2", [&](auto* d, auto& v) { return d->MoveIndex(obj(v, 0), 2); }, S_OK, "BCA", true},
        {"MoveIndex C to 0", [&](auto* d, auto& v) { return d->MoveIndex(obj(v, 2), 0); }, S_OK, "CAB", true},
        {"MoveIndex A to 3", [&](auto* d, auto& v) { return d->MoveIndex(obj(v, 0), 3); }, S_FALSE, "ABC", false},
        {"MoveIndex B to 1", [&](auto* d, auto& v) { return d->MoveIndex(obj(v, 1), 1); }, S_FALSE, "ABC", false},
        {"MoveBack of the back", [&](auto* d, auto& v) { return d->MoveBack(obj(v, 0)); }, S_FALSE, "ABC", false},
        {"MoveToBack of the back", [&](auto* d, auto& v) { return d->MoveToBack(obj(v, 0)); }, S_FALSE, "ABC", false},
        {"MoveFront of the front", [&](auto* d, auto& v) { return d->MoveFront(obj(v, 2)); }, S_FALSE, "ABC", false},
        {"MoveToFront of the front", [&](auto* d, auto& v) { return d->MoveToFront(obj(v, 2)); }, S_FALSE, "ABC",
         false},
        {"MoveFront of B", [&](auto* d, auto& v) { return d->MoveFront(obj(v, 1)); }, S_OK, "ACB", true},
        {"MoveBack of C", [&](auto* d, auto& v) { return d->MoveBack(obj(v, 2)); }, S_OK, "ACB", true},
        {"MoveToFront of A", [&](auto* d, auto& v) { return d->MoveToFront(obj(v, 0)); }, S_OK, "BCA", true},
        {"MoveToBack of C", [&](auto* d, auto& v) { return d->MoveToBack(obj(v, 2)); }, S_OK, "CAB", true},
        {"Add after a move joins the front",
         [&](auto* d, auto& v) {
             d->MoveToFront(obj(v, 0));
             // Turns the outcome into an HRESULT for the table: one letter must have given one
             // object. The order then shows D in front of A, which had just been moved to the
             // front.
             return add_named("D").size() == 1 ? S_OK : E_FAIL;
         },
         S_OK, "BCAD", true},
        {"Add after an Insert joins the front",
         [&](auto* d, auto&) {
             auto inserted = make_obj(kKindRect, rect(0, 0, 10, 10), "E");
             inserted->AddRef();  // the form's reference
             // E goes in at the back, then D and F are added in front: EABCDF. An insert at the
             // far end must not disturb where later additions go.
             d->Insert(0, inserted.get());
             add_named("DF");
             return S_OK;
         },
         S_OK, "EABCDF", true},
        {"a move of a stranger",
         [&](auto* d, auto&) {
             auto stranger = make_obj(kKindRect);
             return d->MoveToFront(stranger.get());
         },
         S_FALSE, "ABC", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called again for every case, so each edit starts on a new form and cannot inherit the
        // order left by the one before.
        SetUp();
        auto objs = add_named("ABC");
        // A new form is dirty and adding objects marks it too, so the mark is cleared right before
        // the edit under test.
        clean(doc.get());
        EXPECT_EQ(c.edit(doc.get(), objs), c.hr);
        EXPECT_EQ(order_of(doc.get()), c.order);
        EXPECT_EQ(is_dirty(doc.get()), c.dirty);
    }
}

TEST_F(FormTest, InsertPlacesAtTheIndexAndRefusesPastTheEnd)
{
    struct Case {
        SHORT index;
        HRESULT hr;
        const char* order;
        bool dirty;
    };
    // With two objects the indexes 0 to 2 are valid, 2 meaning behind the last one in the list and
    // so in front of it on the form. 5 and -1 are refused without touching the form.
    const Case cases[] = {{0, S_OK, "XAB", true},
                          {2, S_OK, "ABX", true},
                          {1, S_OK, "AXB", true},
                          {5, E_INVALIDARG, "AB", false},
                          {-1, E_INVALIDARG, "AB", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        SetUp();
        add_named("AB");
        clean(doc.get());
        auto x = make_obj(kKindText, rect(0, 0, 1, 1), "X");
        const LONG before = refs(x.get());
        // The form takes over a reference when it accepts the object and takes none when it
        // refuses. Adding one before a call that fails would leave a reference that nobody gives
        // back.
        if (c.hr == S_OK) x->AddRef();  // handed over to the form
        EXPECT_EQ(doc->Insert(c.index, x.get()), c.hr);
        EXPECT_EQ(order_of(doc.get()), c.order);
        EXPECT_EQ(is_dirty(doc.get()), c.dirty);
        // An inserted object is not given the form as its parent.
        IUnknown* parent = reinterpret_cast<IUnknown*>(1);
        // The variable starts as a value that is not null, so finding null shows that the getter
        // wrote its answer.
        x->get_Parent(&parent);
        EXPECT_EQ(parent, nullptr);
        if (c.hr != S_OK) {
            // A refused insert must neither keep nor release a reference, or the caller's count
            // would be off by one.
            EXPECT_EQ(refs(x.get()), before);
        }
    }
}

// A null pointer answers E_POINTER and an object of the wrong kind E_INVALIDARG, on the form and
// on a group alike. The sink is a proper COM object that is no draw object, so the refusal rests
// on its kind.
TEST_F(FormTest, AddInsertAndGroupMembersRefuseNullAndObjectsThatAreNotDrawObjects)
{
    auto sink = RecordingSink::make();
    EXPECT_EQ(doc->Add(nullptr), E_POINTER);
    EXPECT_EQ(doc->Insert(0, nullptr), E_POINTER);
    EXPECT_EQ(doc->Add(static_cast<IPropertyNotifySink*>(sink.get())), E_INVALIDARG);
    EXPECT_EQ(doc->Insert(0, static_cast<IPropertyNotifySink*>(sink.get())), E_INVALIDARG);
    auto group = make_obj(kKindGroup);
    EXPECT_EQ(group->AddGroupMember(nullptr), E_POINTER);
    EXPECT_EQ(group->AddGroupMember(static_cast<IPropertyNotifySink*>(sink.get())), E_INVALIDARG);
    SHORT count = -1;
    doc->GetElemCount(&count);
    // No refused call may leave an entry in the list; the start value of -1 shows that the count
    // was written.
    EXPECT_EQ(count, 0);
}

TEST_F(FormTest, AddSetsTheParentAndGetIndexRemoveAndRemoveGroupWorkOnTheList)
{
    auto objs = add_named("ABC");
    IUnknown* parent = nullptr;
    objs[1]->get_Parent(&parent);
    // The parent is the form's controlling unknown, the pointer by which COM objects are compared
    // for identity.
    EXPECT_EQ(parent, doc_obj->controlling_unknown());

    SHORT index = -2;
    EXPECT_EQ(doc->GetIndex(objs[2].get(), &index), S_OK);
    EXPECT_EQ(index, 2);
    auto stranger = make_obj(kKindRect);
    EXPECT_EQ(doc->GetIndex(stranger.get(), &index), S_OK);
    // An object that is not in the form is no error: the call succeeds and the index says -1. A
    // null object is refused instead.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(doc->GetIndex(nullptr, &index), E_INVALIDARG);
    clean(doc.get());
    // Removing an object the form does not hold succeeds, yet changes nothing and therefore sets
    // no dirty mark.
    EXPECT_EQ(doc->Remove(stranger.get()), S_OK);
    EXPECT_FALSE(is_dirty(doc.get()));

    // Remove hands the form's reference back: the test's own and that one are all that is left.
    EXPECT_EQ(doc->Remove(objs[1].get()), S_OK);
    EXPECT_EQ(refs(objs[1].get()), 2);
    objs[1]->Release();
    EXPECT_EQ(order_of(doc.get()), "AC");

    // RemoveGroup takes the group's members out of the form; the group stays.
    auto group = make_obj(kKindGroup, rect(0, 0, 10, 10), "G");
    group->AddGroupMember(objs[0].get());
    group->AddGroupMember(objs[2].get());
    group->AddRef();
    doc->Add(group.get());
    EXPECT_EQ(doc->RemoveGroup(group.get()), S_OK);
    EXPECT_EQ(order_of(doc.get()), "G");
    // As with Remove, the form's references to A and C pass to the caller when they are taken out,
    // so the test has to release both.
    objs[0]->Release();
    objs[2]->Release();
    // Anything but a group is left alone.
    EXPECT_EQ(doc->RemoveGroup(group.get()), S_OK);
    auto rectangle = add_named("R");
    EXPECT_EQ(doc->RemoveGroup(rectangle[0].get()), S_OK);
    EXPECT_EQ(order_of(doc.get()), "GR");
    // Taking out the newest, the oldest, then adding again: the enumeration keeps in step.
    auto more = add_named("ST");
    EXPECT_EQ(doc->Remove(more[1].get()), S_OK);
    more[1]->Release();
    EXPECT_EQ(order_of(doc.get()), "GRS");
    // G is the oldest entry here and T, taken out above, was the newest. Both ends of the list
    // have changed by the time U is added.
    EXPECT_EQ(doc->Remove(group.get()), S_OK);
    group->Release();
    EXPECT_EQ(order_of(doc.get()), "RS");
    auto last = add_named("U");
    EXPECT_EQ(order_of(doc.get()), "RSU");
    EXPECT_EQ(doc->GetIndex(last[0].get(), &index), S_OK);
    // The index follows the current order R, S, U and does not count the objects removed before.
    EXPECT_EQ(index, 2);
}

TEST_F(FormTest, GridIsStoredInTensWithinItsRange)
{
    struct Case {
        LONG put;
        HRESULT hr;
        LONG read;
    };
    // Values round to the nearest ten, so 14 gives 10 and 15 gives 20. The range of 10 to 200 is
    // checked before rounding: 9 and 201 are refused although they would round to 10 and 200, and
    // the grid then keeps its 50.
    const Case cases[] = {{14, S_OK, 10}, {15, S_OK, 20},        {200, S_OK, 200},
                          {10, S_OK, 10}, {9, E_INVALIDARG, 50}, {201, E_INVALIDARG, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.put);
        SetUp();
        clean(doc.get());
        EXPECT_EQ(doc->put_GridWidth(c.put), c.hr);
        EXPECT_EQ(doc->put_GridHeight(c.put), c.hr);
        LONG w = 0, h = 0;
        doc->get_GridWidth(&w);
        doc->get_GridHeight(&h);
        EXPECT_EQ(w, c.read);
        EXPECT_EQ(h, c.read);
        // An accepted value marks the form modified; a refused one leaves it clean.
        EXPECT_EQ(is_dirty(doc.get()), c.hr == S_OK);
    }
}

TEST_F(FormTest, NewFormStartsDirtyOnA3LandscapeWithoutNotices)
{
    EXPECT_TRUE(is_dirty(doc.get()));
    LONG w = 0, h = 0;
    doc->get_PaperWidth(&w);
    doc->get_PaperHeight(&h);
    EXPECT_EQ(w, 2970);
    EXPECT_EQ(h, 2100);
    SHORT dpi = 0;
    doc->get_Dpi(&dpi);
    // The resolution reads -1 on a new form, before put_Dpi has stored one.
    EXPECT_EQ(dpi, -1);
    // The resolution is the module's, set without a dirty mark.
    clean(doc.get());
    EXPECT_EQ(doc->put_Dpi(96), S_OK);
    // The value lands in the module and not in this form, which is why the form has nothing to
    // save and stays clean.
    EXPECT_EQ(ModuleDpi(), 96);
    EXPECT_FALSE(is_dirty(doc.get()));
    // A clean object makes a clean form, a dirty one a dirty form.
    auto objs = add_named("A");
    // The form's answer includes its objects, so cleaning it has to clean A as well; otherwise the
    // next check would fail.
    clean(doc.get());
    EXPECT_FALSE(is_dirty(doc.get()));
    // The change is made on the object alone, with no call on the form, and the form still reports
    // itself modified.
    objs[0]->put_Name(bstr("B").get());
    EXPECT_TRUE(is_dirty(doc.get()));
}

TEST_F(FormTest, NoticesGoToEveryListenerAndTheHostHearsOfObjectUpdatesFirst)
{
    std::vector<std::string> events;
    auto first = RecordingSink::make();
    auto second = RecordingSink::make();
    // Both listeners and, further down, the host write into one list, so the order between them
    // can be checked as well as the number of calls.
    first->events = second->events = &events;
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(doc->QueryInterface(IID_IConnectionPointContainer, container.put_void()), S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, point.put()), S_OK);
    DWORD c1 = 0, c2 = 0;
    point->Advise(static_cast<IPropertyNotifySink*>(first.get()), &c1);
    point->Advise(static_cast<IPropertyNotifySink*>(second.get()), &c2);
    auto host = FakeHost::make();
    host->events = &events;
    doc->SetQSysUnknown(static_cast<IQSysObj*>(host.get()));

    // Edits of the list, the grid and the meta class are silent.
    auto objs = add_named("AB");
    doc->MoveToFront(objs[0].get());
    doc->put_GridWidth(30);
    auto meta = TestMeta::make();
    doc->put_MetaClass(static_cast<ITestMeta*>(meta.get()));
    doc->Remove(objs[0].get());
    objs[0]->Release();
    // Moving, adding and removing objects, the grid and the meta class have each been changed by
    // now, and nobody has been told.
    EXPECT_TRUE(events.empty());

    doc->put_PaperWidth(2100);
    doc->put_PaperHeight(2970);
    doc->SetAspect(2970, 2100, 0);
    doc->UpdateView();
    doc->OnUpdateTablonObject(5, nullptr);
    // The first four calls each send notice -1 to two listeners, which makes eight entries. The
    // object update adds three: the host first, then notice 5 to each listener, eleven in all.
    const std::vector<std::string> expected = {"notice -1",          "notice -1", "notice -1", "notice -1",
                                               "notice -1",          "notice -1", "notice -1", "notice -1",
                                               "host NotifyChanged", "notice 5",  "notice 5"};
    EXPECT_EQ(events, expected);
    point->Unadvise(c1);
    point->Unadvise(c2);
}

TEST_F(FormTest, HorizontalAndObliqueLinesAreHitNearTheirPathAndAtTheirEnds)
{
    struct Case {
        const char* what;
        RECT line;
        POINT pt;
        SHORT handle;
    };
    // The codes name places on the box: 4 top, 5 right, 6 bottom, 7 left, 0 and 2 the first and
    // the opposite corner, 8 the body. A horizontal line is hit 4 units off but not 6. For the
    // oblique line, (50, 52) lies about 1.4 from the path and hits, while (50, 60) lies about 7
    // away and misses.
    const Case cases[] = {
        {"horizontal body", rect(100, 100, 200, 100), {150, 104}, 8},
        {"horizontal start", rect(100, 100, 200, 100), {98, 102}, 7},
        {"horizontal end", rect(100, 100, 200, 100), {203, 98}, 5},
        {"horizontal above", rect(100, 100, 200, 100), {150, 106}, -1},
        {"horizontal past the end", rect(100, 100, 200, 100), {205, 100}, -1},
        {"vertical start", rect(50, 10, 50, 90), {52, 12}, 4},
        {"vertical end", rect(50, 10, 50, 90), {50, 88}, 6},
        {"oblique body", rect(0, 0, 100, 100), {50, 52}, 8},
        {"oblique start", rect(0, 0, 100, 100), {2, 1}, 0},
        {"oblique end", rect(0, 0, 100, 100), {99, 98}, 2},
        {"oblique beside the band", rect(0, 0, 100, 100), {50, 60}, -1},
        {"oblique in its box, off the band", rect(0, 0, 100, 100), {90, 10}, -1},
    };
    // A new device context maps one unit to one pixel, so the same numbers serve as device points
    // here and as form units in the object's own test.
    platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        auto line = make_obj(kKindLine, c.line, "L");
        line->AddRef();
        doc->Add(line.get());
        POINT pt = c.pt;
        IUnknown* hit = nullptr;
        SHORT handle = -2;
        // A miss answers E_FAIL, with a null object and handle -1. The handle starts at -2 so that
        // an unwritten value cannot pass for a miss.
        EXPECT_EQ(doc->HitTestDocument(dc.get(), &pt, &hit, &handle), c.handle == -1 ? E_FAIL : S_OK);
        EXPECT_EQ(handle, c.handle);
        EXPECT_EQ(hit, c.handle == -1 ? nullptr : static_cast<IUnknown*>(line.get()));
        // The object's own test in form units agrees.
        SHORT own = -2;
        // The object's own test answers S_OK even for a miss; there the handle alone tells the two
        // apart.
        EXPECT_EQ(line->HitTest(&pt, &own), S_OK);
        EXPECT_EQ(own, c.handle);
    }
}

TEST_F(FormTest, BoxesAnswerTrackerCodesAndTheFrontOneWins)
{
    platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
    auto back = make_obj(kKindRect, rect(100, 100, 300, 200), "B");
    auto front = make_obj(kKindEllipse, rect(200, 150, 400, 300), "F");
    auto group = make_obj(kKindGroup, rect(500, 500, 600, 600), "G");
    // Objects are added from back to front, and Add takes over the reference made just before it.
    for (auto* o : {back.get(), front.get(), group.get()}) {
        o->AddRef();
        doc->Add(o);
    }
    struct Case {
        POINT pt;
        const char* name;
        SHORT handle;
    };
    // Box B runs from (100, 100) to (300, 200): (300, 100) is its top right corner, code 1, and
    // (200, 100) the middle of its top edge, code 4. (98, 98) lies outside the box but still
    // counts as the corner.
    const Case cases[] = {
        {{250, 175}, "F", 8},  // where the two overlap, the one added last
        {{150, 150}, "B", 8},       {{300, 100}, "B", 1}, {{100, 100}, "B", 0},
        {{200, 100}, "B", 4},       {{100, 150}, "B", 7}, {{98, 98}, "B", 0},
        {{700, 700}, "<none>", -1}, {{601, 601}, "G", 2},  // a group is widened by one unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pt.x) + "," + std::to_string(c.pt.y));
        POINT pt = c.pt;
        IUnknown* hit = nullptr;
        SHORT handle = -2;
        // The answer is not compared here, since the table mixes hits with a miss; the name and
        // the handle tell which it was.
        doc->HitTestDocument(dc.get(), &pt, &hit, &handle);
        EXPECT_EQ(name_of(hit), c.name);
        EXPECT_EQ(handle, c.handle);
    }
    POINT pt{250, 175};
    IUnknown* hit = nullptr;
    SHORT handle = -2;
    // FindObject takes the point in form units and needs no device context. It too finds the front
    // object where two overlap.
    EXPECT_EQ(doc->FindObject(&pt, &hit, &handle), S_OK);
    EXPECT_EQ(name_of(hit), "F");
    // Asks about one given object, so B is hit at a point where F lies in front of it. Without an
    // object the call fails and sets the handle to -1.
    EXPECT_EQ(doc->HitTestObject(dc.get(), back.get(), &pt, &handle), S_OK);
    EXPECT_EQ(handle, 8);
    EXPECT_EQ(doc->HitTestObject(dc.get(), nullptr, &pt, &handle), E_FAIL);
    EXPECT_EQ(handle, -1);
}

TEST_F(FormTest, HiddenSystemFieldsAreSkippedByTheDeviceTestButFoundInFormUnits)
{
    auto host = FakeHost::make();
    // The host hides by system number: the 2 given here matches the SysID put on the text below.
    host->hidden[2] = true;
    doc->SetQSysUnknown(static_cast<IQSysObj*>(host.get()));
    auto under = make_obj(kKindRect, rect(0, 0, 100, 100), "U");
    auto hidden = make_obj(kKindText, rect(0, 0, 100, 100), "H");
    hidden->put_System(1);
    hidden->put_SysID(2);
    // The hidden field is added last and so lies in front. It would win the hit if the host were
    // not asked.
    for (auto* o : {under.get(), hidden.get()}) {
        o->AddRef();
        doc->Add(o);
    }
    platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
    POINT pt{50, 50};
    IUnknown* hit = nullptr;
    SHORT handle = -2;
    EXPECT_EQ(doc->HitTestDocument(dc.get(), &pt, &hit, &handle), S_OK);
    EXPECT_EQ(name_of(hit), "U");
    // FindObject does not pass over the hidden field, so at the same point the two searches give
    // different objects.
    EXPECT_EQ(doc->FindObject(&pt, &hit, &handle), S_OK);
    EXPECT_EQ(name_of(hit), "H");
    // Shown again, it is hit first.
    host->hidden.clear();
    // The host's answer is not remembered from the earlier test: the same form and point now give
    // the other object.
    EXPECT_EQ(doc->HitTestDocument(dc.get(), &pt, &hit, &handle), S_OK);
    EXPECT_EQ(name_of(hit), "H");
}

TEST_F(FormTest, SetAspectMapsEveryObjectOntoTheNewPaper)
{
    auto box = make_obj(kKindRect, rect(100, 200, 1000, 700), "R");
    auto text = make_obj(kKindText, rect(0, 0, 300, 100), "T");
    text->put_TextFont(make_font(u"Sans", 10).get());
    for (auto* o : {box.get(), text.get()}) {
        o->AddRef();
        doc->Add(o);
    }
    // The same size changes nothing and leaves the objects clean.
    clean(box.get());
    // Fonts are asked to be resized, yet with the paper size unchanged there is nothing to scale,
    // and the object must not be marked modified.
    EXPECT_EQ(doc->SetAspect(2970, 2100, 1), S_OK);
    EXPECT_TRUE(position_of(box.get()) == rect(100, 200, 1000, 700));
    EXPECT_FALSE(is_dirty(box.get()));

    // Landscape to portrait: x scales by 2100/2970, y by 2970/2100, rounded as LPtoDP rounds.
    EXPECT_EQ(doc->SetAspect(2100, 2970, 0), S_OK);
    platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
    // The anisotropic mode is needed for both extents to take effect, each axis with a scale of
    // its own; in the default mode GDI ignores them.
    SetMapMode(dc.get(), MM_ANISOTROPIC);
    SetWindowExtEx(dc.get(), 2970, 2100, nullptr);
    SetViewportExtEx(dc.get(), 2100, 2970, nullptr);
    POINT corners[2] = {{100, 200}, {1000, 700}};
    LPtoDP(dc.get(), corners, 2);
    EXPECT_TRUE(position_of(box.get()) == rect(corners[0].x, corners[0].y, corners[1].x, corners[1].y));
    // The numbers are also fixed by hand, so the test does not rest on LPtoDP alone: 100 ×
    // 2100/2970 = 70.7 gives 71, 200 × 2970/2100 = 282.9 gives 283, 1000 becomes 707 and 700
    // becomes 990.
    EXPECT_TRUE(position_of(box.get()) == rect(71, 283, 707, 990));
    LONG w = 0;
    doc->get_PaperWidth(&w);
    EXPECT_EQ(w, 2100);

    // Doubling the paper with bResizeFont doubles a text's font.
    ComPtr<IFontDisp> before;
    text->get_TextFont(before.put());
    // Measured after the step to portrait, so the factor below covers the doubling alone.
    const LONGLONG size = font_size_of(before.get());
    // From 2100 × 2970 to 4200 × 5940 both sides grow by 2, so the font's factor is the same
    // whichever side it is taken from.
    EXPECT_EQ(doc->SetAspect(4200, 5940, 1), S_OK);
    ComPtr<IFontDisp> after;
    text->get_TextFont(after.put());
    EXPECT_EQ(font_size_of(after.get()), size * 2);
}

TEST_F(FormTest, FontsAndFrameColourAreTheMetaClassesByName)
{
    ComPtr<IFontDisp> font;
    OLE_COLOR colour = 0;
    // The form keeps no font or frame colour of its own, so without a meta class both reading and
    // writing answer E_NOTIMPL.
    EXPECT_EQ(doc->get_ActivityFont(font.put()), E_NOTIMPL);
    EXPECT_EQ(doc->put_ActivityFont(make_font(u"Sans", 9).get()), E_NOTIMPL);
    EXPECT_EQ(doc->get_FrameColor(&colour), E_NOTIMPL);
    EXPECT_EQ(doc->put_FrameColor(1), E_NOTIMPL);

    auto meta = TestMeta::make();
    EXPECT_EQ(doc->put_MetaClass(static_cast<ITestMeta*>(meta.get())), S_OK);
    auto given = make_font(u"Serif", 12);
    EXPECT_EQ(doc->put_ActivityFont(given.get()), S_OK);
    // The meta class receives the very font object that was passed in, not a copy of it.
    EXPECT_EQ(meta->font.get(), given.get());
    EXPECT_EQ(doc->get_ActivityFont(font.put()), S_OK);
    EXPECT_EQ(font.get(), given.get());
    EXPECT_EQ(doc->get_FrameColor(&colour), S_OK);
    // Nothing has set a colour yet, so this value is the one the test meta class starts with,
    // which shows that the form asked it.
    EXPECT_EQ(colour, 0x123456u);
    EXPECT_EQ(doc->put_FrameColor(0x00FF00), S_OK);
    EXPECT_EQ(meta->frame, 0x00FF00u);
    // A property the meta class does not have answers the lookup's failure.
    EXPECT_TRUE(FAILED(doc->get_CalendarFont(font.put())));

    ComPtr<IUnknown> held;
    EXPECT_EQ(doc->get_MetaClass(held.put()), S_OK);
    EXPECT_TRUE(held);
    EXPECT_EQ(doc->put_MetaClass(nullptr), S_OK);
    // Putting null takes the meta class away, and reading it then answers S_FALSE instead of an
    // error.
    EXPECT_EQ(doc->get_MetaClass(held.put()), S_FALSE);
}

TEST_F(FormTest, SvgOfAnEmptyFormIsThePaperFrameAlone)
{
    platform::Bstr svg;
    ASSERT_EQ(doc->get_Svg(svg.put()), S_OK);
    // The frame takes its size from a new form's paper. The text is compared whole, so the line
    // break before the closing tag counts too.
    EXPECT_EQ(common::BstrToUtf8(svg.get()),
              "<svg><rect x=\"0\" y=\"0\" width=\"2970\" height=\"2100\" fill=\"none\" stroke=\"black\" />\n</svg>");
}

TEST_F(FormTest, BackupFaceSavesAndLoadsTheMetaClassAlone)
{
    // The two objects are there to show that the backup leaves them out and that loading it leaves
    // them in place.
    add_named("AB");
    clean(doc.get());
    ComPtr<IBackupObject> backup;
    ASSERT_EQ(doc->QueryInterface(IID_IBackupObject, backup.put_void()), S_OK);
    common::testing::MemStream empty;
    // Without a meta class nothing is written or read.
    EXPECT_EQ(backup->bkoSave(&empty, 1), S_OK);
    EXPECT_TRUE(empty.data().empty());

    auto meta = TestMeta::make();
    doc->put_MetaClass(static_cast<ITestMeta*>(meta.get()));
    common::testing::MemStream stream;
    EXPECT_EQ(backup->bkoSave(&stream, 0), S_OK);
    // Four bytes are the meta class's marker alone; a form with its header would take at least 20.
    EXPECT_EQ(stream.data().size(), 4u);
    // The clear-dirty argument of 0 is handed on to the meta class's own save.
    EXPECT_EQ(meta->saved_clear_dirty, FALSE);
    stream.rewind();
    EXPECT_TRUE(is_dirty(doc.get()));
    EXPECT_EQ(backup->bkoLoad(&stream), S_OK);
    // The marker was not set in this test, so the number is the one the meta class starts with,
    // written by the save and read back.
    EXPECT_EQ(meta->loaded, 0x0A0B0C0D);
    // Loading clears the form's mark, which putting the meta class had set and the save with 0 had
    // left alone.
    EXPECT_FALSE(is_dirty(doc.get()));
    SHORT count = 0;
    doc->GetElemCount(&count);
    EXPECT_EQ(count, 2);

    ComPtr<IUnknown> self;
    EXPECT_EQ(backup->get_bkoDocument(self.put()), S_OK);
    EXPECT_EQ(self.get(), doc_obj->controlling_unknown());
    EXPECT_EQ(backup->put_bkoDocument(nullptr), E_NOTIMPL);
    EXPECT_EQ(backup->bkoSaveDocument(nullptr), S_FALSE);
}

TEST_F(FormTest, TeardownLetsGoOfEachHeldInterfaceOnce)
{
    std::vector<std::string> events;
    auto objs = add_named("AB");
    auto meta_host = FakeHost::make();
    meta_host->events = &events;
    // A meta class that answers the host face (as the form editor's meta form does) is let go of.
    doc->put_MetaClass(static_cast<IQSysObj*>(meta_host.get()));
    // Counted while the form holds the meta class, so the count must be exactly one lower after
    // teardown. A second release would show as two.
    const LONG meta_refs = refs(static_cast<IQSysObj*>(meta_host.get()));
    auto sink = RecordingSink::make();
    ComPtr<IConnectionPointContainer> container;
    doc->QueryInterface(IID_IConnectionPointContainer, container.put_void());
    ComPtr<IConnectionPoint> point;
    container->FindConnectionPoint(IID_IPropertyNotifySink, point.put());
    DWORD cookie = 0;
    point->Advise(static_cast<IPropertyNotifySink*>(sink.get()), &cookie);
    const LONG sink_refs = refs(static_cast<IPropertyNotifySink*>(sink.get()));
    // The connection objects belong to the form and may keep it alive, so they go first; otherwise
    // the resets below would not tear it down.
    point.reset();
    container.reset();

    doc.reset();
    doc_obj.reset();
    EXPECT_EQ(refs(objs[0].get()), 1);  // the test's own
    EXPECT_EQ(refs(static_cast<IQSysObj*>(meta_host.get())), meta_refs - 1);
    EXPECT_EQ(refs(static_cast<IPropertyNotifySink*>(sink.get())), sink_refs - 1);
    // The host face is told once that its form has gone, and no other event is sent during
    // teardown.
    EXPECT_EQ(events, std::vector<std::string>{"host cleared"});
}

TEST_F(FormTest, ClaimsNoSafeOptionAndAnswersNoPageContext)
{
    ComPtr<IObjectSafety> safety;
    ASSERT_EQ(doc->QueryInterface(IID_IObjectSafety, safety.put_void()), S_OK);
    // Both start at 9, so the zeros below must have been written by the call.
    DWORD supported = 9, enabled = 9;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_ITablonDocument, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, 0u);
    EXPECT_EQ(enabled, 0u);
    // The second argument says which options are meant and the third which of them to switch on.
    // Asking for option 1 on is refused; asking for it off succeeds, as it is off already.
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_ITablonDocument, 1, 1), E_FAIL);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_ITablonDocument, 1, 0), S_OK);
    // The form's own unknown stands in for a page context that lacks the expected interface, and
    // that lookup's failure is the answer.
    EXPECT_EQ(doc->OnStartPage(doc_obj->controlling_unknown()), E_NOINTERFACE);
    EXPECT_EQ(doc->OnEndPage(), S_OK);
}

}  // namespace
}  // namespace tablon_test

namespace tablon_test {
namespace {

// An automation caller releases the object FindSysObject hands it; the form's own reference stays.
TEST_F(FormTest, FindSysObjectByNameHandsOutAReferenceOfItsOwn)
{
    auto sys = make_obj(tablonstore::kKindObject, rect(10, 20, 300, 400), "S");
    sys->put_System(1);
    sys->put_SysID(0);
    sys->AddRef();  // the form's reference
    ASSERT_EQ(doc->Add(sys.get()), S_OK);
    const LONG before = refs(sys.get());
    ComPtr<IDispatch> disp;
    // The call goes by name through IDispatch, as a script would make it, because the reference
    // under test is the one placed in the returned VARIANT.
    ASSERT_EQ(doc->QueryInterface(IID_IDispatch, disp.put_void()), S_OK);
    LPOLESTR name = const_cast<LPOLESTR>(u"FindSysObject");
    DISPID id = 0;
    ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    // 0 is the SysID of the object in the form, and 3 belongs to none, which answers S_FALSE.
    for (SHORT wanted : {SHORT{0}, SHORT{3}}) {
        SCOPED_TRACE(wanted);
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_I2;
        arg.iVal = wanted;
        DISPPARAMS params{&arg, nullptr, 1, 0};
        VARIANT result;
        VariantInit(&result);
        ASSERT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
                  wanted == 0 ? S_OK : S_FALSE);
        if (wanted == 0) {
            ASSERT_EQ(result.vt, VT_UNKNOWN);
            // The draw object has more than one interface, so the cast goes through IQDrawObj to
            // reach one particular IUnknown for the comparison.
            EXPECT_EQ(result.punkVal, static_cast<IUnknown*>(static_cast<IQDrawObj*>(sys.get())));
        }
        // Clearing the result releases the object in it. The count is back at its earlier value
        // just because the call had added a reference; without that, the form's own would be used
        // up and the count would be one lower.
        VariantClear(&result);
        EXPECT_EQ(refs(sys.get()), before);
    }
}

}  // namespace
}  // namespace tablon_test
