// The progress series: each child of the project's progress master ("_progress") keeps a
// snapshot of the project's layers at a progress date; the graph shows how much the completion
// rate rose per slot between two snapshots.
#include <platform/com/memory.h>
#include <platform/com/variant.h>

#include <chronoruler/iqtimescale.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojtotals.h>
#include <schedra/isubitems.h>

#include "graph_lock.h"
#include "graph_strings.h"
#include "mapped_object.h"

namespace graphel {

// Compares the root name of each sub-item document with kProgressMaster and stops at the first
// match. An entry that can't be read or is of another kind is passed over, so one odd sub-item
// does not hide a master behind it. The out pointer is null whenever S_FALSE comes back.
HRESULT MappedObject::FindProgressMaster(IUnknown** master)
{
    if (!master) return E_INVALIDARG;
    *master = nullptr;
    if (!document_) return S_FALSE;
    platform::ComPtr<ISubItems> subs;
    if (FAILED(document_->QueryInterface(IID_ISubItems, subs.put_void())) || !subs) return S_FALSE;
    SHORT count = 0;
    subs->get_Count(&count);
    for (SHORT i = 0; i < count; ++i) {
        platform::ComPtr<IDispatch> entry;
        if (FAILED(subs->Item(i, entry.put())) || !entry) continue;
        auto items = entry.query<IRostelDocument>();
        if (!items) continue;
        platform::ComPtr<IUnknown> root;
        items->get_Root(root.put());
        auto item = root.query<IRostel>();
        if (!item) continue;
        platform::Bstr name;
        item->get_Name(name.put());
        if (name.view() == kProgressMaster) return items->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(master));
    }
    return S_FALSE;
}

HRESULT MappedObject::BuildProgressSeries()
{
    // Held until the return, so MakeProgressRecord and FillProgressIncrements run under it without
    // locking themselves.
    std::lock_guard lock(GraphLock());
    // Reset before the search, so a project without a progress master ends with an empty series
    // and zero maxima, and the call still returns S_OK.
    max_units_ = 0;
    max_amount_ = 0;
    names_.clear();
    progress_.clear();
    platform::ComPtr<IUnknown> master;
    const HRESULT found = FindProgressMaster(master.put());
    if (FAILED(found)) return found;
    if (found != S_OK || !master) return S_OK;
    platform::ComPtr<IRostelDocument> items = master.query<IRostelDocument>();
    if (!items) return S_OK;
    platform::ComPtr<IUnknown> root_unknown;
    items->get_Root(root_unknown.put());
    auto root = root_unknown.query<IRostel>();
    if (!root) return S_OK;
    SHORT count = 0;
    root->get_Count(&count);
    for (SHORT i = 0; i < count; ++i) {
        platform::ComPtr<IUnknown> child;
        if (FAILED(root->FindIndex(i, child.put())) || !child) continue;
        auto child_item = child.query<IRostel>();
        if (!child_item) continue;
        platform::ComPtr<IUnknown> snapshot;
        if (FAILED(child_item->get_Sysquote(snapshot.put())) || !snapshot) continue;
        ProgressRecord record;
        if (!MakeProgressRecord(snapshot.get(), record)) continue;
        // The pointer goes into progress_ itself and push_back may move the elements, so the
        // increments have to be filled before the new record is appended. A snapshot skipped above
        // leaves no gap: the next one is measured from the last record kept.
        const ProgressRecord* previous = progress_.empty() ? nullptr : &progress_.back();
        FillProgressIncrements(previous, record);
        progress_.push_back(record);
    }
    return S_OK;
}

// Binds the snapshot's layers to the attached project, takes the date and the summed totals,
// unbinds them and turns the date into a slot.
bool MappedObject::MakeProgressRecord(IUnknown* snapshot, ProgressRecord& record)
{
    record = ProgressRecord{};
    platform::ComPtr<IProjLayers> layers;
    if (!snapshot || FAILED(snapshot->QueryInterface(IID_IProjLayers, layers.put_void())) || !layers) return false;
    // Bound to the attached project while it is read, so that its layers reach the project's
    // time scale and calendar.
    IUnknown* project = document_.get();
    SHORT count = 0;
    if (FAILED(layers->get_Count(&count))) return false;
    for (SHORT i = 0; i < count; ++i) {
        platform::ComPtr<IDispatch> item;
        if (FAILED(layers->Item(i, item.put())) || !item) continue;
        if (auto layer = item.query<IRostel>()) layer->put_Document(project);
    }
    if (FAILED(layers->put_Document(project))) return false;

    DATE date = 0;
    {
        platform::ComPtr<IDispatch> first;
        // The first layer's date stands for the whole snapshot; if it can't be read the date is 0.
        if (SUCCEEDED(layers->Item(0, first.put())) && first)
            if (auto layer = first.query<IProjLayer>(); !layer || FAILED(layer->get_ActualDate(&date))) date = 0;
    }
    if (FAILED(layers->get_Count(&count))) {
        layers->put_Document(nullptr);
        return false;
    }
    for (SHORT i = 0; i < count; ++i) {
        platform::ComPtr<IDispatch> item;
        if (FAILED(layers->Item(i, item.put())) || !item) continue;
        auto layer = item.query<IProjLayer>();
        if (!layer) continue;
        // A layer that gives its totals at once walks its activities once for all of them.
        ProjTotals totals;
        // The layer is left out of the sums only when both ways fail: the single call, and then
        // ProjTotalsOneByOne.
        if (auto whole = item.query<IProjTotals>();
            (!whole || FAILED(whole->GetTotals(&totals))) && FAILED(ProjTotalsOneByOne(layer.get(), &totals)))
            continue;
        record.TotalWork += totals.TotalWork;
        record.RatedWork += totals.RatedWork;
        record.TotalCost += totals.TotalCost;
        record.RatedCost += totals.RatedCost;
    }
    if (FAILED(layers->put_Document(nullptr))) return false;

    record.Slot = 0;
    platform::ComPtr<IQTimeScale> scale;
    // Without a time scale, or when the date has no slot, Slot stays 0; FillProgressIncrements
    // then writes nothing for this record unless the previous slot is negative.
    if (document_ && SUCCEEDED(document_->QueryInterface(IID_IQTimeScale, scale.put_void())) && scale) {
        LONG show_holiday = 0;
        if (project_) project_->get_IsShowHoliday(&show_holiday);
        LONG slot = 0;
        if (SUCCEEDED(scale->GetID(date, show_holiday, &slot))) record.Slot = slot;
    }
    return true;
}

void MappedObject::FillProgressIncrements(const ProgressRecord* previous, const ProgressRecord& current)
{
    const LONG a = previous ? previous->Slot : 0;
    const LONG b = current.Slot;
    // Two snapshots on one slot, or one dated before its predecessor, write nothing. This also
    // keeps the division below from a zero divisor.
    if (a >= b) return;
    const auto rate = [this](const ProgressRecord& r) {
        if (settings_.ContentType == 1) return r.TotalCost != 0 ? r.RatedCost / r.TotalCost : 0.0;
        return r.TotalWork != 0 ? static_cast<double>(r.RatedWork) / r.TotalWork : 0.0;
    };
    const double before = previous ? rate(*previous) : 0.0;
    // With 20 of 100 done at slot 10 and 50 of 100 at slot 20, this gives (5000 - 2000) / 10 =
    // 300, so slots 10 to 19 each get 300, that is 3 % per slot.
    const double g = (rate(current) * 10000.0 - before * 10000.0) / static_cast<double>(b - a);
    // Slots below 0 or past the array are not written, but they still count in the divisor, so the
    // visible slots keep the true rise per slot.
    for (LONG i = std::max<LONG>(a, 0); i < b && static_cast<std::size_t>(i) < graph_amounts_.size(); ++i)
        graph_amounts_[static_cast<std::size_t>(i)] = g;
}

}  // namespace graphel
