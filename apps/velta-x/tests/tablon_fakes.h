/*
 * Setters and commands append a line such as "obj Bold 1" or "view Attach 1" to the shared g_log,
 * so the order of calls can be read across draw objects, forms, graphs and views together. Values
 * with a field behind them are also stored, and the matching getters read them back without
 * logging. A test steers the answers by writing public fields directly, such as the view's
 * selection, flags or accelerator, and finds the newest view through g_view. Nothing here empties
 * g_log, so a test that compares the whole log has to clear it first. Ownership differs by method:
 * get_TablonDocument hands out a counted pointer, while Selections and FindSysObject only lend
 * one.
 */
#pragma once
// Stand-ins for the print-form libraries, which are not built yet, registered by the tests under
// the real class ids: the form view control (with its display settings and form font), draw
// objects, a form document and the graph control. They log what they are asked and keep what they
// are told. The control's printer service is the real one.
#include <platform/com/connection.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/ui/control.h>

#include <map>
#include <string>
#include <vector>

#include "printer_service_support.h"
#include <common/testing/face_stubs.h>

namespace tablon_fake {

using namespace face_stubs;

using platform::ComPtr;

// What the stand-ins were asked, in order.
inline std::vector<std::string> g_log;

// Cuts each UTF-16 unit down to one char, so only ASCII comes through readable. A unit such as
// 0x5DE5 ends up as the single byte 0xE5.
inline std::string narrow(std::u16string_view text)
{
    return std::string(text.begin(), text.end());
}

// Adds no behaviour to its stub base; it exists so that the view has a font object to hand out
// when asked for IFontDisp.
class FakeFont final : public platform::ComObject<FakeFont, face_stubs::DispatchStub<IFontDisp>> {};
class FakeSettings final : public platform::ComObject<FakeSettings, TablonImplStub> {};

// A draw object: the formatting state, with the font members answering only while it has text.
class FakeDrawObj final : public platform::ComObject<FakeDrawObj, TablonDrawStub> {
public:
    // Starts each of this object's log lines. A test with several draw objects gives them
    // different names to tell their lines apart.
    std::string name = "obj";
    SHORT type = 4;
    // A new object has a frame and a fill but no text, so its font members answer S_FALSE until
    // with_text is set.
    LONG with_frame = 1, with_fill = 1, with_text = 0;
    SHORT line_type = 0, line_width = 1, align = 0, sys_id = -1, font_size = 9;
    OLE_COLOR frame = 0, back = 0xFFFFFF, text = 0;
    LONG bold = 0, italic = 0, underline = 0, strike = 0;
    std::u16string font_name;
    int caches = 0;
    RECT position{};
    ComPtr<IUnknown> object;
    ComPtr<IFontDisp> font;

    // In these one-line members the comma runs the assignment first, and the HRESULT after it is
    // what gets returned.
    HRESULT STDMETHODCALLTYPE get_Type(SHORT* v) override { return *v = type, S_OK; }
    HRESULT STDMETHODCALLTYPE put_Type(SHORT v) override { return type = v, note("Type", v); }
    HRESULT STDMETHODCALLTYPE put_SysID(SHORT v) override { return sys_id = v, note("SysID", v); }
    HRESULT STDMETHODCALLTYPE GetPosition(RECT* r) override { return *r = position, S_OK; }
    HRESULT STDMETHODCALLTYPE SetPosition(RECT* r) override { return position = *r, note("SetPosition", r->left); }
    HRESULT STDMETHODCALLTYPE get_WithFrame(LONG* v) override { return *v = with_frame, S_OK; }
    HRESULT STDMETHODCALLTYPE put_WithFrame(LONG v) override { return with_frame = v, note("WithFrame", v); }
    HRESULT STDMETHODCALLTYPE get_WithFill(LONG* v) override { return *v = with_fill, S_OK; }
    HRESULT STDMETHODCALLTYPE put_WithFill(LONG v) override { return with_fill = v, note("WithFill", v); }
    HRESULT STDMETHODCALLTYPE get_WithText(LONG* v) override { return *v = with_text, S_OK; }
    // Only the switch changes here. Font values stored earlier stay in their fields and show again
    // once the text is turned back on.
    HRESULT STDMETHODCALLTYPE put_WithText(LONG v) override { return with_text = v, note("WithText", v); }
    // Follows with_text alone, so it can report a font before put_TextFont has been called.
    HRESULT STDMETHODCALLTYPE get_HasFont(LONG* v) override { return *v = with_text, S_OK; }
    HRESULT STDMETHODCALLTYPE put_TextFont(IFontDisp* f) override
    {
        font = ComPtr<IFontDisp>(f);
        // Logs 1 or 0 for a pointer instead of its address, which would differ from run to run and
        // could not be compared.
        return note("TextFont", f ? 1 : 0);
    }
    HRESULT STDMETHODCALLTYPE get_LineType(SHORT* v) override { return *v = line_type, S_OK; }
    HRESULT STDMETHODCALLTYPE put_LineType(SHORT v) override { return line_type = v, note("LineType", v); }
    HRESULT STDMETHODCALLTYPE get_LineWidth(SHORT* v) override { return *v = line_width, S_OK; }
    HRESULT STDMETHODCALLTYPE put_LineWidth(SHORT v) override { return line_width = v, note("LineWidth", v); }
    HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR* v) override { return *v = frame, S_OK; }
    HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR v) override { return frame = v, note("FrameColor", v); }
    HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR* v) override { return *v = back, S_OK; }
    HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR v) override { return back = v, note("BackColor", v); }
    HRESULT STDMETHODCALLTYPE get_TextColor(OLE_COLOR* v) override { return *v = text, S_OK; }
    HRESULT STDMETHODCALLTYPE put_TextColor(OLE_COLOR v) override { return text = v, note("TextColor", v); }
    // Unlike the font getters, this fails with E_FAIL and leaves *v untouched when there is no
    // text, so a caller must check the result before using the value.
    HRESULT STDMETHODCALLTYPE get_TextAlign(SHORT* v) override { return with_text ? (*v = align, S_OK) : E_FAIL; }
    // Stores the alignment even without text, where the font setters would drop the value; it
    // becomes readable once with_text is set.
    HRESULT STDMETHODCALLTYPE put_TextAlign(SHORT v) override { return align = v, note("TextAlign", v); }
    HRESULT STDMETHODCALLTYPE get__fontBold(LONG* v) override { return font_get(v, bold); }
    HRESULT STDMETHODCALLTYPE put__fontBold(LONG v) override { return font_put(bold, v, "Bold"); }
    HRESULT STDMETHODCALLTYPE get__fontItalic(LONG* v) override { return font_get(v, italic); }
    HRESULT STDMETHODCALLTYPE put__fontItalic(LONG v) override { return font_put(italic, v, "Italic"); }
    HRESULT STDMETHODCALLTYPE get__fontUnderline(LONG* v) override { return font_get(v, underline); }
    HRESULT STDMETHODCALLTYPE put__fontUnderline(LONG v) override { return font_put(underline, v, "Underline"); }
    HRESULT STDMETHODCALLTYPE get__fontStrike(LONG* v) override { return font_get(v, strike); }
    HRESULT STDMETHODCALLTYPE put__fontStrike(LONG v) override { return font_put(strike, v, "Strike"); }
    // Without text the caller gets a null BSTR and S_FALSE. With text it gets a newly allocated
    // string that it must free, even when the name is empty.
    HRESULT STDMETHODCALLTYPE get__fontName(BSTR* v) override
    {
        *v = with_text ? SysAllocStringLen(font_name.data(), static_cast<UINT>(font_name.size())) : nullptr;
        return with_text ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE put__fontName(BSTR v) override
    {
        // A null BSTR counts as an empty name. The length comes from SysStringLen, not from a
        // terminator, so embedded zero characters are kept.
        if (with_text) font_name = v ? std::u16string(v, SysStringLen(v)) : std::u16string();
        // Logs the name now held, not the one passed in: without text the line shows the old name,
        // since the new one was not stored.
        g_log.push_back(name + " FontName " + narrow(font_name));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get__fontSize(SHORT* v) override { return font_get(v, font_size); }
    HRESULT STDMETHODCALLTYPE put__fontSize(SHORT v) override { return font_put(font_size, v, "FontSize"); }
    // The count is raised before it is logged, so the first call writes "obj UpdateCache 1" and
    // the second "obj UpdateCache 2".
    HRESULT STDMETHODCALLTYPE UpdateCache() override { return ++caches, note("UpdateCache", caches); }
    HRESULT STDMETHODCALLTYPE put_Object(IUnknown* o) override
    {
        object = ComPtr<IUnknown>(o);
        return note("Object", o ? 1 : 0);
    }

private:
    // Builds "name what value" with the value in decimal, so a back colour of 0xFFFFFF is logged
    // as "obj BackColor 16777215". Returning S_OK lets the setters end with this call.
    HRESULT note(const char* what, long long value)
    {
        g_log.push_back(name + " " + what + " " + std::to_string(value));
        return S_OK;
    }
    // Without text the caller still gets a defined value, zero, along with S_FALSE. T is deduced
    // from both arguments, so the field must have exactly the getter's type.
    template <typename T> HRESULT font_get(T* out, T value)
    {
        *out = with_text ? value : T{};
        return with_text ? S_OK : S_FALSE;
    }
    // Logs the request whether or not it takes effect. Without text, setting bold to 1 writes "obj
    // Bold 1" while the field stays 0, so a test must read the field to see what was applied.
    template <typename T> HRESULT font_put(T& field, T value, const char* what)
    {
        if (with_text) field = value;
        return note(what, value);
    }
};

// A form document: its objects (one reference each), its system object 0 and its sink point.
class FakeForm final
    : public platform::ComObject<FakeForm, TablonFormStub, platform::ConnectionPointContainerImpl<FakeForm>> {
public:
    // Kept in the order they were added, and released when the form goes away.
    std::vector<ComPtr<IUnknown>> objects;
    ComPtr<FakeDrawObj> schedule;  // the system object 0, when set
    platform::ConnectionPoint sinks{this, IID_IPropertyNotifySink};

    // The returned span points into the form's own array, so it is valid only while the form
    // lives. The slot is filled on each call, before the span is handed out.
    std::span<platform::ConnectionPoint* const> connection_points()
    {
        points_[0] = &sinks;
        return points_;
    }
    HRESULT STDMETHODCALLTYPE Add(IUnknown* object) override
    {
        // The form takes over the caller's reference.
        ComPtr<IUnknown> taken;
        // attach takes the pointer without adding a reference. A caller that goes on using the
        // object must call AddRef before Add, or the form's release could destroy it too early.
        taken.attach(object);
        objects.push_back(std::move(taken));
        g_log.push_back("form Add");
        return S_OK;
    }
    // The pointer is lent without AddRef, so the caller must not release it. An id other than 0,
    // or a form with no schedule set, gives null and S_FALSE.
    HRESULT STDMETHODCALLTYPE FindSysObject(SHORT id, IUnknown** out) override
    {
        *out = id == 0 && schedule ? static_cast<IQDrawObj*>(schedule.get()) : nullptr;
        return *out ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE OnUpdateTablonObject(ULONG id, IUnknown*) override
    {
        // The cast to LONG makes negative ids readable: 0xFFFFFFFF is logged as -1 rather than
        // 4294967295.
        g_log.push_back("form OnUpdateTablonObject " + std::to_string(static_cast<LONG>(id)));
        return S_OK;
    }

private:
    platform::ConnectionPoint* points_[1] = {};
};

// The graph control: its automation properties by name and its host face.
class FakeGraph final : public platform::ComObject<FakeGraph, IDispatch, TablonSysObjStub> {
public:
    // Position gives the dispatch id: GetIDsOfNames returns index + 1 and Invoke looks up id - 1.
    // "IsReferenceProj" is therefore 1, "Background" 6 and "IsShowDateLine" 7.
    static constexpr const char16_t* kNames[] = {u"IsReferenceProj", u"IsCalOffset", u"IsLinkVelta",
                                                 u"IsLinkDateLine",  u"IsMapped",    u"Background",
                                                 u"IsShowDateLine"};
    // Holds only the properties that were put, so a missing key means the caller never set that
    // one, which is different from setting it to 0.
    std::map<std::string, LONG> properties;
    // A counted pointer here could close a cycle when the host's draw object in turn holds this
    // graph, and neither would be freed. Use it for comparison, or only while the host is known to
    // live.
    IUnknown* host = nullptr;  // not held

    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        // The graph interface is answered with the object's IDispatch, so callers set its
        // properties by name through GetIDsOfNames and Invoke.
        if (riid == veltax::kIidQGraph) return QueryInterface(IID_IDispatch, ppv);
        return platform::ComObject<FakeGraph, IDispatch, TablonSysObjStub>::query_extra_interface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        // Only a request for a single name is matched, and the comparison is case-sensitive.
        // Anything else gets DISP_E_UNKNOWNNAME with ids left unwritten.
        for (DISPID i = 0; i < static_cast<DISPID>(std::size(kNames)); ++i)
            if (count == 1 && std::u16string_view(names[0]) == kNames[i]) return ids[0] = i + 1, S_OK;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        // Accepts only a property put with exactly one argument and an id from 1 to 7. Reading a
        // property back this way is refused; tests look in the properties map instead.
        if (!(flags & DISPATCH_PROPERTYPUT) || id < 1 || id > static_cast<DISPID>(std::size(kNames)) || !params ||
            params->cArgs != 1)
            return DISP_E_MEMBERNOTFOUND;
        // Expects the argument as a 32-bit integer in lVal. Putting the same property again
        // replaces the earlier value.
        properties[narrow(kNames[id - 1])] = params->rgvarg[0].lVal;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetGraphelUnknown(IUnknown* doc) override
    {
        host = doc;
        g_log.push_back("graph host");
        return S_OK;
    }
};

// The form view control.
class FakeTablonView;
inline FakeTablonView* g_view = nullptr;  // the last one made, while it lives

class FakeTablonView final : public platform::ui::ControlObject<FakeTablonView, TablonViewStub> {
public:
    FakeTablonView() { g_view = this; }
    ~FakeTablonView() override
    {
        // The check matters when views overlap: if a second view is made before the first is
        // destroyed, g_view already points to the second and must not be cleared.
        if (g_view == this) g_view = nullptr;
    }
    HRESULT OnDraw(platform::ui::ATL_DRAWINFO&) { return S_OK; }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        // Settings and font are separate objects, so the reference handed out counts on them and
        // not on the view.
        if (riid == IID_ITablonImpl) return settings->QueryInterface(riid, ppv);
        if (riid == IID_IFontDisp) return font->QueryInterface(riid, ppv);
        return platform::ui::ControlObject<FakeTablonView, TablonViewStub>::query_extra_interface(riid, ppv);
    }

    // ---- state ----
    std::map<std::string, LONG> flags{{"CanEdit", 1}};
    SHORT tool = 0, sys_tool = 0, scale = 100;
    std::vector<ComPtr<IUnknown>> selection;
    // The object pointers are not counted; they serve to check which object each bracket was put
    // with.
    std::vector<std::pair<LONG, IUnknown*>> brackets;  // the undo brackets put, with their objects
    ComPtr<IUnknown> document;
    // Built with the view, so get_PrintService succeeds from the start. Clearing this field makes
    // it fail with E_FAIL.
    ComPtr<IUnknown> service = veltax_test::make_printer_service();
    ComPtr<FakeSettings> settings = FakeSettings::make();
    ComPtr<FakeFont> font = FakeFont::make();
    std::u16string group_text;
    // S_FALSE says the key was not taken; a test sets S_OK to have the view claim it.
    HRESULT accelerator = S_FALSE;
    std::vector<std::pair<WPARAM, LPARAM>> wheel;

    // ---- members the pane calls ----
    HRESULT STDMETHODCALLTYPE ViewInit(SHORT mode) override { return note("ViewInit", mode); }
    HRESULT STDMETHODCALLTYPE SetTablonSystemData(IUnknown* p) override { return note("SetTablonSystemData", !!p); }
    HRESULT STDMETHODCALLTYPE AttachAttr(IUnknown* p) override { return note("AttachAttr", !!p); }
    HRESULT STDMETHODCALLTYPE DetachAttr() override { return note("DetachAttr"); }
    HRESULT STDMETHODCALLTYPE Attach(IUnknown* p) override
    {
        document = ComPtr<IUnknown>(p);
        return note("Attach", !!p);
    }
    HRESULT STDMETHODCALLTYPE Detach() override
    {
        document = nullptr;
        return note("Detach");
    }
    // Fails with a null result while nothing is attached, including after Detach. Otherwise the
    // reference is added for the caller, who must release it.
    HRESULT STDMETHODCALLTYPE get_TablonDocument(IUnknown** out) override
    {
        *out = document.get();
        if (!*out) return E_FAIL;
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PrintService(IUnknown** out) override
    {
        *out = service.get();
        if (!*out) return E_FAIL;
        (*out)->AddRef();
        return S_OK;
    }
    // These display switches are only logged; the view keeps no value for them.
    HRESULT STDMETHODCALLTYPE put_Grid(LONG v) override { return note("Grid", v); }
    HRESULT STDMETHODCALLTYPE put_CenterLine(LONG v) override { return note("CenterLine", v); }
    HRESULT STDMETHODCALLTYPE put_CursorPosition(LONG v) override { return note("CursorPosition", v); }
    HRESULT STDMETHODCALLTYPE put_MultiPaper(LONG v) override { return note("MultiPaper", v); }
    HRESULT STDMETHODCALLTYPE put_PrinterOffset(LONG v) override { return note("PrinterOffset", v); }
    HRESULT STDMETHODCALLTYPE get_CanEdit(LONG* v) override { return flag(v, "CanEdit"); }
    HRESULT STDMETHODCALLTYPE put_CanEdit(LONG v) override { return flags["CanEdit"] = v, note("CanEdit", v); }
    HRESULT STDMETHODCALLTYPE get_Tool(SHORT* v) override { return *v = tool, S_OK; }
    HRESULT STDMETHODCALLTYPE put_Tool(SHORT v) override { return tool = v, note("Tool", v); }
    HRESULT STDMETHODCALLTYPE get__sysTool(SHORT* v) override { return *v = sys_tool, S_OK; }
    HRESULT STDMETHODCALLTYPE put__sysTool(SHORT v) override
    {
        // Only field codes from 1 up are applied.
        if (v >= 1) sys_tool = v;
        // Logs the requested code even when it was not applied: putting 0 after 10 writes "view
        // sysTool 0" while get__sysTool still answers 10.
        return note("sysTool", v);
    }
    HRESULT STDMETHODCALLTYPE get_SelCount(SHORT* v) override
    {
        return *v = static_cast<SHORT>(selection.size()), S_OK;
    }
    // Lends the pointer without AddRef, so the caller must not release it. With two elements
    // selected, 0 and 1 answer S_OK, while 2 or a negative index gives null and S_FALSE.
    HRESULT STDMETHODCALLTYPE Selections(SHORT i, IUnknown** out) override
    {
        if (!out) return E_INVALIDARG;
        *out = i >= 0 && static_cast<std::size_t>(i) < selection.size() ? selection[static_cast<std::size_t>(i)].get()
                                                                        : nullptr;
        return *out ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE put_Semapho(LONG v, IUnknown* object) override
    {
        brackets.emplace_back(v, object);
        return note("Semapho", v);
    }
    HRESULT STDMETHODCALLTYPE get_CanUndo(LONG* v) override { return flag(v, "CanUndo"); }
    HRESULT STDMETHODCALLTYPE get_CanRedo(LONG* v) override { return flag(v, "CanRedo"); }
    HRESULT STDMETHODCALLTYPE get_CanCutCopy(LONG* v) override { return flag(v, "CanCutCopy"); }
    HRESULT STDMETHODCALLTYPE get_CanPasteSpecial(LONG* v) override { return flag(v, "CanPasteSpecial"); }
    HRESULT STDMETHODCALLTYPE get_CanDelete(LONG* v) override { return flag(v, "CanDelete"); }
    HRESULT STDMETHODCALLTYPE get_CanNavigate(LONG* v) override { return flag(v, "CanNavigate"); }
    HRESULT STDMETHODCALLTYPE get_CanFitSize(LONG* v) override { return flag(v, "CanFitSize"); }
    HRESULT STDMETHODCALLTYPE get_CanMoveToFront(LONG* v) override { return flag(v, "CanMoveToFront"); }
    HRESULT STDMETHODCALLTYPE get_CanMoveFront(LONG* v) override { return flag(v, "CanMoveFront"); }
    HRESULT STDMETHODCALLTYPE get_CanMoveBack(LONG* v) override { return flag(v, "CanMoveBack"); }
    HRESULT STDMETHODCALLTYPE get_CanMoveToBack(LONG* v) override { return flag(v, "CanMoveToBack"); }
    HRESULT STDMETHODCALLTYPE get_CanGroup(LONG* v) override { return flag(v, "CanGroup"); }
    HRESULT STDMETHODCALLTYPE get_CanProperty(LONG* v) override { return flag(v, "CanProperty"); }
    // An empty group text comes back as a null BSTR with S_OK, so callers must accept null. A
    // string that is returned is the caller's to free.
    HRESULT STDMETHODCALLTYPE GetGroupText(BSTR* out) override
    {
        *out =
            group_text.empty() ? nullptr : SysAllocStringLen(group_text.data(), static_cast<UINT>(group_text.size()));
        return S_OK;
    }
    // The commands from here on only leave a log line. Undo does not change CanUndo and OnDelete
    // does not shorten the selection, so a test sets the state it expects afterwards.
    HRESULT STDMETHODCALLTYPE Undo() override { return note("Undo"); }
    HRESULT STDMETHODCALLTYPE Redo() override { return note("Redo"); }
    HRESULT STDMETHODCALLTYPE DoCopy() override { return note("DoCopy"); }
    HRESULT STDMETHODCALLTYPE DoCut() override { return note("DoCut"); }
    HRESULT STDMETHODCALLTYPE DoPaste() override { return note("DoPaste"); }
    HRESULT STDMETHODCALLTYPE DoPasteSpecial() override { return note("DoPasteSpecial"); }
    HRESULT STDMETHODCALLTYPE SelectAll() override { return note("SelectAll"); }
    HRESULT STDMETHODCALLTYPE OnDelete() override { return note("OnDelete"); }
    HRESULT STDMETHODCALLTYPE OnNavigate() override { return note("OnNavigate"); }
    HRESULT STDMETHODCALLTYPE OnTextFitSize() override { return note("OnTextFitSize"); }
    HRESULT STDMETHODCALLTYPE OnMoveToFront() override { return note("OnMoveToFront"); }
    HRESULT STDMETHODCALLTYPE OnMoveFront() override { return note("OnMoveFront"); }
    HRESULT STDMETHODCALLTYPE OnMoveBack() override { return note("OnMoveBack"); }
    HRESULT STDMETHODCALLTYPE OnMoveToBack() override { return note("OnMoveToBack"); }
    HRESULT STDMETHODCALLTYPE OnObjectGroup() override { return note("OnObjectGroup"); }
    HRESULT STDMETHODCALLTYPE DoLayout(SHORT n) override { return note("DoLayout", n); }
    HRESULT STDMETHODCALLTYPE Refresh() override { return note("Refresh"); }
    HRESULT STDMETHODCALLTYPE put_IsDraw(LONG v) override { return note("IsDraw", v); }
    HRESULT STDMETHODCALLTYPE get_Scale(SHORT* v) override { return *v = scale, S_OK; }
    HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override
    {
        // Wheel messages go into their own list with both parameters intact, not into g_log. Other
        // messages get the same S_OK and zero result but are not recorded.
        if (msg == WM_MOUSEWHEEL) wheel.emplace_back(wp, lp);
        if (result) *result = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*) override { return accelerator; }

private:
    HRESULT note(const char* what) { return g_log.push_back(std::string("view ") + what), S_OK; }
    HRESULT note(const char* what, long long value)
    {
        g_log.push_back(std::string("view ") + what + " " + std::to_string(value));
        return S_OK;
    }
    // Looks the name up with find rather than operator[], so asking about a flag never adds it to
    // the map.
    HRESULT flag(LONG* out, const std::string& name)
    {
        const auto it = flags.find(name);
        *out = it == flags.end() ? 0 : it->second;
        return S_OK;
    }
};

}  // namespace tablon_fake
