// The activity's bar and line attribute members. Each falls back to the layer's value while the
// activity holds none of its own (or a stored size outside its range); the first read of the
// box gives the activity a private copy of the layer's box with the layer's bar sizes.
#include <schedra/iprojlayer.h>

#include "progress_inputs.h"
#include "proj_act.h"

namespace schedra {

using platform::ComPtr;

namespace {

ComPtr<IProjLayer> layer_of(IUnknown* layer)
{
    ComPtr<IProjLayer> out;
    if (layer) layer->QueryInterface(IID_IProjLayer, out.put_void());
    return out;
}

// Null when the source is null, has no IQRect2 face or cannot be cloned; callers take that as
// having no private copy.
ComPtr<IQRect2> copy_box(IUnknown* source)
{
    ComPtr<IQRect2> box, copy;
    ComPtr<IUnknown> clone;
    if (source && SUCCEEDED(source->QueryInterface(IID_IQRect2, box.put_void())) && box &&
        SUCCEEDED(box->Clone(clone.put())) && clone)
        clone->QueryInterface(IID_IQRect2, copy.put_void());
    return copy;
}

// A stored bar size within its range, else the layer's (the out value untouched without one).
HRESULT size_or_layer(SHORT stored, SHORT low, SHORT high, IUnknown* layer,
                      HRESULT (STDMETHODCALLTYPE IProjLayer::*getter)(SHORT*), SHORT* out)
{
    if (!out) return E_INVALIDARG;
    // One unsigned comparison tests both ends, as values below low wrap around. For range 1 to
    // 150, a stored 0 becomes 65535, which exceeds 149, so the layer is asked.
    if (static_cast<USHORT>(stored - low) <= static_cast<USHORT>(high - low)) {
        *out = stored;
        return S_OK;
    }
    if (const auto l = layer_of(layer)) ((*l).*getter)(out);
    return S_OK;
}

}  // namespace

// Reading can change the activity: with no box of its own it goes through take_layer_box, which
// stores a copy. Without a layer the call succeeds with a null box, so callers must test the
// pointer as well as the result.
HRESULT CProjAct::get_DrawAttribute(SHORT nIndex, IUnknown** pVal)
{
    if (!pVal || nIndex != 0) return E_INVALIDARG;
    *pVal = nullptr;
    if (attrs_.box1) return attrs_.box1->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
    const auto layer = layer_of(layer_.get());
    if (!layer) return S_OK;
    ComPtr<IUnknown> shared;
    HRESULT hr = layer->get_DrawAttribute(0, shared.put());
    if (FAILED(hr)) return hr;
    return take_layer_box(layer.get(), shared.get(), pVal);
}

HRESULT CProjAct::take_layer_box(IProjLayer* layer, IUnknown* layer_box, IUnknown** pVal)
{
    ComPtr<IUnknown> shared(layer_box);
    if (auto copy = copy_box(shared.get())) {
        // The private copy is what the layer showed: not a change of the activity.
        attrs_.box1 = copy;
        // The second bar height is not taken along, so it keeps falling back to the layer while
        // its stored value is out of range.
        layer->get_BarHeight1(&attrs_.bar_height1);
        layer->get_BarLeft(&attrs_.bar_left);
        layer->get_BarRight(&attrs_.bar_right);
        return attrs_.box1->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
    }
    *pVal = shared.detach();
    return S_OK;
}

HRESULT CProjAct::put_DrawAttribute(SHORT nIndex, IUnknown* newVal)
{
    // Index 1 just drops the second box, whatever value is passed.
    if (nIndex == 1) {
        attrs_.box2 = nullptr;
        return S_OK;
    }
    if (nIndex != 0) return E_INVALIDARG;
    // Dropped before copying, so a null or unsuitable value leaves the activity without a box, and
    // the next get_DrawAttribute takes the layer's again.
    attrs_.box1 = nullptr;
    if (auto copy = copy_box(newVal)) {
        attrs_.box1 = copy;
        dirty_ = true;
        attrs_.box1->UpdateCache();
    }
    return S_OK;
}

// Gives the style get_LineStyle would give, but from a layer box the caller has already fetched.
// It too may leave the activity with a private copy. Without any box the style is 0.
SHORT CProjAct::line_style_over(IProjLayer* layer, IUnknown* layer_box)
{
    ComPtr<IUnknown> shown;
    if (attrs_.box1)
        attrs_.box1->QueryInterface(IID_IUnknown, shown.put_void());
    else if (layer && FAILED(take_layer_box(layer, layer_box, shown.put())))
        return 0;
    SHORT style = 0;
    ComPtr<IQRect2> box;
    if (shown && SUCCEEDED(shown->QueryInterface(IID_IQRect2, box.put_void())) && box) box->get_LineStyle(&style);
    return style;
}

SHORT CProjAct::walk_line_style(LayerWalk& walk)
{
    SHORT style = 0;
    if (attrs_.box1) {
        attrs_.box1->get_LineStyle(&style);
        return style;
    }
    if (!layer_face_) return 0;
    // Consecutive activities on the same layer share one fetch of its box. A failed answer is
    // remembered too, so the layer is not asked again until the walk reaches an activity on
    // another layer.
    if (!walk.box_found || walk.box_layer != layer_face_) {
        walk.box_layer = layer_face_;
        walk.box_found = true;
        walk.layer_box = nullptr;
        walk.box_answer = layer_face_->get_DrawAttribute(0, walk.layer_box.put());
    }
    // The layer's box is taken as get_DrawAttribute takes it: a copy of its own when it has one.
    return FAILED(walk.box_answer) ? SHORT{0} : line_style_over(layer_face_, walk.layer_box.get());
}

HRESULT CProjAct::get_LineStyle(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = 0;
    ComPtr<IUnknown> shown;
    HRESULT hr = get_DrawAttribute(0, shown.put());
    if (FAILED(hr)) return hr;
    ComPtr<IQRect2> box;
    if (shown && SUCCEEDED(shown->QueryInterface(IID_IQRect2, box.put_void())) && box) return box->get_LineStyle(pVal);
    return S_OK;
}

HRESULT CProjAct::put_LineStyle(SHORT newVal)
{
    // The cast turns negative values into large ones, so this single test admits 0 to 5.
    if (static_cast<USHORT>(newVal) > 5) return E_INVALIDARG;
    if (!attrs_.box1) {
        ComPtr<IUnknown> shown;
        HRESULT hr = get_DrawAttribute(0, shown.put());
        if (FAILED(hr)) return hr;
        // Normally get_DrawAttribute has already stored a copy. This second attempt keeps the
        // style from being written to a box shared with the layer.
        if (!attrs_.box1) attrs_.box1 = copy_box(shown.get());
        // Neither the activity nor its layer has a box to take the style.
        if (!attrs_.box1) return E_FAIL;
    }
    attrs_.box1->put_LineStyle(newVal);
    attrs_.box1->UpdateCache();
    dirty_ = true;
    // Of the setters here, this is the one that also reports a change of the progress inputs; the
    // colour and size setters just mark the activity dirty.
    NoteProgressInputsChanged();
    return S_OK;
}

// The colours of the activity's own box; before it has one, reads fail and writes do nothing.
#define SCHEDRA_ACT_BOX_COLOR(Name, BoxMember)               \
    HRESULT CProjAct::get_##Name(OLE_COLOR* pVal)            \
    {                                                        \
        if (!pVal) return E_INVALIDARG;                      \
        *pVal = 0;                                           \
        if (!attrs_.box1) return E_FAIL;                     \
        return attrs_.box1->get_##BoxMember(pVal);           \
    }                                                        \
    HRESULT CProjAct::put_##Name(OLE_COLOR newVal)           \
    {                                                        \
        if (!attrs_.box1) return S_FALSE;                    \
        attrs_.box1->put_##BoxMember(newVal);                \
        dirty_ = true;                                       \
        return attrs_.box1->UpdateCache();                   \
    }
// A colour can be set once the activity has its own box, which get_DrawAttribute(0) or
// put_LineStyle can give it. Until then the setters return S_FALSE and the getters E_FAIL with the
// value 0.
SCHEDRA_ACT_BOX_COLOR(LineColor, LineColor)
SCHEDRA_ACT_BOX_COLOR(BarFore, ForeColor)
SCHEDRA_ACT_BOX_COLOR(BarBack, BackColor)
SCHEDRA_ACT_BOX_COLOR(BarShadow, ShadowColor)
#undef SCHEDRA_ACT_BOX_COLOR

HRESULT CProjAct::get_IsSlant(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    // The activity's own line, not its box, decides whose flag counts. With neither a line nor a
    // layer the caller's value stays untouched, so it should be initialised beforehand.
    if (attrs_.line1) {
        *pVal = attrs_.is_slant;
    } else if (const auto layer = layer_of(layer_.get())) {
        layer->get_IsSlant(pVal);
    }
    return S_OK;
}

HRESULT CProjAct::put_IsSlant(LONG newVal)
{
    // The flag belongs to the activity's own line; without one the layer's flag stands.
    if (attrs_.line1) {
        attrs_.is_slant = newVal;
        dirty_ = true;
    }
    return S_OK;
}

// Getter and setter share one range: a stored value outside it means the layer's size applies. The
// setter refuses such values, so it cannot bring the fallback back once a size is set.
#define SCHEDRA_ACT_BAR_SIZE(Name, field, low, high)                                                   \
    HRESULT CProjAct::get_##Name(SHORT* pVal)                                                          \
    {                                                                                                  \
        return size_or_layer(attrs_.field, low, high, layer_.get(), &IProjLayer::get_##Name, pVal);   \
    }                                                                                                  \
    HRESULT CProjAct::put_##Name(SHORT newVal)                                                         \
    {                                                                                                  \
        if (newVal < (low) || newVal > (high)) return E_INVALIDARG;                                    \
        attrs_.field = newVal;                                                                         \
        dirty_ = true;                                                                                 \
        return S_OK;                                                                                   \
    }
// The meaning of 0 differs between the sizes: as a bar height it lies outside 1 to 150 and yields
// the layer's height, but as a left or right value it is the activity's own.
SCHEDRA_ACT_BAR_SIZE(BarHeight1, bar_height1, 1, 150)
SCHEDRA_ACT_BAR_SIZE(BarHeight2, bar_height2, 1, 150)
SCHEDRA_ACT_BAR_SIZE(BarLeft, bar_left, 0, 3)
SCHEDRA_ACT_BAR_SIZE(BarRight, bar_right, 0, 3)
#undef SCHEDRA_ACT_BAR_SIZE

HRESULT CProjAct::get_IsWorkDays(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = attrs_.is_workdays;
    return S_OK;
}

HRESULT CProjAct::put_IsWorkDays(LONG newVal)
{
    // Marks the activity dirty only on a real change. This flag has no fallback to the layer.
    if (attrs_.is_workdays != newVal) {
        attrs_.is_workdays = newVal;
        dirty_ = true;
    }
    return S_OK;
}

}  // namespace schedra
