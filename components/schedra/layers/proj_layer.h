#pragma once
// CProjLayer (ProjLayer): one layer of a project: its node, activity and comment collections and
// its progress line, its display settings, its number within the project, the registry of its
// activity numbers and its current node, activity and comment.
//
// The layer answers its item face (IRostel, the base of IProjLayer) and the column face of its
// activity list in layer_item_faces.cpp, its draw attributes in layer_draw_attributes.cpp. As an
// item node it cannot be given children, a parent, an address or an embedded object: those
// members answer fixed results. Its stream form and the conversion of older layers are in
// layer_stream.cpp.
//
// The layer holds its document without a reference: the document holds its layers (through
// its layer list) and lets each of them go, with its document cleared, before it goes itself.
#include <common/json_face.h>
#include <common/json_value_face.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>

#include <array>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <rostelstore/irostelcolumn.h>
#include <schedra/ids.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>
#include <schedra/iprojtotals.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iqthunderline.h>
#include <schedra/not_implemented_faces.h>
#include <string>

#include "act_mapper.h"
#include "com_clone.h"
#include "draw_attribute_set.h"
#include "network_index.h"
#include "network_links.h"
#include "progress_inputs.h"
#include <schedra/iprojlayerindex.h>

namespace schedra {

class ScheduleInputs;
class TermNetwork;
class CProjAct;
class CProjNode;

// Identifiers of the classes a layer reaches that are built elsewhere.
inline constexpr IID kIidQThunderLine = make_guid("9788EEF3-64F2-11D4-A960-00104B115836");

// The name the next new layer takes, "レイヤ0001" for the first of the process; the counter is
// never reset.
std::u16string TakeNewLayerName();

// A date as a point in time, for comparing: a negative OLE date counts its time of day away
// from 1899-12-30 (-1.25, 1899-12-29 06:00, is -0.75).
double DateToLinear(DATE d);

class CProjLayer final
    : public common::PersistentObject<CProjLayer, platform::DispatchImpl<CProjLayer, ProjLayerNotImpl<IProjLayer>>,
                                      platform::SupportErrorInfoImpl<IID_IProjLayer>, IRostelColumn,
                                      common::IQReleaseCheckImpl<CProjLayer>, common::IQXmlImpl<CProjLayer>, IQJsonText,
                                      IProjTotals>,
      public CComClone {
public:
    static constexpr const CLSID& kClassId = CLSID_ProjLayer;
    static constexpr std::size_t kColumns = 14;
    static std::span<const platform::DispMember> dispatch_table(const IProjLayer*);

    CProjLayer();
    ~CProjLayer() override;

    // ---- IRostel (the layer as an item node) ----
    HRESULT get_Name(BSTR* pVal) override;
    HRESULT put_Name(BSTR newVal) override;
    HRESULT get_URL(BSTR* pVal) override;
    HRESULT put_URL(BSTR) override { return E_NOTIMPL; }
    HRESULT get_ObjectEx(IDispatch** pVal) override;
    HRESULT put_ObjectEx(IDispatch*) override { return S_FALSE; }
    HRESULT get_Sysquote(IUnknown** pVal) override;
    HRESULT put_Sysquote(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Parent(IUnknown** pVal) override;
    HRESULT put_Parent(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Children(IDispatch** pVal) override;
    HRESULT put_Children(IDispatch*) override { return E_NOTIMPL; }
    HRESULT get_AutoActivate(SHORT* pVal) override;
    HRESULT put_AutoActivate(SHORT) override { return S_OK; }
    HRESULT get_ShowChildren(LONG* pVal) override;
    HRESULT put_ShowChildren(LONG newVal) override;
    HRESULT get_Count(SHORT* pVal) override;
    HRESULT Add(IUnknown*) override { return E_NOTIMPL; }
    HRESULT InsertHead(IUnknown*) override { return E_NOTIMPL; }
    HRESULT InsertAfter(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT Remove(IUnknown* pUnk) override;
    HRESULT _GetInternalPointer(void** ppVal) override;
    HRESULT ShowProperty(HWND hWnd) override;
    HRESULT get_ChildNext(IUnknown* pUnk, IUnknown** pVal) override;
    HRESULT CreateOleObject() override { return E_NOTIMPL; }
    HRESULT InitObject() override { return E_NOTIMPL; }
    HRESULT ObjectRelease() override { return E_NOTIMPL; }
    HRESULT ObjectActivate(SHORT, HWND) override { return E_NOTIMPL; }
    HRESULT Clear() override;
    HRESULT NotifyChanged(LONG lCHID) override;
    HRESULT MoveChild() override;
    HRESULT MoveHead() override { return S_FALSE; }
    HRESULT MoveNext() override { return S_FALSE; }
    HRESULT MoveParent() override { return S_FALSE; }
    HRESULT MovePrev() override { return S_FALSE; }
    HRESULT MoveTail() override { return S_FALSE; }
    HRESULT MovePosition(SHORT) override { return S_FALSE; }
    HRESULT DeleteSelf(LONG) override { return S_FALSE; }
    HRESULT get_Document(IUnknown** pVal) override;
    HRESULT put_Document(IUnknown* newVal) override;
    HRESULT GetSelfPosition(SHORT* pnPos, SHORT* pnRange) override;
    HRESULT get_Next(IUnknown** pVal) override;
    HRESULT get_Prev(IUnknown** pVal) override;
    HRESULT get_Head(IUnknown** pVal) override;
    HRESULT get_Tail(IUnknown** pVal) override;
    HRESULT get_Sibling(SHORT nPos, IUnknown** pVal) override;
    HRESULT get_ObjectName(BSTR* pVal) override;
    HRESULT FindIndex(SHORT nIndex, IUnknown** ppUnk) override;
    HRESULT Clone(IUnknown** ppUnk) override;
    HRESULT InsertBefore(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT SetVisible(LONG bShow) override;
    HRESULT get_ChildCount(SHORT* pVal) override { return get_Count(pVal); }
    HRESULT get_EditMode(SHORT* pVal) override;
    HRESULT put_EditMode(SHORT) override { return S_OK; }
    HRESULT MoveNextEx() override;
    HRESULT MovePrevEx(SHORT nLevel) override;
    HRESULT AddEx(IUnknown*, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_NextEx(IUnknown** pVal) override;
    HRESULT get_PrevEx(SHORT nLevel, IUnknown** pVal) override;
    HRESULT RemoveAll() override { return Clear(); }

    // ---- IProjLayer: the layer's own properties ----
    HRESULT get_Activities(IUnknown** pVal) override;
    HRESULT put_Activities(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_ActivityStyle(SHORT* pVal) override;
    HRESULT put_ActivityStyle(SHORT newVal) override;
    HRESULT get_ActualDate(DATE* pVal) override;
    HRESULT put_ActualDate(DATE newVal) override;
    HRESULT get_IsActualLine(LONG* pVal) override;
    HRESULT put_IsActualLine(LONG newVal) override;
    HRESULT get_Color(OLE_COLOR* pVal) override;
    HRESULT put_Color(OLE_COLOR newVal) override;
    HRESULT get_CostCurve(SHORT* pVal) override;
    HRESULT put_CostCurve(SHORT newVal) override;
    HRESULT get_CurrentActivity(IUnknown** pVal) override;
    HRESULT put_CurrentActivity(IUnknown* newVal) override;
    HRESULT get_CurrentNode(IUnknown** pVal) override;
    HRESULT put_CurrentNode(IUnknown* newVal) override;
    HRESULT get_CurrentComment(IUnknown** pVal) override;
    HRESULT put_CurrentComment(IUnknown* newVal) override;
    HRESULT get_DateFormat(SHORT* pVal) override;
    HRESULT put_DateFormat(SHORT newVal) override;
    HRESULT get_HolidayStyle(SHORT* pVal) override;
    HRESULT put_HolidayStyle(SHORT newVal) override;
    HRESULT get_LayerID(SHORT* pVal) override;
    HRESULT put_LayerID(SHORT newVal) override;
    HRESULT get_IsLock(LONG* pVal) override;
    HRESULT put_IsLock(LONG newVal) override;
    HRESULT get_Nodes(IUnknown** pVal) override;
    HRESULT put_Nodes(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Offset(SHORT* pVal) override;
    HRESULT put_Offset(SHORT newVal) override;
    HRESULT get_IsShow(LONG* pVal) override;
    HRESULT put_IsShow(LONG newVal) override;
    HRESULT get_IsShowCurve(LONG* pVal) override;
    HRESULT put_IsShowCurve(LONG newVal) override;
    HRESULT get_StartNode(IUnknown** pVal) override;
    HRESULT put_StartNode(IUnknown* newVal) override;
    HRESULT get_TextStyle(SHORT* pVal) override;
    HRESULT put_TextStyle(SHORT newVal) override;
    // The layer's totals of term, work and cost over its activities.
    HRESULT get_TotalTerm(LONG* pVal) override;
    HRESULT get_TotalWork(LONG* pVal) override;
    HRESULT get_TotalCost(DOUBLE* pVal) override;
    HRESULT get_RatedTerm(LONG* pVal) override;
    HRESULT get_RatedWork(LONG* pVal) override;
    HRESULT get_RatedCost(DOUBLE* pVal) override;
    // All six in one walk over the activities (IProjTotals).
    HRESULT GetTotals(ProjTotals* totals) override;
    ProjTotals totals() const;
    // The layer's node list, borrowed: what a query of the layer for IProjNodes hands out.
    IProjNodes* node_list() const { return nodes_.get(); }
    HRESULT InitMark() override;
    HRESULT InitNodeMark() override;
    HRESULT InitActivityMark() override;
    HRESULT InitCriticalMark() override;
    HRESULT GetActualDateRange(DATE* pdtFrom, DATE* pdtTo) override;
    HRESULT GetMinSize(SHORT nSeg, SHORT* pnMin) override;
    HRESULT get_ActualLineColor(OLE_COLOR* pVal) override;
    HRESULT put_ActualLineColor(OLE_COLOR newVal) override;
    HRESULT get_CanEdit(LONG* pVal) override;
    HRESULT put_CanEdit(LONG newVal) override;
    HRESULT IsSamePosition(IUnknown* pNodeUnk1, IUnknown* pNodeUnk2) override;
    HRESULT get_Comments(IUnknown** pVal) override;
    HRESULT put_Comments(IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetNewActID(IUnknown* pActUnk, LONG* pnActID) override;
    HRESULT RemoveActID(LONG nActID) override;
    HRESULT ResetCurrentContents() override;
    HRESULT GetNodePointer(SHORT nIndex, IUnknown** ppNode) override;
    HRESULT IsExistLayerLinkable(IUnknown* pNode) override;
    HRESULT SearchNodeFromPos(LONG x, SHORT kid, LONG y, IUnknown** ppNode) override;
    HRESULT Empty() override;
    HRESULT InitActID() override;
    HRESULT Init(SHORT nMode) override;
    HRESULT SetFileDefaultFont() override;
    HRESULT _FindActivityFromIDRange(LONG nStartID, LONG nEndID, IUnknown* pActs) override;
    HRESULT get_ArrowAngle(SHORT* pVal) override;
    HRESULT put_ArrowAngle(SHORT newVal) override;
    HRESULT get_ArrowSize(SHORT* pVal) override;
    HRESULT put_ArrowSize(SHORT newVal) override;
    HRESULT get_ArrowType(SHORT* pVal) override;
    HRESULT put_ArrowType(SHORT newVal) override;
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
    HRESULT get_IsRemove(LONG* pVal) override;
    HRESULT put_IsRemove(LONG newVal) override;
    HRESULT get_LayerType(SHORT* pVal) override;
    HRESULT put_LayerType(SHORT newVal) override;
    HRESULT get_IsBarNet(LONG* pVal) override;
    HRESULT put_IsBarNet(LONG newVal) override;
    HRESULT get_IsWorkDays(LONG* pVal) override;
    HRESULT put_IsWorkDays(LONG newVal) override;
    HRESULT _removeAllContents() override;
    HRESULT _convert2000Style() override;
    HRESULT SetFormatID(SHORT nRev) override;

    // ---- IProjLayer: draw attributes ----
    HRESULT get_DrawAttribute(SHORT nIndex, IUnknown** pVal) override;
    HRESULT put_DrawAttribute(SHORT nIndex, IUnknown* newVal) override;
    HRESULT get_LineColor(OLE_COLOR* pVal) override;
    HRESULT put_LineColor(OLE_COLOR newVal) override;
    HRESULT get_BarFore(OLE_COLOR* pVal) override;
    HRESULT put_BarFore(OLE_COLOR newVal) override;
    HRESULT get_BarBack(OLE_COLOR* pVal) override;
    HRESULT put_BarBack(OLE_COLOR newVal) override;
    HRESULT get_BarShadow(OLE_COLOR* pVal) override;
    HRESULT put_BarShadow(OLE_COLOR newVal) override;
    HRESULT SetCriticalDrawAttribute(IUnknown* pBox) override;
    HRESULT _applyLayerColor() override;
    HRESULT _clearDrawAttribute() override;

    // ---- IRostelColumn (the columns of the layer's activity list) ----
    HRESULT get_Columns(SHORT* pVal) override;
    HRESULT GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth) override;
    HRESULT get_ColWidth(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColWidth(SHORT nIndex, SHORT newVal) override;
    HRESULT get_ColFormat(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColFormat(SHORT nIndex, SHORT newVal) override;
    HRESULT get_ColName(SHORT nIndex, BSTR* pVal) override;
    HRESULT put_ColName(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT get_IsColVisible(SHORT nIndex, LONG* pVal) override;
    HRESULT put_IsColVisible(SHORT, LONG) override { return S_OK; }
    HRESULT get_IsColPrint(SHORT nIndex, LONG* pVal) override;
    HRESULT put_IsColPrint(SHORT, LONG) override { return S_OK; }
    HRESULT ItemDown(SHORT) override { return S_OK; }
    HRESULT ItemUp(SHORT) override { return S_OK; }
    HRESULT ColumnUpdate() override { return S_OK; }
    HRESULT get_ColID(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColID(SHORT, SHORT) override { return S_OK; }
    SHORT FindIndex(SHORT nID) override { return nID; }

    // ---- IProjLayer: editing (layer_editing.cpp) ----
    HRESULT AddNode(LONG x, LONG y, LONG bPrint, IUnknown** ppNodeUnk) override;
    HRESULT AddAct(IUnknown* pNode1Unk, IUnknown* pNode2Unk, IUnknown** ppActUnk) override;
    HRESULT AddComment(LONG nStartID, LONG nEndID, SHORT nKID, IUnknown** ppCmtUnk) override;
    HRESULT InsertComment(IUnknown* pCmtUnk) override;
    HRESULT InsertNode(IUnknown* pNodeUnk, LONG bActInsert, IUnknown** ppNewUnk) override;
    HRESULT DeleteAct(IUnknown* pUnk, LONG bUpdate) override;
    HRESULT DeleteNode(IUnknown* pUnk, LONG bUpdate) override;
    HRESULT DeleteComment(IUnknown* pUnk, LONG bUpdate) override;
    HRESULT MergeNode(IUnknown* pNodeUnk1, IUnknown* pNodeUnk2) override;
    HRESULT CheckActivity(LONG bUpdate) override;
    HRESULT OptimizeTerm(LONG bCalc, BSTR* pbstr) override;
    HRESULT IsEmpty() override;
    HRESULT IsCommentOverlap(IUnknown* pCmtUnk) override;
    HRESULT _updateLeader2() override;

    // ---- IProjLayer: cycle events (layer_cycle_events.cpp) ----
    HRESULT AddCycleEvent(IUnknown* pNodeUnk, SHORT nCycleMode, DATE dtEnd) override;

    // ---- IProjLayer: queries (layer_queries.cpp) ----
    HRESULT GetNodeInRect(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom, LONG bPrint, IUnknown* pUnks) override;
    HRESULT GetActInNode(IUnknown* pNodesUnk, IUnknown* pActsUnk) override;
    HRESULT GetCommentInRect(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom, LONG bPrint,
                             IUnknown* pCmtsUnk) override;
    HRESULT GetStayNode(IUnknown* pMovesUnk, IUnknown* pStaysUnk) override;
    HRESULT GetProjectRange(LONG* pnX_Min, SHORT* pnKID_Min, LONG* pnX_Max, SHORT* pnKID_Max) override;
    HRESULT GetProjectRect(LONG bPrint, LONG* pnLeft, LONG* pnTop, LONG* pnRight, LONG* pnBottom) override;
    HRESULT GetPivotCommentPos(IUnknown* pCmtsUnk, LONG* px, LONG* py, LONG bPrint) override;

    // ---- IProjLayer: schedule computations (layer_schedule.cpp) ----
    HRESULT GetCriticalTerm(IUnknown* pNode1, IUnknown* pNode2, LONG* pnNeed, LONG* pnWork) override;
    HRESULT OnUpdateTimeFromPosition() override;
    HRESULT RecalcDays() override;
    HRESULT CheckActualLine(IUnknown* pAct) override;
    HRESULT InitActualLine(LONG bHandle) override;
    HRESULT Reschedule(DATE dtActual, LONG bForceUpdate) override;
    HRESULT ActualSet(DATE dtActual, LONG bForceUpdate) override;
    HRESULT _actualSet(DATE dtActual, LONG bForceUpdate, LONG bRedraw) override;
    HRESULT OnUpdatePositionFromTime() override;
    HRESULT SetPivotNode() override;
    HRESULT GetMoveNode(IUnknown* pNode, LONG nDev, IUnknown* pNodes) override;
    HRESULT UpdateSegmentHeight() override;
    HRESULT DevideAct(IUnknown* pAct, LONG bInsert, LONG bPrev, IUnknown** ppNode) override;
    // ---- IProjLayer: row references (layer_rows.cpp) ----
    HRESULT MoveItemNode(SHORT nKID1, SHORT nKID2) override;
    HRESULT InsertItemNode(SHORT nKID) override;
    HRESULT IsExistData(SHORT nKID) override;
    HRESULT DeleteItemNode(SHORT nKID) override;
    // ---- IProjLayer: merge and offset (layer_merge.cpp) ----
    HRESULT MergeProject(IUnknown* pNodesUnk, IUnknown* pActsUnk, IUnknown* pCmtsUnk, IUnknown* pStart,
                         LONG bCopyStart) override;
    HRESULT OffsetMergeProject(IUnknown* pNodesUnk, IUnknown* pActsUnk, IUnknown* pCmtsUnk, IUnknown* pStart,
                               LONG bCopyStart, LONG inp_x, LONG inp_y, LONG bPrint) override;
    HRESULT OffsetMergeProjectEx(IUnknown* pNodesUnk, IUnknown* pActsUnk, IUnknown* pCmtsUnk, IUnknown* pStart,
                                 LONG bCopyStart, LONG inp_x, LONG inp_y, LONG bPrint, IUnknown* pNewUnk) override;
    HRESULT OffsetNode(IUnknown* pStartUnk, IUnknown* pNodesUnk, IUnknown* pActsUnk, IUnknown* pCmtsUnk, LONG inp_x,
                       LONG inp_y, LONG bPrint) override;
    // ---- IQJson (layer_json.cpp) ----
    HRESULT GetJson(BSTR* json) override;
    HRESULT SetJson(BSTR json) override;
    HRESULT Post(BSTR className, BSTR json, BSTR* status) override;
    HRESULT Get(BSTR className, BSTR* json, BSTR* status) override;
    // The same without the text: the layer's backup is its whole JSON.
    HRESULT GetJsonValue(nlohmann::json* value) override;
    HRESULT SetJsonValue(const nlohmann::json& value) override;
    HRESULT GetBackupValue(nlohmann::json* value) override { return GetJsonValue(value); }
    HRESULT SetBackupValue(const nlohmann::json& value) override { return SetJsonValue(value); }
    // The same values written onto a JSON writer.
    HRESULT WriteJson(common::JsonWriter* out) override;
    HRESULT WriteBackupJson(common::JsonWriter* out) override { return WriteJson(out); }

    HRESULT query_extra_interface(REFIID riid, void** ppv) override;

    // Gives another layer this layer's document.
    void ShareDocument(IProjLayer* other) const;
    IUnknown* document() const { return document_; }
    // The document's IQSheetDC face, found when the document was set (borrowed like the document;
    // null without either): the layer's nodes are placed on it.
    IQSheetDC* document_sheet() const { return sheet_; }
    // The layer of this library behind an object, or null for any other object.
    static CProjLayer* internal(IUnknown* object);
    // The box attributes the layer holds (null when it holds none).
    IQRect2* bar1() const { return attrs_.box1.get(); }
    IQRect2* bar2() const { return attrs_.box2.get(); }
    const CActMapper& act_ids() const { return act_ids_; }

    // What the mark clearings have to do. A walk marks what it reaches and clearing every mark of
    // every layer before each walk made the schedule computation over many layers quadratic:
    // each layer's clearing does nothing while none of its nodes (activities) was marked, or
    // took a critical memo or a critical flag, since the last one. Nodes and activities tell
    // their layer; those of no layer of this library tell every layer (note_unowned_marks).
    void note_node_marks() { node_marks_ = true; }
    void note_act_marks() { act_marks_ = true; }
    void note_critical_marks() { critical_marks_ = true; }
    static void note_unowned_marks();
    // What the schedule computation reads and writes in this layer (ScheduleInputs): its lock,
    // start node and box, every node and activity, the comments' days and the progress line.
    void add_schedule_inputs(ScheduleInputs& in) const;

private:
    // Whether any clearing has anything to do: the layer's flag, or marks of objects outside the
    // layers since the layer's last clearing of that kind.
    bool clearing_due(bool& flag, std::uint64_t& seen);
    bool node_marks_ = true, act_marks_ = true, critical_marks_ = true;
    // While set, the layer's mark clearings wait (their flags stay due): the computation over
    // arrays clears the other layers first and this one only when it needs to.
    bool marks_held_ = false;
    std::uint64_t node_marks_seen_ = 0, act_marks_seen_ = 0, critical_marks_seen_ = 0;

    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    bool parts_dirty() override;
    void on_init_new() override;

    // The term optimisation and the critical term over the network held in arrays (TermNetwork),
    // on a document of this library; false, with nothing done, where the network cannot be held
    // so or the start node reaches a loop: the objects' own walks then run (and refuse the loop).
    bool optimize_in_arrays(IPlanwork* plan, LONG bCalc);
    // What OnUpdateTimeFromPosition does once the nodes' dates are set from their columns (at
    // most the sheet's last column `n`): the activities' days (RecalcDays, or `recalc_days` when
    // given), the comments' (those left without a column between their ends go) and the
    // progress line's.
    void update_days_from_dates(LONG n, const std::function<void()>& recalc_days = {});
    // The arrays of the layer's last computation, kept for the next: while no link of the network
    // changes they are only read again for the columns, fixings and work, and after a change only
    // the objects it touched (TermNetwork::update).
    std::shared_ptr<TermNetwork> term_network_;
    bool term_network_busy_ = false;

public:
    // The arrays kept from the last computation (null before the first), told of each change of
    // the network's links (network_links.h).
    TermNetwork* kept_term_network() const { return term_network_.get(); }

private:
    // Every activity (node) of the layer, in collection order.
    void each_act(const std::function<void(IProjAct*)>& visit) const;
    void each_node(const std::function<void(IProjNode*)>& visit) const;
    // The same straight from the lists of this library's objects (borrowed, no reference taken,
    // so `visit` must not change the list), each member of this library handed as its class and
    // any other through its face; false, having visited nothing, for a list of another make.
    bool each_own_node(const std::function<void(CProjNode*)>& own, const std::function<void(IProjNode*)>& other) const;
    bool each_own_act(const std::function<void(CProjAct*)>& own, const std::function<void(IProjAct*)>& other) const;
    bool has_act(IUnknown* act) const;
    // The layer list of the document and this layer's place in it.
    platform::ComPtr<IRostel> layer_list() const;
    HRESULT list_item(SHORT position, IUnknown** pVal) const;
    // The document's default box for index 0 or 1 (QRects(0) or QRects(4)), or null.
    platform::ComPtr<IQRect2> default_box(SHORT index) const;
    // bar1, made from the document's default box when the layer holds none; null without both.
    IQRect2* ensure_bar1();
    HRESULT set_bar1_color(HRESULT (STDMETHODCALLTYPE IQRect2::*setter)(OLE_COLOR), OLE_COLOR value);
    HRESULT get_bar1_color(HRESULT (STDMETHODCALLTYPE IQRect2::*getter)(OLE_COLOR*), OLE_COLOR* pVal);
    template <typename T> HRESULT put_ranged(T& field, T value, T low, T high);
    template <typename T> HRESULT put_marked(T& field, T value);
    // The stream form (layer_stream.cpp): the reading itself, which load_stream undoes on failure.
    HRESULT read_stream(IStream* pStm);
    HRESULT read_members(IStream* pStm);
    HRESULT save_members(IStream* pStm, BOOL fClearDirty);
    void renumber_acts();
    // Every row reference of the network (nodes, routed activities, comments) through `map`;
    // marks the layer modified.
    void renumber_rows(const std::function<SHORT(SHORT)>& map);
    // The copying offset of OffsetMergeProject and OffsetMergeProjectEx (layer_merge.cpp).
    HRESULT offset_merge(IUnknown* pNodesUnk, IUnknown* pActsUnk, IUnknown* pCmtsUnk, IUnknown* pStart,
                         LONG bCopyStart, LONG inp_x, LONG inp_y, LONG bPrint, bool refresh_leaders);
    // The frame of DeleteAct, DeleteNode and DeleteComment (layer_editing.cpp).
    HRESULT delete_member(IUnknown* list, IUnknown* object, LONG bUpdate, const std::function<void()>& before,
                          const std::function<void()>& after);
    // The layer's JSON object, its selection object, and reading a layer object: fresh members
    // filled from it. take_layer_json puts the layer back as it was when the reading fails.
    nlohmann::json layer_json() const;
    // The one description of the layer's form; only the members of "selected" when
    // `selection_only`.
    void write_layer_json(common::JsonWriter& out, bool selection_only) const;
    // GetJson's text, or the selection's.
    HRESULT text_of(BSTR* json, bool selection_only) const;
    bool read_layer_json(const nlohmann::json& j);
    bool take_layer_json(const nlohmann::json& j);
    // Hands a request on to a member's own JSON face under the same key.
    HRESULT forward_post(IUnknown* member, BSTR className, BSTR json);

    DrawAttributeSet attrs_;
    SHORT layer_type_ = 0;
    platform::ComPtr<IProjNodes> nodes_;
    platform::ComPtr<IProjActs> acts_;
    platform::ComPtr<IUnknown> comments_;
    platform::ComPtr<IUnknown> thunder_;
    // The progress line's own face, borrowed from thunder_ and set with it: a paint checks every
    // activity against the line.
    IQThunderLine* thunder_line_ = nullptr;
    // The activities the last walk over every activity told the progress line of and it took, in
    // order, and what that walk read: the generations of the networks' geometry, links and
    // progress inputs, the line's column, the time scale and the holiday setting.
    struct ActualLineKept {
        bool valid = false;
        std::uint64_t geometry = 0, links = 0, inputs = 0;
        LONG column = 0, show_holiday = 0;
        const void* scale = nullptr;
        IUnknown* line = nullptr;
        std::vector<IUnknown*> taken;
        // The line's list those activities made, with the heights it sorted them by, and where
        // the rows stood on the screen then (screen_rows): while the rows stand where they
        // stood, a line without activities takes the list back whole.
        bool has_list = false;
        std::vector<IUnknown*> list_acts;
        std::vector<LONG> list_heights, rows;
        bool operator==(const ActualLineKept& o) const
        {
            return valid == o.valid && geometry == o.geometry && links == o.links && inputs == o.inputs &&
                   column == o.column && show_holiday == o.show_holiday && scale == o.scale && line == o.line;
        }
    };
    ActualLineKept actual_line_kept_;
    IUnknown* document_ = nullptr;  // borrowed, see above
    // The document's IPlanwork face, looked up once when the document is set (borrowed like the
    // document): the progress line asks it for the time scale and holiday setting per activity.
    IPlanwork* plan_ = nullptr;
    IQSheetDC* sheet_ = nullptr;
    platform::ComPtr<IProjNode> current_node_;
    platform::ComPtr<IProjAct> current_act_;
    platform::ComPtr<IUnknown> current_comment_;
    platform::ComPtr<IProjNode> start_node_;
    platform::ComPtr<IEnumVARIANT> act_enum_;
    LONG is_actual_line_ = 0;
    OLE_COLOR color_ = 0xC0C0C0;
    SHORT cost_curve_ = 9;
    SHORT holiday_style_ = 0;
    SHORT layer_id_ = -1;  // 0xFFFF: none
    std::u16string name_;
    SHORT offset_ = 0;
    CActMapper act_ids_;
    LONG is_lock_ = 0;
    LONG is_show_ = 1;
    LONG is_show_curve_ = 1;
    LONG can_edit_ = 1;
    LONG show_children_ = 1;
    SHORT activity_style_ = 0;
    SHORT date_format_ = 0;
    SHORT text_style_ = 0;
    SHORT arrow_angle_ = 0;  // the code 0 to 2
    SHORT arrow_size_ = 0;
    SHORT arrow_type_ = 0;
    SHORT revision_ = 2;
    LONG is_remove_ = 1;
    std::array<SHORT, kColumns> col_widths_{70, 80, 100, 150, 80, 80, 60, 40, 40, 40, 60, 60, 200, 100};

    // ---- The spatial index of the network (layer_index.cpp). ----
public:
    HRESULT find_in_rect(LONG bPrint, const RECT* rect, std::vector<IUnknown*>* nodes, std::vector<IUnknown*>* acts);
    HRESULT find_in_rect_split(LONG bPrint, const RECT* rect, LONG reach, std::vector<IUnknown*>* nodes,
                               std::vector<IUnknown*>* acts, std::vector<BYTE>* kinds, std::vector<LONG>* gaps,
                               std::vector<LONG>* name_lengths);
    std::uint64_t index_generation() const { return index_.generation(); }
    // Every activity told to the progress line, as CheckActualLine tells each (layer_schedule.cpp).
    // The activities the line took are kept with what they were chosen under, and told again
    // while none of it has changed.
    HRESULT check_actual_lines();
    // The tops of the sheet's rows on the screen, one past the last too, then the step of a
    // sub-line and the number of rows: what a node's height on the screen is made of. Empty
    // without a sheet.
    std::vector<LONG> screen_rows() const;

private:
    // Made from the lists again when the network's geometry has changed; false when the layer's
    // lists cannot be indexed (objects without the node or activity face).
    bool ensure_index();
    // The cells a rectangle of logical units can show, by the index's rules; false when the
    // layer cannot answer so (see IProjLayerIndex). `heights_checked`: the rows were found of no
    // negative height by the search's earlier call.
    bool cell_area(LONG bPrint, const RECT& rect, CellArea* area, LONG* column_x0 = nullptr, LONG* column_unit = nullptr,
                   bool heights_checked = false);
    class IndexFace final : public IProjLayerIndex {
    public:
        explicit IndexFace(CProjLayer& owner) : owner_(owner) {}
        IndexFace(const IndexFace&) = delete;
        IndexFace& operator=(const IndexFace&) = delete;
        HRESULT QueryInterface(REFIID riid, void** ppv) override
        {
            return owner_.controlling_unknown()->QueryInterface(riid, ppv);
        }
        ULONG AddRef() override { return owner_.controlling_unknown()->AddRef(); }
        ULONG Release() override { return owner_.controlling_unknown()->Release(); }
        HRESULT FindInRect(LONG bPrint, const RECT* rect, std::vector<IUnknown*>* nodes,
                           std::vector<IUnknown*>* acts) override
        {
            return owner_.find_in_rect(bPrint, rect, nodes, acts);
        }
        HRESULT FindInRectSplit(LONG bPrint, const RECT* rect, LONG reach, std::vector<IUnknown*>* nodes,
                                std::vector<IUnknown*>* acts, std::vector<BYTE>* kinds, std::vector<LONG>* gaps,
                                std::vector<LONG>* name_lengths) override
        {
            return owner_.find_in_rect_split(bPrint, rect, reach, nodes, acts, kinds, gaps, name_lengths);
        }
        HRESULT get_Generation(ULONGLONG* value) override
        {
            if (!value) return E_POINTER;
            *value = owner_.index_generation();
            return S_OK;
        }
        HRESULT CheckActualLines() override { return owner_.check_actual_lines(); }
        HRESULT get_InputsGeneration(ULONGLONG* value) override
        {
            if (!value) return E_POINTER;
            // Each count only grows, so their sum moves whenever any of them does.
            *value = NetworkGeometryGeneration() + NetworkLinksGeneration() + ProgressInputsGeneration();
            return S_OK;
        }

    private:
        CProjLayer& owner_;
    };
    IndexFace index_face_{*this};
    NetworkIndex index_;
    LONG min_sub_ = 0, max_sub_ = 0;  // the sub-line offsets of the indexed network
};

}  // namespace schedra
