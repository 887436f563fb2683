#pragma once
// Class identifiers of the line and box attribute library Penline and of the pages its
// attributes name. Class identifiers are stored in files: they never change.
#include <platform/com/guid.h>

// Type library PENLINELib.
inline constexpr CLSID CLSID_QLine2 = make_guid("47A70561-2A70-4E99-AB28-156F46181197");
inline constexpr CLSID CLSID_QRect2 = make_guid("3A8CF969-CF1E-4A3E-9E9D-8E98BAAFA2E6");
inline constexpr CLSID CLSID_QLine = make_guid("B65E29D7-A30D-11D3-A822-00104B115836");
inline constexpr CLSID CLSID_QRect = make_guid("B65E29D9-A30D-11D3-A822-00104B115836");
inline constexpr CLSID CLSID_VeltaDrawHelper = make_guid("A3E221C1-A554-11D3-A826-00104B115836");

// The attributes' own property pages.
inline constexpr CLSID CLSID_QLine2Prop = make_guid("B3BF401C-A48F-410E-9FAA-846DC8C93169");
inline constexpr CLSID CLSID_QRect2Prop = make_guid("6B1F322B-1F25-426C-98E5-D44DF00BAF0B");
inline constexpr CLSID CLSID_QLineProp = make_guid("B65E29DA-A30D-11D3-A822-00104B115836");
inline constexpr CLSID CLSID_QRectProp = make_guid("B65E29DE-A30D-11D3-A822-00104B115836");

// The system's stock colour page: colour properties are mapped to it so that the suite's colour
// page finds them.
inline constexpr CLSID CLSID_StockColorPage = make_guid("7EBDAAE1-8120-11CF-899F-00AA00688B10");
