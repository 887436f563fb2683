#pragma once
// Class identifiers of the defaults library Presetta and of the pages its objects name.
// Class identifiers are stored in files and in the registry: they never change.
#include <platform/com/guid.h>

// Type library PRESETTALib.
inline constexpr GUID LIBID_PRESETTALib = make_guid("44904283-A2ED-11D3-A822-00104B115836");

inline constexpr CLSID CLSID_QCalSet = make_guid("30637E29-AE95-11D3-A83A-00104B115836");
inline constexpr CLSID CLSID_QCalDisplay = make_guid("E7A02E94-ACFF-11D3-A833-00104B115836");
inline constexpr CLSID CLSID_VeltaDrawAttr = make_guid("2E04078B-615C-4218-9ACD-440EF6F44231");
inline constexpr CLSID CLSID_RostelField = make_guid("0AEDEE04-E402-11D3-A886-00104B115836");
inline constexpr CLSID CLSID_RostelFieldSet = make_guid("0AEDEE06-E402-11D3-A886-00104B115836");
inline constexpr CLSID CLSID_VeltaSystem = make_guid("44904293-A2ED-11D3-A822-00104B115836");

// The calendar set page.
inline constexpr CLSID CLSID_QCalSetProp = make_guid("5CB6E988-FDF4-11D3-A8B0-00104B115836");
// The calendar display's own property page.
inline constexpr CLSID CLSID_QCalDispProp = make_guid("894D2CF1-AD2B-11D3-A834-00104B115836");
// The pages of the drawing attributes and of the item columns.
inline constexpr CLSID CLSID_VeltaSysProp2 = make_guid("3AC57066-A61A-4D2E-9916-09FA975E1082");
inline constexpr CLSID CLSID_RostelFieldProp = make_guid("0AEDEE07-E402-11D3-A886-00104B115836");
inline constexpr CLSID CLSID_RostelFieldSetProp = make_guid("0AEDEE08-E402-11D3-A886-00104B115836");
// The layer drawing pages of the system defaults (the older one is registered for hosts that
// still name it).
inline constexpr CLSID CLSID_VeltaSysLayer = make_guid("4B853806-B2A5-11D3-A843-00104B115836");
inline constexpr CLSID CLSID_VeltaSysLayer2 = make_guid("E6A442D9-C1C0-4CC9-8F6C-B87B5EFD0B76");
// The system object's new-project page.
inline constexpr CLSID CLSID_VeltaSysNew = make_guid("44904299-A2ED-11D3-A822-00104B115836");
// The system object's print-form page of a new project.
inline constexpr CLSID CLSID_TablonNew = make_guid("68D1BBB3-C3F0-11D3-A85B-00104B115836");

namespace presetta {

// The system's stock colour and font pages: a property mapped to one of these is a colour or a
// font property for the suite's property frame.
inline constexpr CLSID kStockColorPage = make_guid("7EBDAAE1-8120-11CF-899F-00AA00688B10");
inline constexpr CLSID kStockFontPage = make_guid("7EBDAAE0-8120-11CF-899F-00AA00688B10");
// The suite's own font page, which the stock frame shows in place of the system's.
inline constexpr CLSID kFramedFontPage = make_guid("18667C73-B079-4F29-8328-BF900CD2FBB6");

}  // namespace presetta
