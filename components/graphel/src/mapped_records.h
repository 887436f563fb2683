#pragma once
// The snapshot a graph takes of its project before every accumulation: one record per shown
// layer and, inside it, one per countable activity, holding copies of the figures the
// accumulation needs and the sources of the activity's resources.
#include <platform/com/com_ptr.h>
#include <platform/com/variant.h>

#include <functional>
#include <memory>
#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>
#include <string>
#include <vector>

#include "graph_settings.h"

namespace graphel {

struct CMappedAct {
    LONG ActID = 0;
    LONG StartID = 0;  // the first slot of the activity
    LONG EndID = 0;    // the slot after its last
    LONG Work = 0;
    LONG TermWithoutHoliday = 0;
    LONG Term = 0;
    LONG IsAccrossHoliday = 0;  // its work skips holidays
    platform::ComPtr<IUnknown> Sysquote;   // normally its resource document
    platform::ComPtr<IDispatch> ObjectEx;  // its embedded object, a resource document when it is one
    std::string ExtJson;                   // its JSON extension, compact UTF-8; empty when none
    double Cost = 0;
    platform::ComPtr<IProjAct> Act;

    // Whether any source of resources is there.
    bool has_resources() const { return !ExtJson.empty() || Sysquote || ObjectEx; }
};

// Walks an enumerator one value at a time, handing each object to `visit`. The project's lists
// lend their members without a type tag or a reference; a tagged object value is released after
// the visit.
void ForEachEnumerated(IEnumVARIANT* walk, const std::function<void(IUnknown*)>& visit);

// Fills a record from an enumerated activity; a value that is no activity leaves it empty.
void ReadActRecord(IUnknown* item, CMappedAct& record);

struct CMappedLayer {
    SHORT LayerID = 0;
    COLORREF Color = 0;
    LONG IsFullTerm = 0;
    LONG IsAmount = 0;
    LONG IsSeparate = 0;
    LONG IsLineColor = 0;
    LONG IsShown = 0;  // takes part in the graph
    LONG IsShow = 0;   // the layer's own flag
    LONG IsCurve = 0;
    SHORT CurveCode = 0;
    platform::ComPtr<IProjLayer> Layer;
    std::vector<CMappedAct> Acts;  // countable activities, by StartID
    std::vector<LONG> Units;       // quantity per slot, Columns + 1 cells
    std::vector<double> Amounts;   // amount per slot, for amount layers only
    std::vector<BYTE> Marks;
    LONG UnitTotal = 0;
    LONG DrawnUnits = 0;
    double AmountTotal = 0;  // while reading: the activities' cost; after an amount pass: the sum
    double DrawnAmount = 0;

    void set_curve_code(SHORT code);
};

// Fills a layer record from an enumerated layer; false when it is no layer.
bool ReadLayerRecord(IUnknown* item, CMappedLayer& record);
// Reads the layer's countable activities (Work not 0, StartID not after EndID) in StartID order,
// equal starts in the order the layer lists them; AmountTotal becomes the sum of their Cost.
void ReadLayerActs(CMappedLayer& layer);

}  // namespace graphel
