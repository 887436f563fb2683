/*
 * Reads and writes the drawing parts of an activity, two lines and two boxes with their bar sizes
 * and flags, as JSON and as a stream record. In both forms a part's presence is stated apart from
 * its content: by an is_ flag in JSON, by a mask bit in the record. Readers create the parts
 * announced there and then let them load their own content. Neither reader clears a part that is
 * not announced, so whatever the set held before stays. A further kind of part would have to be
 * added to both pairs of functions and to the dirty and InitNew walks.
 */
#include "draw_attribute_set.h"

#include <algorithm>
#include <string_view>

#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/stream_io.h>
#include <penline/ids.h>
#include <platform/com/runtime.h>

namespace schedra {

using platform::ComPtr;

namespace {

// These bits are stored in saved records, so their values must stay. The first four announce a
// part that follows the mask; the other three are plain flags with no data behind them.
constexpr std::uint16_t kLine1 = 0x01, kLine2 = 0x02, kBox1 = 0x04, kBox2 = 0x08, kSlant = 0x10, kBarNet = 0x20,
                        kWorkDays = 0x40;

// The part must not be null; callers test the slot first.
HRESULT save_part(IStream* stream, IUnknown* part, BOOL fClearDirty)
{
    ComPtr<IPersistStreamInit> persist;
    const HRESULT hr = part->QueryInterface(IID_IPersistStreamInit, persist.put_void());
    if (FAILED(hr) || !persist) return E_NOINTERFACE;
    return persist->Save(stream, fClearDirty);
}

// A new attribute of the class read from its record into `slot`.
template <typename I> HRESULT load_part(IStream* stream, REFCLSID clsid, ComPtr<I>& slot)
{
    // The slot takes the new object before it is read: if Load fails, the slot holds that object,
    // while an earlier failure leaves the slot as it was.
    ComPtr<I> made;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<I>(), made.put_void());
    if (FAILED(hr)) return hr;
    ComPtr<IPersistStreamInit> persist;
    if (FAILED(made->QueryInterface(IID_IPersistStreamInit, persist.put_void())) || !persist) return E_NOINTERFACE;
    slot = made;
    return persist->Load(stream);
}

// Gives an empty pointer when the object cannot be created; the JSON reader then skips that part's
// content and carries on.
template <typename I> ComPtr<I> make_part(REFCLSID clsid)
{
    ComPtr<I> made;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<I>(), made.put_void()))) return {};
    return made;
}

}  // namespace

// The flags, always written together: one call.
constexpr common::JsonNames kDrawFlags{"is_bar1", "is_bar2",  "is_barnet",  "is_net1",
                                       "is_net2", "is_slant", "is_workdays"};

// Members come out in the order of their names, the order kDrawMembers also has. This is why box1
// is tested at several places instead of once.
void WriteDrawAttributesJson(common::JsonWriter& out, const DrawAttributeSet& set)
{
    out.begin_object();
    if (set.box1) {
        out.key("bar1");
        out.value(common::JsonFromSubObject(set.box1.get()));
    }
    if (set.box2) {
        out.key("bar2");
        out.value(common::JsonFromSubObject(set.box2.get()));
    }
    if (set.box1) out.member("barheight1", set.bar_height1);
    if (set.box2) out.member("barheight2", set.bar_height2);
    if (set.box1) {
        out.member("barleft", set.bar_left);
        out.member("barright", set.bar_right);
    }
    // Values match the names in kDrawFlags by position, so the two must change together. The bar
    // and net flags are not stored in the set: they follow from whether the pointer is there.
    out.members(kDrawFlags, static_cast<bool>(set.box1), static_cast<bool>(set.box2), set.is_barnet != 0,
                static_cast<bool>(set.line1), static_cast<bool>(set.line2), set.is_slant != 0, set.is_workdays != 0);
    if (set.line1) {
        out.key("net1");
        out.value(common::JsonFromSubObject(set.line1.get()));
    }
    if (set.line2) {
        out.key("net2");
        out.value(common::JsonFromSubObject(set.line2.get()));
    }
    out.end_object();
}

// Builds the tree through the same writer, so the two JSON outputs cannot drift apart.
common::Json DrawAttributesToJson(const DrawAttributeSet& set)
{
    return common::JsonTreeOf([&set](common::JsonWriter& out) { WriteDrawAttributesJson(out, set); });
}

namespace {

// The members the reading takes, in the order of their names.
constexpr std::string_view kDrawMembers[] = {"bar1",    "bar2",    "barheight1", "barheight2", "barleft",
                                             "barright", "is_bar1", "is_bar2",    "is_barnet",  "is_net1",
                                             "is_net2",  "is_slant", "is_workdays", "net1",     "net2"};
static_assert(std::ranges::is_sorted(kDrawMembers));
namespace draw_member {
// Positions in kDrawMembers: kIsBar1 is 6 and "is_bar1" is the entry at index 6. A new name goes
// into both lists at the same place; the assert below compares the lengths, not the pairing.
enum DrawMember : std::size_t {
    kBar1,
    kBar2,
    kBarHeight1,
    kBarHeight2,
    kBarLeft,
    kBarRight,
    kIsBar1,
    kIsBar2,
    kIsBarNet,
    kIsNet1,
    kIsNet2,
    kIsSlant,
    kIsWorkdays,
    kNet1,
    kNet2,
    kDrawMemberCount
};
}  // namespace draw_member
static_assert(std::size(kDrawMembers) == draw_member::kDrawMemberCount);

}  // namespace

void DrawAttributesFromJson(const common::Json& j, DrawAttributeSet& set)
{
    // Anything but an object reads as an empty one.
    if (!j.is_object()) {
        static const common::Json empty = common::Json::object();
        // The address test keeps the call from repeating itself endlessly on the static value.
        // Reading the empty object sets the three plain flags to 0 and creates no parts.
        if (&j != &empty) DrawAttributesFromJson(empty, set);
        return;
    }
    // Every activity carries these: its members are found in one walk over the object's, not
    // looked up one name at a time.
    using namespace draw_member;
    common::JsonMembers members(kDrawMembers);
    // From here on, members[at] stands for the member of j with that name, and is null when j
    // lacks it.
    members.point_at(j);
    const auto flag = [&](DrawMember at, bool def) { return common::JsonBoolOf(members[at], def); };
    const auto number = [&](DrawMember at, int def) { return common::JsonIntOf(members[at], def); };
    // Hands the member, when present and not null, to the attribute's own SetJson.
    const auto part = [&](DrawMember at, IUnknown* part) {
        if (part && !members[at].is_null()) common::SubObjectFromJson(part, members[at]);
    };
    set.is_slant = flag(kIsSlant, false) ? 1 : 0;
    set.is_barnet = flag(kIsBarNet, false) ? 1 : 0;
    set.is_workdays = flag(kIsWorkdays, false) ? 1 : 0;
    // The flag decides, not the content: a "net1" object without a true is_net1 is ignored. A line
    // is made anew here, whereas the boxes below reuse one the set already has.
    if (flag(kIsNet1, false)) {
        set.line1 = make_part<IQLine2>(CLSID_QLine2);
        part(kNet1, set.line1.get());
    }
    if (flag(kIsNet2, false)) {
        set.line2 = make_part<IQLine2>(CLSID_QLine2);
        part(kNet2, set.line2.get());
    }
    if (flag(kIsBar1, false)) {
        // The defaults fill in for missing numbers: {"is_bar1": true} alone gives height 50, left
        // 0, right 0 and a box without content from the JSON.
        set.bar_height1 = static_cast<SHORT>(number(kBarHeight1, 50));
        set.bar_left = static_cast<SHORT>(number(kBarLeft, 0));
        set.bar_right = static_cast<SHORT>(number(kBarRight, 0));
        if (!set.box1) set.box1 = make_part<IQRect2>(CLSID_QRect2);
        part(kBar1, set.box1.get());
    }
    if (flag(kIsBar2, false)) {
        set.bar_height2 = static_cast<SHORT>(number(kBarHeight2, 50));
        if (!set.box2) set.box2 = make_part<IQRect2>(CLSID_QRect2);
        part(kBar2, set.box2.get());
    }
}

// The mask must describe exactly what follows, as the reader has nothing else to go by. With
// line1, box1 and the slant flag it is 0x01 + 0x04 + 0x10 = 0x15, followed by the line, three
// numbers and the box. The first failure stops the writing and is returned; what was written
// before it stays in the stream.
HRESULT SaveDrawAttributes(IStream* stream, const DrawAttributeSet& set, BOOL fClearDirty)
{
    std::uint16_t mask = 0;
    if (set.line1) mask |= kLine1;
    if (set.line2) mask |= kLine2;
    if (set.box1) mask |= kBox1;
    if (set.box2) mask |= kBox2;
    if (set.is_slant) mask |= kSlant;
    if (set.is_barnet) mask |= kBarNet;
    if (set.is_workdays) mask |= kWorkDays;
    HRESULT hr = common::write_u16(stream, mask);
    if (SUCCEEDED(hr) && set.line1) hr = save_part(stream, set.line1.get(), fClearDirty);
    if (SUCCEEDED(hr) && set.line2) hr = save_part(stream, set.line2.get(), fClearDirty);
    if (SUCCEEDED(hr) && set.box1) {
        hr = common::write_i16(stream, set.bar_height1);
        if (SUCCEEDED(hr)) hr = common::write_i16(stream, set.bar_left);
        if (SUCCEEDED(hr)) hr = common::write_i16(stream, set.bar_right);
        if (SUCCEEDED(hr)) hr = save_part(stream, set.box1.get(), fClearDirty);
    }
    // The second box has a height but no left and right values, so its block is two numbers
    // shorter than the first one's.
    if (SUCCEEDED(hr) && set.box2) {
        hr = common::write_i16(stream, set.bar_height2);
        if (SUCCEEDED(hr)) hr = save_part(stream, set.box2.get(), fClearDirty);
    }
    return hr;
}

// Parts are read in the order SaveDrawAttributes writes them: line1, line2, box1, box2. The set is
// filled along the way, so a failure leaves it partly changed; a caller that needs the old values
// must load into a separate set.
HRESULT LoadDrawAttributes(IStream* stream, DrawAttributeSet& set)
{
    std::uint16_t mask = 0;
    HRESULT hr = common::read_u16(stream, mask);
    if (FAILED(hr)) return hr;
    set.is_slant = (mask & kSlant) ? 1 : 0;
    set.is_barnet = (mask & kBarNet) ? 1 : 0;
    set.is_workdays = (mask & kWorkDays) ? 1 : 0;
    if ((mask & kLine1) && FAILED(hr = load_part(stream, CLSID_QLine2, set.line1))) return hr;
    if ((mask & kLine2) && FAILED(hr = load_part(stream, CLSID_QLine2, set.line2))) return hr;
    if (mask & kBox1) {
        // The three numbers go into locals first, so a record that ends among them leaves the
        // set's bar sizes unchanged.
        std::int16_t height = 0, left = 0, right = 0;
        if (FAILED(hr = common::read_i16(stream, height))) return hr;
        if (FAILED(hr = common::read_i16(stream, left))) return hr;
        if (FAILED(hr = common::read_i16(stream, right))) return hr;
        set.bar_height1 = height;
        set.bar_left = left;
        set.bar_right = right;
        if (FAILED(hr = load_part(stream, CLSID_QRect2, set.box1))) return hr;
    }
    if (mask & kBox2) {
        std::int16_t height = 0;
        if (FAILED(hr = common::read_i16(stream, height))) return hr;
        set.bar_height2 = height;
        if (FAILED(hr = load_part(stream, CLSID_QRect2, set.box2))) return hr;
    }
    return S_OK;
}

// Asks the parts alone. A change to a bar size or a flag of the set does not show here, so the
// owner has to keep track of those itself.
bool DrawAttributesDirty(const DrawAttributeSet& set)
{
    return common::PartIsDirty(set.line1.get()) || common::PartIsDirty(set.line2.get()) ||
           common::PartIsDirty(set.box1.get()) || common::PartIsDirty(set.box2.get());
}

// The set is const, but that covers the pointers and not the objects behind them, which are what
// the calls work on.
void InitNewDrawAttributes(const DrawAttributeSet& set)
{
    common::InitNewPart(set.line1.get());
    common::InitNewPart(set.line2.get());
    common::InitNewPart(set.box1.get());
    common::InitNewPart(set.box2.get());
}

}  // namespace schedra
