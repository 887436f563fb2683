/*
 * Wraps a live draw object so that a test can see which setters were called on it, in what order
 * and with which arguments. A setter call adds one line of text to a shared list and then goes on,
 * arguments unchanged, to the wrapped object, whose HRESULT is what the caller gets back. Getters
 * and most action methods pass straight through and leave no trace in the list. A test has to fill
 * in the wrapped object before the first call, because the forwarding methods use it without a
 * null check. A second, optional pointer lets the test choose what is answered when the embedded
 * object is read.
 */
#pragma once
// A draw object that records its setters: every put_, SetPosition, ResizeTo and MoveTo is logged
// with its arguments ("put_WithFill(0)", "SetPosition(1,2,3,4)") and then handed to a real draw
// object, which answers everything else. The page tests read the log for each page's Apply order.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/object.h>

#include <cstdio>
#include <string>
#include <tablonstore/iqdrawobj.h>
#include <vector>

namespace tablon_test {

// IUnknown is not among the forwarded methods: reference counts and QueryInterface come from the
// ComObject base, so the recorder has its own identity and lifetime, apart from the object it
// wraps. A new method on IQDrawObj needs an override here too, with a log line if tests should see
// it.
class RecordingDrawObj final : public platform::ComObject<RecordingDrawObj, IQDrawObj> {
public:
    // Must be set before a method is called through the interface; get_Object with `object` filled
    // in is the one override that does not use it.
    platform::ComPtr<IQDrawObj> real;
    // Null by default. It changes reads only: put_Object neither sets nor clears it, so once a
    // test fills it in, get_Object keeps returning it whatever is put later.
    platform::ComPtr<IUnknown> object;
    // One entry per logged call, oldest first. Nothing in this class empties it, so a test that
    // wants the calls of one step alone clears it before that step.
    std::vector<std::string> log;

    // The quotes keep a string argument apart from the bare words null and object that pointer
    // arguments produce. Quotes inside the text are not escaped.
    static std::string text(BSTR b) { return "\"" + common::BstrToUtf8(b) + "\""; }
    // %g keeps six significant digits and drops trailing zeros, so 45000.5 stays 45000.5,
    // 45000.123 becomes 45000.1 and 1234567 becomes 1.23457e+06.
    static std::string number(double d)
    {
        // The longest %g result for a finite double, such as -1.23457e-308, takes 13 characters
        // and a terminator, so 32 bytes leave room.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", d);
        return buf;
    }
    // Gives left, top, right and bottom, joined by commas without spaces. These are edges, not
    // sizes: a box at 10,20 that is 100 wide and 30 high reads 10,20,110,50.
    static std::string rect_text(const RECT* r)
    {
        // A null rectangle is logged as null and still passed on, so the wrapped object decides
        // what to answer.
        if (!r) return "null";
        return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
               std::to_string(r->bottom);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return real->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override { return real->GetTypeInfo(i, l, t); }
    // The ids come from the wrapped object, and Invoke goes to that same object, so a name looked
    // up here matches the id used there.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID l, DISPID* ids) override
    {
        return real->GetIDsOfNames(riid, names, count, l, ids);
    }
    // A property set by late binding runs on the wrapped object's own dispatch and leaves no
    // entry; just direct calls through the interface are recorded.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID l, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT* arg) override
    {
        return real->Invoke(id, riid, l, flags, params, result, info, arg);
    }

    // Logged under its own name, so assignment by reference can be told from put_Picture with the
    // same object.
    HRESULT STDMETHODCALLTYPE putref_Picture(IPictureDisp* newVal) override
    {
        // The entry is added before the call goes on, so it stands even when the wrapped object
        // refuses the value. The HRESULT is not logged. Objects appear as object or null, since an
        // address would differ from run to run.
        log.push_back(std::string("putref_Picture(") + std::string(newVal ? "object" : "null") + ")");
        return real->putref_Picture(newVal);
    }
    HRESULT STDMETHODCALLTYPE put_Picture(IPictureDisp* newVal) override
    {
        log.push_back(std::string("put_Picture(") + std::string(newVal ? "object" : "null") + ")");
        return real->put_Picture(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_Picture(IPictureDisp** pVal) override { return real->get_Picture(pVal); }
    HRESULT STDMETHODCALLTYPE get_Type(SHORT* pVal) override { return real->get_Type(pVal); }
    // to_string takes the SHORT as an int, so the log holds a plain signed decimal, for example
    // put_Type(-1) for -1.
    HRESULT STDMETHODCALLTYPE put_Type(SHORT newVal) override
    {
        log.push_back(std::string("put_Type(") + std::to_string(newVal) + ")");
        return real->put_Type(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_System(LONG* pVal) override { return real->get_System(pVal); }
    // Flags held in a LONG are logged as the raw number, so a caller passing 1 and one passing -1
    // leave different entries although both mean true.
    HRESULT STDMETHODCALLTYPE put_System(LONG newVal) override
    {
        log.push_back(std::string("put_System(") + std::to_string(newVal) + ")");
        return real->put_System(newVal);
    }
    HRESULT STDMETHODCALLTYPE GetPosition(RECT* pRect) override { return real->GetPosition(pRect); }
    // The parameter is not const. The text is made before the call, so the entry shows what the
    // caller passed even if the rectangle is changed during the call.
    HRESULT STDMETHODCALLTYPE SetPosition(RECT* pRect) override
    {
        log.push_back(std::string("SetPosition(") + rect_text(pRect) + ")");
        return real->SetPosition(pRect);
    }
    HRESULT STDMETHODCALLTYPE get_Parent(IUnknown** pVal) override { return real->get_Parent(pVal); }
    // The recorder takes no reference on the object it passes on; ownership stays between the
    // caller and the wrapped object.
    HRESULT STDMETHODCALLTYPE put_Parent(IUnknown* newVal) override
    {
        log.push_back(std::string("put_Parent(") + std::string(newVal ? "object" : "null") + ")");
        return real->put_Parent(newVal);
    }
    HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd) override { return real->ShowProperty(hWnd); }
    HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR* pVal) override { return real->get_FrameColor(pVal); }
    // Colours are logged in decimal, not hex. An OLE_COLOR keeps red in its low byte, so red,
    // 0x0000FF, gives put_FrameColor(255) and green, 0x00FF00, gives 65280.
    HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR newVal) override
    {
        log.push_back(std::string("put_FrameColor(") + std::to_string(newVal) + ")");
        return real->put_FrameColor(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR* pVal) override { return real->get_BackColor(pVal); }
    // OLE_COLOR is unsigned, so a system colour with the high bit set does not turn negative:
    // 0x80000005 is logged as 2147483653.
    HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR newVal) override
    {
        log.push_back(std::string("put_BackColor(") + std::to_string(newVal) + ")");
        return real->put_BackColor(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_TextColor(OLE_COLOR* pVal) override { return real->get_TextColor(pVal); }
    HRESULT STDMETHODCALLTYPE put_TextColor(OLE_COLOR newVal) override
    {
        log.push_back(std::string("put_TextColor(") + std::to_string(newVal) + ")");
        return real->put_TextColor(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_TextBkColor(OLE_COLOR* pVal) override { return real->get_TextBkColor(pVal); }
    // A separate entry from put_TextColor, so swapped text and background colours show up in the
    // log. White, 0xFFFFFF, reads 16777215.
    HRESULT STDMETHODCALLTYPE put_TextBkColor(OLE_COLOR newVal) override
    {
        log.push_back(std::string("put_TextBkColor(") + std::to_string(newVal) + ")");
        return real->put_TextBkColor(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_TextFont(IFontDisp** pVal) override { return real->get_TextFont(pVal); }
    // Two different fonts give the same entry, put_TextFont(object). A test that cares about the
    // face or size has to read the font back through get_TextFont.
    HRESULT STDMETHODCALLTYPE put_TextFont(IFontDisp* newVal) override
    {
        log.push_back(std::string("put_TextFont(") + std::string(newVal ? "object" : "null") + ")");
        return real->put_TextFont(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* pVal) override { return real->get_Name(pVal); }
    // A name of t is logged as put_Name("t"), quotes included, so an expected string in a test
    // needs them as well.
    HRESULT STDMETHODCALLTYPE put_Name(BSTR newVal) override
    {
        log.push_back(std::string("put_Name(") + text(newVal) + ")");
        return real->put_Name(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_WithFill(LONG* pVal) override { return real->get_WithFill(pVal); }
    // Repeated values are not folded together: two calls with 0 leave two entries, which shows a
    // page that applies the same setting twice.
    HRESULT STDMETHODCALLTYPE put_WithFill(LONG newVal) override
    {
        log.push_back(std::string("put_WithFill(") + std::to_string(newVal) + ")");
        return real->put_WithFill(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_WithFrame(LONG* pVal) override { return real->get_WithFrame(pVal); }
    HRESULT STDMETHODCALLTYPE put_WithFrame(LONG newVal) override
    {
        log.push_back(std::string("put_WithFrame(") + std::to_string(newVal) + ")");
        return real->put_WithFrame(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_WithText(LONG* pVal) override { return real->get_WithText(pVal); }
    HRESULT STDMETHODCALLTYPE put_WithText(LONG newVal) override
    {
        log.push_back(std::string("put_WithText(") + std::to_string(newVal) + ")");
        return real->put_WithText(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_LineType(SHORT* pVal) override { return real->get_LineType(pVal); }
    // Style and width are separate calls and separate entries, so their order in relation to each
    // other can be checked.
    HRESULT STDMETHODCALLTYPE put_LineType(SHORT newVal) override
    {
        log.push_back(std::string("put_LineType(") + std::to_string(newVal) + ")");
        return real->put_LineType(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_FillPattern(SHORT* pVal) override { return real->get_FillPattern(pVal); }
    HRESULT STDMETHODCALLTYPE put_FillPattern(SHORT newVal) override
    {
        log.push_back(std::string("put_FillPattern(") + std::to_string(newVal) + ")");
        return real->put_FillPattern(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_TextAlign(SHORT* pVal) override { return real->get_TextAlign(pVal); }
    HRESULT STDMETHODCALLTYPE put_TextAlign(SHORT newVal) override
    {
        log.push_back(std::string("put_TextAlign(") + std::to_string(newVal) + ")");
        return real->put_TextAlign(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_DateFormat(BSTR* pVal) override { return real->get_DateFormat(pVal); }
    // The format is joined in as data and never used as a printf format, so %Y appears unchanged:
    // put_DateFormat("%Y").
    HRESULT STDMETHODCALLTYPE put_DateFormat(BSTR newVal) override
    {
        log.push_back(std::string("put_DateFormat(") + text(newVal) + ")");
        return real->put_DateFormat(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_CornerX(SHORT* pVal) override { return real->get_CornerX(pVal); }
    // The two corner values arrive one at a time. A caller that sets just one of them leaves just
    // that entry.
    HRESULT STDMETHODCALLTYPE put_CornerX(SHORT newVal) override
    {
        log.push_back(std::string("put_CornerX(") + std::to_string(newVal) + ")");
        return real->put_CornerX(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_CornerY(SHORT* pVal) override { return real->get_CornerY(pVal); }
    HRESULT STDMETHODCALLTYPE put_CornerY(SHORT newVal) override
    {
        log.push_back(std::string("put_CornerY(") + std::to_string(newVal) + ")");
        return real->put_CornerY(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_Date(DATE* pVal) override { return real->get_Date(pVal); }
    // A DATE is a double that counts days, and the log rounds it to six digits. With five digits
    // before the point one decimal is left, about 2.4 hours: 45000.51 and 45000.5 both read
    // put_Date(45000.5). The wrapped object still gets the full value.
    HRESULT STDMETHODCALLTYPE put_Date(DATE newVal) override
    {
        log.push_back(std::string("put_Date(") + number(newVal) + ")");
        return real->put_Date(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_ArcType(SHORT* pVal) override { return real->get_ArcType(pVal); }
    HRESULT STDMETHODCALLTYPE put_ArcType(SHORT newVal) override
    {
        log.push_back(std::string("put_ArcType(") + std::to_string(newVal) + ")");
        return real->put_ArcType(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_Text(BSTR* pVal) override { return real->get_Text(pVal); }
    // Line breaks in the text go into the entry as they are, so one entry can span several lines
    // when printed.
    HRESULT STDMETHODCALLTYPE put_Text(BSTR newVal) override
    {
        log.push_back(std::string("put_Text(") + text(newVal) + ")");
        return real->put_Text(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_WithCorner(LONG* pVal) override { return real->get_WithCorner(pVal); }
    HRESULT STDMETHODCALLTYPE put_WithCorner(LONG newVal) override
    {
        log.push_back(std::string("put_WithCorner(") + std::to_string(newVal) + ")");
        return real->put_WithCorner(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_WithPrintDate(LONG* pVal) override { return real->get_WithPrintDate(pVal); }
    HRESULT STDMETHODCALLTYPE put_WithPrintDate(LONG newVal) override
    {
        log.push_back(std::string("put_WithPrintDate(") + std::to_string(newVal) + ")");
        return real->put_WithPrintDate(newVal);
    }
    HRESULT STDMETHODCALLTYPE InitObject() override { return real->InitObject(); }
    // Closing is passed on and not logged; the recorder keeps its reference in `real` afterwards.
    HRESULT STDMETHODCALLTYPE ObjectClose(DWORD dwCloseOption) override { return real->ObjectClose(dwCloseOption); }
    // The embedded object: `object` when a test gives one, else the real element's.
    HRESULT STDMETHODCALLTYPE get_Object(IUnknown** pVal) override
    {
        // Without a test object the wrapped one fills pVal and its HRESULT is returned as it is.
        if (!object) return real->get_Object(pVal);
        *pVal = object.get();
        // The caller owns the pointer it receives and will Release it. Without this AddRef, that
        // Release would use up the reference held by `object`.
        object->AddRef();
        return S_OK;
    }
    // Goes to the wrapped object and leaves the `object` field alone, so with that field set a
    // later get_Object does not return newVal.
    HRESULT STDMETHODCALLTYPE put_Object(IUnknown* newVal) override
    {
        log.push_back(std::string("put_Object(") + std::string(newVal ? "object" : "null") + ")");
        return real->put_Object(newVal);
    }
    HRESULT STDMETHODCALLTYPE HitTest(POINT* ppt, SHORT* pHandle) override { return real->HitTest(ppt, pHandle); }
    HRESULT STDMETHODCALLTYPE get_RemoveDoc(LONG* pVal) override { return real->get_RemoveDoc(pVal); }
    HRESULT STDMETHODCALLTYPE put_RemoveDoc(LONG newVal) override
    {
        log.push_back(std::string("put_RemoveDoc(") + std::to_string(newVal) + ")");
        return real->put_RemoveDoc(newVal);
    }
    // The member joins the wrapped group, not the recorder, and no entry is made. The recorder
    // adds no reference of its own.
    HRESULT STDMETHODCALLTYPE AddGroupMember(IUnknown* pUnk) override { return real->AddGroupMember(pUnk); }
    HRESULT STDMETHODCALLTYPE MoveTo(RECT* pRect) override
    {
        log.push_back(std::string("MoveTo(") + rect_text(pRect) + ")");
        return real->MoveTo(pRect);
    }
    // The rectangle has no spaces but the font flag follows a comma and a space, so a call with
    // 1,2,3,4 and 1 reads ResizeTo(1,2,3,4, 1).
    HRESULT STDMETHODCALLTYPE ResizeTo(RECT* pRect, LONG bResizeFont) override
    {
        log.push_back(std::string("ResizeTo(") + rect_text(pRect) + ", " + std::to_string(bResizeFont) + ")");
        return real->ResizeTo(pRect, bResizeFont);
    }
    HRESULT STDMETHODCALLTYPE RemoveAllGroupMember() override { return real->RemoveAllGroupMember(); }
    HRESULT STDMETHODCALLTYPE get_WithURL(LONG* pVal) override { return real->get_WithURL(pVal); }
    HRESULT STDMETHODCALLTYPE put_WithURL(LONG newVal) override
    {
        log.push_back(std::string("put_WithURL(") + std::to_string(newVal) + ")");
        return real->put_WithURL(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_URL(BSTR* pVal) override { return real->get_URL(pVal); }
    HRESULT STDMETHODCALLTYPE put_URL(BSTR newVal) override
    {
        log.push_back(std::string("put_URL(") + text(newVal) + ")");
        return real->put_URL(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_WithEdit(LONG* pVal) override { return real->get_WithEdit(pVal); }
    HRESULT STDMETHODCALLTYPE put_WithEdit(LONG newVal) override
    {
        log.push_back(std::string("put_WithEdit(") + std::to_string(newVal) + ")");
        return real->put_WithEdit(newVal);
    }
    HRESULT STDMETHODCALLTYPE Navigate(IUnknown* pUnk) override { return real->Navigate(pUnk); }
    // Drawing leaves no entry, so a repaint between two setters does not disturb the recorded
    // order.
    HRESULT STDMETHODCALLTYPE ObjectDraw(HDC hDC) override { return real->ObjectDraw(hDC); }
    HRESULT STDMETHODCALLTYPE CreateOleObject(IUnknown* pUnk) override { return real->CreateOleObject(pUnk); }
    HRESULT STDMETHODCALLTYPE ObjectRelease() override { return real->ObjectRelease(); }
    // The copy comes from the wrapped object and is not itself wrapped, so setters called on it do
    // not reach this log.
    HRESULT STDMETHODCALLTYPE Clone(IUnknown** ppUnk) override { return real->Clone(ppUnk); }
    HRESULT STDMETHODCALLTYPE IntersectRect(RECT* pRect, LONG* pbOverlap) override
    {
        return real->IntersectRect(pRect, pbOverlap);
    }
    HRESULT STDMETHODCALLTYPE ObjectActivate(SHORT nVerb, HWND hParent) override
    {
        return real->ObjectActivate(nVerb, hParent);
    }
    // If the wrapped object changes its own rectangle here, it does so on itself, and no
    // SetPosition entry appears.
    HRESULT STDMETHODCALLTYPE FitSize(HDC hDC) override { return real->FitSize(hDC); }
    HRESULT STDMETHODCALLTYPE get_CanFitSize(LONG* pVal) override { return real->get_CanFitSize(pVal); }
    HRESULT STDMETHODCALLTYPE SaveProperty(IStorage* pStg, LONG fClearDirty) override
    {
        return real->SaveProperty(pStg, fClearDirty);
    }
    // Fields restored by a load change inside the wrapped object, so the log shows no put_ entries
    // for them. The same holds for LoadPropertyStream.
    HRESULT STDMETHODCALLTYPE LoadProperty(IStorage* pStg) override { return real->LoadProperty(pStg); }
    HRESULT STDMETHODCALLTYPE SavePropertyStream(IStream* pStm, LONG fSameAsLoad) override
    {
        return real->SavePropertyStream(pStm, fSameAsLoad);
    }
    HRESULT STDMETHODCALLTYPE LoadPropertyStream(IStream* pStm) override { return real->LoadPropertyStream(pStm); }
    HRESULT STDMETHODCALLTYPE get_OldObject(IUnknown** pVal) override { return real->get_OldObject(pVal); }
    // The old and new object have their own entry names, so a test can tell which of the two was
    // set first.
    HRESULT STDMETHODCALLTYPE put_OldObject(IUnknown* newVal) override
    {
        log.push_back(std::string("put_OldObject(") + std::string(newVal ? "object" : "null") + ")");
        return real->put_OldObject(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_NewObject(IUnknown** pVal) override { return real->get_NewObject(pVal); }
    HRESULT STDMETHODCALLTYPE put_NewObject(IUnknown* newVal) override
    {
        log.push_back(std::string("put_NewObject(") + std::string(newVal ? "object" : "null") + ")");
        return real->put_NewObject(newVal);
    }
    HRESULT STDMETHODCALLTYPE CloneObject() override { return real->CloneObject(); }
    HRESULT STDMETHODCALLTYPE get_SysID(SHORT* pVal) override { return real->get_SysID(pVal); }
    HRESULT STDMETHODCALLTYPE put_SysID(SHORT newVal) override
    {
        log.push_back(std::string("put_SysID(") + std::to_string(newVal) + ")");
        return real->put_SysID(newVal);
    }
    HRESULT STDMETHODCALLTYPE GetQSysUnknown(IUnknown** ppUnk) override { return real->GetQSysUnknown(ppUnk); }
    // Hands over an object much as a put_ method does, yet is not logged.
    HRESULT STDMETHODCALLTYPE SetGraphelUnknown(IUnknown* pUnk) override { return real->SetGraphelUnknown(pUnk); }
    HRESULT STDMETHODCALLTYPE FindSysObject(SHORT nSysID, IUnknown** ppUnk) override
    {
        return real->FindSysObject(nSysID, ppUnk);
    }
    HRESULT STDMETHODCALLTYPE get_CanDelete(LONG* pVal) override { return real->get_CanDelete(pVal); }
    HRESULT STDMETHODCALLTYPE CreateOleObjectFromData(IDataObject* pDataObject) override
    {
        return real->CreateOleObjectFromData(pDataObject);
    }
    HRESULT STDMETHODCALLTYPE SelectPenBrush(HDC hDC, LONG bOldMeta, HPEN* pholdpn, HBRUSH* pholdbr) override
    {
        return real->SelectPenBrush(hDC, bOldMeta, pholdpn, pholdbr);
    }
    HRESULT STDMETHODCALLTYPE get_FormattedValue(BSTR* pVal) override { return real->get_FormattedValue(pVal); }
    HRESULT STDMETHODCALLTYPE get_LineWidth(SHORT* pVal) override { return real->get_LineWidth(pVal); }
    HRESULT STDMETHODCALLTYPE put_LineWidth(SHORT newVal) override
    {
        log.push_back(std::string("put_LineWidth(") + std::to_string(newVal) + ")");
        return real->put_LineWidth(newVal);
    }
    HRESULT STDMETHODCALLTYPE CreateCache() override { return real->CreateCache(); }
    // Creating and deleting the cache are not logged, but the refresh is, so a test can check that
    // it comes after the setters it should reflect.
    HRESULT STDMETHODCALLTYPE UpdateCache() override
    {
        log.push_back("UpdateCache()");
        return real->UpdateCache();
    }
    HRESULT STDMETHODCALLTYPE DeleteCache() override { return real->DeleteCache(); }
    HRESULT STDMETHODCALLTYPE get_HasFont(LONG* pVal) override { return real->get_HasFont(pVal); }
    HRESULT STDMETHODCALLTYPE get__fontName(BSTR* pVal) override { return real->get__fontName(pVal); }
    // The double underscore belongs to the property name and is kept in the log:
    // put__fontName("Arial").
    HRESULT STDMETHODCALLTYPE put__fontName(BSTR newVal) override
    {
        log.push_back(std::string("put__fontName(") + text(newVal) + ")");
        return real->put__fontName(newVal);
    }
    HRESULT STDMETHODCALLTYPE get__fontSize(SHORT* pVal) override { return real->get__fontSize(pVal); }
    // The number is logged as passed, with no change of unit.
    HRESULT STDMETHODCALLTYPE put__fontSize(SHORT newVal) override
    {
        log.push_back(std::string("put__fontSize(") + std::to_string(newVal) + ")");
        return real->put__fontSize(newVal);
    }
    HRESULT STDMETHODCALLTYPE get__fontBold(LONG* pVal) override { return real->get__fontBold(pVal); }
    // The four style flags are logged one by one, so a page that sets bold alone leaves no italic,
    // underline or strike entry.
    HRESULT STDMETHODCALLTYPE put__fontBold(LONG newVal) override
    {
        log.push_back(std::string("put__fontBold(") + std::to_string(newVal) + ")");
        return real->put__fontBold(newVal);
    }
    HRESULT STDMETHODCALLTYPE get__fontItalic(LONG* pVal) override { return real->get__fontItalic(pVal); }
    HRESULT STDMETHODCALLTYPE put__fontItalic(LONG newVal) override
    {
        log.push_back(std::string("put__fontItalic(") + std::to_string(newVal) + ")");
        return real->put__fontItalic(newVal);
    }
    HRESULT STDMETHODCALLTYPE get__fontUnderline(LONG* pVal) override { return real->get__fontUnderline(pVal); }
    HRESULT STDMETHODCALLTYPE put__fontUnderline(LONG newVal) override
    {
        log.push_back(std::string("put__fontUnderline(") + std::to_string(newVal) + ")");
        return real->put__fontUnderline(newVal);
    }
    HRESULT STDMETHODCALLTYPE get__fontStrike(LONG* pVal) override { return real->get__fontStrike(pVal); }
    HRESULT STDMETHODCALLTYPE put__fontStrike(LONG newVal) override
    {
        log.push_back(std::string("put__fontStrike(") + std::to_string(newVal) + ")");
        return real->put__fontStrike(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT* pVal) override { return real->get_ObjVersion(pVal); }
    // Passed on like the other setters, so a changed version takes effect in the wrapped object
    // and not just in the log.
    HRESULT STDMETHODCALLTYPE put_ObjVersion(SHORT newVal) override
    {
        log.push_back(std::string("put_ObjVersion(") + std::to_string(newVal) + ")");
        return real->put_ObjVersion(newVal);
    }
    HRESULT STDMETHODCALLTYPE get_Svg(BSTR* pVal) override { return real->get_Svg(pVal); }
    HRESULT STDMETHODCALLTYPE SelectFont(HDC hDC, LONG bOldMeta, HFONT* pholdft, INT* pnCY) override
    {
        return real->SelectFont(hDC, bOldMeta, pholdft, pnCY);
    }
};

}  // namespace tablon_test
