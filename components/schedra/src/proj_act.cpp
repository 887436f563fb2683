/*
 * Implements one activity of a project network: its values, the two nodes it joins, its leader,
 * font, line box and embedded object, and its binary record. The layer must be set first, because
 * the document and the nodes named by a record's indexes are both reached through it. Linking
 * works both ways: the activity keeps its nodes, and each node lists the activity. For shapes 3
 * and 4 the row lies in the activity itself; for the others it is asked of the movable node.
 * Changes that touch drawing or links move process-wide notes, on which cached indexes depend.
 */
#include "proj_act.h"
#include "network_index.h"

#include <chronoruler/iqtimescale.h>
#include <common/record_forms.h>
#include <penline/iqrect2.h>
#include <penline/iveltadrawhelper.h>
#include <common/stream_io.h>
#include <platform/com/color.h>
#include <platform/com/runtime.h>
#include <platform/storage/hglobal.h>
#include <rostelstore/irostel.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>

#include <cmath>

#include "item_helpers.h"
#include "member_access.h"
#include "network_links.h"
#include "net_geometry.h"
#include "net_records.h"
#include "proj_layer.h"
#include "proj_node.h"
#include "proj_leader.h"
#include "schedra_strings.h"
#include "system_defaults.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Record flags.
constexpr std::uint16_t kAccrossHoliday = 0x0001, kActFix = 0x0004, kActVert = 0x0008, kActLeader = 0x0010, kActFont = 0x0020,
                        kActImage = 0x0040, kActObject = 0x0080, kActRevision = 0x8000;
// The 16-bit form of -1, which save_stream writes for an end without a node; load_stream turns it
// back into -1 for link_nodes.
constexpr std::uint16_t kNoNode = 0xFFFF;


// The key of a node for the shapes 3 and 4: row * 100 + sub-line.
LONG node_key(IProjNode* node)
{
    SHORT row = 0;
    LONG sub = 0;
    node->get_HeadingPosition(&row);
    node->get_VertID(&sub);
    return row * 100 + sub;
}

}  // namespace

// The argument only selects the overload by its type and is not read. Late-bound callers find a
// member by the number given here, so a number must stay with its member; 33 to 38 are not used.
std::span<const platform::DispMember> CProjAct::dispatch_table(const IProjAct*)
{
    using C = CProjAct;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_IsAccrossHoliday, &C::put_IsAccrossHoliday>(1, u"IsAccrossHoliday", VT_I4),
        disp_property<&C::get_ActID, &C::put_ActID>(2, u"ActID", VT_I4),
        disp_property<&C::get_Cost, &C::put_Cost>(3, u"Cost", VT_R8),
        disp_property_as<&C::get_EndDate, &C::put_EndDate, VT_DATE>(4, u"EndDate"),
        // The end node's number is read-only: it follows the end node.
        disp_property_get<&C::get_EndID>(5, u"EndID", VT_I4),
        disp_property<&C::get_EndNode, &C::put_EndNode>(6, u"EndNode", VT_UNKNOWN),
        disp_property<&C::get_Sysquote, &C::put_Sysquote>(7, u"Sysquote", VT_UNKNOWN),
        disp_property<&C::get_IsFix, &C::put_IsFix>(8, u"IsFix", VT_I4),
        disp_property<&C::get_Float, &C::put_Float>(9, u"Float", VT_I4),
        disp_property<&C::get_Heading, &C::put_Heading>(10, u"Heading", VT_BSTR),
        disp_property<&C::get_HeadingPosition, &C::put_HeadingPosition>(11, u"HeadingPosition", VT_I2),
        disp_property<&C::get_Layer, &C::put_Layer>(12, u"Layer", VT_UNKNOWN),
        disp_property<&C::get_Leader, &C::put_Leader>(13, u"Leader", VT_UNKNOWN),
        disp_property<&C::get_LineStyle, &C::put_LineStyle>(14, u"LineStyle", VT_I2),
        disp_property<&C::get_Name, &C::put_Name>(15, u"Name", VT_BSTR),
        disp_property<&C::get_ObjectEx, &C::put_ObjectEx>(16, u"ObjectEx", VT_DISPATCH),
        disp_property<&C::get_Ratio, &C::put_Ratio>(17, u"Ratio", VT_I2),
        disp_property<&C::get_Shape, &C::put_Shape>(18, u"Shape", VT_I2),
        disp_property_as<&C::get_StartDate, &C::put_StartDate, VT_DATE>(19, u"StartDate"),
        disp_property<&C::get_StartID, &C::put_StartID>(20, u"StartID", VT_I4),
        disp_property<&C::get_StartNode, &C::put_StartNode>(21, u"StartNode", VT_UNKNOWN),
        disp_property<&C::get_SysEndDate, &C::put_SysEndDate>(22, u"SysEndDate", VT_VARIANT),
        disp_property<&C::get_SysStartDate, &C::put_SysStartDate>(23, u"SysStartDate", VT_VARIANT),
        disp_property<&C::get_Term, &C::put_Term>(24, u"Term", VT_I4),
        disp_property<&C::get_TermWithoutHoliday, &C::put_TermWithoutHoliday>(25, u"TermWithoutHoliday", VT_I4),
        disp_property<&C::get_URL, &C::put_URL>(26, u"URL", VT_BSTR),
        disp_property<&C::get_IsVert, &C::put_IsVert>(27, u"IsVert", VT_I4),
        disp_property<&C::get_Work, &C::put_Work>(28, u"Work", VT_I4),
        disp_property_ref<&C::get_TextFont, &C::put_TextFont, &C::put_TextFont>(29, u"TextFont", VT_DISPATCH,
                                                                                 disp_font),
        disp_property<&C::get_TextColor, &C::put_TextColor>(30, u"TextColor", VT_UI4, disp_color),
        disp_property<&C::get_HeadingObject, &C::put_HeadingObject>(31, u"HeadingObject", VT_UNKNOWN),
        disp_method<&C::Clone>(32, u"Clone", VT_UNKNOWN),
        disp_property_get<&C::get_MovableNode>(39, u"MovableNode", VT_UNKNOWN),
        disp_property<&C::get_IsCritical, &C::put_IsCritical>(40, u"IsCritical", VT_I4),
        disp_property<&C::get_IsMark, &C::put_IsMark>(41, u"IsMark", VT_I4),
        disp_method<&C::ShowProperty>(42, u"ShowProperty"),
        disp_method<&C::Reschedule>(43, u"Reschedule"),
        disp_method<&C::InitFromNode>(44, u"InitFromNode"),
        disp_method<&C::RecalcDays>(45, u"RecalcDays"),
        disp_method<&C::IsNullAct>(46, u"IsNullAct"),
        disp_method<&C::CloneFromNode>(47, u"CloneFromNode", VT_UNKNOWN),
        disp_method<&C::GetNextNodeID>(48, u"GetNextNodeID", VT_I4),
        disp_method<&C::InitLeader>(49, u"InitLeader"),
        disp_method<&C::ResetLeader>(50, u"ResetLeader"),
        disp_method<&C::ActualSet>(51, u"ActualSet"),
        disp_property<&C::get_BrowserUnknown, &C::put_BrowserUnknown>(52, u"BrowserUnknown", VT_UNKNOWN),
        disp_method<&C::AddHeadingMember>(53, u"AddHeadingMember", VT_UNKNOWN),
        disp_property<&C::get_DrawAttribute, &C::put_DrawAttribute>(54, u"DrawAttribute", VT_UNKNOWN),
        disp_property<&C::get_HeadingPositionY, &C::put_HeadingPositionY>(55, u"HeadingPositionY", VT_I4),
        disp_property<&C::get_LineColor, &C::put_LineColor>(56, u"LineColor", VT_UI4, disp_color),
        disp_property<&C::get_BarFore, &C::put_BarFore>(57, u"BarFore", VT_UI4, disp_color),
        disp_property<&C::get_BarBack, &C::put_BarBack>(58, u"BarBack", VT_UI4, disp_color),
        disp_property<&C::get_BarShadow, &C::put_BarShadow>(59, u"BarShadow", VT_UI4, disp_color),
        disp_property<&C::get_IsSlant, &C::put_IsSlant>(60, u"IsSlant", VT_I4),
        disp_property<&C::get_BarHeight1, &C::put_BarHeight1>(61, u"BarHeight1", VT_I2),
        disp_property<&C::get_BarHeight2, &C::put_BarHeight2>(62, u"BarHeight2", VT_I2),
        disp_property<&C::get_BarLeft, &C::put_BarLeft>(63, u"BarLeft", VT_I2),
        disp_property<&C::get_BarRight, &C::put_BarRight>(64, u"BarRight", VT_I2),
        disp_property<&C::get_IsWorkDays, &C::put_IsWorkDays>(65, u"IsWorkDays", VT_I4),
        disp_property_get<&C::get_oldLineStyle>(66, u"oldLineStyle", VT_I2),
        disp_method<&C::SetFormatID>(67, u"SetFormatID"),
        disp_method<&C::PtInPreArea>(68, u"PtInPreArea"),
        disp_method_byref<&C::HitTest>(69, u"HitTest"),
        disp_method<&C::_updateLeader2>(70, u"_updateLeader2"),
    };
    // The table is a function static, so the span handed out stays valid for the life of the
    // process.
    return table;
}

// ---- life ----

void CProjAct::final_release()
{
    // A node's lists borrow their activities: an activity that goes away takes itself out.
    IUnknown* const self = controlling_unknown();
    // The lists were entered by set_node with this same controlling unknown, so the same pointer
    // must be used to leave them: the start node holds the activity among its next ones, the end
    // node among its previous ones.
    if (start_node_) start_node_->DeleteNext(self);
    if (end_node_) end_node_->DeletePrev(self);
    // The embedded object is let go of while the activity is still whole: it may call back.
    ObjectRelease();
}

// Answers for the faces that are not the activity's own base: first the two member faces, then
// those of the leader, the line box and the browser, each only while that part exists. A request
// for an absent part falls through to the embedded object's faces, which give the final answer.
HRESULT CProjAct::query_extra_interface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IProjObject) return object_face_.hand_out(ppv);
    if (riid == IID_IPerPropertyBrowsing) {
        IPerPropertyBrowsing* face = &browsing_face_;
        // The face is handed out as a raw pointer, so the caller's reference is added by hand.
        face->AddRef();
        *ppv = face;
        return S_OK;
    }
    if (riid == IID_IProjLeader && leader_) return leader_->QueryInterface(riid, ppv);
    if (riid == IID_IQRect2 && attrs_.box1) return attrs_.box1->QueryInterface(riid, ppv);
    if (riid == kIidWebView && browser_) return browser_->QueryInterface(riid, ppv);
    return query_embed_faces(riid, ppv);
}

ComPtr<IUnknown> CProjAct::object_document()
{
    // The layer's face found when it was set: the document is asked for at every placement.
    ComPtr<IUnknown> doc;
    // Without a layer the result is null, so callers have to cope with an activity that has no
    // document.
    if (layer_face_) layer_face_->get_Document(doc.put());
    return doc;
}

// ---- plain fields ----

SCHEDRA_PLAIN_FIELD(CProjAct, IsAccrossHoliday, LONG, is_accross_holiday)
SCHEDRA_PLAIN_FIELD(CProjAct, ActID, LONG, act_id)
SCHEDRA_PLAIN_FIELD(CProjAct, Cost, DOUBLE, cost)
SCHEDRA_PLAIN_FIELD(CProjAct, IsFix, LONG, is_fix)
// Whether an activity's texts stand upright, with a font of its own or by a leader is kept in
// its layer's index: a change of any of the three moves the network's geometry on.
HRESULT CProjAct::get_IsVert(LONG* pVal)
{
    return answer(v_.is_vert, pVal);
}
HRESULT CProjAct::put_IsVert(LONG newVal)
{
    // Only the change between zero and non-zero counts: going from 1 to -1 leaves the texts
    // upright and the geometry as it was.
    if ((v_.is_vert != 0) != (newVal != 0)) NoteNetworkGeometryChanged();
    v_.is_vert = newVal;
    dirty_ = true;
    NoteProgressInputsChanged();
    return S_OK;
}
SCHEDRA_PLAIN_FIELD(CProjAct, TextColor, OLE_COLOR, text_color)
HRESULT CProjAct::get_IsCritical(LONG* pVal)
{
    return answer(v_.is_critical, pVal);
}
HRESULT CProjAct::put_IsCritical(LONG newVal)
{
    // Only setting the flag is noted. The note tells the layer that there may be flags to clear,
    // and taking one away adds nothing to clear.
    if (newVal) note_critical();
    v_.is_critical = newVal;
    dirty_ = true;
    return S_OK;
}
SCHEDRA_TEXT_FIELD(CProjAct, Name, name)
SCHEDRA_TEXT_FIELD(CProjAct, URL, url)
SCHEDRA_RANGED_FIELD(CProjAct, Ratio, ratio, 100)


HRESULT CProjAct::get_Shape(SHORT* pVal)
{
    return answer(v_.shape, pVal);
}
HRESULT CProjAct::put_Shape(SHORT newVal)
{
    // The unsigned cast checks both ends at once: -1 becomes 65535 and is refused like 7.
    if (static_cast<USHORT>(newVal) > 6) return E_INVALIDARG;
    if (newVal == 3 || newVal == 4) {
        // The arc keeps the row and sub-line the activity showed until now.
        SHORT row = 0;
        // One is the sub-line kept when there is no movable node, since get_HeadingPositionY then
        // fails and leaves the variable alone; the row falls back to 0.
        LONG sub = 1;
        get_HeadingPosition(&row);
        get_HeadingPositionY(&sub);
        v_.heading_position = row;
        v_.heading_position_y = sub;
    }
    v_.shape = newVal;
    dirty_ = true;
    NoteNetworkGeometryChanged();
    return S_OK;
}
HRESULT CProjAct::get_oldLineStyle(SHORT* pVal)
{
    return answer(v_.old_line_style, pVal);
}
HRESULT CProjAct::get_IsMark(LONG* pVal)
{
    return answer(is_mark_, pVal);
}
void CProjAct::note_mark() const
{
    // An activity with no layer implementation at hand cannot tell its layer directly, so the note
    // goes to the layer class as a whole.
    if (layer_impl_)
        layer_impl_->note_act_marks();
    else
        CProjLayer::note_unowned_marks();
}

void CProjAct::note_critical() const
{
    if (layer_impl_)
        layer_impl_->note_critical_marks();
    else
        CProjLayer::note_unowned_marks();
}

HRESULT CProjAct::put_IsMark(LONG newVal)
{
    // As with the critical flag, only setting a mark needs a note. The mark is a passing state: it
    // does not make the activity modified, is not in the record, and load_stream resets it.
    if (newVal) note_mark();
    is_mark_ = newVal;
    return S_OK;
}
HRESULT CProjAct::get_TextFont(IFontDisp** pVal)
{
    if (!pVal) return E_POINTER;
    return font_.copy_to(pVal);
}
HRESULT CProjAct::put_TextFont(IFontDisp* newVal)
{
    const bool had = font_.get() != nullptr;
    font_ = private_font_copy(newVal);
    // The geometry depends on whether the activity has a font of its own, not on which one:
    // replacing one font by another makes it modified but does not move the geometry on.
    if (had != (font_.get() != nullptr)) NoteNetworkGeometryChanged();
    dirty_ = true;
    return S_OK;
}
HRESULT CProjAct::put_Float(LONG)
{
    // A value written here is dropped, yet the call succeeds, so a caller that assigns the
    // property carries on.
    return S_OK;
}
HRESULT CProjAct::put_EndID(LONG)
{
    // The number belongs to the end node; to change it, another node is set through put_EndNode.
    // The dispatch table offers the getter alone.
    return E_NOTIMPL;
}
HRESULT CProjAct::HitTest(LONG, LONG, SHORT*, IUnknown**)
{
    return S_FALSE;
}
HRESULT CProjAct::PtInPreArea(LONG, LONG)
{
    // The pre-area is never set, so it holds no point.
    return S_FALSE;
}

// ---- links ----

HRESULT CProjAct::set_node(ComPtr<IProjNode>& slot, IUnknown*& identity, IUnknown* node, bool start)
{
    // Replaces one end of the activity: it leaves the old node's list, the slot is emptied, and
    // only then is the new node looked up and entered. The flag chooses the list, next for a start
    // node and previous for an end node, and must match the slot passed in.
    IUnknown* const self = controlling_unknown();
    // Noted before anything moves, while the activity still has its old node.
    NoteActLinksChanged(*this);
    if (slot) {
        if (start)
            slot->DeleteNext(self);
        else
            slot->DeletePrev(self);
        slot = nullptr;
        // The identity is a plain pointer without a reference of its own. The reference in the
        // slot keeps the node alive, so the two are set and cleared together.
        identity = nullptr;
    }
    NoteNetworkGeometryChanged();
    NoteNetworkLinksChanged();
    if (!node) return S_OK;
    // A node of this library standing alone is its own face and identity: every activity of a
    // project read links both its ends, and the two queries cost more than the link.
    if (CProjNode* const own = OwnObject<CProjNode>(node); own && !own->aggregated()) {
        slot = ComPtr<IProjNode>(own);
        identity = own->controlling_unknown();
    } else {
        ComPtr<IProjNode> next = node_of(node);
        // An object that is not a node leaves this end empty and still gives S_OK, so success does
        // not prove that a link was made.
        if (!next) return S_OK;
        slot = next;
        identity = unknown_of(slot.get());
    }
    if (start)
        slot->AddNext(self);
    else
        slot->AddPrev(self);
    // Reached only when a new node was entered; the returns above leave the modified mark as it
    // is.
    dirty_ = true;
    return S_OK;
}

HRESULT CProjAct::get_StartNode(IUnknown** pVal)
{
    return answer_identity(start_identity_, pVal);
}
// Has three outcomes. Index -1, or an activity without a layer, gives null and leaves the flag
// alone, as no node was asked for. An index the layer cannot resolve gives null and sets the flag
// to false. Otherwise the node comes back. The flag is never set to true here, so one flag can
// gather the result of several calls.
ComPtr<IUnknown> CProjAct::node_at(int index, bool& named) const
{
    // The face found when the layer was set: every activity of a project read asks it twice.
    IProjLayer* const layer = layer_face_;
    if (index == -1 || !layer) return {};
    ComPtr<IUnknown> node;
    // Indexes past what a node list can hold must not wrap round onto a node that exists.
    if (index < 0 || index > 0x7FFF || FAILED(layer->GetNodePointer(static_cast<SHORT>(index), node.put())) || !node) {
        // Without the upper limit, index 65536 would become 0 in the 16-bit cast and link the
        // layer's first index instead of being reported.
        named = false;
        return {};
    }
    return node;
}

// Links both ends by the layer's indexes and tells whether each index given named a node. A bad
// index does not stop the other end: with 3 and -1 the start is linked, the end stays empty and
// the result is true; if 3 names no node, the result is false.
bool CProjAct::link_nodes(int start, int end)
{
    // Both ends are let go of before either is linked, so no old link is left beside a new one.
    put_StartNode(nullptr);
    put_EndNode(nullptr);
    bool named = true;
    if (ComPtr<IUnknown> node = node_at(start, named)) put_StartNode(node.get());
    if (ComPtr<IUnknown> node = node_at(end, named)) put_EndNode(node.get());
    return named;
}

// The same for callers that already hold the nodes; null leaves that end empty.
void CProjAct::link_nodes(IUnknown* start, IUnknown* end)
{
    put_StartNode(nullptr);
    put_EndNode(nullptr);
    if (start) put_StartNode(start);
    if (end) put_EndNode(end);
}

HRESULT CProjAct::put_StartNode(IUnknown* newVal)
{
    return set_node(start_node_, start_identity_, newVal, true);
}
HRESULT CProjAct::get_EndNode(IUnknown** pVal)
{
    return answer_identity(end_identity_, pVal);
}
HRESULT CProjAct::put_EndNode(IUnknown* newVal)
{
    return set_node(end_node_, end_identity_, newVal, false);
}

HRESULT CProjAct::get_Layer(IUnknown** pVal)
{
    return answer_unknown(layer_, pVal);
}
HRESULT CProjAct::put_Layer(IUnknown* newVal)
{
    // Noted while the old layer is still set, before the three layer members are cleared.
    NoteActLinksChanged(*this);
    layer_ = nullptr;
    layer_face_ = nullptr;
    layer_impl_ = nullptr;
    NoteNetworkLinksChanged();
    if (!newVal) return S_OK;
    ComPtr<IProjLayer> layer;
    const HRESULT hr = newVal->QueryInterface(IID_IProjLayer, layer.put_void());
    // The old layer is already gone here, so an object that is not a layer leaves the activity
    // without one.
    if (FAILED(hr) || !layer) return E_NOINTERFACE;
    layer->QueryInterface(IID_IUnknown, layer_.put_void());
    // layer_ holds the identity; the face and the implementation pointer are shortcuts to the same
    // object, filled only while it is held and cleared with it. The implementation pointer may be
    // null, which note_mark and note_critical allow for.
    if (layer_) {
        layer_face_ = layer.get();
        layer_impl_ = CProjLayer::internal(layer_.get());
    }
    // An activity new to the layer is cleared with the layer's marks and critical flags.
    note_mark();
    note_critical();
    dirty_ = true;
    return hr;
}

HRESULT CProjAct::get_Sysquote(IUnknown** pVal)
{
    return answer_unknown(sysquote_, pVal);
}
void CProjAct::release_item_data()
{
    ReleaseSitedCopy(sysquote_);
}

HRESULT CProjAct::put_Sysquote(IUnknown* newVal)
{
    // The activity becomes modified only when the helper reports a change; its own unknown is
    // passed along as the site.
    if (KeepSitedStreamCopy(sysquote_, newVal, controlling_unknown())) dirty_ = true;
    return S_OK;
}

HRESULT CProjAct::get_BrowserUnknown(IUnknown** pVal)
{
    return answer_unknown(browser_, pVal);
}
HRESULT CProjAct::put_BrowserUnknown(IUnknown* newVal)
{
    // The browser is not part of the record, so setting it does not make the activity modified.
    // The interface asked for is the one query_extra_interface later answers from it.
    return hold_face(browser_, newVal, kIidWebView);
}

// ---- leader ----

HRESULT CProjAct::get_Leader(IUnknown** pVal)
{
    return answer_unknown(leader_, pVal);
}
HRESULT CProjAct::put_Leader(IUnknown* newVal)
{
    // Only gaining or losing a leader moves the geometry on; exchanging one for another does not.
    // InitLeader compares in the same way, while the modified mark is left to the helpers.
    const bool had = leader_.get() != nullptr;
    const HRESULT hr = PutLeaderIn(leader_, newVal, dirty_);
    if (had != (leader_.get() != nullptr)) NoteNetworkGeometryChanged();
    return hr;
}
HRESULT CProjAct::InitLeader()
{
    const bool had = leader_.get() != nullptr;
    const HRESULT hr = InitLeaderIn(leader_, object_document().get(), dirty_);
    if (had != (leader_.get() != nullptr)) NoteNetworkGeometryChanged();
    return hr;
}
HRESULT CProjAct::ResetLeader()
{
    if (leader_) NoteNetworkGeometryChanged();
    leader_ = nullptr;
    dirty_ = true;
    return S_OK;
}
HRESULT CProjAct::_updateLeader2()
{
    return leader_ ? leader_->_updateLeader2() : S_FALSE;
}

// ---- heading members ----

HRESULT CProjAct::get_MovableNode(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    ComPtr<IProjNode> chosen;
    switch (v_.shape) {
    case 3:
    case 4:
        // The comparison needs both nodes. With one missing the answer is null with S_OK, so
        // callers must test the node as well as the result.
        if (!start_node_ || !end_node_) return S_OK;
        {
            const LONG s = node_key(start_node_.get()), e = node_key(end_node_.get());
            const bool start_wins = v_.shape == 3 ? s < e : s > e;
            chosen = start_wins ? start_node_ : end_node_;
        }
        break;
    default: {
        IProjNode* node = nullptr;
        if (!line_movable_node(node)) return E_FAIL;
        chosen = ComPtr<IProjNode>(node);
    }
    }
    return answer_unknown(chosen, pVal);
}

// Shapes 0, 1, 2 and 5 hang on their end node and shape 6 on its start node, without comparing
// positions. The result only tells whether the shape is one of these: the node can still be null
// when it is true, because that end may not be linked.
bool CProjAct::line_movable_node(IProjNode*& node) const
{
    switch (v_.shape) {
    case 0:
    case 1:
    case 2:
    case 5: node = end_node_.get(); return true;
    case 6: node = start_node_.get(); return true;
    default: node = nullptr; return false;
    }
}

// The typed form of get_MovableNode for the heading members below. Success can come with a null
// node, which each of them handles in its own way.
HRESULT CProjAct::movable_node(ComPtr<IProjNode>& node)
{
    ComPtr<IUnknown> unk;
    const HRESULT hr = get_MovableNode(unk.put());
    node = node_of(unk.get());
    return hr;
}

namespace {
// The switch behind the heading members: true means that row and sub-line are the activity's own
// fields, false that they are read from and written to the movable node.
bool own_row(SHORT shape)
{
    return shape == 3 || shape == 4;
}
}  // namespace

HRESULT CProjAct::get_Heading(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (own_row(v_.shape)) {
        // A missing layer or a missing node gives a fixed text with success, not an error, so a
        // caller can show what it gets.
        if (!layer_) return answer_text(strings::kHeadingUnknown, pVal);
        return answer_text(GetRootChildName(object_document().get(), v_.heading_position), pVal);
    }
    ComPtr<IProjNode> node;
    const HRESULT hr = movable_node(node);
    if (FAILED(hr)) return hr;
    if (!node) return answer_text(strings::kHeadingUnavailable, pVal);
    return node->get_Heading(pVal);
}

HRESULT CProjAct::put_Heading(BSTR newVal)
{
    if (own_row(v_.shape)) {
        if (!layer_) return E_FAIL;
        // This renames the document's item on that row, not a text of the activity, so whatever
        // else reads that item sees the new name. A row without an item is left alone and still
        // gives S_OK.
        if (auto item = GetRootChildObject(object_document().get(), v_.heading_position))
            SetItemName(item.get(), platform::bstr_view(newVal));
        return S_OK;
    }
    ComPtr<IProjNode> node;
    const HRESULT hr = movable_node(node);
    if (FAILED(hr)) return hr;
    return node ? node->put_Heading(newVal) : S_OK;
}

HRESULT CProjAct::get_HeadingPosition(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    // The other shapes start from row 0, which is therefore the answer when there is no movable
    // node.
    if (own_row(v_.shape)) return answer(v_.heading_position, pVal);
    *pVal = 0;
    ComPtr<IProjNode> node;
    const HRESULT hr = movable_node(node);
    if (FAILED(hr)) return hr;
    return node ? node->get_HeadingPosition(pVal) : S_OK;
}

HRESULT CProjAct::put_HeadingPosition(SHORT newVal)
{
    if (own_row(v_.shape)) {
        v_.heading_position = newVal;
        NoteNetworkGeometryChanged();
        return S_OK;
    }
    ComPtr<IProjNode> node;
    const HRESULT hr = movable_node(node);
    if (FAILED(hr)) return hr;
    // This moves the node itself, and the other activities that take their row from it move along.
    return node ? node->put_HeadingPosition(newVal) : S_OK;
}

HRESULT CProjAct::get_HeadingPositionY(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    if (own_row(v_.shape)) return answer(v_.heading_position_y, pVal);
    ComPtr<IProjNode> node;
    movable_node(node);
    // Unlike the row, a missing node is an error here and the caller's variable stays untouched;
    // put_Shape relies on this for its default.
    if (!node) return E_NOINTERFACE;
    const HRESULT hr = node->get_VertID(pVal);
    // The node's sub-line is also kept in the activity's own field, which save_stream writes for
    // every shape.
    if (SUCCEEDED(hr)) v_.heading_position_y = *pVal;
    return hr;
}

HRESULT CProjAct::put_HeadingPositionY(LONG newVal)
{
    // Sub-lines run from 1 to 50, which keeps them below the 100 that separates two rows in
    // node_key.
    if (newVal < 1 || newVal > 50) return E_INVALIDARG;
    if (!own_row(v_.shape)) {
        ComPtr<IProjNode> node;
        movable_node(node);
        if (!node) return E_NOINTERFACE;
        const HRESULT hr = node->put_VertID(newVal);
        // The node is asked first: if it refuses the value, the activity's own copy and its marks
        // stay as they were.
        if (FAILED(hr)) return hr;
    }
    v_.heading_position_y = newVal;
    dirty_ = true;
    NoteNetworkGeometryChanged();
    return S_OK;
}

HRESULT CProjAct::get_HeadingObject(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (own_row(v_.shape)) {
        *pVal = GetRootChildObject(object_document().get(), v_.heading_position).detach();
        return S_OK;
    }
    ComPtr<IProjNode> node;
    movable_node(node);
    return node ? node->get_HeadingObject(pVal) : S_OK;
}

HRESULT CProjAct::put_HeadingObject(IUnknown* newVal)
{
    if (!own_row(v_.shape)) {
        ComPtr<IProjNode> node;
        movable_node(node);
        return node ? node->put_HeadingObject(newVal) : S_OK;
    }
    // The row's item is not exchanged: the content of the object passed in is loaded into the item
    // that is already there, so references to it stay good.
    const ComPtr<IUnknown> item = GetRootChildObject(object_document().get(), v_.heading_position);
    const HRESULT hr = LoadItemFromCopy(item.get(), newVal);
    // S_FALSE from the helper is passed on as plain success, while errors go through unchanged.
    return hr == S_FALSE ? S_OK : hr;
}

HRESULT CProjAct::AddHeadingMember(BSTR bstrName, IUnknown** ppItem)
{
    if (ppItem) *ppItem = nullptr;
    ComPtr<IProjNode> node;
    movable_node(node);
    // This goes to the movable node for all shapes, arcs included; without one nothing is added
    // and the result is S_FALSE.
    return node ? node->AddHeadingMember(bstrName, ppItem) : S_FALSE;
}

// ---- making activities ----

HRESULT CProjAct::InitFromNode(IUnknown* pLayer, IUnknown* pStart, IUnknown* pEnd)
{
    // Makes this object a fresh activity between two nodes. An object that is not a layer is
    // refused before anything changes. The layer is set first because the document, and with it
    // the default shape and line style, is found through it.
    ComPtr<IProjLayer> layer;
    if (!pLayer || FAILED(pLayer->QueryInterface(IID_IProjLayer, layer.put_void())) || !layer) return E_NOINTERFACE;
    put_Layer(pLayer);
    put_StartNode(pStart);
    put_EndNode(pEnd);
    v_.name.clear();
    v_.is_critical = 0;
    v_.is_fix = 1;
    is_mark_ = 0;
    const ComPtr<IUnknown> doc = object_document();
    if (auto plan = doc ? doc.query<IPlanwork>() : ComPtr<IPlanwork>()) {
        plan->get_DefLineShape(&v_.shape);
        plan->get_DefLineStyle(&v_.old_line_style);
    } else {
        // Without a document to ask, the activity starts with shape 5 and line style 0.
        v_.shape = 5;
        v_.old_line_style = 0;
    }
    NoteNetworkGeometryChanged();
    layer->get_BarHeight1(&attrs_.bar_height1);
    layer->get_BarHeight2(&attrs_.bar_height2);
    layer->get_BarLeft(&attrs_.bar_left);
    layer->get_BarRight(&attrs_.bar_right);
    ComPtr<IUnknown> layer_box;
    layer->get_DrawAttribute(0, layer_box.put());
    if (auto box = layer_box ? layer_box.query<IQRect2>() : ComPtr<IQRect2>()) {
        box->UpdateCache();
        ComPtr<IUnknown> copy;
        // The activity gets a clone of the layer's box, so giving it the activity's line style
        // below does not alter the layer's own.
        if (SUCCEEDED(box->Clone(copy.put())) && copy) attrs_.box1 = copy.query<IQRect2>();
        if (attrs_.box1) {
            attrs_.box1->put_LineStyle(v_.old_line_style);
            attrs_.box1->UpdateCache();
        }
    }
    v_.work = 0;
    v_.is_vert = 0;
    // Line styles 1 and 2 switch both settings off, any other switches both on: a document default
    // of 2 gives 0 and 0, a default of 0 gives 1 and 1.
    v_.is_fix = v_.is_accross_holiday = (v_.old_line_style == 1 || v_.old_line_style == 2) ? 0 : 1;
    recompute_terms();
    v_.is_critical = 0;
    v_.cost = 0;
    v_.text_color = GetSysColor(COLOR_WINDOWTEXT);
    // The number stays -1 if the layer does not supply one.
    v_.act_id = -1;
    layer->GetNewActID(controlling_unknown(), &v_.act_id);
    v_.ratio = 0;
    const ComPtr<IProjNode>& row_node = v_.shape == 3 ? end_node_ : start_node_;
    if ((v_.shape == 3 || v_.shape == 4) && row_node) {
        row_node->get_HeadingPosition(&v_.heading_position);
        row_node->get_VertID(&v_.heading_position_y);
    }
    dirty_ = true;
    return RecalcDays();
}

HRESULT CProjAct::Clone(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    // The scope object must live until clone_object has returned, so it is a named local and not a
    // temporary.
    LeaderCloneScope cloning;
    return clone_object(controlling_unknown(), ppUnk);
}

void CProjAct::clone_hook(IUnknown* copy)
{
    ComPtr<IProjAct> act;
    // The record holds node numbers but no layer, so the copy is given this activity's layer here.
    if (SUCCEEDED(copy->QueryInterface(IID_IProjAct, act.put_void())) && act) act->put_Layer(layer_.get());
}

HRESULT CProjAct::CloneFromNode(IUnknown* pLayer, IUnknown* pStart, IUnknown* pEnd, IUnknown** ppAct)
{
    if (!ppAct) return E_POINTER;
    *ppAct = nullptr;
    ComPtr<IUnknown> copy;
    HRESULT hr = Clone(copy.put());
    if (FAILED(hr)) return hr;
    const auto act = copy.query<IProjAct>();
    if (!act) return E_NOINTERFACE;
    // The copy is moved to its new layer before its new nodes, then its days are worked out again,
    // since the copied ones belong to the old ends. The caller receives it only after all this.
    act->put_Layer(pLayer);
    act->put_StartNode(pStart);
    act->put_EndNode(pEnd);
    act->RecalcDays();
    *ppAct = copy.detach();
    return S_OK;
}

HRESULT CProjAct::IsNullAct()
{
    // S_OK means the activity is null, S_FALSE that it is not. The same node at both ends counts
    // as null, and so do two missing ends; otherwise the layer compares the positions of the two.
    if (start_node_.get() == end_node_.get()) return S_OK;
    const auto layer = layer_ ? layer_.query<IProjLayer>() : ComPtr<IProjLayer>();
    if (!layer) return S_FALSE;
    return layer->IsSamePosition(start_node_.get(), end_node_.get());
}

// ---- terms ----

// ---- the record ----

HRESULT CProjAct::SetFormatID(SHORT nRevision)
{
    // Chooses the form of the next save. Form 2 appends the block with row, sub-line, draw
    // attributes, extension text and text colour. Both 0 and 1 select the form without it, in
    // which a text colour is written only beside a font. load_stream sets the form back to 2.
    switch (nRevision) {
    case 2: revision_ = 2; return S_OK;
    case 0:
    case 1: revision_ = 0; return S_OK;
    default: return E_INVALIDARG;
    }
}

void CProjAct::on_init_new()
{
    if (leader_) common::InitNewPart(leader_.get());
}

bool CProjAct::parts_dirty()
{
    // A change inside a part does not reach the activity's own mark, so the leader, the embedded
    // object, the sited copy and the font are asked one by one.
    return common::PartIsDirty(leader_.get()) || embed_.is_dirty() || common::PartIsDirty(sysquote_.get()) ||
           FontIsDirty(font_.get());
}

HRESULT CProjAct::GetSizeMax(ULARGE_INTEGER* pCbSize)
{
    return common::SavedSize(this, pCbSize);
}

HRESULT CProjAct::save_stream(IStream* pStm, BOOL fClearDirty)
{
    // Writing the font clears its change mark even when the caller keeps this object's (a backup,
    // a copy): the object then keeps the change as its own, so that the project stays modified.
    const bool font_changed = FontIsDirty(font_.get());
    // The high byte holds the shape in its low four bits and the line style above it, leaving the
    // top bit for the revision flag. Shape 5 with style 2 gives 0x2500, and 0x2504 once the fixed
    // flag is added. load_stream masks the style with 7 for that reason.
    std::uint16_t flags = static_cast<std::uint16_t>(((v_.old_line_style << 4) | v_.shape) << 8);
    if (v_.is_accross_holiday) flags |= kAccrossHoliday;
    if (v_.is_fix) flags |= kActFix;
    if (v_.is_vert) flags |= kActVert;
    if (leader_) flags |= kActLeader;
    if (font_) flags |= kActFont;
    if (revision_ >= 1) flags |= kActRevision;
    if (embed_.has_object()) flags |= kActImage;
    // A missing node is written as "no node", which is what readers make of it.
    SHORT start = -1, end = -1;
    // A node that cannot give its number leaves -1, the same as no node.
    if (start_node_) start_node_->GetNodeID(&start);
    if (end_node_) end_node_->GetNodeID(&end);
    // From here the order is fixed by load_stream. The first nine fields take 2+4+4+2+2+2+2+2+8 =
    // 28 bytes, which it reads in one piece; after them come name, address, font, embedded object,
    // leader and the revision block, the optional ones only with their flag.
    HRESULT hr = common::write_u16(pStm, flags);
    if (SUCCEEDED(hr)) hr = common::write_i32(pStm, v_.act_id);
    if (SUCCEEDED(hr)) hr = common::write_i32(pStm, v_.work);
    if (SUCCEEDED(hr)) hr = common::write_i16(pStm, v_.ratio);
    if (SUCCEEDED(hr)) hr = common::write_u16(pStm, static_cast<std::uint16_t>(v_.days));
    if (SUCCEEDED(hr)) hr = common::write_u16(pStm, static_cast<std::uint16_t>(v_.workdays));
    if (SUCCEEDED(hr)) hr = common::write_i16(pStm, start);
    if (SUCCEEDED(hr)) hr = common::write_i16(pStm, end);
    if (SUCCEEDED(hr)) hr = common::write_f64(pStm, v_.cost);
    if (SUCCEEDED(hr)) hr = common::WriteCountedString(pStm, v_.name);
    if (SUCCEEDED(hr)) hr = common::WriteCountedString(pStm, v_.url);
    if (SUCCEEDED(hr) && font_) {
        // The font brings the text colour with it. The colour is written again in the revision
        // block, so an activity without a font of its own keeps its colour too.
        hr = WriteFontVariant(pStm, font_.get());
        if (SUCCEEDED(hr)) hr = common::write_u32(pStm, v_.text_color);
    }
    if (SUCCEEDED(hr) && (flags & kActImage)) hr = embed_.write_block(pStm);
    if (SUCCEEDED(hr) && leader_) {
        ComPtr<IPersistStreamInit> persist;
        hr = leader_->QueryInterface(IID_IPersistStreamInit, persist.put_void());
        if (SUCCEEDED(hr)) hr = persist->Save(pStm, fClearDirty);
    }
    if (SUCCEEDED(hr) && revision_ >= 1) {
        hr = common::write_u16(pStm, static_cast<std::uint16_t>(revision_ & 7));
        if (SUCCEEDED(hr)) hr = common::write_i16(pStm, v_.heading_position);
        // The sub-line is held as 32 bits but stored as 16, which the range of
        // put_HeadingPositionY fits easily.
        if (SUCCEEDED(hr)) hr = common::write_i16(pStm, static_cast<SHORT>(v_.heading_position_y));
        if (SUCCEEDED(hr)) hr = SaveDrawAttributes(pStm, attrs_, fClearDirty);
        if (SUCCEEDED(hr)) hr = common::WriteCountedString(pStm, v_.ext_json);
        if (SUCCEEDED(hr)) hr = common::write_u32(pStm, v_.text_color);
    }
    if (FAILED(hr)) return hr;
    // The marks change only after every write has succeeded; a failed save returns above and
    // leaves the activity as modified as it was.
    if (!fClearDirty && font_changed) dirty_ = true;
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

// Reads the whole record into new values first, so that a record that fails leaves the
// activity as it was; the node links are set last, through the layer.
HRESULT CProjAct::load_stream(IStream* pStm)
{
    // Work goes on in copies, and values the record does not carry keep what the activity had.
    ActValues v = v_;
    DrawAttributeSet attrs = attrs_;
    std::uint16_t flags = 0, ratio = 0, days = 0, workdays = 0, start = kNoNode, end = kNoNode;
    std::int32_t id = 0, work = 0;
    double cost = 0;
    common::CountedText name, url;
    // flags, id, work, ratio, days, workdays, start, end, cost
    FieldRun<28> head;
    HRESULT hr = head.read(pStm);
    if (SUCCEEDED(hr)) {
        flags = head.take<std::uint16_t>();
        id = head.take<std::int32_t>();
        work = head.take<std::int32_t>();
        ratio = head.take<std::uint16_t>();
        days = head.take<std::uint16_t>();
        workdays = head.take<std::uint16_t>();
        start = head.take<std::uint16_t>();
        end = head.take<std::uint16_t>();
        cost = head.take<double>();
    }
    if (SUCCEEDED(hr)) hr = common::ReadCountedString(pStm, name);
    if (SUCCEEDED(hr)) hr = common::ReadCountedString(pStm, url);
    if (FAILED(hr)) return hr;
    v.is_accross_holiday = (flags & kAccrossHoliday) ? 1 : 0;
    v.is_fix = (flags & kActFix) ? 1 : 0;
    v.is_vert = (flags & kActVert) ? 1 : 0;
    // The reverse of the packing in save_stream: 0x2504 gives shape 5, line style 2 and the fixed
    // flag.
    v.shape = static_cast<SHORT>((flags >> 8) & 15);
    v.old_line_style = static_cast<SHORT>((flags >> 12) & 7);
    // The critical flag is not stored, so a loaded activity starts without it.
    v.is_critical = 0;
    v.act_id = id;
    v.work = work;
    v.ratio = static_cast<SHORT>(ratio);
    // The signed 16-bit step restores negative terms: 0xFFFF comes back as -1, not 65535.
    v.days = static_cast<std::int16_t>(days);
    v.workdays = static_cast<std::int16_t>(workdays);
    v.cost = cost;
    v.name = name.value_or(u"");
    v.url = url.value_or(u"");
    ComPtr<IFontDisp> font = font_;
    if (flags & kActFont) {
        if (FAILED(hr = ReadFontVariant(pStm, font))) return hr;
        if (FAILED(hr = common::read_u32(pStm, v.text_color))) return hr;
    }
    // The embedded object's storage is taken with the rest; extension objects are read past and
    // dropped (see net_records.h).
    common::MemoryStorage object_image;
    if ((flags & kActImage) && FAILED(hr = EmbeddedObject::read_block(pStm, object_image))) return hr;
    // Starts empty, so a record without a leader removes the one the activity had.
    ComPtr<IProjLeader> leader;
    if ((flags & kActLeader) && FAILED(hr = ReadLeader(pStm, leader))) return hr;
    // The block has to be read past even though it is dropped, or the revision block would be read
    // from the wrong place.
    if ((flags & kActObject) && FAILED(hr = SkipObjectBlock(pStm))) return hr;
    const bool has_block = (flags & kActRevision) != 0;
    if (has_block) {
        std::uint16_t revision = 0;
        if (FAILED(hr = common::read_u16(pStm, revision))) return hr;
        // Only the low three bits number the form. One above 2 may hold fields this reader does
        // not know, so it is refused while the activity is still unchanged.
        if ((revision & 7) > 2) return RefuseNewerRecord();
        FieldRun<4> place;
        if (FAILED(hr = place.read(pStm))) return hr;
        const auto row = place.take<std::int16_t>();
        const auto sub = place.take<std::int16_t>();
        if (FAILED(hr = LoadDrawAttributes(pStm, attrs))) return hr;
        common::CountedText ext;
        if (FAILED(hr = common::ReadCountedString(pStm, ext))) return hr;
        // Form 1 of the block ends before the text colour. When the colour is present it replaces
        // the one read beside the font.
        if ((revision & 7) > 1 && FAILED(hr = common::read_u32(pStm, v.text_color))) return hr;
        v.heading_position = row;
        v.heading_position_y = sub;
        v.ext_json = ext;
    } else {
        // A record without the block has no draw attributes, so the present ones stay, with the
        // work-day setting turned off.
        attrs.is_workdays = 0;
    }
    // All reading is done at this point; what follows replaces the activity's state with what was
    // read.
    v_ = std::move(v);
    NoteNetworkGeometryChanged();
    attrs_ = std::move(attrs);
    font_ = font;
    leader_ = leader;
    sysquote_ = nullptr;
    // The old embedded object is let go of before the new storage is adopted, and InitObject runs
    // only if the record brought an object that could be taken over.
    ObjectRelease();
    if (object_image.storage && embed_.adopt(std::move(object_image), site_face_.site())) InitObject();
    // The nodes: the layer's nodes at the record's indexes, each told of this activity. An index
    // that names no node is damage (a missing node is stored as "no node"): the activity is kept
    // without that node, and the repair is noted for the project's reader to tell the user.
    if (!link_nodes(start == kNoNode ? -1 : start, end == kNoNode ? -1 : end)) RecordRepairs::note();
    // Without the block an arc has no stored row, so it is taken from its nodes, which is why this
    // comes after link_nodes. The movable node needs both ends; with one missing the end node
    // serves, and with no end node the row stays as it was.
    if (!has_block && own_row(v_.shape)) {
        ComPtr<IProjNode> node;
        movable_node(node);
        if (!node) node = end_node_;
        if (node) {
            node->get_HeadingPosition(&v_.heading_position);
            node->get_VertID(&v_.heading_position_y);
        }
    }
    // Whatever form was read, the next save writes form 2 unless SetFormatID says otherwise.
    revision_ = 2;
    is_mark_ = 0;
    return InitNew();
}

// ---- members of other parts of the activity, still to come ----



HRESULT CProjAct::hit_region(IUnknown* helper, HDC dc, LONG bPrint, HRGN* region)
{
    // Builds the region in which the activity can be hit, by setting up the draw helper as for
    // drawing and letting it make the shape. The line style, shape and weight must be set on the
    // helper before CreateActivityRgn, which takes only the two end points.
    if (!helper || !region) return E_INVALIDARG;
    ComPtr<IVeltaDrawHelper> draw;
    if (FAILED(helper->QueryInterface(IID_IVeltaDrawHelper, draw.put_void())) || !draw) return E_NOINTERFACE;
    *region = nullptr;
    LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GetActNodePoints(this, x1, y1, x2, y2, bPrint);
    // Read through the activity's own getters: an activity that follows its layer's box takes
    // its private copy here, as drawing it would.
    SHORT style = 0, shape = 0, weight = 1;
    // The order of the getters matters only in that the box, asked for last, supplies the line
    // width; without a box, or if it gives no width, the weight is 1.
    get_LineStyle(&style);
    get_Shape(&shape);
    ComPtr<IUnknown> attribute;
    get_DrawAttribute(0, attribute.put());
    ComPtr<IQRect2> box;
    if (attribute && SUCCEEDED(attribute->QueryInterface(IID_IQRect2, box.put_void())) && box &&
        FAILED(box->get_LineWidth(&weight)))
        weight = 1;
    draw->put_LineStyle(style);
    draw->put_LineShape(shape);
    draw->put_ArrowWeight(weight);
    if (own_row(shape)) {
        // The arc needs its apex: midway between the nodes, on the activity's own row.
        LONG apex = 0;
        // Without a row position there is no apex, so the call fails and the region stays null.
        // For ends at x 100 and 180 the apex is at 140.
        if (FAILED(ActOwnRowY(this, apex, bPrint))) return E_NOINTERFACE;
        draw->put_STDx((x1 + x2) / 2);
        draw->put_STDy(apex);
    }
    // The outcome of this call is not part of the result: the caller looks at the region itself,
    // which was set to null at the start.
    draw->CreateActivityRgn(dc, POINT{x1, y1}, POINT{x2, y2}, region);
    return S_OK;
}

}  // namespace schedra
