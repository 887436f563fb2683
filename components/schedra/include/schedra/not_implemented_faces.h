/*
 * Supplies class templates that sit between an interface and the class that implements it: each
 * derives from its Base and gives the members listed in it a failing answer. A call through an
 * interface pointer lands in the derived class's override if there is one and in the stub
 * otherwise, so an unwritten member fails at run time instead of stopping the build. The stubs
 * keep no state, read no argument and call nothing, so no order of calls matters to them.
 * Reference counting and QueryInterface are not supplied here and must come from Base or from the
 * derived class.
 */
#pragma once
// Bases that answer every member of the document's, the sheet's, the layer's and the layer
// list's interfaces with E_NOTIMPL (a row search with -1). The classes derive from them and
// override the members they implement, so that each interface is complete while its members are
// written one group at a time; test fakes derive from them too and play only the members a test
// needs.
#include <rostelstore/irostel.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iqsheetdc.h>

namespace schedra {

// Base must declare the members below as virtual with the same parameters, because override turns
// any difference into a compile error. Base is a template parameter, so that check happens when
// the template is instantiated with a concrete interface, not when the header is merely included.
// A member added to the interface but not here shows up later still: the derived class stays
// abstract, and the error comes where an object of it is created.
template <typename Base> class ProjLayerNotImpl : public Base {
public:
    using interface_type = Base;

    // The parameter has no name and is never written, so the caller's variable keeps its old
    // value: with LONG n = 5, get_IsLock(&n) returns E_NOTIMPL, which is negative and so counts as
    // FAILED, and n is still 5. Callers must test the HRESULT before they use the value, and
    // should start interface pointers at null so that a later release doesn't act on an unset one.
    HRESULT get_Activities(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Activities(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_ActivityStyle(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_ActivityStyle(SHORT) override { return E_NOTIMPL; }
    // DATE is a double that counts days from 30 December 1899, with the time of day as the
    // fraction, so 2.25 means 1 January 1900 at 06:00. An override that compares whole days has to
    // drop the fraction first.
    HRESULT get_ActualDate(DATE*) override { return E_NOTIMPL; }
    HRESULT put_ActualDate(DATE) override { return E_NOTIMPL; }
    HRESULT get_IsActualLine(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsActualLine(LONG) override { return E_NOTIMPL; }
    // An OLE_COLOR can hold either a plain colour, with red in the lowest byte (0x000000FF is pure
    // red), or a reference to a system colour marked in the high byte. An override that draws with
    // it has to translate it to a COLORREF first.
    HRESULT get_Color(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_Color(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_CostCurve(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_CostCurve(SHORT) override { return E_NOTIMPL; }
    HRESULT get_CurrentActivity(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_CurrentActivity(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_CurrentNode(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_CurrentNode(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_CurrentComment(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_CurrentComment(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_DateFormat(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_DateFormat(SHORT) override { return E_NOTIMPL; }
    HRESULT get_HolidayStyle(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_HolidayStyle(SHORT) override { return E_NOTIMPL; }
    HRESULT get_LayerID(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_LayerID(SHORT) override { return E_NOTIMPL; }
    HRESULT get_IsLock(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsLock(LONG) override { return E_NOTIMPL; }
    HRESULT get_Nodes(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Nodes(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Offset(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_Offset(SHORT) override { return E_NOTIMPL; }
    HRESULT get_IsShow(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsShow(LONG) override { return E_NOTIMPL; }
    HRESULT get_IsShowCurve(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsShowCurve(LONG) override { return E_NOTIMPL; }
    HRESULT get_StartNode(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_StartNode(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_TextStyle(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_TextStyle(SHORT) override { return E_NOTIMPL; }
    HRESULT InitMark() override { return E_NOTIMPL; }
    HRESULT InitNodeMark() override { return E_NOTIMPL; }
    HRESULT InitActivityMark() override { return E_NOTIMPL; }
    HRESULT InitCriticalMark() override { return E_NOTIMPL; }
    // The layer list and the plan document have a method with this same signature. The three stubs
    // stand alone and none forwards to another, so overriding the layer's method doesn't make the
    // list or the document answer; each level needs its own override.
    HRESULT GetActualDateRange(DATE*, DATE*) override { return E_NOTIMPL; }
    HRESULT GetMinSize(SHORT, SHORT*) override { return E_NOTIMPL; }
    HRESULT get_ActualLineColor(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_ActualLineColor(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT MoveItemNode(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT InsertItemNode(SHORT) override { return E_NOTIMPL; }
    // There is no out-parameter, so the yes or no can travel only in the HRESULT. E_NOTIMPL is
    // neither S_OK nor S_FALSE: a caller that tests for S_OK takes the stub's answer as no, while
    // one that tests for anything but S_FALSE takes it as yes. The same holds for IsSamePosition,
    // IsCommentOverlap, IsEmpty and IsExistLayerLinkable.
    HRESULT IsExistData(SHORT) override { return E_NOTIMPL; }
    HRESULT DeleteItemNode(SHORT) override { return E_NOTIMPL; }
    HRESULT get_CanEdit(LONG*) override { return E_NOTIMPL; }
    HRESULT put_CanEdit(LONG) override { return E_NOTIMPL; }
    // The last parameter is an IUnknown* passed by value, so an override can't replace the
    // caller's pointer; a result can reach the caller only through the object it points to.
    // Compare AddNode, whose IUnknown** does let an object be handed back.
    HRESULT GetNodeInRect(LONG, LONG, LONG, LONG, LONG, IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetActInNode(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetCommentInRect(LONG, LONG, LONG, LONG, LONG, IUnknown*) override { return E_NOTIMPL; }
    // The four object parameters have the same type, so the compiler accepts them in any order.
    // Check the order against the interface when writing an override or a call.
    HRESULT MergeProject(IUnknown*, IUnknown*, IUnknown*, IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT DeleteAct(IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT DeleteNode(IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT DeleteComment(IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT IsSamePosition(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT MergeNode(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT CheckActivity(LONG) override { return E_NOTIMPL; }
    // The string is left unset by the stub. A caller that frees the BSTR whatever the result must
    // set it to null beforehand, since SysFreeString accepts null but not an uninitialized
    // pointer.
    HRESULT OptimizeTerm(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetStayNode(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Comments(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Comments(IUnknown*) override { return E_NOTIMPL; }
    // Takes the four objects of MergeProject but four LONG values in place of one, and
    // OffsetMergeProjectEx adds a further object at the end. The three are separate virtual
    // functions with separate names, so overriding one leaves the other two answering E_NOTIMPL
    // unless their overrides call it.
    HRESULT OffsetMergeProject(IUnknown*, IUnknown*, IUnknown*, IUnknown*, LONG, LONG, LONG, LONG) override
    {
        return E_NOTIMPL;
    }
    HRESULT OffsetNode(IUnknown*, IUnknown*, IUnknown*, IUnknown*, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT GetPivotCommentPos(IUnknown*, LONG*, LONG*, LONG) override { return E_NOTIMPL; }
    HRESULT GetProjectRect(LONG, LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
    // An override that hands out an object through the last parameter must add a reference for the
    // caller before it returns, as COM requires. AddAct, AddComment, InsertNode and DevideAct have
    // the same kind of last parameter.
    HRESULT AddNode(LONG, LONG, LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT AddAct(IUnknown*, IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    HRESULT IsCommentOverlap(IUnknown*) override { return E_NOTIMPL; }
    HRESULT InsertComment(IUnknown*) override { return E_NOTIMPL; }
    HRESULT AddComment(LONG, LONG, SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT IsEmpty() override { return E_NOTIMPL; }
    HRESULT InsertNode(IUnknown*, LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetNewActID(IUnknown*, LONG*) override { return E_NOTIMPL; }
    HRESULT UpdateSegmentHeight() override { return E_NOTIMPL; }
    HRESULT GetMoveNode(IUnknown*, LONG, IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetCriticalTerm(IUnknown*, IUnknown*, LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT CheckActualLine(IUnknown*) override { return E_NOTIMPL; }
    HRESULT InitActualLine(LONG) override { return E_NOTIMPL; }
    HRESULT DevideAct(IUnknown*, LONG, LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT RemoveActID(LONG) override { return E_NOTIMPL; }
    HRESULT ResetCurrentContents() override { return E_NOTIMPL; }
    HRESULT OnUpdateTimeFromPosition() override { return E_NOTIMPL; }
    HRESULT RecalcDays() override { return E_NOTIMPL; }
    HRESULT ActualSet(DATE, LONG) override { return E_NOTIMPL; }
    // Takes one LONG more than ActualSet and is a member in its own right. Neither stub calls the
    // other, so a class that wants both to work has to override both, or have one override call
    // the other.
    HRESULT _actualSet(DATE, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT Reschedule(DATE, LONG) override { return E_NOTIMPL; }
    HRESULT GetNodePointer(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT IsExistLayerLinkable(IUnknown*) override { return E_NOTIMPL; }
    HRESULT SearchNodeFromPos(LONG, SHORT, LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT SetPivotNode() override { return E_NOTIMPL; }
    HRESULT Empty() override { return E_NOTIMPL; }
    HRESULT OnUpdatePositionFromTime() override { return E_NOTIMPL; }
    HRESULT InitActID() override { return E_NOTIMPL; }
    HRESULT Init(SHORT) override { return E_NOTIMPL; }
    HRESULT SetFileDefaultFont() override { return E_NOTIMPL; }
    // The totals and the rated values have a get and no put, so a client can't assign them through
    // the interface. Terms and work are LONG, while the costs are DOUBLE; a LONG variable's
    // address doesn't convert to the cost's parameter type.
    HRESULT get_TotalTerm(LONG*) override { return E_NOTIMPL; }
    HRESULT get_TotalWork(LONG*) override { return E_NOTIMPL; }
    HRESULT get_TotalCost(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT get_RatedTerm(LONG*) override { return E_NOTIMPL; }
    HRESULT get_RatedWork(LONG*) override { return E_NOTIMPL; }
    HRESULT get_RatedCost(DOUBLE*) override { return E_NOTIMPL; }
    // The plan document's method of the same name takes IUnknown** in the last place, while this
    // one takes IUnknown*. Because of override, a signature copied from one template to the other
    // won't compile.
    HRESULT _FindActivityFromIDRange(LONG, LONG, IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetProjectRange(LONG*, SHORT*, LONG*, SHORT*) override { return E_NOTIMPL; }
    HRESULT get_ArrowAngle(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_ArrowAngle(SHORT) override { return E_NOTIMPL; }
    HRESULT get_ArrowSize(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_ArrowSize(SHORT) override { return E_NOTIMPL; }
    HRESULT get_ArrowType(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_ArrowType(SHORT) override { return E_NOTIMPL; }
    HRESULT get_IsSlant(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsSlant(LONG) override { return E_NOTIMPL; }
    HRESULT get_BarHeight1(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_BarHeight1(SHORT) override { return E_NOTIMPL; }
    HRESULT get_BarHeight2(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_BarHeight2(SHORT) override { return E_NOTIMPL; }
    HRESULT get_BarLeft(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_BarLeft(SHORT) override { return E_NOTIMPL; }
    HRESULT get_BarRight(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_BarRight(SHORT) override { return E_NOTIMPL; }
    // An indexed property: the SHORT picks the entry, and the object comes after it. An override
    // has to decide what an index outside its range returns, since the stub gives the same
    // E_NOTIMPL for every index and checks nothing.
    HRESULT get_DrawAttribute(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_DrawAttribute(SHORT, IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_LineColor(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_LineColor(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_BarFore(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_BarFore(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_BarBack(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_BarBack(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_BarShadow(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_BarShadow(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_IsRemove(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsRemove(LONG) override { return E_NOTIMPL; }
    HRESULT get_LayerType(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_LayerType(SHORT) override { return E_NOTIMPL; }
    HRESULT SetCriticalDrawAttribute(IUnknown*) override { return E_NOTIMPL; }
    HRESULT _applyLayerColor() override { return E_NOTIMPL; }
    HRESULT get_IsBarNet(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsBarNet(LONG) override { return E_NOTIMPL; }
    HRESULT _clearDrawAttribute() override { return E_NOTIMPL; }
    HRESULT AddCycleEvent(IUnknown*, SHORT, DATE) override { return E_NOTIMPL; }
    HRESULT get_IsWorkDays(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsWorkDays(LONG) override { return E_NOTIMPL; }
    HRESULT _convert2000Style() override { return E_NOTIMPL; }
    HRESULT SetFormatID(SHORT) override { return E_NOTIMPL; }
    HRESULT _removeAllContents() override { return E_NOTIMPL; }
    HRESULT OffsetMergeProjectEx(IUnknown*, IUnknown*, IUnknown*, IUnknown*, LONG, LONG, LONG, LONG, IUnknown*) override
    {
        return E_NOTIMPL;
    }
    HRESULT _updateLeader2() override { return E_NOTIMPL; }
};

// Base must have members named Add and Remove, because the using-declarations name them. Declaring
// Add here would otherwise hide every Add of Base, whatever its parameters; the using-declaration
// keeps the other overloads visible, and where the parameters are the same the version declared
// here takes precedence, so no call becomes ambiguous. A class further down that declares its own
// Add hides them all again and needs a using-declaration of its own.
template <typename Base> class RostelDocumentNotImpl : public Base {
public:
    using interface_type = Base;
    // An interface built on the item document may add overloads of these names of its own.
    using Base::Add;
    using Base::Remove;

    HRESULT get_Root(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Root(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Current(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Current(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Edit(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Edit(IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetDBUnknown(IUnknown**) override { return E_NOTIMPL; }
    HRESULT NotifyChanged() override { return E_NOTIMPL; }
    // Hiding concerns only calls by name on the class type. A call through an interface pointer
    // goes by the vtable and reaches the final override either way, so a forgotten
    // using-declaration shows up as a compile error in code that works with the class directly.
    HRESULT Add(IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT Remove(IUnknown*, LONG) override { return E_NOTIMPL; }
    // Takes an object, a ULONG and a second object, while the plan document's RequestNotify takes
    // an object and a LONG. A class that derives from both templates would have two separate
    // functions to override, not one.
    HRESULT RequestNotify(IUnknown*, ULONG, IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_CanPaste(LONG*) override { return E_NOTIMPL; }
    HRESULT DoCut() override { return E_NOTIMPL; }
    HRESULT DoCopy() override { return E_NOTIMPL; }
    HRESULT DoPaste(LONG) override { return E_NOTIMPL; }
    HRESULT OleInsertNew(HWND) override { return E_NOTIMPL; }
    // The moves take no item and hand none back, so an override can work only on a position kept
    // by the object itself, and the caller has to read the new item by a separate call.
    // MovePosition and MovePrevEx also take a SHORT, but return no item either.
    HRESULT MoveChild() override { return E_NOTIMPL; }
    HRESULT MoveHead() override { return E_NOTIMPL; }
    HRESULT MoveNext() override { return E_NOTIMPL; }
    HRESULT MoveParent() override { return E_NOTIMPL; }
    HRESULT MovePrev() override { return E_NOTIMPL; }
    HRESULT MoveTail() override { return E_NOTIMPL; }
    HRESULT MovePosition(SHORT) override { return E_NOTIMPL; }
    // The out-parameter is IDispatch**, while get_Root, get_Current and get_Edit use IUnknown**.
    // The address of an IUnknown* doesn't convert to it, and a cast would only hide the mismatch;
    // use a variable of the exact type.
    HRESULT get_XMLSchema(IDispatch**) override { return E_NOTIMPL; }
    HRESULT Clone(IUnknown**) override { return E_NOTIMPL; }
    HRESULT DoDrop(IUnknown*, IDataObject*, SHORT) override { return E_NOTIMPL; }
    HRESULT MoveNextEx() override { return E_NOTIMPL; }
    HRESULT MovePrevEx(SHORT) override { return E_NOTIMPL; }
    // Has three LONG values after the object, where the AddEx of RostelNotImpl has two. The first
    // is meant for the document and the second for the item, so arguments can't be carried over
    // from one to the other unchanged.
    HRESULT AddEx(IUnknown*, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT Init(SHORT) override { return E_NOTIMPL; }
    HRESULT get_SortMode(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_SortMode(SHORT) override { return E_NOTIMPL; }
    HRESULT ShowProperty(HWND) override { return E_NOTIMPL; }
    HRESULT ConvertToXml(IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    HRESULT ConvertFromXml(IUnknown*) override { return E_NOTIMPL; }
};

// Answers the members the layer list adds, not those of the item document beneath it, such as
// get_Root or MoveNext; these stay abstract unless Base answers them. Base can be
// RostelDocumentNotImpl wrapped around the layer list's interface, which fills both halves. In
// that nesting interface_type names the wrapper, and interface_type::interface_type names the
// interface itself.
template <typename Base> class ProjLayersNotImpl : public Base {
public:
    using interface_type = Base;
    // The item document's Add and Remove stay beside the layer list's.
    using Base::Add;
    using Base::Remove;

    HRESULT get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_Count(SHORT*) override { return E_NOTIMPL; }
    // The number of arguments tells the two forms of Add apart: one VARIANT selects this one, an
    // object and a LONG select the item document's. An override of one leaves the other as it was.
    HRESULT Add(VARIANT) override { return E_NOTIMPL; }
    HRESULT Item(SHORT, IDispatch**) override { return E_NOTIMPL; }
    HRESULT GetActualDateRange(DATE*, DATE*) override { return E_NOTIMPL; }
    HRESULT get_Document(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Document(IUnknown*) override { return E_NOTIMPL; }
    // Goes from an object to its index, which comes back through the SHORT pointer. FindIndex of
    // RostelNotImpl goes the other way, from a SHORT to an object, although the name is the same.
    HRESULT FindIndex(IUnknown*, SHORT*) override { return E_NOTIMPL; }
    HRESULT GetMinSize(SHORT, SHORT*) override { return E_NOTIMPL; }
    // This and the next three members have the same signatures as in ProjLayerNotImpl. The stub
    // doesn't walk the list, so a row change made on the list reaches the layers only if an
    // override calls each layer in turn.
    HRESULT MoveItemNode(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT InsertItemNode(SHORT) override { return E_NOTIMPL; }
    HRESULT IsExistData(SHORT) override { return E_NOTIMPL; }
    HRESULT DeleteItemNode(SHORT) override { return E_NOTIMPL; }
    // Both forms of Remove take two arguments, so the type of the first one decides: a VARIANT
    // selects this one, an IUnknown* selects the item document's. Wrapping an object in a VARIANT
    // therefore changes which function is called.
    HRESULT Remove(VARIANT, LONG) override { return E_NOTIMPL; }
    HRESULT RemoveAll(LONG) override { return E_NOTIMPL; }
    HRESULT get_DocVersion(SHORT*) override { return E_NOTIMPL; }
    HRESULT get_ObjVersion(SHORT*) override { return E_NOTIMPL; }
    HRESULT MoveIndex(SHORT, SHORT) override { return E_NOTIMPL; }
};

// Several names are shared with ProjLayerNotImpl. InitMark, UpdateSegmentHeight and
// RecalcDays-style calls take no arguments, but IsExistData takes an object here and a SHORT in
// the layer. Each template has its own virtual functions, and a stub here never passes a call on
// to a layer.
template <typename Base> class PlanworkNotImpl : public Base {
public:
    using interface_type = Base;

    HRESULT Init(SHORT) override { return E_NOTIMPL; }
    HRESULT NotifyChanged() override { return E_NOTIMPL; }
    HRESULT RequestNotify(IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT get_DocumentGUID(BSTR*) override { return E_NOTIMPL; }
    HRESULT InitMark() override { return E_NOTIMPL; }
    HRESULT InitNodeMark() override { return E_NOTIMPL; }
    HRESULT _updateLeader2() override { return E_NOTIMPL; }
    HRESULT Clone(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_Event(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Event(SHORT, IUnknown*) override { return E_NOTIMPL; }
    // EventLayer has a get and no put, as does Outlines further down, so a client can read the
    // object but can't replace it through this interface. The objects around them, such as
    // SubItems and Layers, have both.
    HRESULT get_EventLayer(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_SubItems(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_SubItems(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_RefItem(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_RefItem(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Form(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Form(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Layers(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Layers(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_PrintRanges(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_PrintRanges(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_TimeScale(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_TimeScale(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_CalendarSetting(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_CalendarSetting(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_ItemFieldSetting(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_ItemFieldSetting(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_ExtString(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_ExtString(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Sysquote(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Sysquote(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_CurrentLayer(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_CurrentLayer(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_CurrentRange(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_CurrentRange(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Root(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Root(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Outlines(IUnknown**) override { return E_NOTIMPL; }
    // A BSTR carries its length in front of the text and must come from SysAllocString or a
    // related call; an ordinary wide string literal won't do. An override of the get returns a
    // fresh copy, because the caller frees what it receives, and an override of the put copies the
    // text, because the caller keeps its own.
    HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT get_IsShowHoliday(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsShowHoliday(LONG) override { return E_NOTIMPL; }
    HRESULT get_ActivityFontColor(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_ActivityFontColor(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_CalFontColor(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_CalFontColor(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_ItemFontColor(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_ItemFontColor(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_ScreenFontSize(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_ScreenFontSize(SHORT) override { return E_NOTIMPL; }
    HRESULT get_IsCritical(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsCritical(LONG) override { return E_NOTIMPL; }
    HRESULT get_IsOptimizeCritical(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsOptimizeCritical(LONG) override { return E_NOTIMPL; }
    HRESULT get_IsItemExpand(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsItemExpand(LONG) override { return E_NOTIMPL; }
    HRESULT get_IsPermanent(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsPermanent(LONG) override { return E_NOTIMPL; }
    HRESULT get_ViewMode(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_ViewMode(SHORT) override { return E_NOTIMPL; }
    HRESULT get_NodeRadius(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_NodeRadius(SHORT) override { return E_NOTIMPL; }
    HRESULT get_IsPrevMonth(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsPrevMonth(LONG) override { return E_NOTIMPL; }
    HRESULT get_IsNextMonth(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsNextMonth(LONG) override { return E_NOTIMPL; }
    HRESULT get_IsPrevWeek(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsPrevWeek(LONG) override { return E_NOTIMPL; }
    HRESULT get_IsNextWeek(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsNextWeek(LONG) override { return E_NOTIMPL; }
    HRESULT get_PrintHeaderPosition(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_PrintHeaderPosition(SHORT) override { return E_NOTIMPL; }
    HRESULT get_PrintFooterPosition(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_PrintFooterPosition(SHORT) override { return E_NOTIMPL; }
    HRESULT get_DispMode(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_DispMode(SHORT) override { return E_NOTIMPL; }
    HRESULT get_Holiday_Color(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_Holiday_Color(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_CalendarArea_Color(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_CalendarArea_Color(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_ItemArea_Color(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_ItemArea_Color(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_TotalTerm(LONG*) override { return E_NOTIMPL; }
    HRESULT get_TotalWork(LONG*) override { return E_NOTIMPL; }
    HRESULT get_TotalCost(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT get_RatedTerm(LONG*) override { return E_NOTIMPL; }
    HRESULT get_RatedWork(LONG*) override { return E_NOTIMPL; }
    HRESULT get_RatedCost(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT get_CanPrintFieldItem(LONG*) override { return E_NOTIMPL; }
    HRESULT get_Svg(BSTR*) override { return E_NOTIMPL; }
    // Fonts are passed as IFontDisp, the automation view of a font object. An override that needs
    // an HFONT to draw with has to query the object for IFont, since IFontDisp offers the font's
    // properties only through IDispatch.
    HRESULT get_ActivityFont(IFontDisp**) override { return E_NOTIMPL; }
    HRESULT put_ActivityFont(IFontDisp*) override { return E_NOTIMPL; }
    HRESULT get_CalFont(IFontDisp**) override { return E_NOTIMPL; }
    HRESULT put_CalFont(IFontDisp*) override { return E_NOTIMPL; }
    HRESULT get_ItemFont(IFontDisp**) override { return E_NOTIMPL; }
    HRESULT put_ItemFont(IFontDisp*) override { return E_NOTIMPL; }
    HRESULT get_DefLineShape(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_DefLineShape(SHORT) override { return E_NOTIMPL; }
    HRESULT get_DefLineStyle(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_DefLineStyle(SHORT) override { return E_NOTIMPL; }
    HRESULT get_IsAutoRelocate(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsAutoRelocate(LONG) override { return E_NOTIMPL; }
    HRESULT get_PageSetMode(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_PageSetMode(SHORT) override { return E_NOTIMPL; }
    HRESULT SetViewPosition(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT MoveCalSet(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT GetMinUnitWidth(SHORT, LONG*) override { return E_NOTIMPL; }
    HRESULT AutoResizeField(IUnknown*) override { return E_NOTIMPL; }
    HRESULT SetFormatID(SHORT) override { return E_NOTIMPL; }
    HRESULT get_ExtID(BSTR, SHORT*) override { return E_NOTIMPL; }
    HRESULT _AddSysquote(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT _SetFormSysquote(BSTR, BSTR) override { return E_NOTIMPL; }
    // Four SHORT values stand in a row before the out-parameter, so the compiler accepts them in
    // any order. The stub creates nothing and leaves the pointer as it was.
    HRESULT AddLayer(SHORT, SHORT, SHORT, SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT InsertLayer(IUnknown*) override { return E_NOTIMPL; }
    HRESULT DeleteLayer(IUnknown*, LONG) override { return E_NOTIMPL; }
    // The answer can travel only in the HRESULT. Through the stub a test with SUCCEEDED reads as
    // no; but in an override that answers no with S_FALSE, the same test would read as yes,
    // because S_FALSE is a success code. Compare with S_OK instead. CanHideLayer has the same
    // form.
    HRESULT CanDeleteLayer(IUnknown*) override { return E_NOTIMPL; }
    HRESULT HideLayer(IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT CanHideLayer(IUnknown*) override { return E_NOTIMPL; }
    HRESULT SetLayersProperty(IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT GetNewLayerID(IUnknown*, SHORT*) override { return E_NOTIMPL; }
    HRESULT RemoveLayerID(SHORT) override { return E_NOTIMPL; }
    HRESULT InitLayerID() override { return E_NOTIMPL; }
    HRESULT RemoveCommonNode(IUnknown*) override { return E_NOTIMPL; }
    HRESULT AddPrintRange(LONG, LONG, SHORT, SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT DeletePrintRange(IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT CheckFieldSet() override { return E_NOTIMPL; }
    HRESULT RemoveItemField(IUnknown*) override { return E_NOTIMPL; }
    HRESULT InsertAfterItemFieldString(SHORT, IUnknown*) override { return E_NOTIMPL; }
    HRESULT LinkCheck(IUnknown*, IUnknown*, SHORT*) override { return E_NOTIMPL; }
    HRESULT InitCriticalMark() override { return E_NOTIMPL; }
    HRESULT ShowProperty(HWND, SHORT) override { return E_NOTIMPL; }
    HRESULT GenerateMonthlyRange(DATE, DATE, LONG) override { return E_NOTIMPL; }
    HRESULT GenerateWeeklyRange(DATE, DATE, LONG) override { return E_NOTIMPL; }
    HRESULT InitOption(IUnknown*) override { return E_NOTIMPL; }
    // Four objects of one type follow each other, so a swapped pair compiles without a warning.
    // The name begins with an underscore, but the member is as public and as virtual as the rest
    // and has its own vtable slot.
    HRESULT _NewProject(IUnknown*, IUnknown*, IUnknown*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT CreateNewProject(HWND, IUnknown*) override { return E_NOTIMPL; }
    HRESULT SetSystemDefaultFont() override { return E_NOTIMPL; }
    HRESULT SetFileDefaultFont() override { return E_NOTIMPL; }
    HRESULT get_DateLine1_Color(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_DateLine1_Color(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_DateLine2_Color(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_DateLine2_Color(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_SubMasterID(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_SubMasterID(SHORT) override { return E_NOTIMPL; }
    HRESULT SetSystemUnknown(IUnknown*) override { return E_NOTIMPL; }
    HRESULT NotifyRelease() override { return E_NOTIMPL; }
    HRESULT _checkXDC(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT _updateXDC() override { return E_NOTIMPL; }
    HRESULT LoopCheck(IUnknown*) override { return E_NOTIMPL; }
    HRESULT CheckNode(IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT CheckActivity(LONG) override { return E_NOTIMPL; }
    HRESULT OnEditOptimize(SHORT) override { return E_NOTIMPL; }
    // Here the yes or no has an out-parameter, so the HRESULT is free to report failure; CanOffset
    // on the next line has none and must answer by its HRESULT. The two need different tests at
    // the call: check this one for failure first, then read the LONG.
    HRESULT get_CanOptimize(SHORT, LONG*) override { return E_NOTIMPL; }
    HRESULT CanOffset(IUnknown*, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT UpdateSegmentHeight() override { return E_NOTIMPL; }
    HRESULT ResetCurrentContents() override { return E_NOTIMPL; }
    HRESULT MoveItemRec(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT InsertItemRec(IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    HRESULT InsertItem(IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    HRESULT IsExistData(IUnknown*) override { return E_NOTIMPL; }
    HRESULT DeleteItemRec(IUnknown*) override { return E_NOTIMPL; }
    HRESULT DeleteItem(IUnknown*) override { return E_NOTIMPL; }
    HRESULT _insertItemRecMulti(SHORT, SHORT, LONG) override { return E_NOTIMPL; }
    // Takes two objects and hands back a third, so three pointers are in play with different
    // ownership: the first two stay the caller's, while the returned one carries a reference the
    // caller must release. DuplicateItem has the same form.
    HRESULT DuplicateItemRec(IUnknown*, IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    HRESULT DuplicateItem(IUnknown*, IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    HRESULT CreateSubProject(LONG, LONG, LONG, LONG, LONG, LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT CreateSingleSubProject(IUnknown*, LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT DeleteArea(LONG, LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    // Hands the object back through IUnknown**, where the layer's method of this name takes a
    // plain IUnknown*. An override here that relies on the layers has to bridge the two forms
    // instead of passing its parameter straight on.
    HRESULT _FindActivityFromIDRange(LONG, LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT InterLayerLink(IUnknown*) override { return E_NOTIMPL; }
    HRESULT InterLayerUnlink(IUnknown*) override { return E_NOTIMPL; }
    HRESULT IsExistLayerLinkable(IUnknown*) override { return E_NOTIMPL; }
    HRESULT CreateCommonNode(IUnknown*) override { return E_NOTIMPL; }
    HRESULT EnumLinkableNode(IUnknown*, IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    HRESULT ApplyHappyMonday() override { return E_NOTIMPL; }
    HRESULT RemoveHappyMonday() override { return E_NOTIMPL; }
    HRESULT get_IsHappy(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsHappy(LONG) override { return E_NOTIMPL; }
    HRESULT _SetProjectHoliday(IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT UpdateViewHoliday(LONG) override { return E_NOTIMPL; }
    HRESULT _updateTimeFromPosition() override { return E_NOTIMPL; }
    HRESULT OnUpdateTimeFromPosition() override { return E_NOTIMPL; }
    HRESULT GetActualDateRange(DATE*, DATE*) override { return E_NOTIMPL; }
    HRESULT GetActualIDRange(LONG*, LONG*) override { return E_NOTIMPL; }
    // This group takes no object: creation, activation and closing act on whatever the
    // implementing class holds. The object itself is reached through get_ObjectEx and
    // put_ObjectEx, as an IUnknown here but as an IDispatch in RostelNotImpl.
    HRESULT CreateOleObject() override { return E_NOTIMPL; }
    HRESULT InitObject() override { return E_NOTIMPL; }
    HRESULT ObjectRelease() override { return E_NOTIMPL; }
    HRESULT ObjectActivate(SHORT, HWND) override { return E_NOTIMPL; }
    HRESULT CloneObject() override { return E_NOTIMPL; }
    HRESULT ObjectClose(DWORD) override { return E_NOTIMPL; }
    HRESULT get_ObjectEx(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_ObjectEx(IUnknown*) override { return E_NOTIMPL; }
    HRESULT DoCut() override { return E_NOTIMPL; }
    HRESULT DoCopy() override { return E_NOTIMPL; }
    HRESULT DoCopyParts() override { return E_NOTIMPL; }
    // The parameter is IStorage**, so an override can hand back or replace the caller's storage
    // pointer. The item document's DoPaste takes a LONG instead, and the two don't override each
    // other.
    HRESULT DoPaste(IStorage**) override { return E_NOTIMPL; }
};

// Has no using-declarations, so an Add, Remove or FindIndex in Base with other parameters than
// those below would be hidden from calls by name on the class. If such an overload is added to the
// interface, follow the pattern of RostelDocumentNotImpl. Overrides written in a derived class
// should also say override: a slip in the parameters would otherwise make a new function, and
// interface calls would go on reaching the stub.
template <typename Base> class RostelNotImpl : public Base {
public:
    using interface_type = Base;

    HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT get_URL(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_URL(BSTR) override { return E_NOTIMPL; }
    HRESULT get_ObjectEx(IDispatch**) override { return E_NOTIMPL; }
    HRESULT put_ObjectEx(IDispatch*) override { return E_NOTIMPL; }
    HRESULT get_Sysquote(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Sysquote(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Parent(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Parent(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Children(IDispatch**) override { return E_NOTIMPL; }
    HRESULT put_Children(IDispatch*) override { return E_NOTIMPL; }
    HRESULT get_AutoActivate(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_AutoActivate(SHORT) override { return E_NOTIMPL; }
    HRESULT get_ShowChildren(LONG*) override { return E_NOTIMPL; }
    HRESULT put_ShowChildren(LONG) override { return E_NOTIMPL; }
    HRESULT get_Count(SHORT*) override { return E_NOTIMPL; }
    // Add and InsertHead take the item alone, while InsertAfter and InsertBefore take two objects
    // of the same type, which the compiler can't tell apart. An override has to settle what
    // happens when the reference item is null or isn't in the list.
    HRESULT Add(IUnknown*) override { return E_NOTIMPL; }
    HRESULT InsertHead(IUnknown*) override { return E_NOTIMPL; }
    HRESULT InsertAfter(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT Remove(IUnknown*) override { return E_NOTIMPL; }
    // Hands out an untyped pointer, so nothing checks that the caller casts it to the right class.
    // The stub leaves it unwritten; test the HRESULT before the cast, because a stale value can't
    // be told from a real one.
    HRESULT _GetInternalPointer(void**) override { return E_NOTIMPL; }
    HRESULT ShowProperty(HWND) override { return E_NOTIMPL; }
    HRESULT get_ChildNext(IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    HRESULT CreateOleObject() override { return E_NOTIMPL; }
    HRESULT InitObject() override { return E_NOTIMPL; }
    HRESULT ObjectRelease() override { return E_NOTIMPL; }
    HRESULT ObjectActivate(SHORT, HWND) override { return E_NOTIMPL; }
    HRESULT Clear() override { return E_NOTIMPL; }
    // Takes a LONG, while the NotifyChanged of the document templates takes nothing. An item that
    // passes a change on to its document therefore has no place for the value and has to act on it
    // before the call.
    HRESULT NotifyChanged(LONG) override { return E_NOTIMPL; }
    HRESULT MoveChild() override { return E_NOTIMPL; }
    HRESULT MoveHead() override { return E_NOTIMPL; }
    HRESULT MoveNext() override { return E_NOTIMPL; }
    HRESULT MoveParent() override { return E_NOTIMPL; }
    HRESULT MovePrev() override { return E_NOTIMPL; }
    HRESULT MoveTail() override { return E_NOTIMPL; }
    HRESULT MovePosition(SHORT) override { return E_NOTIMPL; }
    HRESULT DeleteSelf(LONG) override { return E_NOTIMPL; }
    HRESULT get_Document(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Document(IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetSelfPosition(SHORT*, SHORT*) override { return E_NOTIMPL; }
    // The get_ forms return a neighbour to the caller through the out-parameter, while MoveNext
    // and its companions return only a status. A loop over items by get_Next must stop on a failed
    // result as well as on null, since the stub leaves the pointer unchanged and the loop would
    // otherwise never end.
    HRESULT get_Next(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_Prev(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_Head(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_Tail(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_Sibling(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_ObjectName(BSTR*) override { return E_NOTIMPL; }
    // Goes from a SHORT to an object, the reverse of the layer list's FindIndex. The returned
    // object would be a reference for the caller to release, where the layer list returns a plain
    // number.
    HRESULT FindIndex(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT Clone(IUnknown**) override { return E_NOTIMPL; }
    HRESULT InsertBefore(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT SetVisible(LONG) override { return E_NOTIMPL; }
    HRESULT get_ChildCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT get_EditMode(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_EditMode(SHORT) override { return E_NOTIMPL; }
    HRESULT MoveNextEx() override { return E_NOTIMPL; }
    HRESULT MovePrevEx(SHORT) override { return E_NOTIMPL; }
    HRESULT AddEx(IUnknown*, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_NextEx(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_PrevEx(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT RemoveAll() override { return E_NOTIMPL; }
};

// Answers each member that IQSheetDC itself declares, so with that interface as Base only
// QueryInterface, AddRef and Release are left for the derived class. Keep it in step with the
// interface. The order of the stubs has no effect on the vtable, because an override takes the
// slot of the function it overrides.
template <typename Base> class QSheetDCNotImpl : public Base {
public:
    using interface_type = Base;

    HRESULT get_ColumnHeaderHeight(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_ColumnHeaderHeight(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_RowHeaderWidth(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_RowHeaderWidth(LONG, LONG) override { return E_NOTIMPL; }
    // A get and its put are separate stubs with no stored value between them. A fake that
    // overrides only get_ColumnUnitWidth can report a fixed width of, say, 24, but
    // put_ColumnUnitWidth still fails and never changes that answer.
    HRESULT get_ColumnUnitWidth(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_ColumnUnitWidth(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_RowUnitHeight(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_RowUnitHeight(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_CalUnitHeight(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_CalUnitHeight(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_Columns(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_Columns(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_Rows(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_Rows(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_LeftColumn(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_LeftColumn(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_TopRow(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_TopRow(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_CurrentColumn(LONG*) override { return E_NOTIMPL; }
    HRESULT put_CurrentColumn(LONG) override { return E_NOTIMPL; }
    HRESULT get_CurrentRow(LONG*) override { return E_NOTIMPL; }
    HRESULT put_CurrentRow(LONG) override { return E_NOTIMPL; }
    HRESULT get_UnitPerPage(LONG*) override { return E_NOTIMPL; }
    HRESULT put_UnitPerPage(LONG) override { return E_NOTIMPL; }
    HRESULT get_IsSkip(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsSkip(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_ItemFieldWidth(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_ItemFieldWidth(LONG, LONG) override { return E_NOTIMPL; }
    // The RECT isn't touched, and no state is set up for a later call. A class that overrides
    // CalInit to acquire something should override CalRelease as well, since the stub for
    // CalRelease frees nothing.
    HRESULT CalInit(SHORT, SHORT, RECT*, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT CalRelease() override { return E_NOTIMPL; }
    HRESULT get_IsDrawLine(SHORT, LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsDrawLine(SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT get_RightColumn(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_RightColumn(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_BottomRow(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_BottomRow(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT GetDateStatus(SHORT, LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT get_ItemHeight(SHORT, SHORT*) override { return E_NOTIMPL; }
    HRESULT put_ItemHeight(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT get_ItemObject(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_ItemObject(SHORT, IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_ItemFont(SHORT, IFontDisp**) override { return E_NOTIMPL; }
    HRESULT put_ItemFont(SHORT, IFontDisp*) override { return E_NOTIMPL; }
    HRESULT get_ItemFontColor(SHORT, OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT put_ItemFontColor(SHORT, OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT get_ItemLine(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_ItemLine(SHORT, IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_ItemText(SHORT, SHORT, BSTR*) override { return E_NOTIMPL; }
    HRESULT put_ItemText(SHORT, SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT get_SubItemCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT get_SheetWidth(LONG*) override { return E_NOTIMPL; }
    HRESULT get_SheetHeight(LONG*) override { return E_NOTIMPL; }
    HRESULT DrawCalText(HDC, RECT*, LONG) override { return E_NOTIMPL; }
    HRESULT get_ItemCount(SHORT*) override { return E_NOTIMPL; }
    // The conversion stubs write none of their outputs, up to four in LPtoSH, so a caller that
    // skips the check goes on with old coordinates. The one-axis and two-axis forms aren't linked:
    // overriding _SHtoLP alone leaves SHtoLP failing until its own override calls it once for each
    // axis.
    HRESULT _SHtoLP(SHORT, LONG, LONG, LONG*, LONG) override { return E_NOTIMPL; }
    HRESULT SHtoLP(LONG, LONG, LONG, LONG, LONG*, LONG*, LONG) override { return E_NOTIMPL; }
    HRESULT _LPtoSH(SHORT, LONG, LONG*, LONG*, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT LPtoSH(LONG, LONG, LONG*, LONG*, LONG*, LONG*, LONG) override { return E_NOTIMPL; }
    // Returns -1 because the result is a position, not a status. E_NOTIMPL is 0x80004001, and cut
    // to 16 bits it would become 0x4001, that is 16385, which looks like a valid row. An override
    // should keep a negative value for an object it can't find, since 0 is the first position.
    SHORT FindItemIndex(IUnknown*) override { return -1; }
    HRESULT AdjustHeight(SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT get_MaxPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT get_CurrentPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_CurrentPage(SHORT) override { return E_NOTIMPL; }
    HRESULT get_MinColumnUnitWidth(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT get_rawItemFieldWidth(LONG*) override { return E_NOTIMPL; }
    // Nothing is drawn and the device context is left as it was, so a paint routine that ignores
    // the HRESULT goes on with the holiday bands simply absent.
    HRESULT DrawHoliday(HDC, RECT*, LONG) override { return E_NOTIMPL; }
    HRESULT get_ItemVisibility(SHORT, LONG*) override { return E_NOTIMPL; }
    HRESULT put_ItemVisibility(SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT SelectHolidayClip(HDC, SHORT) override { return E_NOTIMPL; }
    // The stub saves nothing, and _releaseHolidayClip has nothing to free. Override the two
    // together, so that whatever one keeps the other lets go.
    HRESULT _backupHolidayClip() override { return E_NOTIMPL; }
    HRESULT _releaseHolidayClip() override { return E_NOTIMPL; }
};
}  // namespace schedra
