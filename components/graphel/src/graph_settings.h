#pragma once
// The settings of a graph control that its stream and JSON keep, with their defaults, and the
// curve codes its CurveID stands for.
#include <platform/com/color.h>
#include <platform/com/types.h>

#include <string>

#include "graph_strings.h"

namespace graphel {

// Internal curve codes 0..15. Each layer decodes the graph's code into flags; CurveID 1..10 are
// the codes a user picks.
struct CurveFlags {
    LONG IsFullTerm = 0;   // spread over the activity's whole term, not only its work
    LONG IsAmount = 0;     // amounts (money) instead of quantities
    LONG IsSeparate = 0;   // layers drawn on their own, not stacked
    LONG IsLineColor = 0;  // drawn in the colour of the graph's line
    LONG IsCurve = 0;      // an accumulated curve
};
CurveFlags DecodeCurve(SHORT code);
// The code of a CurveID 1..10; -1 for any other identifier.
SHORT CurveCodeOfId(SHORT id);
// The CurveID of a code; -1 for a code no identifier stands for.
SHORT CurveIdOfCode(SHORT code);

inline constexpr SHORT kSumUnitKinds = 14;  // 年度 .. 分

struct GraphSettings {
    // The resource shown; none is kept apart from an empty name.
    std::u16string ResName = kUnsetResource;
    bool HasResName = true;
    LONG IsReferenceProj = 1;
    SHORT CurveGage = 4;
    SHORT CurveGageAlign = 4;
    SHORT CurveCode = 14;
    OLE_COLOR Color = 0x808080;
    OLE_COLOR LowerLimit = 0x00FFFF;
    OLE_COLOR UpperLimit = 0x0000FF;
    LONG LowerLimitValue = 0;
    LONG UpperLimitValue = 100;
    LONG IsPrinting = 0;
    LONG IsMapped = 1;
    LONG Background = 0;
    SHORT DateLine = 0;
    SHORT SumUnit = 0;
    LONG IsLinkVelta = 1;
    LONG IsLinkDateLine = 1;
    LONG IsCalOffset = 0;
    LONG IsLayerSep = 0;
    LONG IsSumLate = 0;
    LONG IsShowValue = 0;
    LONG IsShowDateLine = 1;
    LONG IsShowUpperLimit = 0;
    LONG IsShowLowerLimit = 0;
    SHORT DisplayStyle = 1;
    SHORT ContentType = 0;
    LONG IsShowCurveGage = 1;
    LONG IsShowDataGage = 1;
    SHORT DataGage = 4;
    SHORT DataGageAlign = 0;
    LONG IsProgress = 0;
    SHORT BaseOffset = 0;
    // The display style, content type and gauges are kept apart instead of being derived from
    // the curve code.
    LONG IsNewStyle = 1;
    SHORT DocVersion = 3;

    bool operator==(const GraphSettings&) const = default;

    // Whether each layer starts from the layers before it.
    bool stacking() const { return DisplayStyle != 0 || !IsLayerSep; }
};

}  // namespace graphel
