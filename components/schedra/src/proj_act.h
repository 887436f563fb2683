#pragma once
// CProjAct (ProjAct): one activity, an arrow of a layer's network from a start node to an end
// node. It keeps itself in both nodes' lists (the start node's leaving and the end node's
// entering activities) whenever its nodes change, and lets go of them when it goes away.
//
// Its record (ActStreamRecord, closed by its DrawAttributeSet) is here, its dates and terms in
// act_terms.cpp, its bar and line attributes in act_attributes.cpp, its JSON form in
// act_json.cpp, its property dialog in act_dialog.cpp, its embedded object in act_embed.cpp and
// its item faces in act_item_face.cpp and act_columns.cpp. The few members an activity has no
// use for (its item children, the end node's number put) answer fixed results.
#include <common/event_source.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/dispatch.h>

#include <cstdint>
#include <optional>
#include <schedra/ids.h>
#include <chronoruler/iqtimescale.h>
#include <schedra/iprojact.h>
#include <schedra/iprojactextension.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojleader.h>
#include <schedra/iprojnode.h>
#include <string>

#include "recycled_blocks.h"
#include "com_clone.h"
#include "draw_attribute_set.h"
#include "act_faces.h"
#include "embedded_object.h"
#include "proj_object_face.h"
#include "property_browsing.h"

namespace schedra {

class CProjLayer;
class ScheduleInputs;

// The web view interface through which the application's web companion browser is held.
inline constexpr IID kIidWebView = make_guid("A0D6DF20-3B92-416D-AA0C-437A9C727857");

struct ActValues {
    LONG is_accross_holiday = 0;
    LONG act_id = 0;
    std::u16string name;
    LONG is_fix = 0;
    LONG is_vert = 0;
    LONG is_critical = 0;
    double cost = 0;
    SHORT old_line_style = 0;  // 0 to 7
    SHORT shape = 0;           // 0 to 6
    SHORT ratio = 0;           // 0 to 100
    LONG work = 0;
    std::u16string url;
    OLE_COLOR text_color = 0;
    std::optional<std::u16string> ext_json;
    SHORT heading_position = 0;  // own row of the shapes 3 and 4
    LONG heading_position_y = 1;
    LONG days = 0;
    LONG workdays = 0;
};

class CProjAct final
    : public common::PersistentObject<CProjAct, platform::DispatchImpl<CProjAct, IProjAct>,
                                      platform::SupportErrorInfoImpl<IID_IProjAct>,
                                      common::IQReleaseCheckImpl<CProjAct>, common::IQXmlImpl<CProjAct>,
                                      common::IQJsonImpl<CProjAct>, DispatchPagesImpl<CProjAct, IProjAct>,
                                      common::EventSourceImpl<IID__IProjActEvents>, IProjActExtension>,
      public CComClone {
public:
    static constexpr const CLSID& kClassId = CLSID_ProjAct;
    static constexpr SHORT kObjectType = 1;
    static std::span<const platform::DispMember> dispatch_table(const IProjAct*);
    // A project read again lets go of its objects by the thousand and makes as many anew: their
    // memory is kept for the next ones (recycled_blocks.h).
    static void* operator new(std::size_t size) { return RecycledBlocks<CProjAct>::take(size); }
    static void operator delete(void* p, std::size_t size) noexcept { RecycledBlocks<CProjAct>::give(p, size); }

    const ActValues& values() const { return v_; }
    // RecalcDays over the document's time scale found beforehand and whether it is usable (what
    // the activity's own lookup answers), for a layer recomputing all of its activities.
    void recalc_days(IQTimeScale* scale, bool usable);
    // What get_LineStyle answers, the activity's layer and that layer's answer to
    // get_DrawAttribute(0) found beforehand (taken when the activity holds no box of its own).
    SHORT line_style_over(IProjLayer* layer, IUnknown* layer_box);
    // The activity's layer when it is one of this library's, else null.
    CProjLayer* layer_impl() const { return layer_impl_; }

    // What a walk over many activities (a layer's totals) reads of their layer once rather than
    // for each activity: the document's time scale, as the terms and work read it, and the
    // layer's answer to get_DrawAttribute(0), which an activity without a box of its own shows.
    // Found again only for an activity of another layer.
    struct LayerWalk {
        const IProjLayer* scale_layer = nullptr;  // whose document's scale is held; compared only
        bool scale_found = false;
        platform::ComPtr<IQTimeScale> scale;
        SHORT per_column = 0;  // 0: no usable scale
        const IProjLayer* box_layer = nullptr;
        bool box_found = false;
        HRESULT box_answer = S_OK;
        platform::ComPtr<IUnknown> layer_box;
    };
    // What get_LineStyle, get_Work, get_Term and get_TermWithoutHoliday answer, with what they
    // read of the layer taken from `walk`.
    SHORT walk_line_style(LayerWalk& walk);
    LONG walk_work(LayerWalk& walk);
    LONG walk_term(LayerWalk& walk, bool without_holiday);
    const DrawAttributeSet& draw_attributes() const { return attrs_; }
    SHORT record_revision() const { return revision_; }

    // IProjActExtension
    HRESULT GetExtension(BSTR* text) override;

    // IProjAct
    HRESULT get_IsAccrossHoliday(LONG* pVal) override;
    HRESULT put_IsAccrossHoliday(LONG newVal) override;
    HRESULT get_ActID(LONG* pVal) override;
    HRESULT put_ActID(LONG newVal) override;
    HRESULT get_Cost(DOUBLE* pVal) override;
    HRESULT put_Cost(DOUBLE newVal) override;
    HRESULT get_EndDate(DATE* pVal) override;
    HRESULT put_EndDate(DATE newVal) override;
    HRESULT get_EndID(LONG* pVal) override;
    HRESULT put_EndID(LONG newVal) override;
    HRESULT get_EndNode(IUnknown** pVal) override;
    HRESULT put_EndNode(IUnknown* newVal) override;
    HRESULT get_Sysquote(IUnknown** pVal) override;
    HRESULT put_Sysquote(IUnknown* newVal) override;
    HRESULT get_IsFix(LONG* pVal) override;
    HRESULT put_IsFix(LONG newVal) override;
    HRESULT get_Float(LONG* pVal) override;
    HRESULT put_Float(LONG newVal) override;
    HRESULT get_Heading(BSTR* pVal) override;
    HRESULT put_Heading(BSTR newVal) override;
    HRESULT get_HeadingPosition(SHORT* pVal) override;
    HRESULT put_HeadingPosition(SHORT newVal) override;
    HRESULT get_Layer(IUnknown** pVal) override;
    HRESULT put_Layer(IUnknown* newVal) override;
    HRESULT get_Leader(IUnknown** pVal) override;
    HRESULT put_Leader(IUnknown* newVal) override;
    HRESULT get_LineStyle(SHORT* pVal) override;
    HRESULT put_LineStyle(SHORT newVal) override;
    HRESULT get_Name(BSTR* pVal) override;
    HRESULT put_Name(BSTR newVal) override;
    HRESULT get_ObjectEx(IDispatch** pVal) override;
    HRESULT put_ObjectEx(IDispatch* newVal) override;
    HRESULT get_Ratio(SHORT* pVal) override;
    HRESULT put_Ratio(SHORT newVal) override;
    HRESULT get_Shape(SHORT* pVal) override;
    HRESULT put_Shape(SHORT newVal) override;
    HRESULT get_StartDate(DATE* pVal) override;
    HRESULT put_StartDate(DATE newVal) override;
    HRESULT get_StartID(LONG* pVal) override;
    HRESULT put_StartID(LONG newVal) override;
    HRESULT get_StartNode(IUnknown** pVal) override;
    HRESULT put_StartNode(IUnknown* newVal) override;
    HRESULT get_SysEndDate(VARIANT* pVal) override;
    HRESULT put_SysEndDate(VARIANT newVal) override;
    HRESULT get_SysStartDate(VARIANT* pVal) override;
    HRESULT put_SysStartDate(VARIANT newVal) override;
    HRESULT get_Term(LONG* pVal) override;
    HRESULT put_Term(LONG newVal) override;
    HRESULT get_TermWithoutHoliday(LONG* pVal) override;
    HRESULT put_TermWithoutHoliday(LONG newVal) override;
    HRESULT get_URL(BSTR* pVal) override;
    HRESULT put_URL(BSTR newVal) override;
    HRESULT get_IsVert(LONG* pVal) override;
    HRESULT put_IsVert(LONG newVal) override;
    HRESULT get_Work(LONG* pVal) override;
    HRESULT put_Work(LONG newVal) override;
    HRESULT get_TextFont(IFontDisp** pVal) override;
    HRESULT put_TextFont(IFontDisp* newVal) override;
    HRESULT get_TextColor(OLE_COLOR* pVal) override;
    HRESULT put_TextColor(OLE_COLOR newVal) override;
    HRESULT get_HeadingObject(IUnknown** pVal) override;
    HRESULT put_HeadingObject(IUnknown* newVal) override;
    HRESULT Clone(IUnknown** ppUnk) override;
    HRESULT InitObject() override;
    HRESULT ObjectRelease() override;
    // Lets go of the item data (the Sysquote copy), which holds the activity as its site: called
    // when the activity list lets the activity go.
    void release_item_data();
    HRESULT ObjectActivate(SHORT nVerb, LONG_PTR hWndParent) override;
    HRESULT CloneObject() override;
    HRESULT CreateOleObject() override;
    HRESULT ObjectClose(LONG nOption) override;
    HRESULT get_MovableNode(IUnknown** pVal) override;
    HRESULT get_IsCritical(LONG* pVal) override;
    HRESULT put_IsCritical(LONG newVal) override;
    HRESULT get_IsMark(LONG* pVal) override;
    HRESULT put_IsMark(LONG newVal) override;
    HRESULT ShowProperty(LONG_PTR hWndParent) override;
    HRESULT Reschedule(DATE dtToday, LONG nColumn) override;
    HRESULT InitFromNode(IUnknown* pLayer, IUnknown* pStart, IUnknown* pEnd) override;
    HRESULT RecalcDays() override;
    HRESULT IsNullAct() override;
    HRESULT CloneFromNode(IUnknown* pLayer, IUnknown* pStart, IUnknown* pEnd, IUnknown** ppAct) override;
    HRESULT GetNextNodeID(SHORT nMode, LONG* pnID) override;
    HRESULT InitLeader() override;
    HRESULT ResetLeader() override;
    HRESULT ActualSet(LONG nColumn) override;
    HRESULT get_BrowserUnknown(IUnknown** pVal) override;
    HRESULT put_BrowserUnknown(IUnknown* newVal) override;
    HRESULT AddHeadingMember(BSTR bstrName, IUnknown** ppItem) override;
    HRESULT get_DrawAttribute(SHORT nIndex, IUnknown** pVal) override;
    HRESULT put_DrawAttribute(SHORT nIndex, IUnknown* newVal) override;
    HRESULT get_HeadingPositionY(LONG* pVal) override;
    HRESULT put_HeadingPositionY(LONG newVal) override;
    HRESULT get_LineColor(OLE_COLOR* pVal) override;
    HRESULT put_LineColor(OLE_COLOR newVal) override;
    HRESULT get_BarFore(OLE_COLOR* pVal) override;
    HRESULT put_BarFore(OLE_COLOR newVal) override;
    HRESULT get_BarBack(OLE_COLOR* pVal) override;
    HRESULT put_BarBack(OLE_COLOR newVal) override;
    HRESULT get_BarShadow(OLE_COLOR* pVal) override;
    HRESULT put_BarShadow(OLE_COLOR newVal) override;
    HRESULT get_IsSlant(LONG* pVal) override;
    HRESULT put_IsSlant(LONG newVal) override;
    HRESULT get_BarHeight1(SHORT* pVal) override;
    HRESULT put_BarHeight1(SHORT newVal) override;
    HRESULT get_BarHeight2(SHORT* pVal) override;
    HRESULT put_BarHeight2(SHORT newVal) override;
    HRESULT get_BarLeft(SHORT* pVal) override;
    HRESULT put_BarLeft(SHORT newVal) override;
    HRESULT get_BarRight(SHORT* pVal) override;
    HRESULT put_BarRight(SHORT newVal) override;
    HRESULT get_IsWorkDays(LONG* pVal) override;
    HRESULT put_IsWorkDays(LONG newVal) override;
    HRESULT get_oldLineStyle(SHORT* pVal) override;
    HRESULT SetFormatID(SHORT nRevision) override;
    HRESULT PtInPreArea(LONG x, LONG y) override;
    HRESULT HitTest(LONG x, LONG y, SHORT* pnMode, IUnknown** ppObject) override;
    HRESULT _updateLeader2() override;

    // The IProjObject face's needs (ProjObjectFace).
    platform::ComPtr<IFontDisp>& own_font() { return font_; }
    platform::ComPtr<IUnknown> object_document();
    OLE_COLOR& text_color() { return v_.text_color; }
    HRESULT set_text_font(IFontDisp* font) { return put_TextFont(font); }
    HRESULT hit_region(IUnknown* helper, HDC dc, LONG bPrint, HRGN* region);

    HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) override;

    // IQJson: the activity's JSON form (ActJson) and the "cur_act" requests.
    common::Json json_value() const;
    // The same written onto a JSON writer, the one description of the form.
    void write_json(common::JsonWriter& out) const;
    // Reads an ActJson into a copy and takes it only when the whole read succeeds; false (the
    // activity as it was) when a required member is missing or the leader cannot be read.
    bool read_json(const common::Json& j);
    // The same over the members of an ActJson object, each at its place among
    // json_member_names() (a list reads its activities' text straight into these places).
    bool read_json_members(const common::JsonMembers& j);
    static std::span<const std::string_view> json_member_names();
    HRESULT Post(BSTR className, BSTR json, BSTR* status) override;
    HRESULT Get(BSTR className, BSTR* json, BSTR* status) override;

    // Public for the object template.
    void final_release() override;
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;

private:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    void on_init_new() override;
    bool parts_dirty() override;
    void clone_hook(IUnknown* copy) override;

    // get_DrawAttribute(0) of an activity without a box of its own, given its layer and the
    // layer's box: a private copy of that box when it can be copied, else the box itself.
    HRESULT take_layer_box(IProjLayer* layer, IUnknown* layer_box, IUnknown** pVal);
    // The node the heading members follow, as IProjNode (null when there is none).
    HRESULT movable_node(platform::ComPtr<IProjNode>& node);
    // The two term computations of RecalcDays (days, then workdays); the second over the
    // document's time scale found beforehand and whether it is usable (time_scale's answer).
    void recompute_terms();
    void recompute_terms(IQTimeScale* scale, bool usable);
    // The terms themselves, with what the two above look up given: the scale's time unit, its
    // units per column (read only for hours and minutes), whether the activity has both its
    // nodes and their dates. Notes nothing: the callers note the change of the progress inputs.
    void set_terms(IQTimeScale* scale, bool usable, SHORT unit, SHORT per_column, bool nodes, DATE start, DATE end);
    // What GetNextNodeID answers for work `w` from column `s` to column `e`, over the document's
    // usable time scale and its holiday setting.
    static HRESULT next_node_offset(IQTimeScale* scale, LONG show, LONG s, LONG e, LONG w, SHORT nMode, LONG* pnID);
    // The schedule computation over a layer's network in arrays reads and writes the activity's
    // values and mark directly.
    friend class TermNetwork;
    // The document and its time scale through the layer; false when either is missing or the
    // scale reports no time units per column.
    bool time_scale(platform::ComPtr<IUnknown>& doc, platform::ComPtr<IQTimeScale>& scale);
    // The term without holidays over `scale`, `per_column` days to a column: the working days
    // between the two ends' dates.
    LONG working_term(IQTimeScale* scale, SHORT per_column);
    // Sets a node link, keeping the node's list in step (AddNext/DeleteNext or AddPrev/DeletePrev).
    HRESULT set_node(platform::ComPtr<IProjNode>& slot, IUnknown*& identity, IUnknown* node, bool start);
    // The layer's node at a stored index: null for -1 (no node, as the writers store a missing
    // node). `named` turns false when the index names no node of the layer; without a layer
    // nothing can be looked up and every index passes.
    platform::ComPtr<IUnknown> node_at(int index, bool& named) const;
    // Drops both node links and links the layer's nodes at the indexes (-1: none), each told.
    // False when an index named no node: that end is left without a node.
    bool link_nodes(int start, int end);
    // The same with the nodes already looked up (null: none).
    void link_nodes(IUnknown* start, IUnknown* end);

    ActValues v_;
    DrawAttributeSet attrs_;
    platform::ComPtr<IUnknown> layer_;
    // The layer's IProjLayer face, borrowed: layer_ holds the same object, and both are set together.
    IProjLayer* layer_face_ = nullptr;
    // The same layer when it is one of this library's, else null.
    CProjLayer* layer_impl_ = nullptr;
    // The activity's number in the arrays of the schedule computation counted `term_pass_`
    // (TermNetwork), valid only while that count is the computation's; beside
    // the layer, which the computation reads with it.
    std::uint64_t term_pass_ = 0;
    int term_index_ = -1;
    // The ends, beside the layer and the number: the schedule computation reads all four of
    // every activity together.
    platform::ComPtr<IProjNode> start_node_, end_node_;
    // Tell the layer that its mark (critical flag) clearing has this activity to clear.
    void note_mark() const;
    void note_critical() const;

public:
    // What the schedule computation reads and writes of the activity: its nodes, work, days,
    // holiday and fixing flags, line style (its own box's, when it has one) and critical flag.
    void add_schedule_inputs(ScheduleInputs& in) const;

private:
    platform::ComPtr<IProjLeader> leader_;
    platform::ComPtr<IFontDisp> font_;
    platform::ComPtr<IUnknown> sysquote_;
    platform::ComPtr<IUnknown> browser_;
    // The nodes' IUnknown identities, found when they are linked (borrowed: the links hold the
    // nodes): the views ask an activity for its ends at every paint.
    IUnknown* start_identity_ = nullptr;
    IUnknown* end_identity_ = nullptr;
    LONG is_mark_ = 0;
    SHORT revision_ = 2;
    ProjObjectFace<CProjAct> object_face_{*this};
    // The property dialog's stock colour and font pages find the properties through this face.
    StockPageBrowsing<CProjAct, IProjAct> browsing_face_{*this};

    // ---- The embedded object and its container faces (act_embed.cpp), the item face and the
    // item columns (act_item_face.cpp, act_columns.cpp). ----
public:
    EmbeddedObject& embedded() { return embed_; }
    const EmbeddedObject& embedded() const { return embed_; }
    void mark_dirty() { dirty_ = true; }
    IUnknown* layer_unknown() const { return layer_.get(); }
    IUnknown* sysquote_unknown() const { return sysquote_.get(); }
    IProjNode* start_node() const { return start_node_.get(); }
    // Where the start node is held, for a walk that fetches it ahead of use.
    const void* start_node_slot() const { return &start_node_; }
    IProjNode* end_node() const { return end_node_.get(); }
    // The node that moves the activity for the shapes other than 3 and 4 (the end node, or the
    // start node for shape 6), borrowed; false for shapes 3 and 4 and unknown shapes, which
    // have none of that kind.
    bool line_movable_node(IProjNode*& node) const;
    LONG& show_children() { return show_children_; }
    // The client site's monikers of the embedded object, and what the object reports through
    // the advise sink (0 data or view changed, 1 saved, 2 closed, 3 renamed).
    HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk);
    HRESULT OnEmbeddedObjectChanged(LONG code);
    // The object's name as host name and moniker item: "作業線<Name>のオブジェクト(ActID)".
    std::u16string object_name() const;
    // The client site, advise sink, IRostel, IEnumVARIANT and IRostelColumn faces and the
    // embedded object's view; E_NOINTERFACE for any other interface.
    HRESULT query_embed_faces(REFIID riid, void** ppv);

private:
    EmbeddedObject embed_;
    EmbedSiteFace<CProjAct> site_face_{*this};
    ActItemFace item_face_{*this};
    ActColumnFace column_face_{*this};
    LONG show_children_ = 0;
};

}  // namespace schedra
