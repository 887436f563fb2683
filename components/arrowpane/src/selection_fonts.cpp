// The text font of the selected activities, nodes and comments (face, size, the four style flags,
// colour), and their hyperlink addresses. Nodes take part only when they show a text.
#include <platform/com/runtime.h>
#include <platform/text/compare.h>
#include <platform/ui/service.h>

#include <arrowpane/iactcolor.h>
#include <schedra/iprojact.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojnode.h>

#include "arrowpane_strings.h"
#include "proj_view.h"
#include "selection_objects.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

using FontFlagGetter = HRESULT (STDMETHODCALLTYPE IProjObject::*)(LONG*);
using FontFlagSetter = HRESULT (STDMETHODCALLTYPE IProjObject::*)(LONG);

// The member pointer picks which of the style flags is read, so the four getters share this walk.
// S_FALSE with 0 means that no selected object takes part. S_OK with 0 means either that the flag
// is off throughout or that the objects disagree: flags 1 and 1 answer 1, flags 1 and 0 answer 0.
HRESULT read_font_flag(const std::vector<IUnknown*>& selection, LONG* out, FontFlagGetter get)
{
    if (!out) return E_INVALIDARG;
    *out = 0;
    Agreed<LONG> flag;
    ForEachTakingPart(selection, SelectionFamily::Font, [&](IUnknown*, IProjObject* face, SHORT) {
        // Starts at 0 for each object, so a getter that writes nothing counts as a cleared flag
        // and not as the previous object's value.
        LONG value = 0;
        (face->*get)(&value);
        flag.see(value);
    });
    if (!flag.seen) return S_FALSE;
    *out = flag.or_else(0);
    return S_OK;
}

HRESULT write_font_flag(IUnknown* document, const std::vector<IUnknown*>& selection, LONG value, FontFlagSetter put)
{
    // The lambda below captures the parameters by reference. That holds because ChangeSelection
    // runs the whole walk before it returns; a change kept for later would need copies.
    SelectionChange change{SelectionFamily::Font, SelectionNotice::Always};
    // An object without any font to change (neither its own nor the document's) answers S_FALSE:
    // when no object changed, the step is revoked and the project stays unmodified.
    change.write = [&](IUnknown*, IProjObject* face, SHORT) { return (face->*put)(value) == S_OK; };
    return ChangeSelection(document, selection, change);
}

// The hyperlink address of a node, activity or comment.
HRESULT object_url(IUnknown* object, SHORT kind, BSTR* out)
{
    // The kind decides which interface is asked for the address. If the query for that interface
    // fails, control falls through the remaining tests, which cannot match, and ends in
    // E_NOINTERFACE with the out string untouched.
    if (kind == kNodeKind)
        if (auto node = ComPtr<IUnknown>(object).query<IProjNode>()) return node->get_URL(out);
    if (kind == kActKind)
        if (auto act = ComPtr<IUnknown>(object).query<IProjAct>()) return act->get_URL(out);
    if (kind == kCommentKind)
        if (auto comment = ComPtr<IUnknown>(object).query<IProjComment>()) return comment->get_URL(out);
    return E_NOINTERFACE;
}

// The result feeds the changed flag of ChangeSelection. Any success code counts here, whereas
// write_font_flag accepts nothing but S_OK.
bool put_object_url(IUnknown* object, SHORT kind, BSTR url)
{
    if (kind == kNodeKind)
        if (auto node = ComPtr<IUnknown>(object).query<IProjNode>()) return SUCCEEDED(node->put_URL(url));
    if (kind == kActKind)
        if (auto act = ComPtr<IUnknown>(object).query<IProjAct>()) return SUCCEEDED(act->put_URL(url));
    if (kind == kCommentKind)
        if (auto comment = ComPtr<IUnknown>(object).query<IProjComment>()) return SUCCEEDED(comment->put_URL(url));
    return false;
}

}  // namespace

// ---- the four style flags ----

HRESULT CProjView::get_IsSelectedFontBold(LONG* pVal)
{
    return read_font_flag(selection_, pVal, &IProjObject::get_FontBold);
}
HRESULT CProjView::put_IsSelectedFontBold(LONG newVal)
{
    return write_font_flag(document_.get(), selection_, newVal, &IProjObject::put_FontBold);
}
HRESULT CProjView::get_IsSelectedFontItalic(LONG* pVal)
{
    return read_font_flag(selection_, pVal, &IProjObject::get_FontItalic);
}
HRESULT CProjView::put_IsSelectedFontItalic(LONG newVal)
{
    return write_font_flag(document_.get(), selection_, newVal, &IProjObject::put_FontItalic);
}
HRESULT CProjView::get_IsSelectedFontUnderline(LONG* pVal)
{
    return read_font_flag(selection_, pVal, &IProjObject::get_FontUnderline);
}
HRESULT CProjView::put_IsSelectedFontUnderline(LONG newVal)
{
    return write_font_flag(document_.get(), selection_, newVal, &IProjObject::put_FontUnderline);
}
HRESULT CProjView::get_IsSelectedFontStrikethrough(LONG* pVal)
{
    return read_font_flag(selection_, pVal, &IProjObject::get_FontStrikethrough);
}
HRESULT CProjView::put_IsSelectedFontStrikethrough(LONG newVal)
{
    return write_font_flag(document_.get(), selection_, newVal, &IProjObject::put_FontStrikethrough);
}

// ---- the whole font, face and size ----

HRESULT CProjView::ChangeSelectedFont()
{
    SelectionChange change{SelectionFamily::Font, SelectionNotice::Always};
    // Answers true without comparing fonts, so the step is committed as soon as one object takes
    // part, even if it had this font already. The same selected_font_ pointer is handed to each
    // object.
    change.write = [this](IUnknown*, IProjObject* face, SHORT) {
        face->put_TextFont(selected_font_.get());
        return true;
    };
    return ChangeSelection(document_.get(), selection_, change);
}

HRESULT CProjView::ChangeSelectedFontFace(BSTR bstrFace, LONG bUpdate)
{
    // The notice waits for the commit: a nonzero bUpdate then requests a notification, zero just
    // has the sheet laid out again.
    SelectionChange change{SelectionFamily::Font, SelectionNotice::ByUpdateAfterCommit, bUpdate};
    change.write = [&](IUnknown*, IProjObject* face, SHORT) {
        face->put_FontName(bstrFace);
        return true;
    };
    return ChangeSelection(document_.get(), selection_, change);
}

HRESULT CProjView::ChangeSelectedFontSize(SHORT nSize, LONG bUpdate)
{
    // The FontSize family is narrower than Font: a named node with style 0 accepts a new face but
    // is passed over here.
    SelectionChange change{SelectionFamily::FontSize, SelectionNotice::ByUpdateAfterCommit, bUpdate};
    change.write = [&](IUnknown*, IProjObject* face, SHORT) {
        face->put_FontSize(nSize);
        return true;
    };
    return ChangeSelection(document_.get(), selection_, change);
}

// pbEnable tells whether some object takes part, not whether the objects agree. For two comments
// in Arial at sizes 10 and 12 the answer is S_OK with the face Arial, size 0 and pbEnable 1.
HRESULT CProjView::GetSelectedFontAttr(BSTR* pbstr, SHORT* pnSize, LONG* pbEnable)
{
    if (!pbstr || !pnSize || !pbEnable) return E_INVALIDARG;
    *pbstr = nullptr;
    *pnSize = 0;
    *pbEnable = 0;
    Agreed<std::u16string> face_name;
    Agreed<SHORT> size;
    // FontAttr asks nodes for a style other than 0 but not for a name, so an unnamed node can be
    // reported here although the face and size changes skip it.
    ForEachTakingPart(selection_, SelectionFamily::FontAttr, [&](IUnknown*, IProjObject* face, SHORT) {
        platform::Bstr name;
        face->get_FontName(name.put());
        face_name.see(name.str());
        SHORT points = 0;
        face->get_FontSize(&points);
        size.see(points);
    });
    if (!face_name.seen) return S_FALSE;
    // When the faces differ the string stays null. Otherwise the caller receives a new string and
    // has to free it, as usual for a COM out parameter.
    if (face_name.known()) *pbstr = platform::bstr_from(face_name.value);
    *pnSize = size.or_else(0);
    *pbEnable = 1;
    return S_OK;
}

// ---- the text colour ----

HRESULT CProjView::GetSelectedFontColor(OLE_COLOR* pcrFont, LONG* pbEnable)
{
    if (!pcrFont || !pbEnable) return E_INVALIDARG;
    *pcrFont = 0;
    *pbEnable = 0;
    Agreed<OLE_COLOR> colour;
    // Colour 0 is also plain black, so the colour alone cannot tell agreed black from a mixed
    // selection: both answer 0 with pbEnable 1. No object taking part gives S_FALSE and pbEnable
    // 0.
    ForEachTakingPart(selection_, SelectionFamily::Font, [&](IUnknown*, IProjObject* face, SHORT) {
        OLE_COLOR value = 0;
        face->get_TextColor(&value);
        colour.see(value);
    });
    if (!colour.seen) return S_FALSE;
    *pcrFont = colour.or_else(0);
    *pbEnable = 1;
    return S_OK;
}

HRESULT CProjView::_changeSelectedFontColor(OLE_COLOR crFont, LONG bUpdate)
{
    // Unlike the face and size changes, this notice goes out before the commit.
    SelectionChange change{SelectionFamily::Font, SelectionNotice::ByUpdate, bUpdate};
    change.write = [&](IUnknown*, IProjObject* face, SHORT) {
        face->put_TextColor(crFont);
        return true;
    };
    return ChangeSelection(document_.get(), selection_, change);
}

HRESULT CProjView::ChangeSelectedFontColor(LONG bUpdate)
{
    if (selection_.empty()) return S_FALSE;
    OLE_COLOR common = 0;
    LONG enabled = 0;
    if (const HRESULT hr = GetSelectedFontColor(&common, &enabled); FAILED(hr)) return hr;
    // GetSelectedFontColor answers S_FALSE when nothing takes part, which passes the FAILED test
    // above. The enable flag is what catches that case, for example a selection of unnamed nodes.
    if (!enabled) {
        AfxMessageBox(strings::kNoFontForColor, MB_OK);
        return S_FALSE;
    }
    ComPtr<IActColor> chooser;
    if (FAILED(CoCreateInstance(CLSID_ActColor, nullptr, CLSCTX_INPROC_SERVER, IID_IActColor, chooser.put_void())) ||
        !chooser)
        return E_FAIL;
    // The chooser opens on the common colour, or on 0 when the selected colours differ.
    chooser->put_SelectedColor(common);
    // Any answer but S_OK ends here, success codes such as S_FALSE included, before an undo step
    // is opened.
    if (const HRESULT hr = chooser->ShowProperty(control_window()); hr != S_OK) return hr;
    // Preset to the common colour, which stands if the chooser writes nothing back.
    OLE_COLOR chosen = common;
    chooser->get_SelectedColor(&chosen);
    return _changeSelectedFontColor(chosen, bUpdate);
}

// ---- hyperlink addresses ----

HRESULT CProjView::ChangeSelectedURL(BSTR bstrURL)
{
    // With None the views get no notice, but the writes still form an undo step.
    SelectionChange change{SelectionFamily::Url, SelectionNotice::None};
    change.write = [&](IUnknown* object, IProjObject*, SHORT kind) { return put_object_url(object, kind, bstrURL); };
    return ChangeSelection(document_.get(), selection_, change);
}

HRESULT CProjView::GetSelectedURL(BSTR* pbstrURL)
{
    if (!pbstrURL) return E_INVALIDARG;
    *pbstrURL = nullptr;
    // Addresses compare without regard to case; the first object's spelling is answered.
    Agreed<std::u16string> folded;
    std::u16string first;
    ForEachTakingPart(selection_, SelectionFamily::Url, [&](IUnknown* object, IProjObject*, SHORT kind) {
        platform::Bstr url;
        object_url(object, kind, url.put());
        // Has to run before folded.see, which sets seen. With "Docs/A" followed by "docs/a" the
        // folded texts agree and the answer is "Docs/A".
        if (!folded.seen) first = url.str();
        // An object whose address reads as empty takes part as well, so together with one that has
        // an address it makes the selection mixed: the answer is then S_OK with a null string.
        folded.see(platform::fold_case(url.view()));
    });
    if (!folded.seen) return S_FALSE;
    if (folded.known()) *pbstrURL = platform::bstr_from(first);
    return S_OK;
}

}  // namespace arrowpane
