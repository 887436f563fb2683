// The draw object: kind defaults, the gated members, groups and their enumerator, moving and
// resizing, system-object lookup, the font accessors and the dirty rules.
#include <platform/ui/service.h>

#include <functional>
#include <memory>

#include "test_util.h"

namespace tablon_test {
namespace {

using namespace tablonstore;

// The tests build fresh objects with make_obj, drive them through their COM interfaces and compare
// result codes, out-parameters, the dirty state and reference counts. Several run a table of rows
// in one loop, with SCOPED_TRACE naming the row that failed. A call that should leave no mark, or
// should leave one, is preceded by clean and followed by is_dirty. Flags bundles five feature
// answers of one object so that a table row can state them together. No state is shared between
// tests, but inside a test later checks often rely on what earlier calls left behind.
struct Flags {
    LONG fill, frame, text, corner, has_font;
};

// The result codes of the getters are dropped. Because f starts zeroed, a getter that fails
// without writing reads the same as a feature that is off.
Flags flags_of(IQDrawObj* o)
{
    Flags f{};
    o->get_WithFill(&f.fill);
    o->get_WithFrame(&f.frame);
    o->get_WithText(&f.text);
    o->get_WithCorner(&f.corner);
    o->get_HasFont(&f.has_font);
    return f;
}

// The object starts as kind 4, which has both fill and frame, so both colours can be stored before
// put_Type switches to the kind under test. Starting from a kind without those groups would have
// the colour setters refused.
TEST(DrawObject, KindDefaultsSetTheFeatureFlagsAndKeepTheColours)
{
    struct Case {
        SHORT kind;
        Flags flags;
        HRESULT date_format;  // the date group
        HRESULT arc;
    };
    // Flags are in the order fill, frame, text, corner, has_font. So {8, {0, 0, 1, 0, 1}, E_FAIL,
    // E_FAIL} is a kind with text and a font, but no fill, frame, corners, date or arc. Kind 9
    // shows that a font does not imply the text flag.
    const Case cases[] = {
        {1, {0, 1, 0, 0, 0}, E_FAIL, E_FAIL},  {3, {0, 1, 0, 0, 0}, E_FAIL, E_FAIL},
        {4, {1, 1, 0, 0, 0}, E_FAIL, E_FAIL},  {5, {1, 1, 0, 1, 0}, E_FAIL, E_FAIL},
        {6, {1, 1, 0, 0, 0}, E_FAIL, E_FAIL},  {7, {1, 1, 0, 0, 0}, E_FAIL, S_OK},
        {8, {0, 0, 1, 0, 1}, E_FAIL, E_FAIL},  {9, {0, 0, 0, 0, 1}, S_OK, E_FAIL},
        {10, {0, 0, 0, 0, 0}, E_FAIL, E_FAIL}, {11, {0, 0, 0, 0, 0}, E_FAIL, E_FAIL},
        {15, {0, 0, 0, 0, 0}, E_FAIL, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto obj = make_obj(4);
        obj->put_FrameColor(0x0000FF);
        obj->put_BackColor(0x00FF00);
        obj->put_Type(c.kind);
        const Flags f = flags_of(obj.get());
        EXPECT_EQ(f.fill, c.flags.fill);
        EXPECT_EQ(f.frame, c.flags.frame);
        EXPECT_EQ(f.text, c.flags.text);
        EXPECT_EQ(f.corner, c.flags.corner);
        EXPECT_EQ(f.has_font, c.flags.has_font);
        platform::Bstr format;
        EXPECT_EQ(obj->get_DateFormat(format.put()), c.date_format);
        // Starts at a value that is not the default, so the later check for 1 proves that the
        // getter wrote it.
        SHORT arc = -1;
        EXPECT_EQ(obj->get_ArcType(&arc), c.arc);
        if (c.arc == S_OK) {
            EXPECT_EQ(arc, 1);
        }
        // Colours survive a change of kind wherever the group is still there.
        OLE_COLOR colour = 0;
        // Kinds 1 and 3 have a frame but no fill, so only their frame colour is compared. Kinds 8
        // to 15 have neither group and skip both checks.
        if (c.flags.frame) {
            obj->get_FrameColor(&colour);
            EXPECT_EQ(colour, 0x0000FFu);
        }
        if (c.flags.fill) {
            obj->get_BackColor(&colour);
            EXPECT_EQ(colour, 0x00FF00u);
        }
    }
}

TEST(DrawObject, RoundedRectanglesAndDatesStartWithTheirOwnValues)
{
    auto round = make_obj(5);
    SHORT x = 0, y = 0;
    round->get_CornerX(&x);
    round->get_CornerY(&y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);

    // The clock is read before the object is made and again in the upper check, so the start date
    // must lie between the two. A DATE counts days, which makes 1.0 / 86400 one second of slack on
    // either side.
    const DATE before = LocalNow();
    auto date = make_obj(9);
    platform::Bstr format;
    date->get_DateFormat(format.put());
    EXPECT_EQ(common::BstrToUtf8(format.get()), "%Y/%mm/%dd");
    DATE value = 0;
    date->get_Date(&value);
    EXPECT_GE(value, before - 1.0 / 86400);
    EXPECT_LE(value, LocalNow() + 1.0 / 86400);
    LONG print_date = -1;
    date->get_WithPrintDate(&print_date);
    EXPECT_EQ(print_date, 0);
    ComPtr<IFontDisp> font;
    // Kind 9 reports HasFont as 1, yet the font itself is still null and the call succeeds. The
    // flag tells that the font group exists, not that a font has been set, so callers must test
    // the pointer too.
    EXPECT_EQ(date->get_TextFont(font.put()), S_OK);
    EXPECT_FALSE(font);
}

// Each row makes one call on a fresh, clean object of the given kind. A refused call must return
// its exact code and also leave the object clean.
TEST(DrawObject, GatedMembersAnswerTheirCodesAndChangeNothing)
{
    struct Case {
        const char* what;
        SHORT kind;
        // A callable per row lets one table cover setters with different argument types as well as
        // AddGroupMember and Navigate.
        std::function<HRESULT(IQDrawObj*)> call;
        HRESULT hr;
    };
    // Limits are tested from both sides: pattern 5 passes while 6 and -1 fail, and width 300
    // passes while 301 and -1 fail. Refusals for a lacking group use two codes: the colours and
    // the font answer E_NOTIMPL, while pattern, line, text, alignment, date, corner, arc and URL
    // answer E_FAIL. TextBkColor does not follow the text flag, since kind 4 accepts it without
    // having text.
    const Case cases[] = {
        {"FillPattern 5", 4, [](IQDrawObj* o) { return o->put_FillPattern(5); }, S_OK},
        {"FillPattern 6", 4, [](IQDrawObj* o) { return o->put_FillPattern(6); }, E_INVALIDARG},
        {"FillPattern -1", 4, [](IQDrawObj* o) { return o->put_FillPattern(-1); }, E_INVALIDARG},
        {"FillPattern without fill", 1, [](IQDrawObj* o) { return o->put_FillPattern(1); }, E_FAIL},
        {"LineWidth 300", 1, [](IQDrawObj* o) { return o->put_LineWidth(300); }, S_OK},
        {"LineWidth 301", 1, [](IQDrawObj* o) { return o->put_LineWidth(301); }, E_INVALIDARG},
        {"LineWidth -1", 1, [](IQDrawObj* o) { return o->put_LineWidth(-1); }, E_INVALIDARG},
        {"LineWidth without frame", 8, [](IQDrawObj* o) { return o->put_LineWidth(2); }, E_FAIL},
        {"LineType without frame", 8, [](IQDrawObj* o) { return o->put_LineType(2); }, E_FAIL},
        {"ObjVersion 2", 4, [](IQDrawObj* o) { return o->put_ObjVersion(2); }, E_INVALIDARG},
        {"ObjVersion 0", 4, [](IQDrawObj* o) { return o->put_ObjVersion(0); }, S_OK},
        {"BackColor of a text", 8, [](IQDrawObj* o) { return o->put_BackColor(1); }, E_NOTIMPL},
        {"BackColor of a line", 1, [](IQDrawObj* o) { return o->put_BackColor(1); }, E_NOTIMPL},
        {"FrameColor of a text", 8, [](IQDrawObj* o) { return o->put_FrameColor(1); }, E_NOTIMPL},
        {"TextColor of a rectangle", 4, [](IQDrawObj* o) { return o->put_TextColor(1); }, E_NOTIMPL},
        {"TextBkColor of a rectangle", 4, [](IQDrawObj* o) { return o->put_TextBkColor(1); }, S_OK},
        {"TextBkColor of a picture", 11, [](IQDrawObj* o) { return o->put_TextBkColor(1); }, E_NOTIMPL},
        {"TextFont of a line", 2, [](IQDrawObj* o) { return o->put_TextFont(nullptr); }, E_NOTIMPL},
        {"Text of a rectangle", 4, [](IQDrawObj* o) { return o->put_Text(nullptr); }, E_FAIL},
        {"TextAlign of a date", 9, [](IQDrawObj* o) { return o->put_TextAlign(5); }, S_OK},
        {"TextAlign of an ellipse", 6, [](IQDrawObj* o) { return o->put_TextAlign(5); }, E_FAIL},
        {"Date of a text", 8, [](IQDrawObj* o) { return o->put_Date(1); }, E_FAIL},
        {"CornerX of a rectangle", 4, [](IQDrawObj* o) { return o->put_CornerX(5); }, E_FAIL},
        {"ArcType of an ellipse", 6, [](IQDrawObj* o) { return o->put_ArcType(0); }, E_FAIL},
        {"URL without a link", 4, [](IQDrawObj* o) { return o->put_URL(nullptr); }, E_FAIL},
        {"AddGroupMember of a rectangle", 4, [](IQDrawObj* o) { return o->AddGroupMember(o); }, E_NOTIMPL},
        {"NewObject", 4, [](IQDrawObj* o) { return o->put_NewObject(nullptr); }, E_NOTIMPL},
        {"OldObject put", 4, [](IQDrawObj* o) { return o->put_OldObject(nullptr); }, E_NOTIMPL},
        {"Navigate without a link", 4, [](IQDrawObj* o) { return o->Navigate(nullptr); }, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto obj = make_obj(c.kind);
        clean(obj.get());
        EXPECT_EQ(c.call(obj.get()), c.hr);
        // Success normally means dirty. The one exception is the "ObjVersion 0" row, which
        // succeeds and stays clean. It is picked out by its label, so renaming that row changes
        // what is expected of it.
        EXPECT_EQ(is_dirty(obj.get()), c.hr == S_OK && std::string(c.what) != "ObjVersion 0");
    }
    // A refused range keeps the old value.
    auto box = make_obj(4);
    box->put_FillPattern(3);
    box->put_FillPattern(9);
    SHORT pattern = 0;
    box->get_FillPattern(&pattern);
    EXPECT_EQ(pattern, 3);
    // A non-null dummy proves that the getter overwrites the pointer with null. It is only
    // compared, never called through.
    IUnknown* old = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(box->get_OldObject(&old), S_OK);
    EXPECT_EQ(old, nullptr);
}

TEST(DrawObject, FlagSettersFollowTheKind)
{
    auto line = make_obj(1);
    clean(line.get());
    // A flag the kind cannot have is ignored with S_OK rather than refused, so a caller must read
    // the flag back to learn whether it took effect.
    EXPECT_EQ(line->put_WithFill(1), S_OK);
    EXPECT_EQ(flags_of(line.get()).fill, 0);
    EXPECT_FALSE(is_dirty(line.get()));

    // Kind 7 has a fill and a frame like kind 6, but it does not take corners, while the ellipse
    // below does.
    auto sector = make_obj(7);
    sector->put_WithCorner(1);
    EXPECT_EQ(flags_of(sector.get()).corner, 0);

    auto ellipse = make_obj(6);
    ellipse->put_CornerX(7);  // refused without corners
    ellipse->put_WithCorner(1);
    SHORT x = 0;
    ellipse->get_CornerX(&x);
    EXPECT_EQ(flags_of(ellipse.get()).corner, 1);
    // The corner reads 100, not 7: the value refused earlier was not kept for when corners are
    // switched on.
    EXPECT_EQ(x, 100);

    // Switching text on gives a fresh text; off drops the font.
    auto box = make_obj(4);
    box->put_WithText(1);
    EXPECT_EQ(box->put_Text(bstr("abc").get()), S_OK);
    box->put_TextFont(make_font(u"Sans", 10).get());
    box->put_WithText(0);
    box->put_WithText(1);
    platform::Bstr text;
    box->get_Text(text.put());
    EXPECT_EQ(text.get(), nullptr);
    ComPtr<IFontDisp> font;
    box->get_TextFont(font.put());
    EXPECT_FALSE(font);

    // A system object keeps its flags.
    auto system = make_obj(8);
    // The object has to become a system object before the flag is touched. After that, switching
    // text off has no effect and the flag stays 1.
    system->put_System(1);
    system->put_WithText(0);
    EXPECT_EQ(flags_of(system.get()).text, 1);
}

// Marking an object as a system object and giving it an id do not count as changes. The closing
// SetPosition is the counter-check that a real change on the same object is still noticed.
TEST(DrawObject, PlainValuesAreNotDirtyEveryOtherChangeIs)
{
    auto obj = make_obj(8);
    clean(obj.get());
    obj->put_System(1);
    obj->put_SysID(4);
    EXPECT_FALSE(is_dirty(obj.get()));
    obj->put__fontSize(20);  // no font: nothing, and still clean
    EXPECT_FALSE(is_dirty(obj.get()));
    RECT r = rect(1, 2, 3, 4);
    obj->SetPosition(&r);
    EXPECT_TRUE(is_dirty(obj.get()));
}

TEST(DrawObject, FontAccessorsReadAndWriteTheHeldCopy)
{
    auto text = make_obj(8);
    SHORT size = -1;
    platform::Bstr name;
    // Without a font the accessors answer S_FALSE, and the size is still written as 0, replacing
    // the -1 it started with.
    EXPECT_EQ(text->get__fontSize(&size), S_FALSE);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(text->get__fontName(name.put()), S_FALSE);

    auto given = make_font(u"Sans", 10);
    text->put_TextFont(given.get());
    ComPtr<IFontDisp> held;
    text->get_TextFont(held.put());
    EXPECT_NE(held.get(), given.get());  // a copy of its own
    // Each setter changes what the form saves: the object counts as changed (the editor asks to
    // save it).
    const struct {
        const char* name;
        std::function<HRESULT(IQDrawObj*)> put;
    } setters[] = {
        {"size", [](IQDrawObj* o) { return o->put__fontSize(14); }},
        {"bold", [](IQDrawObj* o) { return o->put__fontBold(1); }},
        {"name", [](IQDrawObj* o) { return o->put__fontName(bstr("Serif").get()); }},
        {"italic", [](IQDrawObj* o) { return o->put__fontItalic(0); }},
        {"underline", [](IQDrawObj* o) { return o->put__fontUnderline(0); }},
        {"strike", [](IQDrawObj* o) { return o->put__fontStrike(0); }},
    };
    for (const auto& s : setters) {
        SCOPED_TRACE(s.name);
        // Cleaning before each row means the dirty state can only come from the setter under test,
        // not from an earlier one.
        clean(text.get());
        EXPECT_EQ(s.put(text.get()), S_OK);
        EXPECT_TRUE(is_dirty(text.get()));
    }
    EXPECT_EQ(text->get__fontSize(&size), S_OK);
    EXPECT_EQ(size, 14);
    // Both start at the opposite of what is expected, so a getter that writes nothing would fail
    // the checks.
    LONG bold = 0, italic = 1;
    text->get__fontBold(&bold);
    text->get__fontItalic(&italic);
    EXPECT_EQ(bold, 1);
    EXPECT_EQ(italic, 0);
    text->get__fontName(name.put());
    EXPECT_EQ(common::BstrToUtf8(name.get()), "Serif");
    // Font sizes are currency values scaled by 10000, so 10 points read 100000. The 14 set through
    // the object went to its own copy only.
    EXPECT_EQ(font_size_of(given.get()), 100000);  // the caller's font is untouched
}

TEST(DrawObject, MoveToAndResizeTo)
{
    // A group moves by the top-left difference and keeps every size.
    auto a = make_obj(4, rect(10, 10, 20, 20), "A");
    // A line with equal top and bottom, so the group also has to carry a member of zero height.
    auto b = make_obj(1, rect(30, 40, 60, 40), "B");
    auto group = make_obj(15, rect(10, 10, 60, 40), "G");
    group->AddGroupMember(a.get());
    group->AddGroupMember(b.get());
    // Only left and top count for a group: 110 - 10 and 210 - 10 give a shift of 100 and 200.
    // Member B therefore goes from (30, 40, 60, 40) to (130, 240, 160, 240), and the 999 values
    // are ignored.
    RECT to = rect(110, 210, 999, 999);
    EXPECT_EQ(group->MoveTo(&to), S_OK);
    EXPECT_TRUE(position_of(group.get()) == rect(110, 210, 160, 240));
    EXPECT_TRUE(position_of(a.get()) == rect(110, 210, 120, 220));
    EXPECT_TRUE(position_of(b.get()) == rect(130, 240, 160, 240));
    // Moving a group onto its own position changes nothing.
    clean(group.get());
    RECT same = position_of(group.get());
    group->MoveTo(&same);
    EXPECT_FALSE(is_dirty(group.get()));

    // Anything else takes the rectangle as it is.
    RECT box = rect(1, 2, 3, 4);
    a->MoveTo(&box);
    EXPECT_TRUE(position_of(a.get()) == box);

    // ResizeTo onto the current position leaves the object clean.
    clean(a.get());
    a->ResizeTo(&box, 1);
    EXPECT_FALSE(is_dirty(a.get()));

    // A text twice as wide and twice as high with bResizeFont has its font doubled.
    auto text = make_obj(8, rect(0, 0, 100, 50), "T");
    text->put_TextFont(make_font(u"Sans", 9).get());
    // Width goes from 100 to 200 and height from 50 to 100, so 9 points become 18, which reads as
    // 180000.
    RECT twice = rect(0, 0, 200, 100);
    EXPECT_EQ(text->ResizeTo(&twice, 1), S_OK);
    ComPtr<IFontDisp> font;
    text->get_TextFont(font.put());
    EXPECT_EQ(font_size_of(font.get()), 180000);

    // A group maps its members from the old rectangle onto the new one.
    auto c = make_obj(4, rect(0, 0, 50, 50), "C");
    auto g2 = make_obj(15, rect(0, 0, 100, 100), "G2");
    g2->AddGroupMember(c.get());
    // The group grows from 100 to 200 units a side and starts at 100. The member's far edge at 50
    // maps to 100 + 50 * 200 / 100 = 200, and its near edge at 0 maps to 100.
    RECT bigger = rect(100, 100, 300, 300);
    g2->ResizeTo(&bigger, 0);
    EXPECT_TRUE(position_of(c.get()) == rect(100, 100, 200, 200));
    EXPECT_TRUE(position_of(g2.get()) == bigger);
}

// The tree is outer holding inner and second, with inner holding first and host_field. Both first
// and second carry id 3, so the lookup shows the search order, and the nesting shows that calls on
// outer reach two levels down.
TEST(DrawObject, GroupsPassOnParentVersionAndAnswerSystemLookups)
{
    auto host_field = make_obj(10, rect(0, 0, 1, 1), "S0");
    host_field->put_System(1);
    host_field->put_SysID(0);
    auto first = make_obj(8, rect(0, 0, 1, 1), "first");
    first->put_SysID(3);
    auto second = make_obj(8, rect(0, 0, 1, 1), "second");
    second->put_SysID(3);
    auto inner = make_obj(15, rect(0, 0, 1, 1), "inner");
    inner->AddGroupMember(first.get());
    inner->AddGroupMember(host_field.get());
    auto outer = make_obj(15, rect(0, 0, 1, 1), "outer");
    outer->AddGroupMember(inner.get());
    outer->AddGroupMember(second.get());

    IUnknown* found = nullptr;
    EXPECT_EQ(outer->FindSysObject(3, &found), S_OK);
    EXPECT_EQ(name_of(found), "first");  // depth first
    // Cleared again so that the null check after the failed lookup is not met by the earlier
    // result.
    found = nullptr;
    EXPECT_EQ(outer->FindSysObject(7, &found), S_FALSE);
    EXPECT_EQ(found, nullptr);

    LONG can = -1;
    // One system object makes every group above it undeletable: host_field sits in inner, yet
    // outer answers 0 as well. Having an id is not enough, since second has id 3 and can still be
    // deleted.
    host_field->get_CanDelete(&can);
    EXPECT_EQ(can, 0);
    outer->get_CanDelete(&can);
    EXPECT_EQ(can, 0);
    second->get_CanDelete(&can);
    EXPECT_EQ(can, 1);

    // This address points at no object. The test works only because the parent is stored, passed
    // down and returned without a call through it, so taking a reference on it would crash here.
    // It is set back to null before the objects go away.
    IUnknown* parent = reinterpret_cast<IUnknown*>(0x1000);
    outer->put_Parent(parent);
    IUnknown* got = nullptr;
    first->get_Parent(&got);
    EXPECT_EQ(got, parent);
    outer->put_Parent(nullptr);

    EXPECT_EQ(outer->put_ObjVersion(0), S_OK);
    SHORT version = -1;
    first->get_ObjVersion(&version);
    EXPECT_EQ(version, 0);

    // Without a form there is no host.
    ComPtr<IUnknown> host;
    EXPECT_EQ(first->GetQSysUnknown(host.put()), E_NOINTERFACE);
}

TEST(DrawObject, EnumeratorWalksTheMembersWithoutReferences)
{
    auto group = make_obj(15);
    ComPtr<IEnumVARIANT> walk;
    ASSERT_EQ(group->QueryInterface(IID_IEnumVARIANT, walk.put_void()), S_OK);
    VARIANT v[3];
    ULONG fetched = 9;
    // The walk is obtained while the group is empty and used again after members are added. It
    // follows the group's current list rather than a snapshot, and it is reset before each new
    // pass.
    walk->Reset();
    EXPECT_EQ(walk->Next(1, v, &fetched), S_FALSE);  // no members

    auto a = make_obj(4, rect(0, 0, 1, 1), "A");
    auto b = make_obj(4, rect(0, 0, 1, 1), "B");
    const LONG held = refs(a.get());
    group->AddGroupMember(a.get());
    group->AddGroupMember(b.get());
    // Adding a member takes no reference, so the caller has to keep the member alive for as long
    // as the group uses it.
    EXPECT_EQ(refs(a.get()), held);
    walk->Reset();
    // Three are asked for and two exist, yet the answer is S_OK. S_FALSE comes only when nothing
    // is left, so the number of filled entries must be taken from fetched.
    EXPECT_EQ(walk->Next(3, v, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(name_of(v[0].punkVal) + name_of(v[1].punkVal), "AB");
    EXPECT_EQ(v[0].vt, VT_UNKNOWN);  // typed, as the form's own enumerator hands its objects out
    EXPECT_EQ(v[1].vt, VT_UNKNOWN);
    // The entries are handed out without a reference of their own. Calling VariantClear on them
    // would release one the caller does not hold.
    EXPECT_EQ(refs(a.get()), held);
    EXPECT_EQ(walk->Next(1, v, &fetched), S_FALSE);  // all enumerated

    walk->Reset();
    // The count pointer may be null only when a single entry is asked for.
    EXPECT_EQ(walk->Next(2, v, nullptr), E_POINTER);
    // Skipping 5 of 2 members still succeeds. It just leaves the walk at its end, so the following
    // Next has nothing to return.
    EXPECT_EQ(walk->Skip(5), S_OK);
    EXPECT_EQ(walk->Next(1, v, nullptr), S_FALSE);
    // Reset comes before the group is emptied, and the order matters: a walk reset on an empty
    // group answers S_FALSE, while one whose members vanished after the reset answers E_FAIL.
    walk->Reset();
    group->RemoveAllGroupMember();
    EXPECT_EQ(walk->Next(1, v, nullptr), E_FAIL);  // emptied under the position
    ComPtr<IEnumVARIANT> copy;
    EXPECT_EQ(walk->Clone(copy.put()), E_NOTIMPL);
}

// Ownership is switched by RemoveDoc. The count of the same member is compared with its starting
// value after each case, so one release too many or too few shows up.
TEST(DrawObject, GroupsReleaseOnlyTheMembersTheyOwn)
{
    auto a = make_obj(4);
    const LONG held = refs(a.get());
    {
        // Made a group again while owning its member: the member is let go of.
        auto owner = make_obj(15);
        // Adding a member takes no reference, so this one is supplied by hand for the owning group
        // to release. Without it the group would give up a reference that belongs to a.
        a->AddRef();
        owner->AddGroupMember(a.get());
        owner->put_RemoveDoc(1);
        // Setting the kind it already has still starts the object over: the owned member is
        // released, the list is emptied and RemoveDoc falls back to 0.
        owner->put_Type(15);
        EXPECT_EQ(refs(a.get()), held);
        LONG remove_doc = 1;
        owner->get_RemoveDoc(&remove_doc);
        EXPECT_EQ(remove_doc, 0);
        ComPtr<IEnumVARIANT> walk;
        owner->QueryInterface(IID_IEnumVARIANT, walk.put_void());
        walk->Reset();
        VARIANT v;
        EXPECT_EQ(walk->Next(1, &v, nullptr), S_FALSE);
    }
    {
        // A group that does not own its members never releases them.
        auto borrower = make_obj(15);
        // RemoveDoc stays at 0 here, so neither the change of kind nor the end of the group
        // touches the count, even with the member added a second time.
        borrower->AddGroupMember(a.get());
        borrower->put_Type(15);
        borrower->AddGroupMember(a.get());
    }
    EXPECT_EQ(refs(a.get()), held);
    {
        // An owning group releases its members when it ends.
        auto owner = make_obj(15);
        a->AddRef();
        owner->AddGroupMember(a.get());
        owner->put_RemoveDoc(1);
    }
    EXPECT_EQ(refs(a.get()), held);
}

// Each row looks a property up by name, checks its identifier, then writes and reads it back
// through Invoke. Callers may bind to the number instead of the name, so the identifiers must not
// change.
TEST(DrawObject, AutomationReachesTheMembersByTheirIdentifiers)
{
    auto line = make_obj(1);
    auto form = CTablonDocument::make();
    struct Case {
        // A borrowed pointer: line and form are declared before the table and keep the objects
        // alive through the loop.
        IUnknown* object;
        const char16_t* name;
        DISPID id;
        LONG value;
    };
    const Case cases[] = {
        {line.get(), u"LineWidth", 71, 7},
        {line.get(), u"ObjVersion", 82, 0},
        {static_cast<ITablonDocument*>(form.get()), u"GridWidth", 29, 30},
        {static_cast<ITablonDocument*>(form.get()), u"PaperHeight", 6, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(common::ToUtf8(c.name));
        ComPtr<IDispatch> disp;
        ASSERT_EQ(c.object->QueryInterface(IID_IDispatch, disp.put_void()), S_OK);
        LPOLESTR names[1] = {const_cast<LPOLESTR>(c.name)};
        DISPID id = 0;
        ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0x400, &id), S_OK);
        EXPECT_EQ(id, c.id);
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_I4;
        arg.lVal = c.value;
        // Automation requires the new value of a property put to be passed as a named argument
        // with this identifier, which is why both counts in DISPPARAMS are 1.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS put{&arg, &named, 1, 1};
        EXPECT_EQ(disp->Invoke(id, IID_NULL, 0x400, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        EXPECT_EQ(disp->Invoke(id, IID_NULL, 0x400, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
        // The getter may answer with another integer type than it was given, so the result is
        // converted in place before lVal is read.
        EXPECT_EQ(VariantChangeType(&result, &result, 0, VT_I4), S_OK);
        EXPECT_EQ(result.lVal, c.value);
    }
}

TEST(DrawObject, LinksOpenWebPagesAndRefuseOtherAddressesShowingThem)
{
    // The recording service stands in for the real one while scoped lives. The test keeps its own
    // pointer to it so that it can read what was opened and shown.
    auto ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped(ui);
    auto box = make_obj(4);
    box->put_WithURL(1);
    // Switching the link on is not enough: Navigate also needs an address and fails until one is
    // put.
    EXPECT_EQ(box->Navigate(nullptr), E_FAIL);  // no address yet
    box->put_URL(bstr("https://example.org/plan").get());
    EXPECT_EQ(box->Navigate(nullptr), S_OK);
    ASSERT_EQ(ui->opened_addresses.size(), 1u);
    EXPECT_EQ(ui->opened_addresses[0], u"https://example.org/plan");
    EXPECT_TRUE(ui->boxes.empty());

    box->put_URL(bstr("file:///etc/passwd").get());
    // A refused address answers S_FALSE, not an error code. Nothing new is opened, and a single
    // message box shows the address to the user.
    EXPECT_EQ(box->Navigate(nullptr), S_FALSE);
    EXPECT_EQ(ui->opened_addresses.size(), 1u);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_NE(ui->boxes[0].text.find(u"file:///etc/passwd"), std::u16string::npos);

    // The address was set earlier, but with the link switched off Navigate fails just as it does
    // for an object that never had one.
    box->put_WithURL(0);
    EXPECT_EQ(box->Navigate(nullptr), E_FAIL);
}

TEST(DrawObject, ClaimsNoSafeOption)
{
    auto obj = make_obj(4);
    ComPtr<IObjectSafety> safety;
    ASSERT_EQ(obj->QueryInterface(IID_IObjectSafety, safety.put_void()), S_OK);
    // Both start non-zero, so the combined value can only be 0 if the call cleared each of them.
    DWORD supported = 9, enabled = 9;
    safety->GetInterfaceSafetyOptions(IID_IQDrawObj, &supported, &enabled);
    EXPECT_EQ(supported | enabled, 0u);
}

}  // namespace
}  // namespace tablon_test
