#pragma once
// CProjNode (ProjNode): a node of a layer's network, an event where activities meet. It stands
// on the sheet at a column of the time scale (HorzID), an item row (HeadingPosition) and a
// sub-line of that row (VertID), and caches its drawing point for the screen and for print.
// It lists the activities entering (PrevActs) and leaving (NextActs) it without holding them:
// the layer's activity list owns them, and each activity keeps itself in its nodes' lists.
//
// Its record (NodeStreamRecord) and JSON form (NodeJson, with the "cur_node" requests) are here,
// its property dialog in node_dialog.cpp, its network walks in node_walks.cpp and its embedded
// object, browser and quotation in node_embed.cpp.
#include <common/event_source.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/dispatch.h>

#include <cstdint>
#include <optional>
#include <chronoruler/iqtimescale.h>
#include <schedra/icommonnode.h>
#include <schedra/ids.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojleader.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iprojnode.h>
#include <string>
#include <unordered_set>
#include <vector>

#include "recycled_blocks.h"
#include "com_clone.h"
#include "embedded_object.h"
#include "proj_acts.h"
#include "proj_object_face.h"
#include "property_browsing.h"

namespace schedra {

class CProjLayer;
class ScheduleInputs;

// What a node keeps apart from its links and caches: its record's and JSON form's content.
struct NodeValues {
    DATE date = 0;
    LONG is_fix = 0;
    LONG is_event = 0;
    std::u16string name;
    SHORT style = 0;       // 0 to 10; 10 is the half node
    SHORT text_align = 8;  // 0 to 8; 8 is bottom centre
    LONG is_vert = 0;
    std::u16string url;
    OLE_COLOR text_color = 0;
    std::optional<std::u16string> ext_json;
    LONG horz_id = 0;
    LONG vert_id = 1;
    SHORT heading_position = 0;
};

class CProjNode final
    : public common::PersistentObject<CProjNode, platform::DispatchImpl<CProjNode, IProjNode>,
                                      platform::SupportErrorInfoImpl<IID_IProjNode>,
                                      common::IQReleaseCheckImpl<CProjNode>, common::IQXmlImpl<CProjNode>,
                                      common::IQJsonImpl<CProjNode>, DispatchPagesImpl<CProjNode, IProjNode>,
                                      common::EventSourceImpl<IID__IProjNodeEvents>>,
      public CComClone {
public:
    static constexpr const CLSID& kClassId = CLSID_ProjNode;
    static constexpr SHORT kObjectType = 0;
    static std::span<const platform::DispMember> dispatch_table(const IProjNode*);
    // A project read again lets go of its objects by the thousand and makes as many anew: their
    // memory is kept for the next ones (recycled_blocks.h).
    static void* operator new(std::size_t size) { return RecycledBlocks<CProjNode>::take(size); }
    static void operator delete(void* p, std::size_t size) noexcept { RecycledBlocks<CProjNode>::give(p, size); }

    const NodeValues& values() const { return v_; }
    // The layer the node is on (null without one), for identity comparisons.
    IUnknown* layer_unknown() const { return layer_.get(); }

    // IProjNode
    HRESULT get_Date(DATE* pVal) override;
    HRESULT put_Date(DATE newVal) override;
    HRESULT get_IsFix(LONG* pVal) override;
    HRESULT put_IsFix(LONG newVal) override;
    HRESULT get_Layer(IUnknown** pVal) override;
    HRESULT put_Layer(IUnknown* newVal) override;
    HRESULT get_Leader(IUnknown** pVal) override;
    HRESULT put_Leader(IUnknown* newVal) override;
    HRESULT get_Name(BSTR* pVal) override;
    HRESULT put_Name(BSTR newVal) override;
    HRESULT get_ObjectEx(IDispatch** pVal) override;
    HRESULT put_ObjectEx(IDispatch* newVal) override;
    HRESULT get_Style(SHORT* pVal) override;
    HRESULT put_Style(SHORT newVal) override;
    HRESULT get_TextAlign(SHORT* pVal) override;
    HRESULT put_TextAlign(SHORT newVal) override;
    HRESULT get_IsVert(LONG* pVal) override;
    HRESULT put_IsVert(LONG newVal) override;
    HRESULT get_TextFont(IFontDisp** pVal) override;
    HRESULT put_TextFont(IFontDisp* newVal) override;
    HRESULT get_TextColor(OLE_COLOR* pVal) override;
    HRESULT put_TextColor(OLE_COLOR newVal) override;
    HRESULT get_Sysquote(IUnknown** pVal) override;
    HRESULT put_Sysquote(IUnknown* newVal) override;
    HRESULT Clone(IUnknown** ppUnk) override;
    HRESULT InitObject() override;
    HRESULT ObjectRelease() override;
    // Lets go of the item data (the Sysquote copy), which holds the node as its site: called
    // when the node list lets the node go.
    void release_item_data();
    HRESULT ObjectActivate(SHORT nVerb, LONG_PTR hWndParent) override;
    HRESULT CloneObject() override;
    HRESULT CreateOleObject() override;
    HRESULT ObjectClose(LONG nOption) override;
    HRESULT get_IsEvent(LONG* pVal) override;
    HRESULT put_IsEvent(LONG newVal) override;
    HRESULT get_URL(BSTR* pVal) override;
    HRESULT put_URL(BSTR newVal) override;
    HRESULT ShowProperty(LONG_PTR hWndParent) override;
    HRESULT get_IsDate(LONG* pVal) override;
    HRESULT get_DateFormat(BSTR* pVal) override;
    HRESULT put_DateFormat(BSTR newVal) override;
    HRESULT get_HeadingObject(IUnknown** pVal) override;
    HRESULT put_HeadingObject(IUnknown* newVal) override;
    HRESULT get_Heading(BSTR* pVal) override;
    HRESULT put_Heading(BSTR newVal) override;
    HRESULT get_HeadingPosition(SHORT* pVal) override;
    HRESULT put_HeadingPosition(SHORT newVal) override;
    HRESULT get_HorzID(LONG* pVal) override;
    HRESULT put_HorzID(LONG newVal) override;
    HRESULT get_VertID(LONG* pVal) override;
    HRESULT put_VertID(LONG newVal) override;
    HRESULT MoveLinkNode(LONG nOffset) override;
    HRESULT RecalcDays() override;
    HRESULT get_IsMark(LONG* pVal) override;
    HRESULT put_IsMark(LONG newVal) override;
    HRESULT get_PrevActs(IUnknown** pVal) override;
    HRESULT get_NextActs(IUnknown** pVal) override;
    HRESULT get_CommonNode(IUnknown** pVal) override;
    HRESULT put_CommonNode(IUnknown* newVal) override;
    HRESULT CanDelete() override;
    HRESULT AddNext(IUnknown* pAct) override;
    HRESULT AddPrev(IUnknown* pAct) override;
    HRESULT InitFromID(IUnknown* pLayer, LONG nHorzID, SHORT nHeading, LONG nVertID) override;
    HRESULT InitFromDate(IUnknown* pLayer, IUnknown* pRefNode, DATE dtDate) override;
    HRESULT OptimizeTerm(LONG nOffset) override;
    HRESULT GetCriticalTerm(IUnknown* pTarget, LONG* pnNeed, LONG* pnWork, IUnknown** ppActs, LONG* pbError) override;
    HRESULT NodeInForwardPath(IUnknown* pNode) override;
    HRESULT NodeInBackwardPath(IUnknown* pNode) override;
    HRESULT IsLastNode() override;
    HRESULT NodeInPath(IUnknown* pNode, LONG bForward) override;
    HRESULT InitLeader() override;
    HRESULT ResetLeader() override;
    HRESULT DeleteNext(IUnknown* pAct) override;
    HRESULT DeletePrev(IUnknown* pAct) override;
    HRESULT OnUpdateTimeFromPosition() override;
    HRESULT GetNodeID(SHORT* pnID) override;
    HRESULT get_BrowserUnknown(IUnknown** pVal) override;
    HRESULT put_BrowserUnknown(IUnknown* newVal) override;
    HRESULT OnUpdatePositionFromTime() override;
    HRESULT get_CanEvent(LONG* pVal) override;
    HRESULT get__dispPoint(LONG bPrint, POINT* pVal) override;
    HRESULT put__dispPoint(LONG bPrint, POINT newVal) override;
    HRESULT get_IsVisible(LONG bPrint, LONG* pVal) override;
    HRESULT put_IsVisible(LONG bPrint, LONG newVal) override;
    HRESULT RecalcPosition(LONG bPrint, POINT* pPoint) override;
    HRESULT AddHeadingMember(BSTR bstrName, IUnknown** ppItem) override;
    HRESULT get_IsOutlineRef(LONG* pVal) override;
    HRESULT AddOutlineRef() override;
    HRESULT ReleaseOutlineRef() override;
    HRESULT GetHalfNodeCode(SHORT* pnCode) override;
    HRESULT SetFormatID(SHORT nRevision) override;
    HRESULT _updateLeader2() override;

    // Tells the node's layer that a mark clearing has this node to clear (CProjLayer::note_node_marks).
    void note_mark() const;
    // What clearing the mark forgets of the critical memo; `steps` false leaves its steps to the
    // caller, which writes them all again at once (a step holds its successor, and letting go of
    // every hold only to take most of them again cost more than the walk).
    void clear_critical_memo(bool steps);
    // Asks for the lines a clearing of the mark writes, for a walk over many nodes.
    void prefetch_marks() const
    {
        __builtin_prefetch(&is_mark_);
        __builtin_prefetch(&critical_steps_);
    }
    // OnUpdateTimeFromPosition over the document's time scale (its IQTimeScale face, null for
    // none) and holiday setting found beforehand, for a layer updating all of its nodes.
    void update_time_from_position(IQTimeScale* scale, LONG show);
    // The node's layer when it is one of this library's, else null.
    CProjLayer* layer_impl() const { return layer_impl_; }
    // What the schedule computation reads and writes of the node: column, date, fixing, group
    // and the activities in and out, in order.
    void add_schedule_inputs(ScheduleInputs& in) const;

    // The IProjObject face's needs (ProjObjectFace).
    platform::ComPtr<IFontDisp>& own_font() { return font_; }
    platform::ComPtr<IUnknown> object_document();
    OLE_COLOR& text_color() { return v_.text_color; }
    HRESULT set_text_font(IFontDisp* font) { return put_TextFont(font); }
    HRESULT hit_region(IUnknown* helper, HDC dc, LONG bPrint, HRGN* region);

    // IQJson: the node's JSON form and the "cur_node" requests.
    HRESULT GetJson(BSTR* json) override;
    HRESULT SetJson(BSTR json) override;
    HRESULT Post(BSTR className, BSTR json, BSTR* status) override;
    HRESULT Get(BSTR className, BSTR* json, BSTR* status) override;
    // GetJson and SetJson without the text.
    HRESULT GetJsonValue(common::Json* value) override;
    HRESULT SetJsonValue(const common::Json& value) override;
    // GetJson written onto a JSON writer.
    HRESULT WriteJson(common::JsonWriter* out) override;

    // The whole JSON object (repairing a missing row first, as the writer always has).
    common::Json json_value();
    // The one description of the form, json_value's and GetJson's.
    void write_json(common::JsonWriter& out);
    // Reads a NodeJson into this node; false when a required member is missing.
    bool read_json(const common::Json& j);
    // The same over the members of a NodeJson object, each at its place among
    // json_member_names() (a list reads its nodes' text straight into these places).
    bool read_json_members(const common::JsonMembers& j);
    static std::span<const std::string_view> json_member_names();

    HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) override;

    // Public for the object template.
    HRESULT final_construct() override;
    void final_release() override;
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;

private:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    void on_init_new() override;
    bool parts_dirty() override;
    void clone_hook(IUnknown* copy) override;

    bool leader_to_store() const;
    bool is_date_label() const;
    platform::ComPtr<IUnknown> row_item(HRESULT& hr);
    HRESULT place(LONG bPrint, POINT& point);
    // The sheet of the layer's document (held in `held` when it had to be asked for): E_FAIL
    // without a document, E_NOINTERFACE when the document has no sheet.
    HRESULT placement_sheet(platform::ComPtr<IQSheetDC>& held, IQSheetDC*& sheet);
    HRESULT place_on(IQSheetDC* sheet, LONG bPrint, POINT& point);
    static HRESULT link(CProjActs* list, IUnknown* act);
    static HRESULT unlink(CProjActs* list, IUnknown* act);

    // The schedule computation over a layer's network in arrays reads and writes the node's
    // values, mark and critical memo directly.
    friend class TermNetwork;

    NodeValues v_;
    platform::ComPtr<IUnknown> layer_;
    // The layer's IProjLayer face, borrowed: layer_ holds the same object, and both are set together.
    IProjLayer* layer_face_ = nullptr;
    // The same layer when it is one of this library's (else null), set with them: placing the node
    // takes the sheet it found for its document.
    CProjLayer* layer_impl_ = nullptr;
    // The node's number in the arrays of the schedule computation counted `term_pass_`
    // (TermNetwork), valid only while that count is the computation's; beside
    // the layer, which the computation reads with it.
    std::uint64_t term_pass_ = 0;
    int term_index_ = -1;
    // The lists of arriving and leaving activities and the shared-node group, beside the layer
    // and the number: the schedule computation reads them of every node together.
    platform::ComPtr<CProjActs> prev_acts_, next_acts_;
    platform::ComPtr<ICommonNode> common_node_;
    platform::ComPtr<IProjLeader> leader_;
    platform::ComPtr<IFontDisp> font_;
    platform::ComPtr<IUnknown> sysquote_;
    // Made when a critical walk first answers from this node: most nodes of a project loaded and
    // closed again never hold one, and a list made and taken apart for each would cost both.
    platform::ComPtr<CProjActs> critical_acts_;
    CProjActs* critical_list();
    // One step of the critical memo: the list of a successor (a plain node of this library,
    // referred to, or a list copied as it stood) followed by an activity, either may be missing.
    struct CriticalStep {
        const CProjNode* node = nullptr;
        platform::ComPtr<IUnknown> hold;  // keeps `node` alive
        std::vector<IUnknown*> taken;
        IUnknown* act = nullptr;
    };
    std::vector<CriticalStep> critical_steps_;
    // The memo list spelled out (GetCriticalTerm).
    void expand_critical(std::vector<IUnknown*>& acts) const;
    void expand_critical(std::vector<IUnknown*>& acts, std::unordered_set<IUnknown*>& held,
                         std::unordered_set<const CProjNode*>& expanded) const;
    bool has_critical_acts() const;
    bool leader_stored_ = false;
    POINT screen_point_{};
    POINT print_point_{};
    LONG screen_visible_ = 1;
    LONG is_mark_ = 0;
    // Whether the critical list may hold members: it was filled or handed out since it was last
    // cleared. A clearing of marks passes over the lists of every node, most of them empty.
    bool critical_list_held_ = false;
    LONG critical_need_ = 0;
    LONG critical_work_ = 0;
    LONG critical_error_ = 0;
    SHORT outline_refs_ = 0;
    SHORT revision_ = 1;
    ProjObjectFace<CProjNode> object_face_{*this};
    // The property dialog's stock colour and font pages find the properties through this face.
    StockPageBrowsing<CProjNode, IProjNode> browsing_face_{*this};

    // ---- The embedded object and its container faces (node_embed.cpp). ----
public:
    EmbeddedObject& embedded() { return embed_; }
    void mark_dirty() { dirty_ = true; }
    // The client site's monikers of the embedded object, and what the object reports through
    // the advise sink (0 data or view changed, 1 saved, 2 closed, 3 renamed).
    HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk);
    HRESULT OnEmbeddedObjectChanged(LONG code);
    // The client site, the advise sink, the embedded object's view and the browser's web view;
    // E_NOINTERFACE for any other interface.
    HRESULT query_embed_faces(REFIID riid, void** ppv);

private:
    EmbeddedObject embed_;
    EmbedSiteFace<CProjNode> site_face_{*this};
    platform::ComPtr<IUnknown> browser_;
};

}  // namespace schedra
