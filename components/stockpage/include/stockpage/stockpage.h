#pragma once
// The stock page library: the suite's modal property frame and its generic colour, font and
// picture pages. Callers never link the library; they load it through the registered path of
// the colour page class (common::ShowStockPropertyFrame) and call the exported frame.
#include <platform/com/guid.h>

inline constexpr CLSID CLSID_QStd64ColorProp = make_guid("5D196C19-5CC5-465E-BD67-21247C98D5FD");
inline constexpr CLSID CLSID_QStd64FontProp = make_guid("18667C73-B079-4F29-8328-BF900CD2FBB6");
inline constexpr CLSID CLSID_QStd64PictureProp = make_guid("2D537002-24FB-4604-9645-F3971F6F732C");

namespace stockpage {

// The system's stock colour and font pages: an object's IPerPropertyBrowsing maps a property to
// one of these to mark it as a colour or a font property.
inline constexpr CLSID CLSID_StockColorPage = make_guid("7EBDAAE1-8120-11CF-899F-00AA00688B10");
inline constexpr CLSID CLSID_StockFontPage = make_guid("7EBDAAE0-8120-11CF-899F-00AA00688B10");

// The new-project page: the frame hides its Apply button when this page is among its pages.
inline constexpr CLSID CLSID_ProjNewProp = make_guid("F42DC2A3-2C5C-11D4-A902-00104B115836");

// The name of the exported frame function.
inline constexpr const char* kFrameExportName = "QStd64PropertyFrame";

}  // namespace stockpage
