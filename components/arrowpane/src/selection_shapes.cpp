// The look of the selected nodes (shape, text alignment, flags, date display) and comments
// (text box limits, alignment, transparency, back colour and frame).
#include <penline/iqline2.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojnode.h>

#include "arrowpane_strings.h"
#include "proj_view.h"
#include "selection_objects.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// Also the answer when the colours of the selected comments differ. The flag returned beside it is
// then 0, which tells it apart from a real white.
constexpr OLE_COLOR kShapeWhite = 0xFFFFFF;

// A value beyond its range is no value: it writes nothing.
SHORT within(SHORT value, SHORT highest)
{
    // Negative values pass through unchanged, and the writers below skip them. With a highest
    // value of 10, 10 stays 10, 11 becomes -1 and -1 stays -1.
    return value > highest ? SHORT{-1} : value;
}

// Null stands for each way of failing: no comment, no frame line, or a line without IQLine2. One
// test at the caller is enough, and a line that is not null proves that the comment is not null
// either.
ComPtr<IQLine2> frame_line_of(IProjComment* comment)
{
    ComPtr<IUnknown> line;
    if (!comment || FAILED(comment->get_FrameLine(line.put())) || !line) return {};
    return line.query<IQLine2>();
}

}  // namespace

// ---- nodes ----

HRESULT CProjView::GetDefaultNodeStyle(SHORT* pnShape, SHORT* pnAlign, SHORT* pnVert, SHORT* pnEvent, SHORT* pnFix)
{
    // The values below are fixed and do not depend on the selection or the document.
    if (!pnShape || !pnAlign || !pnVert || !pnEvent || !pnFix) return E_INVALIDARG;
    *pnShape = 0;
    *pnAlign = 1;
    *pnVert = *pnEvent = *pnFix = 0;
    return S_OK;
}

// -1 marks a property without a common value. It appears both for mixed nodes and for a selection
// without nodes, and the result tells the two apart: S_OK for the first, S_FALSE for the second.
HRESULT CProjView::GetSelectedNodeStyle(SHORT* pnShape, SHORT* pnAlign, SHORT* pnVert, SHORT* pnEvent, SHORT* pnFix,
                                        SHORT* pnDate, BSTR* pbstrFormat)
{
    if (!pnShape || !pnAlign || !pnVert || !pnEvent || !pnFix || !pnDate || !pbstrFormat) return E_INVALIDARG;
    *pnShape = *pnAlign = *pnVert = *pnEvent = *pnFix = *pnDate = -1;
    *pbstrFormat = nullptr;
    // Each property is judged on its own. Two nodes with shapes 2 and 3 and alignment 1 in common
    // answer -1 for the shape and 1 for the alignment.
    Agreed<SHORT> shape, align, vert, event, fix, date;
    platform::Bstr first_format;
    ForEachTakingPart(selection_, SelectionFamily::Nodes, [&](IUnknown* object, IProjObject*, SHORT) {
        auto node = ComPtr<IUnknown>(object).query<IProjNode>();
        // Leaves the visit of this object only; the walk continues with the next one.
        if (!node) return;
        SHORT s = 0, a = 0;
        LONG v = 0, e = 0, f = 0, d = 0;
        node->get_Style(&s);
        node->get_TextAlign(&a);
        node->get_IsVert(&v);
        node->get_IsEvent(&e);
        node->get_IsFix(&f);
        node->get_IsDate(&d);
        // Must run before date.see, which sets seen. Just the first node's format is fetched, and
        // differing formats of later nodes go unnoticed.
        if (!date.seen && d) node->get_DateFormat(first_format.put());
        shape.see(s);
        align.see(a);
        vert.see(static_cast<SHORT>(v));
        event.see(static_cast<SHORT>(e));
        fix.see(static_cast<SHORT>(f));
        date.see(static_cast<SHORT>(d));
    });
    // The six values are seen together in each visit, so testing one of them answers for the rest.
    if (!shape.seen) return S_FALSE;
    *pnShape = shape.or_else(-1);
    *pnAlign = align.or_else(-1);
    *pnVert = vert.or_else(-1);
    *pnEvent = event.or_else(-1);
    *pnFix = fix.or_else(-1);
    *pnDate = date.or_else(-1);
    // Agreement on a nonzero flag implies that the first node shows its date, so first_format was
    // asked for. The caller gets its own copy.
    if (date.known() && date.value) *pbstrFormat = first_format.copy();
    return S_OK;
}

HRESULT CProjView::ChangeSelectedNodeStyle(SHORT nShape, SHORT nAlign, SHORT nVert, SHORT nEvent, SHORT nFix,
                                           SHORT nDate, BSTR bstrFormat, LONG bUpdate)
{
    // An argument above its limit turns into -1 and leaves that property alone, while the others
    // are still applied. nVert 2, for instance, changes no orientation.
    nShape = within(nShape, 10);
    nAlign = within(nAlign, 8);
    nVert = within(nVert, 1);
    nEvent = within(nEvent, 1);
    nFix = within(nFix, 1);
    nDate = within(nDate, 1);
    const std::u16string_view format = platform::bstr_view(bstrFormat);
    SelectionChange change{SelectionFamily::Nodes, SelectionNotice::ByUpdate, bUpdate};
    change.write = [&](IUnknown* object, IProjObject*, SHORT) {
        auto node = ComPtr<IUnknown>(object).query<IProjNode>();
        if (!node) return false;
        // Set when a property is really written. Asking for the values that the nodes already have
        // leaves it false, and ChangeSelection then revokes the step.
        bool changed = false;
        SHORT style = 0, align = 0;
        node->get_Style(&style);
        node->get_TextAlign(&align);
        if (nShape >= 0 && nShape != style) node->put_Style(nShape), changed = true;
        if (nAlign >= 0 && nAlign != align) node->put_TextAlign(nAlign), changed = true;
        // One routine for the three flags, told apart by their member pointers. A negative wish, a
        // getter that fails or a value that already matches writes nothing.
        const auto flag = [&](SHORT wanted, HRESULT (STDMETHODCALLTYPE IProjNode::*get)(LONG*),
                              HRESULT (STDMETHODCALLTYPE IProjNode::*put)(LONG)) {
            LONG now = 0;
            if (wanted < 0 || FAILED(((*node).*get)(&now)) || now == wanted) return;
            ((*node).*put)(wanted);
            changed = true;
        };
        flag(nVert, &IProjNode::get_IsVert, &IProjNode::put_IsVert);
        flag(nEvent, &IProjNode::get_IsEvent, &IProjNode::put_IsEvent);
        flag(nFix, &IProjNode::get_IsFix, &IProjNode::put_IsFix);
        // Showing texts without a text given: only the nodes that show their date change (to an
        // empty text); the nodes that already show a text keep it.
        LONG shows_date = 1;
        // The preset 1 lets the other cases through the next test. With nDate 0 and no text, a
        // node that shows a text reads 0 here and is skipped. With nDate 0 and the text "Start",
        // each node is renamed.
        if (nDate == 0 && !bstrFormat) node->get_IsDate(&shows_date);
        if (nDate >= 0 && shows_date) {
            // A shown date is stored in the node's name as the prefix followed by the format.
            // There is no separate write for the date flag or the format.
            const std::u16string name = nDate == 1 ? std::u16string(strings::kDateNamePrefix) + std::u16string(format)
                                                   : std::u16string(format);
            node->put_Name(platform::Bstr(name));
            // Read again because the shape written above may have changed it. The text has the
            // last word: nShape 0 with the text "A" ends at style 1, and nShape 1 with an empty
            // text ends at 0. Styles 2 to 10 are kept.
            node->get_Style(&style);
            // A node that shows a text needs a text box; one without a text needs none.
            if (!name.empty() && style == 0)
                node->put_Style(1);
            else if (name.empty() && style == 1)
                node->put_Style(0);
            // Set without comparing names, so writing the same text again still makes an undo
            // step.
            changed = true;
        }
        return changed;
    };
    return ChangeSelection(document_.get(), selection_, change);
}

// ---- comments ----

HRESULT CProjView::GetDefaultCmtStyle(SHORT* pnLeft, SHORT* pnRight, SHORT* pnAlign, SHORT* pnTrans, LONG* pbColor,
                                      OLE_COLOR* pcrFill)
{
    // Fixed values again, and the null test comes first so that a refused call writes nothing at
    // all.
    if (!pnLeft || !pnRight || !pnAlign || !pnTrans || !pbColor || !pcrFill) return E_INVALIDARG;
    *pnLeft = *pnRight = *pnAlign = *pnTrans = 0;
    *pbColor = 1;
    *pcrFill = kShapeWhite;
    return S_OK;
}

// The four numbers use -1 for no common value. A colour has no such spare value, so pbColor
// carries that information and pcrFill stays white while it is 0.
HRESULT CProjView::GetSelectedCmtStyle(SHORT* pnLeft, SHORT* pnRight, SHORT* pnAlign, SHORT* pnTrans, LONG* pbColor,
                                       OLE_COLOR* pcrFill)
{
    if (!pnLeft || !pnRight || !pnAlign || !pnTrans || !pbColor || !pcrFill) return E_INVALIDARG;
    *pnLeft = *pnRight = *pnAlign = *pnTrans = -1;
    *pbColor = 0;
    *pcrFill = kShapeWhite;
    Agreed<SHORT> left, right, align, trans;
    Agreed<OLE_COLOR> back;
    ForEachTakingPart(selection_, SelectionFamily::Comments, [&](IUnknown* object, IProjObject*, SHORT) {
        auto comment = ComPtr<IUnknown>(object).query<IProjComment>();
        if (!comment) return;
        SHORT l = 0, r = 0, a = 0;
        LONG t = 0;
        OLE_COLOR b = 0;
        comment->get_LeftLimit(&l);
        comment->get_RightLimit(&r);
        comment->get_Align(&a);
        comment->get_IsTransparent(&t);
        comment->get_BackColor(&b);
        left.see(l);
        right.see(r);
        align.see(a);
        // Reduced to 0 or 1 so that two comments holding different nonzero values still agree.
        trans.see(t ? 1 : 0);
        back.see(b);
    });
    if (!left.seen) return S_FALSE;
    *pnLeft = left.or_else(-1);
    *pnRight = right.or_else(-1);
    *pnAlign = align.or_else(-1);
    *pnTrans = trans.or_else(-1);
    if (back.known()) *pbColor = 1, *pcrFill = back.value;
    return S_OK;
}

HRESULT CProjView::ChangeSelectedCmtStyle(SHORT nLeft, SHORT nRight, SHORT nAlign, SHORT nTrans, LONG bColor,
                                          OLE_COLOR crFill, LONG bUpdate)
{
    nLeft = within(nLeft, 3);
    nRight = within(nRight, 3);
    // The limit is 514 in decimal. Only the upper end is checked: 0x203 becomes -1, and any value
    // from 0 to 0x202 is passed on.
    nAlign = within(nAlign, 0x202);
    // Closed at both ends, unlike within: 2 and -5 both become -1 and leave the transparency
    // alone.
    if (nTrans < -1 || nTrans > 1) nTrans = -1;
    SelectionChange change{SelectionFamily::Comments, SelectionNotice::ByUpdate, bUpdate};
    change.write = [&](IUnknown* object, IProjObject*, SHORT) {
        auto comment = ComPtr<IUnknown>(object).query<IProjComment>();
        if (!comment) return false;
        bool changed = false;
        SHORT value = 0;
        // The variable is shared by the three tests, and the SUCCEEDED check keeps a value left by
        // the previous getter from being compared. A property that cannot be read is not written.
        if (nLeft >= 0 && SUCCEEDED(comment->get_LeftLimit(&value)) && value != nLeft)
            comment->put_LeftLimit(nLeft), changed = true;
        if (nRight >= 0 && SUCCEEDED(comment->get_RightLimit(&value)) && value != nRight)
            comment->put_RightLimit(nRight), changed = true;
        if (nAlign >= 0 && SUCCEEDED(comment->get_Align(&value)) && value != nAlign)
            comment->put_Align(nAlign), changed = true;
        LONG transparent = 0;
        if (nTrans >= 0 && SUCCEEDED(comment->get_IsTransparent(&transparent)) && transparent != nTrans)
            comment->put_IsTransparent(nTrans), changed = true;
        // bColor switches the colour write on, as crFill cannot express "keep". The old colour is
        // not compared, so this counts as a change for each comment.
        if (bColor) comment->put_BackColor(crFill), changed = true;
        return changed;
    };
    return ChangeSelection(document_.get(), selection_, change);
}

HRESULT CProjView::GetDefaultCmtFrame(SHORT* pnWidth, SHORT* pnStyle, LONG* pbcrFrame, OLE_COLOR* pcrFrame)
{
    if (!pnWidth || !pnStyle || !pbcrFrame || !pcrFrame) return E_INVALIDARG;
    *pnWidth = 3;
    *pnStyle = 0;
    *pbcrFrame = 1;
    *pcrFrame = 0;
    return S_OK;
}

HRESULT CProjView::GetSelectedCmtFrame(SHORT* pnWidth, SHORT* pStyle, LONG* pbcrFrame, OLE_COLOR* pcrFrame)
{
    if (!pnWidth || !pStyle || !pbcrFrame || !pcrFrame) return E_INVALIDARG;
    *pnWidth = *pStyle = -1;
    *pbcrFrame = 0;
    *pcrFrame = kShapeWhite;
    Agreed<SHORT> width, style;
    Agreed<LONG> framed;
    Agreed<OLE_COLOR> colour;
    // Answers 5 if each line has style 5 or if some frames are shown and others not. Two shown
    // frames of styles 2 and 3 answer -1; styles 2 and 2 with one of them hidden answer 5. The
    // initial true is harmless with no comments, because S_FALSE is returned before it is used.
    bool all_hidden_style = true;
    ForEachTakingPart(selection_, SelectionFamily::Comments, [&](IUnknown* object, IProjObject*, SHORT) {
        auto comment = ComPtr<IUnknown>(object).query<IProjComment>();
        auto line = ComPtr<IUnknown>(object).query<IQLine2>();
        // A comment without a line is left out of the comparison altogether and does not make the
        // selection mixed.
        if (!comment || !line) return;
        SHORT s = 0, w = 0;
        OLE_COLOR c = 0;
        LONG shown = 0;
        line->GetProperty(&s, &w, &c);
        comment->get_IsFrame(&shown);
        width.see(w);
        style.see(s);
        colour.see(c);
        // Normalised for the same reason as the transparency, since framed.mixed decides the style
        // that is answered.
        framed.see(shown ? 1 : 0);
        if (s != 5) all_hidden_style = false;
    });
    if (!width.seen) return S_FALSE;
    *pnWidth = width.or_else(-1);
    // Style 5 is the hidden frame: comments that disagree on showing theirs answer it too.
    *pStyle = (all_hidden_style || framed.mixed) ? SHORT{5} : style.or_else(-1);
    if (colour.known()) *pbcrFrame = 1, *pcrFrame = colour.value;
    return S_OK;
}

HRESULT CProjView::ChangeSelectedCmtFrame(SHORT nWidth, SHORT nStyle, LONG bcrFrame, OLE_COLOR crFrame, LONG bUpdate)
{
    // The width gets no upper limit; a negative one is skipped below.
    nStyle = within(nStyle, 5);
    SelectionChange change{SelectionFamily::Comments, SelectionNotice::ByUpdate, bUpdate};
    change.write = [&](IUnknown* object, IProjObject*, SHORT) {
        auto comment = ComPtr<IUnknown>(object).query<IProjComment>();
        auto line = frame_line_of(comment.get());
        if (!line) return false;
        LONG shown = 0;
        SHORT style = 0, width = 0;
        OLE_COLOR colour = 0;
        comment->get_IsFrame(&shown);
        line->GetProperty(&style, &width, &colour);
        // line_changed means that the line still needs UpdateCache, changed that the step is worth
        // keeping. Width and style set the former, so one refresh at the end serves both.
        bool changed = false, line_changed = false;
        if (nWidth >= 0 && nWidth != width) line->put_Width(nWidth), line_changed = true;
        if (nStyle >= 0) {
            if (shown) {
                // Hiding writes both the line's style 5 and the comment's frame flag. It sets
                // changed directly, so on its own it does not call UpdateCache.
                if (nStyle == 5) {
                    line->put_Style(5);
                    comment->put_IsFrame(0);
                    changed = true;
                } else if (nStyle != style) {
                    line->put_Style(nStyle);
                    line_changed = true;
                }
            } else if (nStyle != 5 && nStyle != style) {
                // Showing the frame and setting its style belong together: the flag turns it on,
                // and the style replaces the hidden one.
                comment->put_IsFrame(1);
                line->put_Style(nStyle);
                line_changed = true;
            }
        }
        // bcrFrame switches the colour on, and an equal colour is not written. The refresh here
        // also covers a pending width or style, hence the else: width 3 to 5 together with a new
        // colour calls UpdateCache once, after the last write.
        if (bcrFrame && crFrame != colour) {
            line->put_Color(crFrame);
            line->UpdateCache();
            changed = true;
        } else if (line_changed) {
            line->UpdateCache();
            changed = true;
        }
        return changed;
    };
    return ChangeSelection(document_.get(), selection_, change);
}

}  // namespace arrowpane
