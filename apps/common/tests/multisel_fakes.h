/*
 * Gives a multi-selection draw objects that are plain fields behind COM getters and setters, and a
 * view that lists them by index. A test sets the fields directly and puts the objects in the
 * view's list, from which SelCount and Selections hand them on. Setters write back to the same
 * fields, and a few calls also raise counters, so a test sees both what arrived and how often.
 */
#pragma once
// Stand-ins for the multi-selection's tests and benchmark: draw objects holding the values the
// selection compares, and a form view lending a list of them as its selection.
#include <platform/com/memory.h>
#include <platform/com/object.h>

#include <string>
#include <vector>

#include <common/testing/face_stubs.h>

namespace multisel_fake {

class StandInDraw final : public platform::ComObject<StandInDraw, face_stubs::TablonDrawStub> {
public:
    SHORT type = 4;
    LONG system = 0, with_text = 0, has_font = 1, bold = 0;
    OLE_COLOR frame = 0x0000FF, back = 0xFFFFFF;
    SHORT line_width = 1, font_size = 9;
    DATE date = 0;
    RECT position{};
    std::u16string name = u"obj", text, date_format = u"%Y/%mm/%dd", font_name = u"IPAGothic";
    // Raised only by UpdateCache, put_FrameColor and put_TextFont; writing a field directly leaves
    // them alone, and nothing here resets them.
    int cache_updates = 0, frame_puts = 0, font_puts = 0;

    HRESULT STDMETHODCALLTYPE get_Type(SHORT* v) override { return *v = type, S_OK; }
    HRESULT STDMETHODCALLTYPE get_System(LONG* v) override { return *v = system, S_OK; }
    HRESULT STDMETHODCALLTYPE GetPosition(RECT* v) override { return *v = position, S_OK; }
    HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR* v) override { return *v = frame, S_OK; }
    HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR v) override { return frame = v, ++frame_puts, S_OK; }
    HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR* v) override { return *v = back, S_OK; }
    HRESULT STDMETHODCALLTYPE get_WithText(LONG* v) override { return *v = with_text, S_OK; }
    HRESULT STDMETHODCALLTYPE get_HasFont(LONG* v) override { return *v = has_font, S_OK; }
    HRESULT STDMETHODCALLTYPE get__fontBold(LONG* v) override { return *v = bold, S_OK; }
    HRESULT STDMETHODCALLTYPE put__fontBold(LONG v) override { return bold = v, S_OK; }
    HRESULT STDMETHODCALLTYPE get_LineWidth(SHORT* v) override { return *v = line_width, S_OK; }
    HRESULT STDMETHODCALLTYPE put_LineWidth(SHORT v) override { return line_width = v, S_OK; }
    HRESULT STDMETHODCALLTYPE get__fontSize(SHORT* v) override { return *v = font_size, S_OK; }
    HRESULT STDMETHODCALLTYPE put__fontSize(SHORT v) override { return font_size = v, S_OK; }
    HRESULT STDMETHODCALLTYPE get_Date(DATE* v) override { return *v = date, S_OK; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* v) override { return text_out(name, v); }
    // A null string stores an empty name.
    HRESULT STDMETHODCALLTYPE put_Name(BSTR v) override { return name.assign(v ? v : u""), S_OK; }
    HRESULT STDMETHODCALLTYPE get_Text(BSTR* v) override { return text_out(text, v); }
    HRESULT STDMETHODCALLTYPE get_DateFormat(BSTR* v) override { return text_out(date_format, v); }
    HRESULT STDMETHODCALLTYPE get__fontName(BSTR* v) override { return text_out(font_name, v); }
    HRESULT STDMETHODCALLTYPE UpdateCache() override { return ++cache_updates, S_OK; }
    // The font itself is dropped and only the call is counted.
    HRESULT STDMETHODCALLTYPE put_TextFont(IFontDisp*) override { return ++font_puts, S_OK; }

private:
    // Hands out a fresh string that the caller must free. An empty field gives a zero-length
    // string, not a null pointer.
    static HRESULT text_out(const std::u16string& s, BSTR* v)
    {
        *v = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
        return S_OK;
    }
};

// A form view whose selection is a list of objects, lent as the real view lends them.
class StandInView final : public platform::ComObject<StandInView, face_stubs::TablonViewStub> {
public:
    // Plain pointers without a reference: whoever fills the list keeps the objects alive while it
    // is in use.
    std::vector<IUnknown*> selection;
    HRESULT STDMETHODCALLTYPE get_SelCount(SHORT* v) override
    {
        return *v = static_cast<SHORT>(selection.size()), S_OK;
    }
    HRESULT STDMETHODCALLTYPE Selections(SHORT i, IUnknown** out) override
    {
        // Indexes start at 0; with two objects, -1 and 2 both fail and null the output.
        if (i < 0 || static_cast<std::size_t>(i) >= selection.size()) return *out = nullptr, E_INVALIDARG;
        // No AddRef is made, so the caller must not release what it gets.
        return *out = selection[static_cast<std::size_t>(i)], S_OK;
    }
};

}  // namespace multisel_fake
