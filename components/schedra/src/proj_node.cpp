/*
 * Keeps one node of the network: its date, its place as column, row and sub-position, its text and
 * formatting, and the activities that enter and leave it. The document is reached only through the
 * layer, so put_Layer has to come before anything that needs the time scale, the sheet or the item
 * tree. Column and date are converted into each other on request, and placement turns column, row
 * and sub-position into a cached screen or print point. The stream and JSON readers fill a copy of
 * the values and put it in place once the input has been accepted.
 */
#include "proj_node.h"

#include "json_requests.h"

#include <algorithm>
#include <chronoruler/iqtimescale.h>
#include <common/date_format.h>
#include <common/date_name.h>
#include <common/json_forms.h>
#include <common/record_forms.h>
#include <common/stream_io.h>
#include <common/text_convert.h>
#include <penline/iveltadrawhelper.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnodes.h>
#include <schedra/iqsheetdc.h>
#include <schedra/isubitems.h>
#include <span>
#include <string_view>

#include "item_helpers.h"
#include "member_access.h"
#include "network_links.h"
#include "net_geometry.h"
#include "net_records.h"
#include "proj_layer.h"
#include "proj_leader.h"
#include "schedra_strings.h"
#include "system_defaults.h"

namespace schedra {

using common::Json;
using platform::ComPtr;

namespace {

// Record flags.
constexpr std::uint16_t kNodeFix = 0x0001, kNodeVert = 0x0002, kNodeEvent = 0x0004, kNodeLeader = 0x0008, kNodeFont = 0x0010,
                        kNodeImage = 0x0020, kNodeObject = 0x0040, kNodeRevision = 0x0080;

// Null and objects without the item interface both give null, so callers need a single test.
ComPtr<IRostel> rostel_of(IUnknown* unk)
{
    ComPtr<IRostel> item;
    if (unk) unk->QueryInterface(IID_IRostel, item.put_void());
    return item;
}

// The document's time count and its IsShowHoliday flag; false without a time scale.
bool time_count(IUnknown* doc, LONG& count)
{
    ComPtr<IQTimeScale> scale;
    if (!doc || FAILED(doc->QueryInterface(IID_IQTimeScale, scale.put_void())) || !scale) return false;
    // The flag stays 1 when the document has no IPlanwork face to ask.
    LONG show = 1;
    if (auto plan = ComPtr<IUnknown>(doc).query<IPlanwork>()) plan->get_IsShowHoliday(&show);
    return SUCCEEDED(scale->GetTimeCount(show, &count));
}

// Time scale conversions take this flag, and both directions must use the same one to agree. It is
// 1 when the document cannot be asked.
LONG node_show_holiday(IUnknown* doc)
{
    LONG show = 1;
    if (auto plan = ComPtr<IUnknown>(doc).query<IPlanwork>()) plan->get_IsShowHoliday(&show);
    return show;
}

// Depth first, each item before its children: the first item of the subtree named `name`.
ComPtr<IUnknown> find_named(IRostel* parent, std::u16string_view name)
{
    SHORT count = 0;
    // A failed call leaves the count at 0, which ends the search of this branch. The parent's own
    // name is not compared here; the caller has to do that.
    parent->get_Count(&count);
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IUnknown> child;
        parent->FindIndex(i, child.put());
        const auto item = rostel_of(child.get());
        // A child without the item interface is passed over together with whatever lies below it.
        if (!item) continue;
        if (GetItemName(child.get()) == name) return child;
        if (auto found = find_named(item.get(), name)) return found;
    }
    return {};
}

}  // namespace

std::span<const platform::DispMember> CProjNode::dispatch_table(const IProjNode*)
{
    using C = CProjNode;
    using namespace platform;
    // Late-bound callers use these numbers. They have gaps, and a new member must not renumber the
    // others.
    static const DispMember table[] = {
        disp_property_as<&C::get_Date, &C::put_Date, VT_DATE>(1, u"Date"),
        disp_property<&C::get_IsFix, &C::put_IsFix>(2, u"IsFix", VT_I4),
        disp_property<&C::get_Layer, &C::put_Layer>(3, u"Layer", VT_UNKNOWN),
        disp_property<&C::get_Leader, &C::put_Leader>(4, u"Leader", VT_UNKNOWN),
        disp_property<&C::get_Name, &C::put_Name>(5, u"Name", VT_BSTR),
        disp_property<&C::get_ObjectEx, &C::put_ObjectEx>(6, u"ObjectEx", VT_DISPATCH),
        disp_property<&C::get_Style, &C::put_Style>(7, u"Style", VT_I2),
        disp_property<&C::get_TextAlign, &C::put_TextAlign>(8, u"TextAlign", VT_I2),
        disp_property<&C::get_IsVert, &C::put_IsVert>(9, u"IsVert", VT_I4),
        disp_property_ref<&C::get_TextFont, &C::put_TextFont, &C::put_TextFont>(10, u"TextFont", VT_DISPATCH,
                                                                                 disp_font),
        disp_property<&C::get_TextColor, &C::put_TextColor>(11, u"TextColor", VT_UI4, disp_color),
        // The quotation is only read through automation: a node takes it with its record.
        disp_property_get<&C::get_Sysquote>(12, u"Sysquote", VT_UNKNOWN),
        disp_method<&C::Clone>(13, u"Clone", VT_UNKNOWN),
        disp_property<&C::get_IsEvent, &C::put_IsEvent>(20, u"IsEvent", VT_I4),
        disp_property<&C::get_URL, &C::put_URL>(21, u"URL", VT_BSTR),
        disp_property_get<&C::get_IsDate>(23, u"IsDate", VT_I4),
        disp_property<&C::get_DateFormat, &C::put_DateFormat>(24, u"DateFormat", VT_BSTR),
        disp_property<&C::get_HeadingObject, &C::put_HeadingObject>(25, u"HeadingObject", VT_UNKNOWN),
        disp_property<&C::get_Heading, &C::put_Heading>(26, u"Heading", VT_BSTR),
        disp_property<&C::get_HeadingPosition, &C::put_HeadingPosition>(27, u"HeadingPosition", VT_I2),
        disp_property<&C::get_HorzID, &C::put_HorzID>(28, u"HorzID", VT_I4),
        disp_property<&C::get_VertID, &C::put_VertID>(29, u"VertID", VT_I4),
        disp_method<&C::MoveLinkNode>(30, u"MoveLinkNode"),
        disp_method<&C::RecalcDays>(31, u"RecalcDays"),
        disp_property<&C::get_IsMark, &C::put_IsMark>(32, u"IsMark", VT_I4),
        disp_property_get<&C::get_PrevActs>(33, u"PrevActs", VT_UNKNOWN),
        disp_property_get<&C::get_NextActs>(34, u"NextActs", VT_UNKNOWN),
        disp_property<&C::get_CommonNode, &C::put_CommonNode>(35, u"CommonNode", VT_UNKNOWN),
        disp_method<&C::CanDelete>(36, u"CanDelete"),
        disp_method<&C::AddNext>(37, u"AddNext"),
        disp_method<&C::AddPrev>(38, u"AddPrev"),
        disp_method<&C::InitFromID>(39, u"InitFromID"),
        disp_method<&C::InitFromDate>(40, u"InitFromDate"),
        disp_method<&C::OptimizeTerm>(41, u"OptimizeTerm"),
        disp_method_byref<&C::GetCriticalTerm>(42, u"GetCriticalTerm"),
        disp_method<&C::NodeInForwardPath>(43, u"NodeInForwardPath"),
        disp_method<&C::NodeInBackwardPath>(44, u"NodeInBackwardPath"),
        disp_method<&C::IsLastNode>(45, u"IsLastNode"),
        disp_method<&C::NodeInPath>(46, u"NodeInPath"),
        disp_method<&C::InitLeader>(47, u"InitLeader"),
        disp_method<&C::ResetLeader>(48, u"ResetLeader"),
        disp_method<&C::DeleteNext>(49, u"DeleteNext"),
        disp_method<&C::DeletePrev>(50, u"DeletePrev"),
        disp_method<&C::OnUpdateTimeFromPosition>(51, u"OnUpdateTimeFromPosition"),
        disp_method<&C::GetNodeID>(52, u"GetNodeID", VT_I2),
        disp_property<&C::get_BrowserUnknown, &C::put_BrowserUnknown>(53, u"BrowserUnknown", VT_UNKNOWN),
        disp_method<&C::OnUpdatePositionFromTime>(54, u"OnUpdatePositionFromTime"),
        disp_property_get<&C::get_CanEvent>(55, u"CanEvent", VT_I4),
        disp_property<&C::get_IsVisible, &C::put_IsVisible>(57, u"IsVisible", VT_I4),
        disp_method<&C::AddHeadingMember>(59, u"AddHeadingMember", VT_UNKNOWN),
        disp_property_get<&C::get_IsOutlineRef>(60, u"IsOutlineRef", VT_I4),
        disp_method<&C::AddOutlineRef>(61, u"AddOutlineRef"),
        disp_method<&C::ReleaseOutlineRef>(62, u"ReleaseOutlineRef"),
        disp_method<&C::GetHalfNodeCode>(63, u"GetHalfNodeCode", VT_I2),
        disp_method<&C::SetFormatID>(64, u"SetFormatID"),
        disp_method<&C::_updateLeader2>(65, u"_updateLeader2"),
    };
    return table;
}

// ---- life ----

HRESULT CProjNode::final_construct()
{
    prev_acts_ = CProjActs::make();
    next_acts_ = CProjActs::make();
    // Both lists exist for as long as the node does, and CanDelete and get_CanEvent use them
    // without a test. The critical list is different: it is made when first asked for.
    if (!prev_acts_ || !next_acts_) return E_OUTOFMEMORY;
    prev_acts_->hold_links();
    next_acts_->hold_links();
    prev_acts_->watch_links_of(this);
    next_acts_->watch_links_of(this);
    dirty_ = true;
    return S_OK;
}

CProjActs* CProjNode::critical_list()
{
    // The list may still be null afterwards if it could not be made, so the caller has to check.
    if (!critical_acts_) critical_acts_ = CProjActs::make();
    return critical_acts_.get();
}

void CProjNode::final_release()
{
    // The lists borrow their activities: they are emptied, never released, here. A node that goes
    // is in no layer's list, so no layer is told.
    for (auto* list : {prev_acts_.get(), next_acts_.get()})
        if (list) list->watch_links_of(nullptr);
    // The critical list was never set to watch the node, so it takes part only in this second
    // loop. The null tests matter when final_construct failed half way or no critical list was
    // ever made.
    for (auto* list : {prev_acts_.get(), next_acts_.get(), critical_acts_.get()})
        if (list) list->ClearActs();
    critical_steps_.clear();
    // The embedded object is let go of while the node is still whole: it may call back.
    ObjectRelease();
}

HRESULT CProjNode::query_extra_interface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IProjObject) return object_face_.hand_out(ppv);
    if (riid == IID_IPerPropertyBrowsing) {
        // The browsing face is part of the node, so its pointer is taken directly and the
        // reference for the caller has to be added by hand.
        IPerPropertyBrowsing* face = &browsing_face_;
        face->AddRef();
        *ppv = face;
        return S_OK;
    }
    // The leader is an object of its own, and the reference handed out is to it. Without a leader
    // the question goes on to the embedded object's faces.
    if (riid == IID_IProjLeader && leader_) return leader_->QueryInterface(riid, ppv);
    return query_embed_faces(riid, ppv);
}

ComPtr<IUnknown> CProjNode::object_document()
{
    // The layer's face found when it was set: the document is asked for at every placement.
    ComPtr<IUnknown> doc;
    // A node without a layer has no document and gets null, which callers turn into their own
    // answer.
    if (layer_face_) layer_face_->get_Document(doc.put());
    return doc;
}

// ---- plain fields ----

SCHEDRA_PLAIN_FIELD(CProjNode, Date, DATE, date)
SCHEDRA_PLAIN_FIELD(CProjNode, IsFix, LONG, is_fix)
SCHEDRA_PLAIN_FIELD(CProjNode, IsVert, LONG, is_vert)
SCHEDRA_PLAIN_FIELD(CProjNode, IsEvent, LONG, is_event)
SCHEDRA_PLAIN_FIELD(CProjNode, TextColor, OLE_COLOR, text_color)
SCHEDRA_TEXT_FIELD(CProjNode, URL, url)
SCHEDRA_RANGED_FIELD(CProjNode, Style, style, 10)
SCHEDRA_RANGED_FIELD(CProjNode, TextAlign, text_align, 8)

HRESULT CProjNode::get_VertID(LONG* pVal)
{
    return answer(v_.vert_id, pVal);
}
HRESULT CProjNode::put_VertID(LONG newVal)
{
    v_.vert_id = newVal;
    dirty_ = true;
    // The sub-position shifts the drawn place of the node, so geometry derived from it has to be
    // worked out again.
    NoteNetworkGeometryChanged();
    return S_OK;
}
HRESULT CProjNode::get_HorzID(LONG* pVal)
{
    return answer(v_.horz_id, pVal);
}
HRESULT CProjNode::put_HorzID(LONG newVal)
{
    if (newVal < 0) return E_INVALIDARG;
    LONG count = 0;
    // The upper limit itself is allowed: with a time count of 30, column 30 is taken and 31 is
    // refused. Without a document or time scale only the lower limit applies.
    if (time_count(object_document().get(), count) && newVal > count) return E_INVALIDARG;
    v_.horz_id = newVal;
    dirty_ = true;
    NoteNetworkGeometryChanged();
    return S_OK;
}

SCHEDRA_OWN_FONT(CProjNode)

// ---- layer, leader, group ----

HRESULT CProjNode::get_Layer(IUnknown** pVal)
{
    return answer_unknown(layer_, pVal);
}
HRESULT CProjNode::put_Layer(IUnknown* newVal)
{
    // The link change is reported while the old layer is still set; once the members below are
    // cleared, the node no longer knows where it was.
    NoteNodeLinksChanged(*this);
    // The old layer is dropped before the new one is examined, so a refused object leaves the node
    // without a layer.
    layer_ = nullptr;
    layer_face_ = nullptr;
    layer_impl_ = nullptr;
    NoteNetworkLinksChanged();
    if (!newVal) return S_OK;
    ComPtr<IProjLayer> layer;
    const HRESULT hr = newVal->QueryInterface(IID_IProjLayer, layer.put_void());
    if (FAILED(hr) || !layer) return FAILED(hr) ? hr : E_NOINTERFACE;
    const HRESULT got = layer->QueryInterface(IID_IUnknown, layer_.put_void());
    // The two shortcuts are set only when layer_ holds the layer itself. Code that uses
    // layer_impl_ must be ready for null and then go through the interfaces.
    if (layer_) {
        layer_face_ = layer.get();
        layer_impl_ = CProjLayer::internal(layer_.get());
    }
    // A node new to the layer has its mark and its critical memo cleared with the layer's.
    note_mark();
    return got;
}
HRESULT CProjNode::get_Leader(IUnknown** pVal)
{
    return answer_unknown(leader_, pVal);
}
HRESULT CProjNode::put_Leader(IUnknown* newVal)
{
    return PutLeaderIn(leader_, newVal, dirty_);
}
HRESULT CProjNode::InitLeader()
{
    return InitLeaderIn(leader_, object_document().get(), dirty_);
}
HRESULT CProjNode::ResetLeader()
{
    leader_ = nullptr;
    dirty_ = true;
    return S_OK;
}
HRESULT CProjNode::_updateLeader2()
{
    // S_FALSE means there is no leader whose offsets could be converted.
    return leader_ ? leader_->_updateLeader2() : S_FALSE;
}
HRESULT CProjNode::get_CommonNode(IUnknown** pVal)
{
    return answer_unknown(common_node_, pVal);
}
HRESULT CProjNode::put_CommonNode(IUnknown* newVal)
{
    // Both notes go out before the new value is looked at, so clearing the common node is reported
    // as well.
    common_node_ = nullptr;
    NoteNetworkLinksChanged();
    NoteNodeLinksChanged(*this);
    if (!newVal) return S_OK;
    if (FAILED(newVal->QueryInterface(IID_ICommonNode, common_node_.put_void())) || !common_node_)
        return E_NOINTERFACE;
    dirty_ = true;
    return S_OK;
}

// ---- name and date label ----

bool CProjNode::is_date_label() const
{
    // The name field serves two purposes: it holds either plain text or a date pattern in a
    // recognised form. There is no separate flag, so whatever changes the name can also change the
    // kind of label.
    return common::DateNameFormat(v_.name).has_value();
}

HRESULT CProjNode::get_Name(BSTR* pVal)
{
    // A plain name is returned as stored. For a date label the text is made from the current date
    // at every call, so it follows the date without being stored.
    if (!is_date_label()) return answer_text(v_.name, pVal);
    // The pattern is read code by code; whatever else it holds comes out as text.
    return answer_text(common::FormatDate(v_.date, *common::DateNameFormat(v_.name)), pVal);
}
HRESULT CProjNode::put_Name(BSTR newVal)
{
    // This replaces a date pattern as well, and a text in the form of a date name turns the node
    // into a date label.
    v_.name = text_of(newVal);
    dirty_ = true;
    return S_OK;
}
HRESULT CProjNode::get_IsDate(LONG* pVal)
{
    return answer<LONG>(is_date_label() ? 1 : 0, pVal);
}
HRESULT CProjNode::get_DateFormat(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // Plain text has no pattern: the answer is a null string with S_OK.
    if (!is_date_label()) return S_OK;
    return answer_text(*common::DateNameFormat(v_.name), pVal);
}
HRESULT CProjNode::put_DateFormat(BSTR newVal)
{
    // Only a node that is already a date label can change its pattern; plain text is kept from
    // being overwritten.
    if (!is_date_label()) return E_UNEXPECTED;
    v_.name = common::MakeDateName(text_of(newVal));
    dirty_ = true;
    return S_OK;
}

// ---- heading item ----

// The item of the node's row: E_FAIL without a document or item document; null (S_OK) without
// a root or an item at the row.
ComPtr<IUnknown> CProjNode::row_item(HRESULT& hr)
{
    // The item is looked up by row at every call and not kept, so it follows changes in the item
    // tree.
    return GetRowItem(object_document().get(), v_.heading_position, hr);
}

HRESULT CProjNode::get_HeadingObject(IUnknown** pVal)
{
    return AnswerRowItem(object_document().get(), v_.heading_position, pVal);
}

HRESULT CProjNode::put_HeadingObject(IUnknown* newVal)
{
    if (!rostel_of(newVal)) return E_NOINTERFACE;
    HRESULT hr = S_OK;
    const ComPtr<IUnknown> item = row_item(hr);
    if (FAILED(hr)) return hr;
    // The item at the row stays where it is and takes over the content of the given one. S_FALSE
    // from the copying is turned into a failure, so the caller does not mistake it for success.
    hr = LoadItemFromCopy(item.get(), newVal);
    return hr == S_FALSE ? E_FAIL : hr;
}

HRESULT CProjNode::get_Heading(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    const ComPtr<IUnknown> doc = object_document();
    // There are two kinds of absence: without an item tree the answer is a null string, while a
    // tree with no item at this row gives a fixed replacement text.
    if (!GetItemDocumentRoot(doc.get())) return S_OK;
    HRESULT hr = S_OK;
    const ComPtr<IUnknown> item = row_item(hr);
    if (!item) return answer_text(strings::kHeadingUnavailable, pVal);
    return answer_text(GetItemName(item.get()), pVal);
}

HRESULT CProjNode::put_Heading(BSTR newVal)
{
    const ComPtr<IUnknown> doc = object_document();
    if (!GetItemDocumentRoot(doc.get())) return S_OK;
    HRESULT hr = S_OK;
    const ComPtr<IUnknown> item = row_item(hr);
    // Unlike reading, writing needs a real item, so a missing one is an error here.
    if (!item) return E_NOINTERFACE;
    SetItemName(item.get(), platform::bstr_view(newVal));
    return S_OK;
}

HRESULT CProjNode::get_HeadingPosition(SHORT* pVal)
{
    return answer(v_.heading_position, pVal);
}

HRESULT CProjNode::put_HeadingPosition(SHORT newVal)
{
    const ComPtr<IUnknown> doc = object_document();
    if (!doc) return E_FAIL;
    const auto root = rostel_of(GetItemDocumentRoot(doc.get()).get());
    if (!root) return S_FALSE;
    SHORT count = 0;
    root->get_Count(&count);
    // Rows count the direct children of the root from 0: with 10 items, 0 to 9 are accepted. An
    // empty tree therefore refuses every row.
    if (newVal < 0 || newVal >= count) return E_INVALIDARG;
    v_.heading_position = newVal;
    dirty_ = true;
    NoteNetworkGeometryChanged();
    return S_OK;
}

HRESULT CProjNode::AddHeadingMember(BSTR bstrName, IUnknown** ppItem)
{
    if (ppItem) *ppItem = nullptr;
    const ComPtr<IUnknown> doc = object_document();
    ComPtr<IUnknown> search_root;
    SHORT master = -1;
    ComPtr<ISubItems> subs;
    // The search starts at the document's sub-item master when one is set. Otherwise, with -1 or
    // without the interface, it starts at the item of the node's own row.
    if (doc && SUCCEEDED(doc->QueryInterface(IID_ISubItems, subs.put_void())) && subs &&
        SUCCEEDED(subs->get_SubMasterID(&master)) && master != -1) {
        ComPtr<IDispatch> item;
        subs->Item(master, item.put());
        search_root = ComPtr<IUnknown>(item.get());
    } else {
        get_HeadingObject(search_root.put());
    }
    const auto root = rostel_of(search_root.get());
    // With nowhere to search or add, the call ends with S_OK and a null item.
    if (!root) return S_OK;
    const std::u16string name = text_of(bstrName);
    ComPtr<IUnknown> found;
    // The starting item is compared here because find_named looks only at what lies below it.
    if (GetItemName(search_root.get()) == name)
        found = search_root;
    else
        found = find_named(root.get(), name);
    if (found) {
        // S_FALSE marks an item that was there already and S_OK a new one. The reference goes over
        // to the caller through detach.
        if (ppItem) *ppItem = found.detach();
        return S_FALSE;
    }
    ComPtr<IRostel> made;
    HRESULT hr = CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, made.put_void());
    if (FAILED(hr)) return hr;
    made->put_Name(bstrName);
    // The search covers the whole subtree, but a new item is added directly below the starting
    // item.
    if (FAILED(hr = root->Add(made.get()))) return hr;
    dirty_ = true;
    if (ppItem) made->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppItem));
    return S_OK;
}

// ---- placement ----

HRESULT CProjNode::placement_sheet(ComPtr<IQSheetDC>& held, IQSheetDC*& sheet)
{
    // The sheet given back is borrowed. With a layer of this library it comes from the layer and
    // held stays empty; otherwise held owns the reference and must outlive the use of sheet. A
    // missing document is E_FAIL and a missing sheet E_NOINTERFACE on both ways.
    sheet = nullptr;
    if (layer_impl_) {
        if (!layer_impl_->document()) return E_FAIL;
        sheet = layer_impl_->document_sheet();
        return sheet ? S_OK : E_NOINTERFACE;
    }
    const ComPtr<IUnknown> doc = object_document();
    if (!doc) return E_FAIL;
    if (FAILED(doc->QueryInterface(IID_IQSheetDC, held.put_void())) || !held) return E_NOINTERFACE;
    sheet = held.get();
    return S_OK;
}

HRESULT CProjNode::place(LONG bPrint, POINT& point)
{
    ComPtr<IQSheetDC> held;
    IQSheetDC* sheet = nullptr;
    const HRESULT hr = placement_sheet(held, sheet);
    // held stays in scope until place_on has returned, which keeps a queried sheet alive.
    return FAILED(hr) ? hr : place_on(sheet, bPrint, point);
}

HRESULT CProjNode::place_on(IQSheetDC* sheet, LONG bPrint, POINT& point)
{
    // Whether it may stand as an event is asked only of an event node: the question reads both
    // of its activity lists.
    LONG can_event = 0;
    // A node marked as an event is placed as one only while it has no activities; the mark itself
    // stays set.
    if (v_.is_event) get_CanEvent(&can_event);
    const HRESULT hr = NodePointOnSheet(sheet, v_.horz_id, v_.heading_position, v_.vert_id,
                                        v_.is_event && can_event, bPrint, point);
    // The cached point changes only on success, so a failed placement leaves the last good one.
    // Screen and print points are kept apart.
    if (FAILED(hr)) return hr;
    (bPrint ? print_point_ : screen_point_) = point;
    return S_OK;
}

HRESULT CProjNode::InitFromID(IUnknown* pLayer, LONG nHorzID, SHORT nHeading, LONG nVertID)
{
    // The layer comes first because the document, and with it the sheet and the time scale, is
    // found through it.
    HRESULT hr = put_Layer(pLayer);
    if (FAILED(hr)) return hr;
    // The three values are stored before the sheet is looked for, so they stay even if a later
    // step fails. They are taken without the range tests of the putters.
    v_.horz_id = nHorzID;
    v_.heading_position = nHeading;
    v_.vert_id = nVertID;
    dirty_ = true;
    NoteNetworkGeometryChanged();
    const ComPtr<IUnknown> doc = object_document();
    if (!doc) return E_FAIL;
    if (!doc.query<IQSheetDC>()) return E_NOINTERFACE;
    POINT p{};
    if (FAILED(hr = place(0, p))) return hr;
    // The column leads here and the date is worked out from it, the reverse of InitFromDate. The
    // step is reached only when the placement succeeded.
    return OnUpdateTimeFromPosition();
}

HRESULT CProjNode::InitFromDate(IUnknown* pLayer, IUnknown* pRefNode, DATE dtDate)
{
    HRESULT hr = put_Layer(pLayer);
    if (FAILED(hr)) return hr;
    ComPtr<IProjNode> ref;
    if (!pRefNode || FAILED(pRefNode->QueryInterface(IID_IProjNode, ref.put_void())) || !ref) return E_INVALIDARG;
    // Row and sub-position are taken from the reference node, so the new node lies level with it;
    // only the column comes from the date.
    ref->get_HeadingPosition(&v_.heading_position);
    ref->get_VertID(&v_.vert_id);
    v_.date = dtDate;
    dirty_ = true;
    NoteNetworkGeometryChanged();
    NoteProgressInputsChanged();
    if (!layer_) return S_OK;
    const ComPtr<IUnknown> doc = object_document();
    // The column must be known before place is called below, since the point is computed from it.
    // Without a time scale the column keeps its former value.
    if (auto scale = doc ? doc.query<IQTimeScale>() : ComPtr<IQTimeScale>())
        scale->GetID(dtDate, node_show_holiday(doc.get()), &v_.horz_id);
    if (!doc || !doc.query<IQSheetDC>()) return E_NOINTERFACE;
    POINT p{};
    return place(0, p);
}

HRESULT CProjNode::OnUpdateTimeFromPosition()
{
    const ComPtr<IUnknown> doc = object_document();
    const auto scale = doc ? doc.query<IQTimeScale>() : ComPtr<IQTimeScale>();
    // With no time scale the date stays as it is, and the answer is S_OK all the same.
    update_time_from_position(scale.get(), scale ? node_show_holiday(doc.get()) : 1);
    return S_OK;
}

// The caller brings the time scale and the holiday flag, so the document is not asked here.
// Progress depends on the date, which is why its inputs are reported as changed.
void CProjNode::update_time_from_position(IQTimeScale* scale, LONG show)
{
    if (!scale) return;
    scale->GetTime(v_.horz_id, show, &v_.date);
    dirty_ = true;
    NoteProgressInputsChanged();
}

HRESULT CProjNode::OnUpdatePositionFromTime()
{
    const ComPtr<IUnknown> doc = object_document();
    const auto plan = doc ? doc.query<IPlanwork>() : ComPtr<IPlanwork>();
    const auto scale = doc ? doc.query<IQTimeScale>() : ComPtr<IQTimeScale>();
    // Both faces are required in this direction, and S_FALSE reports that the column was left
    // alone.
    if (!plan || !scale) return S_FALSE;
    LONG show = 1;
    plan->get_IsShowHoliday(&show);
    // Only the column is renewed. The cached points stay as they were until the node is placed
    // again.
    scale->GetID(v_.date, show, &v_.horz_id);
    dirty_ = true;
    NoteNetworkGeometryChanged();
    return S_OK;
}

HRESULT CProjNode::get__dispPoint(LONG bPrint, POINT* pVal)
{
    // This is the point of the last placement or of put__dispPoint; nothing is computed here.
    return answer(bPrint ? print_point_ : screen_point_, pVal);
}
HRESULT CProjNode::put__dispPoint(LONG bPrint, POINT newVal)
{
    (bPrint ? print_point_ : screen_point_) = newVal;
    return S_OK;
}

HRESULT CProjNode::get_IsVisible(LONG bPrint, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    // Screen visibility is a flag kept in the node, whereas print visibility is asked of the sheet
    // for the node's row.
    if (!bPrint) {
        *pVal = screen_visible_;
        return S_OK;
    }
    const ComPtr<IUnknown> doc = object_document();
    if (!doc) return E_FAIL;
    const auto sheet = doc.query<IQSheetDC>();
    if (!sheet) return E_NOINTERFACE;
    // A row whose visibility cannot be read counts as visible, and any nonzero answer is reduced
    // to 1.
    LONG visible = 1;
    sheet->get_ItemVisibility(v_.heading_position, &visible);
    *pVal = visible == 0 ? 0 : 1;
    return S_OK;
}
HRESULT CProjNode::put_IsVisible(LONG bPrint, LONG newVal)
{
    // A value for printing is ignored with S_OK, since the row decides it.
    if (!bPrint) screen_visible_ = newVal;
    return S_OK;
}

HRESULT CProjNode::RecalcPosition(LONG bPrint, POINT* pPoint)
{
    if (!pPoint) return E_POINTER;
    ComPtr<IQSheetDC> held;
    IQSheetDC* sheet = nullptr;
    if (const HRESULT hr = placement_sheet(held, sheet); FAILED(hr)) return hr;
    SHORT items = 0;
    sheet->get_ItemCount(&items);
    // Rows may have been removed since the last placement. The node then moves to the last row:
    // row 12 with 10 items becomes 9, and with no items it becomes 0.
    if (v_.heading_position >= items) {
        v_.heading_position = static_cast<SHORT>(items > 0 ? items - 1 : 0);
        NoteNetworkGeometryChanged();
    }
    return place_on(sheet, bPrint, *pPoint);
}

// ---- links ----

HRESULT CProjNode::link(CProjActs* list, IUnknown* act)
{
    if (!act || !list) return S_FALSE;
    SHORT at = -1;
    // Finding the activity means it is linked already. S_FALSE keeps it from entering the list
    // twice.
    if (SUCCEEDED(list->FindIndex(act, &at))) return S_FALSE;
    return list->add_member(act);  // borrowed: the layer's list owns the activity
}

HRESULT CProjNode::unlink(CProjActs* list, IUnknown* act)
{
    if (!act || !list || list->members().empty()) return S_FALSE;
    VARIANT v;
    VariantInit(&v);
    v.punkVal = act;
    // The 0 tells the list not to release the activity, because the node only borrows it.
    return SUCCEEDED(list->Remove(v, 0)) ? S_OK : S_FALSE;
}

HRESULT CProjNode::AddNext(IUnknown* pAct)
{
    return link(next_acts_.get(), pAct);
}
HRESULT CProjNode::AddPrev(IUnknown* pAct)
{
    return link(prev_acts_.get(), pAct);
}
HRESULT CProjNode::DeleteNext(IUnknown* pAct)
{
    return unlink(next_acts_.get(), pAct);
}
HRESULT CProjNode::DeletePrev(IUnknown* pAct)
{
    return unlink(prev_acts_.get(), pAct);
}
HRESULT CProjNode::get_PrevActs(IUnknown** pVal)
{
    return answer_unknown(prev_acts_, pVal);
}
HRESULT CProjNode::get_NextActs(IUnknown** pVal)
{
    return answer_unknown(next_acts_, pVal);
}
HRESULT CProjNode::CanDelete()
{
    // S_FALSE is also a success code, so callers must compare with S_OK and not use SUCCEEDED. An
    // outline reference or a single linked activity is enough to keep the node.
    return outline_refs_ < 1 && prev_acts_->members().empty() && next_acts_->members().empty() ? S_OK : S_FALSE;
}
HRESULT CProjNode::get_CanEvent(LONG* pVal)
{
    // An event stands alone: one activity on either side rules it out.
    return answer<LONG>(prev_acts_->members().empty() && next_acts_->members().empty() ? 1 : 0, pVal);
}

HRESULT CProjNode::get_IsMark(LONG* pVal)
{
    return answer(is_mark_, pVal);
}
void CProjNode::note_mark() const
{
    // A layer of this library notes that it has marks to clear. A node without one is reported in
    // a common place for all such nodes.
    if (layer_impl_)
        layer_impl_->note_node_marks();
    else
        CProjLayer::note_unowned_marks();
}

HRESULT CProjNode::put_IsMark(LONG newVal)
{
    // The note is sent for nonzero values only, as a cleared mark leaves nothing to reset.
    if (newVal) note_mark();
    is_mark_ = newVal;
    if (newVal == 0) clear_critical_memo(true);
    return S_OK;
}

void CProjNode::clear_critical_memo(bool steps)
{
    // A cleared mark starts a new walk: the critical memo is forgotten with it.
    critical_need_ = critical_work_ = -32000;
    // The list is emptied only when it was noted as filled, and the object itself is kept for the
    // next walk. The steps go only when the caller asks for it.
    if (critical_list_held_ && critical_acts_) critical_acts_->ClearActs();
    critical_list_held_ = false;
    if (steps) critical_steps_.clear();
    critical_error_ = 0;
}

// The number is the node's position in its layer's list, so it is valid only until that list
// changes. -1 stands for a node that was not found or has no layer.
HRESULT CProjNode::GetNodeID(SHORT* pnID)
{
    if (!pnID) return E_POINTER;
    *pnID = -1;
    // A layer of this library lends its list: every activity's ends ask for their numbers when
    // a project is written, and the query cost more than the look-up.
    ComPtr<IProjNodes> queried;
    IProjNodes* nodes = layer_impl_ ? layer_impl_->node_list() : nullptr;
    if (!nodes) {
        if (!layer_ || FAILED(layer_->QueryInterface(IID_IProjNodes, queried.put_void())) || !queried) return S_FALSE;
        nodes = queried.get();
    }
    SHORT at = -1;
    // The list is searched for the node's controlling IUnknown, the one pointer that identifies a
    // COM object.
    const HRESULT hr = nodes->FindIndex(controlling_unknown(), &at);
    *pnID = SUCCEEDED(hr) ? at : -1;
    return hr;
}

HRESULT CProjNode::get_IsOutlineRef(LONG* pVal)
{
    return answer<LONG>(outline_refs_ > 0 ? 1 : 0, pVal);
}
HRESULT CProjNode::AddOutlineRef()
{
    // References are counted, so each call needs its own ReleaseOutlineRef before CanDelete can
    // allow the node to go.
    ++outline_refs_;
    return S_OK;
}
HRESULT CProjNode::ReleaseOutlineRef()
{
    // A release too many is ignored, and the count does not fall below zero.
    if (outline_refs_ > 0) --outline_refs_;
    return S_OK;
}

HRESULT CProjNode::SetFormatID(SHORT nRevision)
{
    if (nRevision != 0 && nRevision != 1) return E_INVALIDARG;
    // The value decides about the end of the stream record: with 1, save_stream adds the revision,
    // the extension text and the text colour; with 0 it leaves them out. A successful load_stream
    // sets it back to 1.
    revision_ = nRevision;
    return S_OK;
}

HRESULT CProjNode::Clone(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    // While this scope lives, the leader writes its offsets as held. The copy then needs no
    // _updateLeader2.
    LeaderCloneScope cloning;
    return clone_object(controlling_unknown(), ppUnk);
}

void CProjNode::clone_hook(IUnknown* copy)
{
    ComPtr<IProjNode> node;
    // The layer is not part of the record, so the copy is told of it here. This does not enter the
    // copy in the layer's own list.
    if (SUCCEEDED(copy->QueryInterface(IID_IProjNode, node.put_void())) && node) node->put_Layer(layer_.get());
}

// ---- drawing face ----

HRESULT CProjNode::hit_region(IUnknown* helper, HDC dc, LONG bPrint, HRGN* region)
{
    if (!helper || !region) return E_INVALIDARG;
    ComPtr<IVeltaDrawHelper> draw;
    if (FAILED(helper->QueryInterface(IID_IVeltaDrawHelper, draw.put_void())) || !draw) return E_NOINTERFACE;
    *region = nullptr;
    LONG x = 0, y = 0;
    // The region is built around a point worked out now for the screen or the printer, not around
    // the cached one.
    CalcNodePoint(this, x, y, bPrint, false);
    SHORT mode = 0;
    draw->get_DispMode(&mode);
    return draw->CreateNodeRgn(dc, v_.style, POINT{x, y}, mode, region);
}

// ---- members of other parts of the node, still to come ----


HRESULT CProjNode::get_Sysquote(IUnknown** pVal)
{
    return answer_unknown(sysquote_, pVal);
}

// ---- persistence ----

bool CProjNode::leader_to_store() const
{
    LONG offset = 0;
    if (!leader_ || FAILED(leader_->get_Offset(&offset))) return false;
    // A leader with no offset, or one of a node without a name, is not written. A packed offset of
    // 0 means that both parts are zero.
    return offset != 0 && !v_.name.empty();
}

void CProjNode::on_init_new()
{
    if (leader_) common::InitNewPart(leader_.get());
}

bool CProjNode::parts_dirty()
{
    // Parts keep change marks of their own, so a node may have to be saved although its own mark
    // is clear.
    return common::PartIsDirty(leader_.get()) || embed_.is_dirty() || common::PartIsDirty(sysquote_.get()) ||
           FontIsDirty(font_.get());
}

HRESULT CProjNode::GetSizeMax(ULARGE_INTEGER* pCbSize)
{
    return common::SavedSize(this, pCbSize);
}

HRESULT CProjNode::save_stream(IStream* pStm, BOOL fClearDirty)
{
    // Writing the font clears its change mark even when the caller keeps this object's (a backup,
    // a copy): the object then keeps the change as its own, so that the project stays modified.
    const bool font_changed = FontIsDirty(font_.get());
    // The decision is made once, because the flag word and the later leader block must agree;
    // otherwise a reader would lose its place in the record.
    leader_stored_ = leader_to_store();
    // Style takes bits 8 to 11 and text alignment bits 12 to 15, above the flags: alignment 8 and
    // style 3 give 0x8300. load_stream takes them out with shifts of 8 and 12.
    std::uint16_t flags = static_cast<std::uint16_t>(((v_.text_align * 16) | v_.style) << 8);
    if (v_.is_fix) flags |= kNodeFix;
    if (v_.is_vert) flags |= kNodeVert;
    if (v_.is_event) flags |= kNodeEvent;
    if (leader_stored_) flags |= kNodeLeader;
    if (font_) flags |= kNodeFont;
    if (revision_ >= 1) flags |= kNodeRevision;
    if (embed_.has_object()) flags |= kNodeImage;
    // The order of these writes is the record layout and must match load_stream: date, name, flags
    // and place, font with colour, URL, embedded object, leader, revision part. Once one write
    // fails, the later ones are skipped.
    HRESULT hr = common::write_f64(pStm, v_.date);
    if (SUCCEEDED(hr)) hr = common::WriteCountedString(pStm, v_.name);
    if (SUCCEEDED(hr)) hr = common::write_u16(pStm, flags);
    // Column and sub-position are stored in 16 bits and read back unsigned, so only 0 to 65535
    // come back as they were.
    if (SUCCEEDED(hr)) hr = common::write_u16(pStm, static_cast<std::uint16_t>(v_.horz_id));
    if (SUCCEEDED(hr)) hr = common::write_u16(pStm, static_cast<std::uint16_t>(v_.vert_id));
    if (SUCCEEDED(hr)) hr = common::write_i16(pStm, v_.heading_position);
    if (SUCCEEDED(hr) && font_) {
        hr = WriteFontVariant(pStm, font_.get());
        // The colour goes with the font. With revision 1 it is also written at the end of the
        // record, which is what carries it for a node without a font.
        if (SUCCEEDED(hr)) hr = common::write_u32(pStm, v_.text_color);
    }
    if (SUCCEEDED(hr)) hr = common::WriteCountedString(pStm, v_.url);
    if (SUCCEEDED(hr) && (flags & kNodeImage)) hr = embed_.write_block(pStm);
    if (SUCCEEDED(hr) && leader_stored_) {
        ComPtr<IPersistStreamInit> persist;
        hr = leader_->QueryInterface(IID_IPersistStreamInit, persist.put_void());
        if (SUCCEEDED(hr)) hr = persist->Save(pStm, fClearDirty);
    }
    if (SUCCEEDED(hr) && revision_ >= 1) {
        hr = common::write_i16(pStm, revision_);
        if (SUCCEEDED(hr)) hr = common::WriteCountedString(pStm, v_.ext_json);
        if (SUCCEEDED(hr)) hr = common::write_u32(pStm, v_.text_color);
    }
    if (FAILED(hr)) return hr;
    if (!fClearDirty && font_changed) dirty_ = true;
    // The mark is cleared only after the whole record has been written.
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

// Reads the whole record into new values first: a record that fails leaves the node as it was.
HRESULT CProjNode::load_stream(IStream* pStm)
{
    // The copy starts from the current values, so what the record does not carry, such as the
    // colour in a record without font and revision part, stays as it is.
    NodeValues v = v_;
    double date = 0;
    common::CountedText name, url, ext;
    std::uint16_t flags = 0, column = 0, sub = 0;
    std::int16_t row = 0;
    HRESULT hr = common::read_f64(pStm, date);
    if (SUCCEEDED(hr)) hr = common::ReadCountedString(pStm, name);
    // flags, column, sub, row
    FieldRun<8> fields;
    // The four 16-bit fields are fetched with one read of 8 bytes. The take calls below must
    // follow the order in which save_stream wrote them.
    if (SUCCEEDED(hr)) hr = fields.read(pStm);
    if (FAILED(hr)) return hr;
    flags = fields.take<std::uint16_t>();
    column = fields.take<std::uint16_t>();
    sub = fields.take<std::uint16_t>();
    row = fields.take<std::int16_t>();
    v.date = date;
    v.name = name.value_or(u"");
    v.is_fix = (flags & kNodeFix) ? 1 : 0;
    v.is_vert = (flags & kNodeVert) ? 1 : 0;
    v.is_event = (flags & kNodeEvent) ? 1 : 0;
    v.style = static_cast<SHORT>((flags >> 8) & 15);
    v.text_align = static_cast<SHORT>((flags >> 12) & 15);
    v.horz_id = column;
    v.vert_id = sub;
    v.heading_position = row;
    const bool leader_stored = (flags & kNodeLeader) != 0;
    // A record without a font leaves the present font in place. The leader is treated differently:
    // without a stored one the node has none afterwards.
    ComPtr<IFontDisp> font = font_;
    if (flags & kNodeFont) {
        if (FAILED(hr = ReadFontVariant(pStm, font))) return hr;
        if (FAILED(hr = common::read_u32(pStm, v.text_color))) return hr;
    }
    if (FAILED(hr = common::ReadCountedString(pStm, url))) return hr;
    v.url = url.value_or(u"");
    // The embedded object's storage is taken with the rest; extension objects are read past and
    // dropped (see net_records.h).
    common::MemoryStorage object_image;
    if ((flags & kNodeImage) && FAILED(hr = EmbeddedObject::read_block(pStm, object_image))) return hr;
    ComPtr<IProjLeader> leader;
    if (leader_stored && FAILED(hr = ReadLeader(pStm, leader))) return hr;
    // save_stream does not set this flag; the block is handled only on reading, so that what
    // follows it is found.
    if ((flags & kNodeObject) && FAILED(hr = SkipObjectBlock(pStm))) return hr;
    if (flags & kNodeRevision) {
        std::int16_t revision = 0;
        if (FAILED(hr = common::read_i16(pStm, revision))) return hr;
        // A record of a later revision is refused here, while the node is still untouched.
        if (revision > 1) return RefuseNewerRecord();
        ext = v.ext_json;
        if (FAILED(hr = common::ReadCountedString(pStm, ext))) return hr;
        // This colour comes after the one stored with the font and replaces it.
        if (FAILED(hr = common::read_u32(pStm, v.text_color))) return hr;
        v.ext_json = ext;
    }
    // The reads are finished at this point, so the new values can go in together.
    v_ = std::move(v);
    NoteNetworkGeometryChanged();
    font_ = font;
    leader_ = leader;
    leader_stored_ = leader_stored;
    sysquote_ = nullptr;
    // The old object is released before the new storage is adopted; a record without one leaves
    // the node empty.
    ObjectRelease();
    if (object_image.storage && embed_.adopt(std::move(object_image), site_face_.site())) InitObject();
    // Whatever the record held, the next save writes the revision part unless SetFormatID(0) is
    // called before it.
    revision_ = 1;
    is_mark_ = 0;
    return InitNew();
}

// ---- JSON ----

// The members written together, between those that come and go: each run in one call.
constexpr common::JsonNames kNodeFlags{"is_event", "is_extjson", "is_fix", "is_font", "is_leader", "is_obj"};
// The names are paired by position with the values given to out.members in write_json, so both
// must be changed together.
constexpr common::JsonNames kNodeFlagsAfterObject{"is_sysquote", "is_vert", "kid"};
constexpr common::JsonNames kNodePlace{"x", "y"};

void CProjNode::write_json(common::JsonWriter& out)
{
    // The values the form cannot carry are put right first, in the node itself.
    leader_stored_ = leader_to_store();
    // A row of -1 is repaired to row 0 with sub-position 1, and the form gets a kid_error member
    // so that a reader can tell it from a real row 0.
    const bool kid_error = v_.heading_position == -1;
    if (kid_error) {
        v_.heading_position = 0;
        v_.vert_id = 1;
        NoteNetworkGeometryChanged();
    }
    // read_json refuses a column or sub-position of -1, so they are lifted to 0 and 1 here. A node
    // at column -1 and sub-position 0 is written as 0 and 1.
    if (v_.horz_id == -1 || v_.vert_id < 1) NoteNetworkGeometryChanged();
    if (v_.horz_id == -1) v_.horz_id = 0;
    if (v_.vert_id < 1) v_.vert_id = 1;
    const bool ext = v_.ext_json && !v_.ext_json->empty();

    out.begin_object();
    out.member("align", v_.text_align);
    out.key("date");
    common::WriteDateJson(out, v_.date);
    if (ext) out.member("extjson", *v_.ext_json);
    if (font_) {
        out.key("font");
        common::WriteFontJson(out, font_.get());
    }
    // The image is made once, and whether it is empty decides both the is_obj flag and the object
    // member.
    const std::string object = embed_.json_image();
    out.members(kNodeFlags, v_.is_event != 0, ext, v_.is_fix != 0, static_cast<bool>(font_), leader_stored_,
                !object.empty());
    if (!object.empty()) out.member("object", object);
    // is_sysquote is written as 0 in all cases.
    out.members(kNodeFlagsAfterObject, 0, v_.is_vert != 0, v_.heading_position);
    if (kid_error) out.member("kid_error", strings::kIllegalKidPosition);
    if (leader_stored_) {
        out.key("leader");
        out.value(common::JsonFromSubObject(leader_.get()));
    }
    out.member("name", v_.name);
    out.member("style", v_.style);
    out.key("textcolor");
    common::WriteColorJson(out, v_.text_color);
    out.member("url", v_.url);
    out.members(kNodePlace, v_.horz_id, v_.vert_id);
    out.end_object();
}

Json CProjNode::json_value()
{
    return common::JsonTreeOf([this](common::JsonWriter& out) { write_json(out); });
}

namespace {
// The members a NodeJson reader takes, in the order of their names.
constexpr std::string_view kNodeMembers[] = {"align",  "date",    "extjson",   "font",   "is_event",    "is_extjson",
                                             "is_fix", "is_font", "is_leader", "is_obj", "is_sysquote", "is_vert",
                                             "kid",    "leader",  "name",      "object", "style",       "textcolor",
                                             "url",    "x",       "y"};
static_assert(std::ranges::is_sorted(kNodeMembers));
namespace node_member {
// Each value is the index of the name at the same place in kNodeMembers. A new member has to be
// entered in both, at the same sorted position.
enum : std::size_t {
    kAlign,
    kDate,
    kExtJson,
    kFont,
    kIsEvent,
    kIsExtJson,
    kIsFix,
    kIsFont,
    kIsLeader,
    kIsObj,
    kIsSysquote,
    kIsVert,
    kKid,
    kLeader,
    kName,
    kObject,
    kStyle,
    kTextColor,
    kUrl,
    kX,
    kY,
    kNodeMemberCount
};
}  // namespace node_member
// This catches a member added on one side only, but not two entries in a different order.
static_assert(std::size(kNodeMembers) == node_member::kNodeMemberCount);
}  // namespace

std::span<const std::string_view> CProjNode::json_member_names()
{
    return kNodeMembers;
}

bool CProjNode::read_json(const Json& j)
{
    if (!j.is_object()) return false;
    common::JsonMembers members(kNodeMembers);
    members.point_at(j);
    return read_json_members(members);
}

bool CProjNode::read_json_members(const common::JsonMembers& j)
{
    using common::JsonBoolOf;
    using common::JsonIntOf;
    // The date is required, like the column, sub-position and row below. Until all four are found
    // only the copy is filled, so a false answer leaves the node as it was.
    if (!j.has(node_member::kDate)) return false;
    NodeValues v = v_;
    v.date = common::JsonToDate(j[node_member::kDate]);
    v.name = common::Utf8ToU16(common::JsonStringOf(j[node_member::kName], ""));
    const bool is_font = JsonBoolOf(j[node_member::kIsFont], false);
    const bool is_obj = JsonBoolOf(j[node_member::kIsObj], false);
    const Json& object = j[node_member::kObject];
    const bool leader_stored = JsonBoolOf(j[node_member::kIsLeader], false);
    // A form without a leader keeps the present one, because write_json leaves out a leader with
    // no offset and that must not remove it from the node.
    ComPtr<IProjLeader> leader = leader_;
    if (leader_stored) {
        // A stored leader is read into a new object, not into the present one, which others may
        // hold. If none can be made, the node ends up without a leader.
        leader = nullptr;
        if (auto made = CProjLeader::make()) {
            leader = ComPtr<IProjLeader>(static_cast<IProjLeader*>(made.get()));
            common::SubObjectFromJson(leader.get(), j[node_member::kLeader]);
        }
    }
    v.is_fix = JsonBoolOf(j[node_member::kIsFix], false) ? 1 : 0;
    v.is_vert = JsonBoolOf(j[node_member::kIsVert], false) ? 1 : 0;
    v.is_event = JsonBoolOf(j[node_member::kIsEvent], false) ? 1 : 0;
    v.style = static_cast<SHORT>(JsonIntOf(j[node_member::kStyle], 0));
    // A missing alignment becomes 8 and a missing style 0.
    v.text_align = static_cast<SHORT>(JsonIntOf(j[node_member::kAlign], 8));
    v.horz_id = JsonIntOf(j[node_member::kX], -1);
    // -1 is also the default for a missing member, so an absent column and a written -1 are
    // refused alike.
    if (v.horz_id == -1) return false;
    v.vert_id = JsonIntOf(j[node_member::kY], -1);
    if (v.vert_id == -1) return false;
    const int kid = JsonIntOf(j[node_member::kKid], -1);
    if (kid == -1) return false;
    v.heading_position = static_cast<SHORT>(kid);
    ComPtr<IFontDisp> font;
    // The form decides about the font: without is_font, or with a null font, the node loses its
    // own. adopt takes over the reference that JsonToFont returns, without adding another.
    if (is_font && !j[node_member::kFont].is_null())
        font = ComPtr<IFontDisp>::adopt(common::JsonToFont(j[node_member::kFont]));
    v.text_color = common::JsonToColor(j[node_member::kTextColor], 0);
    v.url = common::Utf8ToU16(common::JsonStringOf(j[node_member::kUrl], ""));
    // Without the flag the present extension text stays.
    if (JsonBoolOf(j[node_member::kIsExtJson], false))
        v.ext_json = common::Utf8ToU16(common::JsonStringOf(j[node_member::kExtJson], ""));
    v_ = std::move(v);
    NoteNetworkGeometryChanged();
    leader_ = leader;
    leader_stored_ = leader_stored;
    font_ = font;
    sysquote_ = nullptr;
    // The embedded object the form carries (the undo history's form does); a form that says
    // the node has none lets the object go, so that an undo takes an inserted file away.
    if (is_obj && object.is_string()) {
        // If is_obj is set but the object is not a string, neither branch runs and the node keeps
        // the object it has.
        if (embed_.adopt_json(object.get<std::string>(), site_face_.site())) InitObject();
    } else if (!is_obj) {
        ObjectRelease();
    }
    is_mark_ = 0;
    return SUCCEEDED(InitNew());
}

HRESULT CProjNode::GetJsonValue(Json* value)
{
    if (!value) return E_POINTER;
    return common::JsonGuard([&] {
        *value = json_value();
        return S_OK;
    });
}

HRESULT CProjNode::SetJsonValue(const Json& value)
{
    // A form that read_json refuses is reported as E_FAIL.
    return common::JsonGuard([&] { return read_json(value) ? S_OK : E_FAIL; });
}

HRESULT CProjNode::WriteJson(common::JsonWriter* out)
{
    if (!out) return E_POINTER;
    return common::JsonGuard([&] {
        write_json(*out);
        return S_OK;
    });
}

HRESULT CProjNode::GetJson(BSTR* json)
{
    if (!json) return E_POINTER;
    *json = nullptr;
    return common::JsonGuard([&] {
        *json = common::JsonTextOf([this](common::JsonWriter& out) { write_json(out); });
        // A null string at this point means the text could not be allocated.
        return *json ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT CProjNode::SetJson(BSTR json)
{
    return common::JsonValueOfText(this, json);
}

HRESULT CProjNode::Post(BSTR className, BSTR json, BSTR* status)
{
    // Get passes the same two names, so the node is read and written under the same keys; the body
    // goes through SetJson here and through GetJson there.
    return ObjectRequest(u"POST", className, status, "cur_node", "node", [&] { return SetJson(json); });
}

HRESULT CProjNode::Get(BSTR className, BSTR* json, BSTR* status)
{
    return ObjectRequest(u"GET", className, status, "cur_node", "node", [&] { return GetJson(json); });
}

}  // namespace schedra
