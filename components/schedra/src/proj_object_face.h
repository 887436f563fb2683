#pragma once
// The IProjObject face of activities and nodes: the element's type code, its hit region and the
// font and colour of its text. Font getters read the object's own font, or the document's
// activity font when it has none; font putters first give the object its own copy of the
// document font, so that from then on it keeps its own while the others follow the document.
//
// The face is a member of the object (its own IProjObject answers differ from the object's dual
// interface for members of the same name: TextColor put does not mark the object), handed out
// by the object's QueryInterface and sharing the object's identity and reference count.
//
// T offers: static constexpr SHORT kObjectType; platform::ComPtr<IFontDisp>& own_font();
// platform::ComPtr<IUnknown> object_document(); OLE_COLOR& text_color(); HRESULT
// set_text_font(IFontDisp*) (its interface's TextFont putter); HRESULT hit_region(IUnknown*
// helper, HDC, LONG bPrint, HRGN*); IUnknown* controlling_unknown().
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/variant.h>

#include <schedra/iplanwork.h>
#include <schedra/iprojobject.h>

#include "com_clone.h"
#include "network_index.h"

namespace schedra {

template <typename T> class ProjObjectFace : public IProjObject {
public:
    explicit ProjObjectFace(T& owner) : owner_(owner) {}
    ProjObjectFace(const ProjObjectFace&) = delete;
    ProjObjectFace& operator=(const ProjObjectFace&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        return owner_.controlling_unknown()->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return owner_.controlling_unknown()->AddRef(); }
    ULONG Release() override { return owner_.controlling_unknown()->Release(); }

    // This face with a reference, for the owner's QueryInterface.
    HRESULT hand_out(void** ppv)
    {
        AddRef();
        *ppv = static_cast<IProjObject*>(this);
        return S_OK;
    }

    HRESULT CreateHitRegion(IUnknown* pHelper, HDC hDC, LONG bPrint, HRGN* phRgn) override
    {
        return self().hit_region(pHelper, hDC, bPrint, phRgn);
    }
    HRESULT get_ObjectType(SHORT* pVal) override
    {
        if (!pVal) return E_INVALIDARG;
        *pVal = T::kObjectType;
        return S_OK;
    }
    HRESULT put_TextFont(IFontDisp* pFont) override { return self().set_text_font(pFont); }
    HRESULT get_TextColor(OLE_COLOR* pVal) override
    {
        if (!pVal) return E_INVALIDARG;
        *pVal = self().text_color();
        return S_OK;
    }
    HRESULT put_TextColor(OLE_COLOR newVal) override
    {
        self().text_color() = newVal;
        return S_OK;
    }

    HRESULT get_FontName(BSTR* pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = nullptr;
        return read([&](IFont* f) { return f->get_Name(pVal); });
    }
    HRESULT put_FontName(BSTR newVal) override
    {
        return write([&](IFont* f) { return f->put_Name(newVal); });
    }
    // Sizes cross the face as whole points; the font holds them as currency (points x 10000).
    HRESULT get_FontSize(SHORT* pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = 0;
        return read([&](IFont* f) {
            CY size{};
            HRESULT hr = f->get_Size(&size);
            if (FAILED(hr)) return hr;
            VARIANT in, out;
            VariantInit(&in);
            VariantInit(&out);
            in.vt = VT_CY;
            in.cyVal = size;
            if (SUCCEEDED(hr = VariantChangeType(&out, &in, 0, VT_I4))) *pVal = static_cast<SHORT>(out.lVal & 0xFFFF);
            return hr;
        });
    }
    HRESULT put_FontSize(SHORT newVal) override
    {
        return write([&](IFont* f) {
            CY size{};
            size.int64 = static_cast<LONGLONG>(newVal) * 10000;
            return f->put_Size(size);
        });
    }
    HRESULT get_FontBold(LONG* pVal) override { return read_flag(pVal, &IFont::get_Bold); }
    HRESULT put_FontBold(LONG newVal) override { return write_flag(newVal, &IFont::put_Bold); }
    HRESULT get_FontItalic(LONG* pVal) override { return read_flag(pVal, &IFont::get_Italic); }
    HRESULT put_FontItalic(LONG newVal) override { return write_flag(newVal, &IFont::put_Italic); }
    HRESULT get_FontUnderline(LONG* pVal) override { return read_flag(pVal, &IFont::get_Underline); }
    HRESULT put_FontUnderline(LONG newVal) override { return write_flag(newVal, &IFont::put_Underline); }
    HRESULT get_FontStrikethrough(LONG* pVal) override { return read_flag(pVal, &IFont::get_Strikethrough); }
    HRESULT put_FontStrikethrough(LONG newVal) override { return write_flag(newVal, &IFont::put_Strikethrough); }

    // The document's activity font; null without one.
    platform::ComPtr<IFontDisp> document_font()
    {
        platform::ComPtr<IFontDisp> font;
        const platform::ComPtr<IUnknown> doc = self().object_document();
        if (!doc) return font;
        if (auto plan = doc.template query<IPlanwork>()) plan->get_ActivityFont(font.put());
        return font;
    }

private:
    T& self() { return owner_; }

    T& owner_;

    static platform::ComPtr<IFont> font_face(IFontDisp* disp)
    {
        platform::ComPtr<IFont> font;
        if (disp) disp->QueryInterface(IID_IFont, font.put_void());
        return font;
    }
    template <typename Step> HRESULT read(Step step)
    {
        platform::ComPtr<IFontDisp> disp = self().own_font();
        if (!disp) disp = document_font();
        const platform::ComPtr<IFont> font = font_face(disp.get());
        if (!font) return S_FALSE;
        return step(font.get());
    }
    template <typename Step> HRESULT write(Step step)
    {
        platform::ComPtr<IFontDisp>& own = self().own_font();
        if (!own) {
            const platform::ComPtr<IFontDisp> doc = document_font();
            if (!doc) return S_FALSE;
            CloneFontDisp(doc.get(), own.put());
            // An activity's font of its own lets its texts stand anywhere, which its layer's
            // index keeps.
            if (own) NoteNetworkGeometryChanged();
        }
        const platform::ComPtr<IFont> font = font_face(own.get());
        if (!font) return S_FALSE;
        return step(font.get());
    }
    HRESULT read_flag(LONG* pVal, HRESULT (IFont::*get)(BOOL*))
    {
        if (!pVal) return E_POINTER;
        *pVal = 0;
        return read([&](IFont* f) {
            BOOL b = FALSE;
            const HRESULT hr = (f->*get)(&b);
            *pVal = b;
            return hr;
        });
    }
    HRESULT write_flag(LONG value, HRESULT (IFont::*put)(BOOL))
    {
        return write([&](IFont* f) { return (f->*put)(value); });
    }
};

}  // namespace schedra
