// The look of the selected activities: line shape and line, bar fill and colours, bar ends and
// height, shadow, style flags and required days, and the layer defaults the empty selection
// changes in their place. An activity's bar and line attribute is changed on a copy that then
// replaces it, so that activities sharing their layer's attribute never change each other.
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>

#include <arrowpane/iactcolor.h>
#include <penline/iqline2.h>
#include <penline/iqrect2.h>
#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>

#include "proj_view.h"
#include "selection_objects.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// The back colour GetDefaultBarAttr answers when the current layer or its attribute cannot be had.
constexpr OLE_COLOR kWhite = 0xFFFFFF;

// Null when the object does not answer IProjAct. Callers either test the result or hand its raw
// pointer on to attribute_box, which accepts null.
ComPtr<IProjAct> act_of(IUnknown* object)
{
    return ComPtr<IUnknown>(object).query<IProjAct>();
}

// A null input gives a null box, and so does an object that is not an IQRect2, so callers need one
// test for both cases.
ComPtr<IQRect2> box_of(IUnknown* holder_box)
{
    return holder_box ? ComPtr<IUnknown>(holder_box).query<IQRect2>() : nullptr;
}

// Attribute 0 of an activity or a layer as a box.
template <typename Holder> ComPtr<IQRect2> attribute_box(Holder* holder)
{
    // The box returned is the holder's own attribute as the holder hands it out, not a copy. The
    // selection writers therefore pass it through box_copy before changing it, while the
    // layer-default paths write to it directly because the layer's attribute is what they mean to
    // change.
    ComPtr<IUnknown> box;
    if (!holder || FAILED(holder->get_DrawAttribute(0, box.put()))) return {};
    return box_of(box.get());
}

// Null in, null out. This lets the writers chain act_of, attribute_box and box_copy and test only
// the final copy: a non-null copy proves that the activity and its attribute were there too, so
// the later put_DrawAttribute needs no check of its own.
ComPtr<IQRect2> box_copy(IQRect2* box)
{
    ComPtr<IUnknown> copy;
    if (!box || FAILED(box->Clone(copy.put()))) return {};
    return box_of(copy.get());
}

// The bar fill of the interface (0 to 3) as the box's fill pattern, and back.
SHORT fill_pattern_of(SHORT fill)
{
    // The index must already be within 0 to 3, as nothing is checked here. Both callers test the
    // fill first. Fill 2 becomes pattern 3 and fill 3 becomes pattern 5.
    static constexpr SHORT patterns[] = {0, 1, 3, 5};
    return patterns[fill];
}
// Reverses fill_pattern_of: pattern 3 gives fill 2, pattern 5 gives fill 3, and 0 and 1 stand for
// themselves. Other patterns pass through unchanged.
SHORT fill_of_pattern(SHORT pattern)
{
    return pattern == 3 ? 2 : pattern == 5 ? 3 : pattern;
}

// Nothing selected: the current layer's defaults change instead, as a step of their own that
// always tells the views. Answers S_FALSE, as no selected object changed.
HRESULT change_layer_default(IUnknown* document, IProjLayer* layer, const std::function<void(IProjLayer*)>& write)
{
    // Leaves before the semaphore is raised, so a missing layer opens no step and notifies nobody.
    // It also means the write callback can use its layer without a null test.
    if (!layer) return S_FALSE;
    auto engine = SelectionEngine(document);
    // The semaphore goes up before the write and down again just before the commit, with the
    // notification in between. The two calls must stay paired. Without an engine the write and the
    // notification still take place, only outside a step.
    if (engine) engine->SetSemapho(1);
    write(layer);
    if (auto plan = ComPtr<IUnknown>(document).query<IPlanwork>()) plan->RequestNotify(nullptr, 1);
    if (engine) engine->SetSemapho(0), engine->Commit();
    return S_FALSE;
}

}  // namespace

// ---- lines ----

HRESULT CProjView::GetDefaultNetAttr(SHORT* pnShape, SHORT* pnStyle, SHORT* pnWidth, OLE_COLOR* pcrLine)
{
    if (!pnShape || !pnStyle || !pnWidth || !pcrLine) return E_INVALIDARG;
    *pnShape = line_shape_;
    *pnStyle = line_style_;
    *pnWidth = 1;
    *pcrLine = 0;
    // The values set so far are the fallback: the view's own shape and style, width 1 and colour
    // 0. A layer attribute overrides style, width and colour, but the shape is the view's in
    // either case, since the box is not asked for one.
    auto layer = CurrentLayer();
    if (auto box = attribute_box(layer.get())) {
        box->get_LineStyle(pnStyle);
        box->get_LineWidth(pnWidth);
        box->get_LineColor(pcrLine);
    }
    return S_OK;
}

// Collects what the taking-part activities agree on. A shape, style or width they differ in is
// answered as -1 and a differing colour as 0. S_FALSE means no activity was met. The enable flag
// only says that at least one line could be read, so it is set even when the lines differ.
HRESULT CProjView::GetSelectedNetAttr(SHORT* pnShape, SHORT* pnStyle, SHORT* pnWidth, OLE_COLOR* pcrLine,
                                      LONG* pbEnable)
{
    if (!pnShape || !pnStyle || !pnWidth || !pcrLine || !pbEnable) return E_INVALIDARG;
    *pnShape = *pnStyle = *pnWidth = -1;
    *pcrLine = 0;
    *pbEnable = 0;
    // Shapes 3 and 4 draw alike: they count as one, and the first activity's is answered.
    Agreed<SHORT> shape_kind, style, width;
    Agreed<OLE_COLOR> colour;
    SHORT first_shape = -1;
    ForEachTakingPart(selection_, SelectionFamily::Acts, [&](IUnknown* object, IProjObject*, SHORT) {
        auto act = act_of(object);
        if (!act) return;
        SHORT shape = -1;
        act->get_Shape(&shape);
        // Must run before see(), which marks the value as seen. Shapes 4 then 3 are both compared
        // as 3, so they agree, and the answer is 4, the first activity's real shape.
        if (!shape_kind.seen) first_shape = shape;
        shape_kind.see(shape == 4 ? 3 : shape);
        ComPtr<IUnknown> line_unk;
        auto box = attribute_box(act.get());
        // An activity without a readable line has already counted for the shape. It adds nothing
        // to style, width or colour and does not set the enable flag.
        if (!box || FAILED(box->get_Line(line_unk.put())) || !line_unk) return;
        auto line = line_unk.query<IQLine2>();
        if (!line) return;
        SHORT s = 0, w = 0;
        OLE_COLOR c = 0;
        line->GetProperty(&s, &w, &c);
        style.see(s);
        width.see(w);
        colour.see(c);
        *pbEnable = 1;
    });
    if (!shape_kind.seen) return S_FALSE;
    if (shape_kind.known()) *pnShape = first_shape;
    *pnStyle = style.or_else(-1);
    *pnWidth = width.or_else(-1);
    *pcrLine = colour.or_else(0);
    return S_OK;
}

// Negative shape, style and width mean leave as is, and the colour is written only when bColor is
// set. With an empty selection the layer's attribute is changed instead, and there the shape and
// style are not used.
HRESULT CProjView::ChangeSelectedNetAttr(SHORT nShape, SHORT nStyle, SHORT nWidth, LONG bColor, OLE_COLOR crLine,
                                         LONG bUpdate)
{
    auto layer = CurrentLayer();
    if (selection_.empty()) {
        // Only one of width and colour: the width when there is one.
        auto box = attribute_box(layer.get());
        // Tested before change_layer_default because the callback writes to this box rather than
        // to the layer it is given. Without a box no step is opened and no view is told.
        if (!box) return S_FALSE;
        return change_layer_default(document_.get(), layer.get(), [&](IProjLayer*) {
            // With width 2 and a colour both given, only the width is written. The colour gets its
            // turn when the width is below 1.
            if (nWidth >= 1)
                box->put_LineWidth(nWidth);
            else if (bColor)
                box->put_LineColor(crLine);
            box->UpdateCache();
        });
    }
    // Fetched once before the walk, to compare each changed copy with. It may be null, in which
    // case the comparison is skipped.
    auto layer_box = attribute_box(layer.get());
    SelectionChange change{SelectionFamily::Acts, SelectionNotice::ByUpdate, bUpdate};
    change.write = [&](IUnknown* object, IProjObject*, SHORT) {
        auto act = act_of(object);
        if (!act) return false;
        bool changed = false;
        if (nShape >= 0) {
            act->put_Shape(nShape);
            changed = true;
        }
        // A call for the shape alone ends here, so the activity's attribute is neither copied nor
        // replaced. With shape 2, style and width -1 and no colour, only put_Shape runs.
        if (nStyle == -1 && nWidth == -1 && !bColor) return changed;
        auto copy = box_copy(attribute_box(act.get()).get());
        if (!copy) return changed;
        if (nStyle >= 0) copy->put_LineStyle(nStyle), changed = true;
        if (nWidth > 0) copy->put_LineWidth(nWidth), changed = true;
        if (bColor) copy->put_LineColor(crLine), changed = true;
        VARIANT_BOOL same = VARIANT_FALSE;
        // The comparison has to follow all the writes, since it judges the finished look. A
        // comparison that fails counts as different.
        if (layer_box && SUCCEEDED(copy->IsSame(layer_box.get(), &same)) && same == VARIANT_TRUE) copy->UpdateCache();
        act->put_DrawAttribute(0, copy.get());
        return changed;
    };
    return ChangeSelection(document_.get(), selection_, change);
}

// Gives every activity the same colour for line and fill. Both are written because SelectColor may
// have taken its starting colour from either, depending on the layer's activity style.
HRESULT CProjView::ChangeSelectedActColor(OLE_COLOR crLine, LONG bUpdate)
{
    SelectionChange change{SelectionFamily::Acts, SelectionNotice::ByUpdate, bUpdate};
    change.write = [&](IUnknown* object, IProjObject*, SHORT) {
        auto act = act_of(object);
        auto copy = box_copy(attribute_box(act.get()).get());
        // Covers a missing activity as well as a missing attribute, so act can be used below
        // without a test.
        if (!copy) return false;
        copy->put_LineColor(crLine);
        copy->put_ForeColor(crLine);
        act->put_DrawAttribute(0, copy.get());
        return true;
    };
    return ChangeSelection(document_.get(), selection_, change);
}

// Replaces the whole attribute with the view's bar attribute, not single values of it. Every
// activity reached counts as changed, with no comparison against its old look, and the notice is
// fixed at Always because the method has no update argument.
HRESULT CProjView::ChangeSelectedActivityStyle()
{
    SelectionChange change{SelectionFamily::Acts, SelectionNotice::Always};
    change.write = [this](IUnknown* object, IProjObject*, SHORT) {
        auto act = act_of(object);
        if (!act) return false;
        // The activity keeps a copy of the view's bar attribute.
        act->put_DrawAttribute(0, bar_draw_attr_.get());
        return true;
    };
    return ChangeSelection(document_.get(), selection_, change);
}

// Reads the selection's present colour, offers it in the chooser and passes the choice to
// ChangeSelectedActColor. S_FALSE means there was no colour to start from and no chooser was
// opened. After a cancel the enable flag is still set and the result is S_OK.
HRESULT CProjView::SelectColor(OLE_COLOR* pcrLine, LONG* pbEnable)
{
    if (!pcrLine || !pbEnable) return E_INVALIDARG;
    *pcrLine = 0;
    *pbEnable = 0;
    SHORT act_style = 0;
    if (auto layer = CurrentLayer()) layer->get_ActivityStyle(&act_style);
    // Styles 1 and 3 are folded onto 0 and 2, so only two cases remain: 0 reads the line colour
    // and anything else the bar colour. With no layer the style stays 0, the line case.
    if (act_style == 1) act_style = 0;
    if (act_style == 3) act_style = 2;
    OLE_COLOR colour = 0;
    LONG enabled = 0;
    if (act_style != 0) {
        SHORT fill = 0, pattern = 0;
        // The two readers set enabled by different rules. Bars need one common fore colour, so a
        // red and a blue bar open no chooser. Lines only need one readable line, so a red and a
        // blue line open it with colour 0.
        GetSelectedBarAttr(&fill, &pattern, &colour, &enabled, nullptr, nullptr);
    } else {
        SHORT shape = 0, style = 0, width = 0;
        GetSelectedNetAttr(&shape, &style, &width, &colour, &enabled);
    }
    if (!enabled) return S_FALSE;
    ComPtr<IActColor> chooser;
    if (FAILED(CoCreateInstance(CLSID_ActColor, nullptr, CLSCTX_INPROC_SERVER, IID_IActColor, chooser.put_void())) ||
        !chooser)
        return E_FAIL;
    chooser->put_SelectedColor(colour);
    const HRESULT shown = chooser->ShowProperty(control_window());
    // Only S_OK applies the choice. Another success code, such as a cancel, leaves the activities
    // as they are.
    if (shown == S_OK) {
        OLE_COLOR chosen = colour;
        chooser->get_SelectedColor(&chosen);
        ChangeSelectedActColor(chosen, TRUE);
    }
    *pbEnable = 1;
    // A chooser that could not be shown is a failure; a cancel changed nothing and is none.
    return FAILED(shown) ? shown : S_OK;
}

// ---- bars ----

HRESULT CProjView::GetDefaultBarAttr(SHORT* pnFill, SHORT* pnPattern, OLE_COLOR* pcrLine, OLE_COLOR* pcrBack)
{
    if (!pnFill || !pnPattern || !pcrLine || !pcrBack) return E_INVALIDARG;
    *pnFill = 0;
    *pnPattern = -1;
    *pcrLine = 0;
    *pcrBack = kWhite;
    auto layer = CurrentLayer();
    // Without a layer attribute the answer stays at fill 0, pattern -1 and colour 0 on white,
    // still with S_OK.
    if (auto box = attribute_box(layer.get())) {
        // Read into a local first, because the box speaks in patterns and the caller expects the
        // interface's fill numbers.
        SHORT pattern = 0;
        box->get_FillPattern(&pattern);
        *pnFill = fill_of_pattern(pattern);
        box->get_PatternExt(pnPattern);
        box->get_ForeColor(pcrLine);
        box->get_BackColor(pcrBack);
    }
    return S_OK;
}

// Answers the values the selected bars share. A fill or pattern they differ in is -1, and each
// colour has its own flag telling whether it is common to them. For two bars with the same fore
// colour but different back colours, pbEnable is 1 and pbBack is 0. S_FALSE means no bar could be
// read.
HRESULT CProjView::GetSelectedBarAttr(SHORT* pnFill, SHORT* pnPattern, OLE_COLOR* pcrLine, LONG* pbEnable,
                                      OLE_COLOR* pcrBack, LONG* pbBack)
{
    // The back colour outputs may be left out.
    if (!pnFill || !pnPattern || !pcrLine || !pbEnable) return E_INVALIDARG;
    *pnFill = *pnPattern = -1;
    *pcrLine = 0;
    *pbEnable = 0;
    if (pcrBack) *pcrBack = 0;
    if (pbBack) *pbBack = 0;
    Agreed<SHORT> fill, pattern;
    Agreed<OLE_COLOR> fore, back;
    ForEachTakingPart(selection_, SelectionFamily::Acts, [&](IUnknown* object, IProjObject*, SHORT) {
        auto box = attribute_box(act_of(object).get());
        if (!box) return;
        SHORT p = 0, ext = 0;
        OLE_COLOR f = 0, b = 0;
        box->get_FillPattern(&p);
        box->get_PatternExt(&ext);
        box->get_ForeColor(&f);
        box->get_BackColor(&b);
        fill.see(fill_of_pattern(p));
        pattern.see(ext);
        fore.see(f);
        back.see(b);
    });
    // The fill stands for all four values here, as the walk sees them together or not at all.
    if (!fill.seen) return S_FALSE;
    *pnFill = fill.or_else(-1);
    *pnPattern = pattern.or_else(-1);
    if (fore.known()) *pcrLine = fore.value, *pbEnable = 1;
    if (back.known()) {
        if (pcrBack) *pcrBack = back.value;
        if (pbBack) *pbBack = 1;
    }
    return S_OK;
}

// Fill -1 and unset colour flags mean leave as is. An empty selection changes the layer defaults:
// the fill goes through the layer's box, the colours through the layer's own BarFore and BarBack.
HRESULT CProjView::ChangeSelectedBarAttr(SHORT nFill, SHORT nPattern, LONG bColor, OLE_COLOR crLine, LONG bBkColor,
                                         OLE_COLOR crBack, LONG bUpdate)
{
    auto layer = CurrentLayer();
    if (selection_.empty()) {
        return change_layer_default(document_.get(), layer.get(), [&](IProjLayer* target) {
            if (nFill != -1) {
                if (auto box = attribute_box(target)) {
                    if (nFill >= 0 && nFill <= 3) box->put_FillPattern(fill_pattern_of(nFill));
                    box->put_PatternExt(nPattern);
                    // Comes after both writes, so that the cache is brought up to date with the
                    // new fill and pattern together.
                    box->UpdateCache();
                }
            }
            if (bColor) target->put_BarFore(crLine);
            if (bBkColor) target->put_BarBack(crBack);
        });
    }
    auto layer_box = attribute_box(layer.get());
    SelectionChange change{SelectionFamily::Acts, SelectionNotice::ByUpdate, bUpdate};
    change.write = [&](IUnknown* object, IProjObject*, SHORT) {
        // A pattern alone is not a change: it is only taken along with a fill. Leaving here also
        // avoids replacing the attribute with an identical copy.
        if (nFill == -1 && !bColor && !bBkColor) return false;
        auto act = act_of(object);
        auto copy = box_copy(attribute_box(act.get()).get());
        if (!copy) return false;
        bool changed = false;
        if (nFill >= 0) {
            changed = true;  // a fill beyond the four known ones writes nothing but still counts
            if (nFill <= 3) copy->put_FillPattern(fill_pattern_of(nFill));
            // The pattern extension is written for fills 1 and 2 only. Fill 2 with pattern 4
            // writes fill pattern 3 and extension 4, while fill 3 with pattern 4 writes fill
            // pattern 5 and keeps the old extension.
            if ((nFill == 1 || nFill == 2) && nPattern >= 0) copy->put_PatternExt(nPattern);
        }
        // Line and fore colour are set together, so a recoloured bar gets an outline in the colour
        // of its fill.
        if (bColor) copy->put_LineColor(crLine), copy->put_ForeColor(crLine), changed = true;
        if (bBkColor) copy->put_BackColor(crBack), changed = true;
        VARIANT_BOOL same = VARIANT_FALSE;
        if (layer_box && SUCCEEDED(copy->IsSame(layer_box.get(), &same)) && same == VARIANT_TRUE) copy->UpdateCache();
        act->put_DrawAttribute(0, copy.get());
        return changed;
    };
    return ChangeSelection(document_.get(), selection_, change);
}

// The ends and the height come from the layer itself, not from its draw attribute. Without a layer
// all three stay -1, and the result is still S_OK.
HRESULT CProjView::GetDefaultBarStyle(SHORT* pnLeft, SHORT* pnRight, SHORT* pnHeight)
{
    if (!pnLeft || !pnRight || !pnHeight) return E_INVALIDARG;
    *pnLeft = *pnRight = *pnHeight = -1;
    if (auto layer = CurrentLayer()) {
        layer->get_BarLeft(pnLeft);
        layer->get_BarRight(pnRight);
        layer->get_BarHeight1(pnHeight);
    }
    return S_OK;
}

// A value the activities differ in is -1. The enable flag is set as soon as one activity was read,
// even if all three values differ; with none the answer is S_FALSE.
HRESULT CProjView::GetSelectedBarStyle(SHORT* pnLeft, SHORT* pnRight, SHORT* pnHeight, LONG* pbEnable)
{
    if (!pnLeft || !pnRight || !pnHeight || !pbEnable) return E_INVALIDARG;
    *pnLeft = *pnRight = *pnHeight = -1;
    *pbEnable = 0;
    Agreed<SHORT> left, right, height;
    ForEachTakingPart(selection_, SelectionFamily::Acts, [&](IUnknown* object, IProjObject*, SHORT) {
        auto act = act_of(object);
        if (!act) return;
        SHORT l = 0, r = 0, h = 0;
        act->get_BarLeft(&l);
        act->get_BarRight(&r);
        act->get_BarHeight1(&h);
        left.see(l);
        right.see(r);
        height.see(h);
    });
    if (!left.seen) return S_FALSE;
    *pnLeft = left.or_else(-1);
    *pnRight = right.or_else(-1);
    *pnHeight = height.or_else(-1);
    *pbEnable = 1;
    return S_OK;
}

// Ends and height belong to the activity itself, so they are written directly and no attribute is
// copied. Ends from 0 to 4 and heights from 1 to 100 are written; anything else leaves that value
// alone. A height of 150 becomes -1 and then fails the test for being above 0, as does a height of
// 0.
HRESULT CProjView::ChangeSelectedBarStyle(SHORT nLeft, SHORT nRight, SHORT nHeight, LONG bUpdate)
{
    // Ends beyond the five shapes and heights beyond 100 are not values: they change nothing.
    if (nLeft > 4) nLeft = -1;
    if (nRight > 4) nRight = -1;
    if (nHeight > 100) nHeight = -1;
    if (selection_.empty()) {
        return change_layer_default(document_.get(), CurrentLayer().get(), [&](IProjLayer* layer) {
            if (nHeight > 0) layer->put_BarHeight1(nHeight);
            if (nLeft >= 0) layer->put_BarLeft(nLeft);
            if (nRight >= 0) layer->put_BarRight(nRight);
        });
    }
    SelectionChange change{SelectionFamily::Acts, SelectionNotice::ByUpdate, bUpdate};
    change.write = [&](IUnknown* object, IProjObject*, SHORT) {
        auto act = act_of(object);
        if (!act) return false;
        bool changed = false;
        SHORT value = 0;
        // Only a real difference is written and counted, so setting end 2 on a bar that already
        // has end 2 reports no change. If the present value cannot be read, that value is not
        // written. The shared local is read afresh in each of the three tests.
        if (nLeft >= 0 && SUCCEEDED(act->get_BarLeft(&value)) && value != nLeft)
            act->put_BarLeft(nLeft), changed = true;
        if (nRight >= 0 && SUCCEEDED(act->get_BarRight(&value)) && value != nRight)
            act->put_BarRight(nRight), changed = true;
        if (nHeight > 0 && SUCCEEDED(act->get_BarHeight1(&value)) && value != nHeight)
            act->put_BarHeight1(nHeight), changed = true;
        return changed;
    };
    return ChangeSelection(document_.get(), selection_, change);
}

// ---- shadows ----

HRESULT CProjView::GetDefaultBarShadow(SHORT* pnShadow, SHORT* pnOffX, SHORT* pnOffY, OLE_COLOR* pclrShadow)
{
    // The defaults are fixed and do not depend on the layer: no shadow, no offsets and the
    // system's button face colour. Each output may be left out.
    if (pnShadow) *pnShadow = 0;
    if (pnOffX) *pnOffX = 0;
    if (pnOffY) *pnOffY = 0;
    if (pclrShadow) *pclrShadow = GetSysColor(COLOR_BTNFACE);
    return S_OK;
}

// The shadow state is 1, 0 or -1 for differing bars. Each detail has a flag of its own, so bars
// with equal offsets but different shadow colours still answer both offsets, with pbCol at 0.
HRESULT CProjView::GetSelectedBarShadow(SHORT* pnShadow, LONG* pbOffX, SHORT* pnOffX, LONG* pbOffY, SHORT* pnOffY,
                                        LONG* pbCol, OLE_COLOR* pclrShadow)
{
    if (!pnShadow || !pbOffX || !pnOffX || !pbOffY || !pnOffY || !pbCol || !pclrShadow) return E_INVALIDARG;
    *pnShadow = -1;
    *pbOffX = *pbOffY = *pbCol = 0;
    *pnOffX = *pnOffY = 0;
    *pclrShadow = GetSysColor(COLOR_BTNFACE);
    Agreed<bool> shadowed;
    Agreed<SHORT> off_x, off_y;
    Agreed<OLE_COLOR> colour;
    ForEachTakingPart(selection_, SelectionFamily::Acts, [&](IUnknown* object, IProjObject*, SHORT) {
        auto box = attribute_box(act_of(object).get());
        if (!box) return;
        VARIANT_BOOL flag = VARIANT_FALSE;
        SHORT x = 0, y = 0;
        OLE_COLOR c = 0;
        box->get_IsShadow(&flag);
        box->get_ShadowOffsetX(&x);
        box->get_ShadowOffsetY(&y);
        box->get_ShadowColor(&c);
        // Taken before see(), after which the first bar could no longer be told from later ones.
        const bool first = !shadowed.seen;
        shadowed.see(flag == VARIANT_TRUE);
        off_x.see(x);
        off_y.see(y);
        colour.see(c);
        // Without a shadow (on the first bar, or a bar unlike the first) the details are unknown.
        if ((first && flag != VARIANT_TRUE) || shadowed.mixed) off_x.mixed = off_y.mixed = colour.mixed = true;
    });
    if (!shadowed.seen) return S_FALSE;
    *pnShadow = shadowed.known() ? (shadowed.value ? 1 : 0) : -1;
    // The value is written only with its flag, so an unflagged offset stays 0 and an unflagged
    // colour stays the button face.
    if (off_x.known()) *pbOffX = 1, *pnOffX = off_x.value;
    if (off_y.known()) *pbOffY = 1, *pnOffY = off_y.value;
    if (colour.known()) *pbCol = 1, *pclrShadow = colour.value;
    return S_OK;
}

// A negative nShadow leaves the shadow state, 1 turns it on and any other value turns it off.
// Offsets and colour are written only under their flags. There is no layer default to change here:
// an empty selection goes to ChangeSelection with empty_is_refused turned off.
HRESULT CProjView::ChangeSelectedBarShadow(SHORT nShadow, LONG bOffX, SHORT nOffX, LONG bOffY, SHORT nOffY, LONG bCol,
                                           OLE_COLOR clrShadow, LONG bUpdate)
{
    SelectionChange change{SelectionFamily::Acts, SelectionNotice::ByUpdate, bUpdate};
    change.empty_is_refused = false;
    change.write = [&](IUnknown* object, IProjObject*, SHORT) {
        auto act = act_of(object);
        auto copy = box_copy(attribute_box(act.get()).get());
        if (!copy) return false;
        bool wrote = false;
        if (nShadow >= 0) copy->put_IsShadow(nShadow == 1 ? VARIANT_TRUE : VARIANT_FALSE), wrote = true;
        if (bOffX) copy->put_ShadowOffsetX(nOffX), wrote = true;
        if (bOffY) copy->put_ShadowOffsetY(nOffY), wrote = true;
        if (bCol) copy->put_ShadowColor(clrShadow), wrote = true;
        // With nothing to write, the copy is dropped and the activity keeps the attribute it has.
        if (wrote) act->put_DrawAttribute(0, copy.get());
        return wrote;
    };
    return ChangeSelection(document_.get(), selection_, change);
}

// ---- style flags and required days ----

HRESULT CProjView::GetSelectedActStyle(SHORT* pnVert, SHORT* pnFix, SHORT* pnHoliday, SHORT* pnSync)
{
    // Each flag is answered on its own, with -1 where the activities differ. One differing flag
    // does not hide the other three.
    if (!pnVert || !pnFix || !pnHoliday || !pnSync) return E_INVALIDARG;
    *pnVert = *pnFix = *pnHoliday = *pnSync = -1;
    Agreed<SHORT> vert, fix, holiday, sync;
    ForEachTakingPart(selection_, SelectionFamily::Acts, [&](IUnknown* object, IProjObject*, SHORT) {
        auto act = act_of(object);
        if (!act) return;
        LONG v = 0, f = 0, h = 0, s = 0;
        act->get_IsVert(&v);
        act->get_IsFix(&f);
        act->get_IsAccrossHoliday(&h);
        act->get_IsWorkDays(&s);
        vert.see(static_cast<SHORT>(v));
        fix.see(static_cast<SHORT>(f));
        holiday.see(static_cast<SHORT>(h));
        sync.see(static_cast<SHORT>(s));
    });
    if (!vert.seen) return S_FALSE;
    *pnVert = vert.or_else(-1);
    *pnFix = fix.or_else(-1);
    *pnHoliday = holiday.or_else(-1);
    *pnSync = sync.or_else(-1);
    return S_OK;
}

// A negative value leaves a flag alone. The -1 that GetSelectedActStyle answers for differing
// activities can thus be passed straight back without making them alike.
HRESULT CProjView::ChangeSelectedActStyle(SHORT nVert, SHORT nFix, SHORT nHoliday, SHORT nSync, LONG bUpdate)
{
    SelectionChange change{SelectionFamily::Acts, SelectionNotice::ByUpdate, bUpdate};
    change.empty_is_refused = false;
    change.write = [&](IUnknown* object, IProjObject*, SHORT) {
        auto act = act_of(object);
        if (!act) return false;
        bool wrote = false;
        // Written without comparing with the present value, unlike the bar ends, so setting a flag
        // to what it already is still counts as a change.
        if (nVert >= 0) act->put_IsVert(nVert), wrote = true;
        if (nFix >= 0) act->put_IsFix(nFix), wrote = true;
        if (nHoliday >= 0) act->put_IsAccrossHoliday(nHoliday), wrote = true;
        if (nSync >= 0) act->put_IsWorkDays(nSync), wrote = true;
        return wrote;
    };
    return ChangeSelection(document_.get(), selection_, change);
}

// Activities needing 5 and 5 days answer 5 with S_OK; 5 and 7 answer S_FALSE with the unknown
// value left in place, as does a selection in which no activity takes part.
HRESULT CProjView::GetSelectedActNeed(LONG* pnNeed)
{
    if (!pnNeed) return E_INVALIDARG;
    constexpr LONG kUnknownNeed = -99999;
    *pnNeed = kUnknownNeed;
    Agreed<LONG> need;
    ForEachTakingPart(selection_, SelectionFamily::Acts, [&](IUnknown* object, IProjObject*, SHORT) {
        LONG work = 0;
        if (auto act = act_of(object)) act->get_Work(&work);
        need.see(work);
    });
    if (!need.known()) return S_FALSE;
    *pnNeed = need.value;
    return S_OK;
}

HRESULT CProjView::ChangeSelectedActNeed(LONG nNeed, LONG bUpdate)
{
    SelectionChange change{SelectionFamily::Acts, SelectionNotice::ByUpdate, bUpdate};
    change.empty_is_refused = false;
    change.write = [&](IUnknown* object, IProjObject*, SHORT) {
        // An activity counts as changed only when it accepts the new value.
        auto act = act_of(object);
        return act && SUCCEEDED(act->put_Work(nNeed));
    };
    // The dates follow the new required days, whatever changed.
    change.after_walk = [this] {
        // Runs after the walk, once the new days are in place, and not per activity.
        if (auto plan = document_.query<IPlanwork>()) plan->_updateTimeFromPosition();
    };
    return ChangeSelection(document_.get(), selection_, change);
}

}  // namespace arrowpane
