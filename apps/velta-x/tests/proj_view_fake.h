/*
 * Gives a COM interface with well over a hundred slots a failing body for each one listed here, so
 * that a fake can be instantiated after overriding a handful of them. There is no state and no
 * order of calls: a call either lands in the fake's own override or falls through to the failure
 * here. Reference counting, QueryInterface and IDispatch are not supplied; a concrete fake gets
 * them from a wrapper around this class, as PickedView in the property pane's tests does with
 * ComObject and DispatchImpl.
 */
#pragma once
// A base answering every member of the network view control's interface with E_NOTIMPL; test
// fakes derive from it and play only the members a test needs.
#include <arrowpane/iprojview.h>

namespace veltax_test {

// Base is a parameter so that the fake still derives from the real interface and its pointer can
// be handed out as one. Each body is marked override, so a slot whose name or parameters change in
// Base stops the build here instead of quietly becoming a new, uncalled function.
template <typename Base> class ProjViewNotImpl : public Base {
public:
    using interface_type = Base;

    // E_NOTIMPL is a failure code, so FAILED() is true for a member that a fake did not play. That
    // makes a forgotten override show up as a failed call, not as a plausible answer.
    HRESULT Attach(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Detach() override { return E_NOTIMPL; }
    HRESULT Reflesh() override { return E_NOTIMPL; }
    // The out-parameter is left as the caller had it. Code that reads the value without looking at
    // the HRESULT therefore sees its own initial value, which a test should not take for the
    // control's answer.
    HRESULT get_IsActivatePropertyPage(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsActivatePropertyPage(LONG) override { return E_NOTIMPL; }
    HRESULT AttachShellmate(IUnknown*) override { return E_NOTIMPL; }
    HRESULT DetachShellmate() override { return E_NOTIMPL; }
    HRESULT get_InputMode(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_InputMode(SHORT) override { return E_NOTIMPL; }
    HRESULT get_LineStyle(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_LineStyle(SHORT) override { return E_NOTIMPL; }
    HRESULT get_LineShape(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_LineShape(SHORT) override { return E_NOTIMPL; }
    HRESULT SetSystemUnknown(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Init() override { return E_NOTIMPL; }
    HRESULT get_CanCut(LONG*) override { return E_NOTIMPL; }
    HRESULT get_CanCopy(LONG*) override { return E_NOTIMPL; }
    HRESULT get_CanPaste(LONG*) override { return E_NOTIMPL; }
    HRESULT DoCut() override { return E_NOTIMPL; }
    HRESULT DoCopy() override { return E_NOTIMPL; }
    HRESULT DoPaste() override { return E_NOTIMPL; }
    // Getter and setter are separate slots: a fake that plays only one of them still fails the
    // other, and nothing written through a put is remembered here.
    HRESULT get_SelectedFont(IFontDisp**) override { return E_NOTIMPL; }
    HRESULT put_SelectedFont(IFontDisp*) override { return E_NOTIMPL; }
    HRESULT ResetSelection() override { return E_NOTIMPL; }
    HRESULT ChangeSelectedFont() override { return E_NOTIMPL; }
    HRESULT ChangeSelectedActivityStyle() override { return E_NOTIMPL; }
    // No object is stored in the out-pointer, so no reference passes to the caller and there is
    // nothing to release after the failure.
    HRESULT get_NetDrawAttribute(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_NetDrawAttribute(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_BarDrawAttribute(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_BarDrawAttribute(IUnknown*) override { return E_NOTIMPL; }
    // No string is allocated on this path. An override that does fill the BSTR must hand over one
    // the caller can free, as PickedView does by detaching a Bstr.
    HRESULT GetSelectedFontAttr(BSTR*, SHORT*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetDefaultNetAttr(SHORT*, SHORT*, SHORT*, OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT GetSelectedNetAttr(SHORT*, SHORT*, SHORT*, OLE_COLOR*, LONG*) override { return E_NOTIMPL; }
    HRESULT ChangeSelectedNetAttr(SHORT, SHORT, SHORT, LONG, OLE_COLOR, LONG) override { return E_NOTIMPL; }
    HRESULT GetDefaultBarAttr(SHORT*, SHORT*, OLE_COLOR*, OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT GetSelectedBarAttr(SHORT*, SHORT*, OLE_COLOR*, LONG*, OLE_COLOR*, LONG*) override { return E_NOTIMPL; }
    HRESULT ChangeSelectedBarAttr(SHORT, SHORT, LONG, OLE_COLOR, LONG, OLE_COLOR, LONG) override { return E_NOTIMPL; }
    HRESULT SelectColor(OLE_COLOR*, LONG*) override { return E_NOTIMPL; }
    HRESULT ChangeSelectedFontFace(BSTR, LONG) override { return E_NOTIMPL; }
    HRESULT ChangeSelectedFontSize(SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT ChangeSelectedActColor(OLE_COLOR, LONG) override { return E_NOTIMPL; }
    HRESULT get_IsWorkDays(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsWorkDays(LONG) override { return E_NOTIMPL; }
    HRESULT DoSelectedCut() override { return E_NOTIMPL; }
    HRESULT DoSelectedCopy() override { return E_NOTIMPL; }
    HRESULT get_IsExistSelection(LONG*) override { return E_NOTIMPL; }
    HRESULT DoSelectedDelete() override { return E_NOTIMPL; }
    HRESULT DoSelectAll() override { return E_NOTIMPL; }
    // A different slot from _changeSelectedFontColor further down, which takes the colour itself
    // and a second LONG. Overriding one leaves the other failing, so a fake has to play the one
    // its caller really uses; PickedView plays the underscored one.
    HRESULT ChangeSelectedFontColor(LONG) override { return E_NOTIMPL; }
    HRESULT GetSelectedFontColor(OLE_COLOR*, LONG*) override { return E_NOTIMPL; }
    HRESULT get_LimitDate(DATE*) override { return E_NOTIMPL; }
    HRESULT get_AreaZoom(LONG*) override { return E_NOTIMPL; }
    HRESULT put_AreaZoom(LONG) override { return E_NOTIMPL; }
    HRESULT get_IsItemExpand(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsItemExpand(LONG) override { return E_NOTIMPL; }
    HRESULT _changeSelectedFontColor(OLE_COLOR, LONG) override { return E_NOTIMPL; }
    HRESULT get_IsSelectedFontBold(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsSelectedFontBold(LONG) override { return E_NOTIMPL; }
    HRESULT get_IsSelectedFontItalic(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsSelectedFontItalic(LONG) override { return E_NOTIMPL; }
    HRESULT get_IsSelectedFontUnderline(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsSelectedFontUnderline(LONG) override { return E_NOTIMPL; }
    HRESULT get_IsSelectedFontStrikethrough(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsSelectedFontStrikethrough(LONG) override { return E_NOTIMPL; }
    HRESULT ChangeSelectedBarStyle(SHORT, SHORT, SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT GetSelectedBarStyle(SHORT*, SHORT*, SHORT*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetDefaultBarStyle(SHORT*, SHORT*, SHORT*) override { return E_NOTIMPL; }
    HRESULT ChangeSelectedNodeStyle(SHORT, SHORT, SHORT, SHORT, SHORT, SHORT, BSTR, LONG) override { return E_NOTIMPL; }
    HRESULT GetSelectedNodeStyle(SHORT*, SHORT*, SHORT*, SHORT*, SHORT*, SHORT*, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetDefaultNodeStyle(SHORT*, SHORT*, SHORT*, SHORT*, SHORT*) override { return E_NOTIMPL; }
    HRESULT ChangeSelectedCmtStyle(SHORT, SHORT, SHORT, SHORT, LONG, OLE_COLOR, LONG) override { return E_NOTIMPL; }
    HRESULT GetSelectedCmtStyle(SHORT*, SHORT*, SHORT*, SHORT*, LONG*, OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT GetDefaultCmtStyle(SHORT*, SHORT*, SHORT*, SHORT*, LONG*, OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT ChangeSelectedCmtFrame(SHORT, SHORT, LONG, OLE_COLOR, LONG) override { return E_NOTIMPL; }
    HRESULT GetSelectedCmtFrame(SHORT*, SHORT*, LONG*, OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT GetDefaultCmtFrame(SHORT*, SHORT*, LONG*, OLE_COLOR*) override { return E_NOTIMPL; }
    // Has the same parameters as GetSelectionCountEx below, so the compiler cannot tell when a
    // fake overrides the wrong one of the two. PickedView answers the one without the underscore,
    // and this one keeps failing.
    HRESULT _getSelectionCountEx(SHORT*, SHORT*, SHORT*) override { return E_NOTIMPL; }
    HRESULT GetSelectionCountEx(SHORT*, SHORT*, SHORT*) override { return E_NOTIMPL; }
    HRESULT GetTypedSelection(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT AttachBrowser(IUnknown*) override { return E_NOTIMPL; }
    HRESULT DetachBrowser() override { return E_NOTIMPL; }
    // Not to be confused with ChangeSelectedActivityStyle above, which takes no arguments and is a
    // slot of its own.
    HRESULT ChangeSelectedActStyle(SHORT, SHORT, SHORT, SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT GetSelectedActStyle(SHORT*, SHORT*, SHORT*, SHORT*) override { return E_NOTIMPL; }
    HRESULT GetDefaultActStyle(SHORT*, SHORT*, SHORT*, SHORT*) override { return E_NOTIMPL; }
    HRESULT ChangeSelectedBarShadow(SHORT, LONG, SHORT, LONG, SHORT, LONG, OLE_COLOR, LONG) override { return E_NOTIMPL; }
    // The LONGs are flags standing before the value they belong to: PickedView fills the shadow,
    // then flag and x offset, flag and y offset, flag and colour. The default variant below has no
    // flags, so the two lists cannot be swapped.
    HRESULT GetSelectedBarShadow(SHORT*, LONG*, SHORT*, LONG*, SHORT*, LONG*, OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT GetDefaultBarShadow(SHORT*, SHORT*, SHORT*, OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT ChangeSelectedURL(BSTR) override { return E_NOTIMPL; }
    HRESULT GetSelectedURL(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_IsItemCombo(LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsItemCombo(LONG) override { return E_NOTIMPL; }
    HRESULT ChangeSelectedActNeed(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT GetSelectedActNeed(LONG*) override { return E_NOTIMPL; }
};

}  // namespace veltax_test
