/*
 * Copies layers and activities out of the project's COM faces into records that the accumulation
 * can work on. ReadLayerRecord comes first, because it stores the layer interface that
 * ReadLayerActs later asks for the activity list. ReadLayerActs walks that list with
 * ForEachEnumerated, lets ReadActRecord fill one record per value, and keeps the countable ones in
 * start order.
 */
#include "mapped_records.h"

#include <common/json_face.h>
#include <platform/com/color.h>
#include <platform/com/memory.h>

#include <algorithm>
#include <schedra/iprojactextension.h>
#include <schedra/iprojacts.h>

#include "resources.h"

namespace graphel {

void ForEachEnumerated(IEnumVARIANT* walk, const std::function<void(IUnknown*)>& visit)
{
    if (!walk) return;
    walk->Reset();
    for (;;) {
        VARIANT item{};
        ULONG fetched = 0;
        if (walk->Next(1, &item, &fetched) != S_OK || fetched != 1) {
            VariantClear(&item);
            return;
        }
        // An untagged member arrives as VT_EMPTY with its pointer in punkVal. Clearing it would do
        // nothing, and releasing it would drop a reference the walk was never given. A value of
        // another type, such as VT_I4, is visited as null, so its bits are not taken for a
        // pointer.
        const bool tagged = item.vt == VT_UNKNOWN || item.vt == VT_DISPATCH;
        visit(tagged || item.vt == VT_EMPTY ? item.punkVal : nullptr);
        if (tagged) VariantClear(&item);
    }
}

void ReadActRecord(IUnknown* item, CMappedAct& record)
{
    record = CMappedAct{};
    // The record stays at its defaults here, and Work 0 is what makes ReadLayerActs drop it.
    if (!item) return;
    platform::ComPtr<IProjAct> act;
    if (FAILED(item->QueryInterface(IID_IProjAct, act.put_void())) || !act) return;
    act->get_ActID(&record.ActID);
    act->get_Work(&record.Work);
    act->get_TermWithoutHoliday(&record.TermWithoutHoliday);
    act->get_Term(&record.Term);
    act->get_Cost(&record.Cost);
    act->get_StartID(&record.StartID);
    act->get_EndID(&record.EndID);
    act->get_IsAccrossHoliday(&record.IsAccrossHoliday);
    act->get_Sysquote(record.Sysquote.put());
    act->get_ObjectEx(record.ObjectEx.put());
    // The extension alone where the activity can give it; else out of its whole JSON form.
    if (auto ext = act.query<IProjActExtension>()) {
        platform::Bstr text;
        // An activity that has the extension face but returns no text keeps an empty ExtJson; the
        // JSON form is not tried as a second source.
        if (ext->GetExtension(text.put()) == S_OK && text.get()) record.ExtJson = ExtensionOfActivityText(text.view());
    } else if (auto json = act.query<IQJson>()) {
        platform::Bstr text;
        if (SUCCEEDED(json->GetJson(text.put())) && text.get()) record.ExtJson = ExtensionOfActivityJson(text.view());
    }
    record.Act = std::move(act);
}

void CMappedLayer::set_curve_code(SHORT code)
{
    CurveCode = code;
    const CurveFlags f = DecodeCurve(code);
    IsFullTerm = f.IsFullTerm;
    IsAmount = f.IsAmount;
    IsSeparate = f.IsSeparate;
    IsLineColor = f.IsLineColor;
    IsCurve = f.IsCurve;
}

bool ReadLayerRecord(IUnknown* item, CMappedLayer& record)
{
    record = CMappedLayer{};
    platform::ComPtr<IProjLayer> layer;
    if (!item || FAILED(item->QueryInterface(IID_IProjLayer, layer.put_void())) || !layer) return false;
    layer->get_IsShowCurve(&record.IsShown);
    layer->get_IsShow(&record.IsShow);
    SHORT code = 0;
    layer->get_CostCurve(&code);
    layer->get_LayerID(&record.LayerID);
    OLE_COLOR color = 0;
    layer->get_Color(&color);
    COLORREF translated = 0;
    if (SUCCEEDED(OleTranslateColor(color, nullptr, &translated))) record.Color = translated;
    record.Layer = std::move(layer);
    record.set_curve_code(code);
    return true;
}

void ReadLayerActs(CMappedLayer& layer)
{
    layer.Acts.clear();
    // Reset before the early returns, so a layer whose list can't be reached reads as empty
    // instead of keeping old totals.
    layer.UnitTotal = 0;
    layer.AmountTotal = 0;
    if (!layer.Layer) return;
    platform::ComPtr<IUnknown> acts_unknown;
    layer.Layer->get_Activities(acts_unknown.put());
    if (!acts_unknown) return;
    auto acts = acts_unknown.query<IProjActs>();
    if (!acts) return;
    auto walk = acts.query<IEnumVARIANT>();
    if (!walk) return;
    ForEachEnumerated(walk.get(), [&](IUnknown* item) {
        CMappedAct record;
        ReadActRecord(item, record);
        // With Work 5, slots 10 to 10 are kept and slots 11 to 10 are dropped. The test stands
        // before the sum, so a dropped activity adds no cost.
        if (record.Work == 0 || record.StartID > record.EndID) return;
        layer.AmountTotal += record.Cost;
        layer.Acts.push_back(std::move(record));
    });
    std::stable_sort(layer.Acts.begin(), layer.Acts.end(),
                     [](const CMappedAct& a, const CMappedAct& b) { return a.StartID < b.StartID; });
}

}  // namespace graphel
