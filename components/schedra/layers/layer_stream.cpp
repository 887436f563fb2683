// The layer's stream form: its four members (nodes first, so that activities can name their end
// nodes by index while they load), a flags word, from revision 1 on the revision and the draw
// attributes, then the display fields, the name and the indices of the current objects.
//
//   members    nodes, activities, comments, progress line (each its own stream)
//   u16 flags  0 IsActualLine, 1 IsLock, 2 IsShow, 3 IsShowCurve, 4-5 ArrowAngle, 6-7 ArrowSize,
//              8-9 ArrowType, 10 revision and draw attributes follow
//   [u16 revision, draw attribute set]
//   u32 Color, u16 CostCurve, HolidayStyle, LayerID, Offset, ActivityStyle, DateFormat, TextStyle
//   counted string Name (count 2 for an empty name)
//   u16 current node, current activity, current comment, start node (0xFFFF for none)
//
// Revision 0 is the older editions' layout: no draw attributes, activities carrying their own
// line style and numbers that start over; such a layer is converted while it loads.
#include <common/record_forms.h>
#include <common/stream_io.h>
#include <platform/storage/storage.h>

#include <presetta/iveltadrawattr.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>
#include <schedra/iqthunderline.h>

#include "by_name.h"
#include "net_records.h"
#include "part_stream.h"
#include "proj_layer.h"

namespace schedra {

using platform::ComPtr;

namespace {

constexpr std::uint16_t kNoIndex = 0xFFFF;
constexpr std::uint16_t kHasRevision = 0x0400;
constexpr SHORT kNewestLayerRevision = 2;

template <typename I> ComPtr<I> stream_as(IUnknown* unk)
{
    ComPtr<I> out;
    if (unk) unk->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}

// The revision each member writes for one layer revision, in the order nodes, activities,
// comments, progress line.
struct MemberRevisions {
    SHORT nodes, acts, comments, line;
};
constexpr MemberRevisions member_revisions(SHORT layer)
{
    if (layer >= 2) return {1, 2, 3, 2};
    if (layer == 1) return {1, 2, 2, 0};
    return {0, 0, 0, 0};
}

// The index of `object` in a list that answers FindIndex; kNoIndex for none or a stranger.
template <typename List> std::uint16_t stream_index_in(List* list, IUnknown* object)
{
    SHORT at = -1;
    if (!list || !object || list->FindIndex(object, &at) != S_OK || at < 0) return kNoIndex;
    return static_cast<std::uint16_t>(at);
}

// The object at `index` of a list that answers Item, as the interface I; null for none.
template <typename I, typename List> ComPtr<I> item_at(List* list, std::uint16_t index)
{
    if (!list || index == kNoIndex) return {};
    ComPtr<IDispatch> item;
    if (list->Item(static_cast<SHORT>(index), item.put()) != S_OK || !item) return {};
    return stream_as<I>(item.get());
}

}  // namespace

// ---- save ----

HRESULT CProjLayer::save_members(IStream* stm, BOOL fClearDirty)
{
    for (IUnknown* part :
         {static_cast<IUnknown*>(nodes_.get()), static_cast<IUnknown*>(acts_.get()), comments_.get(), thunder_.get()}) {
        const HRESULT hr = SavePart(part, stm, fClearDirty);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CProjLayer::save_stream(IStream* stm, BOOL fClearDirty)
{
    HRESULT hr = save_members(stm, fClearDirty);
    if (FAILED(hr)) return hr;
    // The 2-bit fields are kept to their width so that a stray value cannot reach the next one.
    std::uint16_t flags = static_cast<std::uint16_t>(
        (is_actual_line_ ? 0x01 : 0) | (is_lock_ ? 0x02 : 0) | (is_show_ ? 0x04 : 0) | (is_show_curve_ ? 0x08 : 0) |
        (arrow_angle_ & 3) << 4 | (arrow_size_ & 3) << 6 | (arrow_type_ & 3) << 8);
    if (revision_ >= 1) flags |= kHasRevision;
    hr = common::write_u16(stm, flags);
    if (SUCCEEDED(hr) && revision_ >= 1) {
        hr = common::write_u16(stm, static_cast<std::uint16_t>(revision_));
        if (SUCCEEDED(hr)) hr = SaveDrawAttributes(stm, attrs_, fClearDirty);
    }
    if (SUCCEEDED(hr)) hr = common::write_u32(stm, color_);
    for (SHORT v : {cost_curve_, holiday_style_, layer_id_, offset_, activity_style_, date_format_, text_style_}) {
        if (SUCCEEDED(hr)) hr = common::write_i16(stm, v);
    }
    if (SUCCEEDED(hr)) hr = common::WriteCountedString(stm, name_);
    auto comments = stream_as<IProjComments>(comments_.get());
    const std::uint16_t indices[] = {
        stream_index_in(nodes_.get(), current_node_.get()), stream_index_in(acts_.get(), current_act_.get()),
        stream_index_in(comments.get(), current_comment_.get()), stream_index_in(nodes_.get(), start_node_.get())};
    for (std::uint16_t index : indices) {
        if (SUCCEEDED(hr)) hr = common::write_u16(stm, index);
    }
    if (FAILED(hr)) return hr;
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

// ---- load ----

// A refused stream leaves the layer as it was: its form is kept beforehand (at the newest
// revision, so that taking it back converts nothing) and read back after a failure.
HRESULT CProjLayer::load_stream(IStream* stm)
{
    if (!stm) return E_POINTER;
    ComPtr<IStream> before;
    const SHORT revision_before = revision_;
    const bool dirty_before = IsDirty() == S_OK;
    if (nodes_ && acts_ && comments_ && thunder_ &&
        SUCCEEDED(platform::create_memory_stream(nullptr, 0, before.put()))) {
        revision_ = kNewestLayerRevision;
        if (FAILED(save_stream(before.get(), FALSE))) before = nullptr;
        revision_ = revision_before;
    }
    // A layer that was never set up has no form to keep: a refusal lets go of the lists the read
    // made (they hold the layer) and puts back the settings the read had reached.
    const bool set_up = nodes_ || acts_ || comments_ || thunder_;
    const DrawAttributeSet attrs_before = attrs_;
    const LONG flags_before[] = {is_actual_line_, is_lock_, is_show_, is_show_curve_};
    const SHORT arrow_before[] = {arrow_angle_, arrow_size_, arrow_type_};
    const HRESULT hr = read_stream(stm);
    if (SUCCEEDED(hr)) return hr;
    if (!set_up) {
        _removeAllContents();
        attrs_ = attrs_before;
        is_actual_line_ = flags_before[0];
        is_lock_ = flags_before[1];
        is_show_ = flags_before[2];
        is_show_curve_ = flags_before[3];
        arrow_angle_ = arrow_before[0];
        arrow_size_ = arrow_before[1];
        arrow_type_ = arrow_before[2];
        revision_ = revision_before;
        dirty_ = dirty_before;
        return hr;
    }
    if (!before) return hr;
    LARGE_INTEGER start{};
    before->Seek(start, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(read_stream(before.get()))) {
        SetFormatID(revision_before);
        dirty_ = dirty_before;
    }
    return hr;
}

HRESULT CProjLayer::read_members(IStream* stm)
{
    for (IUnknown* part :
         {static_cast<IUnknown*>(nodes_.get()), static_cast<IUnknown*>(acts_.get()), comments_.get(), thunder_.get()}) {
        const HRESULT hr = LoadPart(part, stm);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CProjLayer::read_stream(IStream* stm)
{
    dirty_ = false;
    Init(1);
    HRESULT hr = Init(0);
    if (FAILED(hr)) return hr;
    hr = read_members(stm);
    if (FAILED(hr)) return hr;

    std::uint16_t flags = 0;
    hr = common::read_u16(stm, flags);
    if (FAILED(hr)) return hr;
    LONG line_id = 0;
    if (auto line = stream_as<IQThunderLine>(thunder_.get())) line->get_ID(&line_id);
    is_actual_line_ = (flags & 0x01) && line_id >= 0 ? 1 : 0;
    is_lock_ = (flags >> 1) & 1;
    is_show_ = (flags >> 2) & 1;
    is_show_curve_ = (flags >> 3) & 1;
    arrow_angle_ = (flags >> 4) & 3;
    arrow_size_ = (flags >> 6) & 3;
    arrow_type_ = (flags >> 8) & 3;

    SHORT revision = 0;
    if (flags & kHasRevision) {
        std::uint16_t stored = 0;
        hr = common::read_u16(stm, stored);
        if (FAILED(hr)) return hr;
        if (stored > kNewestLayerRevision) return RefuseNewerRecord();
        revision = static_cast<SHORT>(stored);
        DrawAttributeSet read;
        read.is_slant = 1;
        hr = LoadDrawAttributes(stm, read);
        if (FAILED(hr)) return hr;
        attrs_ = read;
    } else {
        revision_ = 0;
        if (auto attrs = stream_as<IVeltaDrawAttr>(document_)) {
            IUnknown* lent = nullptr;  // QRects lends its entry
            if (SUCCEEDED(attrs->get_QRects(0, &lent)) && lent) put_DrawAttribute(0, lent);
        }
        hr = _convert2000Style();
        if (FAILED(hr)) return hr;
    }

    std::uint32_t color = 0;
    hr = common::read_u32(stm, color);
    if (FAILED(hr)) return hr;
    SHORT fields[7] = {};
    for (SHORT& v : fields) {
        std::int16_t read = 0;
        hr = common::read_i16(stm, read);
        if (FAILED(hr)) return hr;
        v = read;
    }
    common::CountedText name;
    hr = common::ReadCountedString(stm, name);
    if (FAILED(hr)) return E_FAIL;
    std::uint16_t indices[4] = {};
    for (std::uint16_t& index : indices) {
        hr = common::read_u16(stm, index);
        if (FAILED(hr)) return hr;
    }

    color_ = color;
    cost_curve_ = fields[0];
    holiday_style_ = fields[1];
    layer_id_ = fields[2];
    offset_ = fields[3];
    activity_style_ = fields[4];
    date_format_ = fields[5];
    text_style_ = fields[6];
    name_ = name.value_or(std::u16string());
    current_node_ = item_at<IProjNode>(nodes_.get(), indices[0]);
    current_act_ = item_at<IProjAct>(acts_.get(), indices[1]);
    current_comment_ = item_at<IUnknown>(stream_as<IProjComments>(comments_.get()).get(), indices[2]);
    start_node_ = item_at<IProjNode>(nodes_.get(), indices[3]);

    const bool converted = revision < kNewestLayerRevision;
    const std::size_t moved = act_ids_.moved();
    if (converted)
        renumber_acts();
    else
        InitActID();
    revision_ = kNewestLayerRevision;
    dirty_ = false;
    // Each list ends its own read clean, its members included, and a layer of the newest revision
    // is taken as read; an older one was converted and renumbered above, and an activity whose
    // number another one held was given a new one: those changes are not the user's.
    if (converted || act_ids_.moved() != moved) on_init_new();
    return S_OK;
}

// Older layers numbered their activities afresh: they are numbered 1, 2, 3 ... in list order.
void CProjLayer::renumber_acts()
{
    act_ids_.Clear();
    const LONG high = static_cast<LONG>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(layer_id_)) << 16);
    std::uint16_t number = 0;
    each_act([&](IProjAct* act) {
        ++number;
        act->put_ActID(high | number);
        act_ids_.Register(number, stream_as<IUnknown>(act).get());
    });
}

// ---- revisions and conversion ----

HRESULT CProjLayer::SetFormatID(SHORT nRev)
{
    if (nRev > kNewestLayerRevision) return E_INVALIDARG;
    revision_ = nRev < 0 ? 0 : nRev;
    const MemberRevisions to = member_revisions(revision_);
    each_node([&](IProjNode* node) { node->SetFormatID(to.nodes); });
    each_act([&](IProjAct* act) { act->SetFormatID(to.acts); });
    ForEachItem<IProjComment>(stream_as<IProjComments>(comments_.get()).get(),
                              [&](IProjComment* comment) { comment->SetFormatID(to.comments); });
    if (auto line = stream_as<IQThunderLine>(thunder_.get())) line->SetFormatID(to.line);
    return S_OK;
}

// Older activities carried their own line style; each one that differs from the layer's box
// gets a box of its own in that style.
HRESULT CProjLayer::_convert2000Style()
{
    IQRect2* bar = ensure_bar1();
    if (!bar) return S_OK;
    SHORT layer_style = 0;
    bar->get_LineStyle(&layer_style);
    each_act([&](IProjAct* act) {
        SHORT old_style = 0;
        if (FAILED(act->get_oldLineStyle(&old_style)) || old_style == layer_style) return;
        ComPtr<IUnknown> copy;
        if (FAILED(bar->Clone(copy.put())) || !copy) return;
        auto box = stream_as<IQRect2>(copy.get());
        if (!box) return;
        box->put_LineStyle(old_style);
        box->UpdateCache();
        act->put_DrawAttribute(0, copy.get());
    });
    return S_OK;
}

}  // namespace schedra
