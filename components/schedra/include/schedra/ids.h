/*
 * Gives the GUIDs of the type library and its classes as named compile-time constants. Code passes
 * a class identifier to COM to have an object made, as make_sub_project in
 * planwork_subprojects.cpp does with CLSID_ProjLayer. Being inline constexpr, the constants can be
 * included in many source files without clashing at link time. There is no state and no call order
 * here, but the sequence of the class lines follows the class table.
 */
#pragma once
// Class and interface identifiers of the project document library Schedra. They are stored in
// files, in the registry and on the clipboard: they never change.
#include <platform/com/guid.h>

// Type library SCHEDRALib 1.0.
inline constexpr GUID LIBID_SCHEDRALib = make_guid("85867883-2870-11D3-A535-00104B115836");

// The classes of the library, in the order of its class table.
inline constexpr CLSID CLSID_Planwork = make_guid("85867894-2870-11D3-A535-00104B115836");
// These six differ only in their first group, which climbs by 3 in hexadecimal from 51318925 to
// 51318934. A slip there still compiles and may name another class, so compare that group when
// editing.
inline constexpr CLSID CLSID_ProjLayer = make_guid("51318925-562E-11D4-A947-00104B115836");
inline constexpr CLSID CLSID_ProjAct = make_guid("51318928-562E-11D4-A947-00104B115836");
inline constexpr CLSID CLSID_ProjNode = make_guid("5131892B-562E-11D4-A947-00104B115836");
inline constexpr CLSID CLSID_ProjComment = make_guid("5131892E-562E-11D4-A947-00104B115836");
inline constexpr CLSID CLSID_ProjLeader = make_guid("51318931-562E-11D4-A947-00104B115836");
inline constexpr CLSID CLSID_PrintRange = make_guid("51318934-562E-11D4-A947-00104B115836");
inline constexpr CLSID CLSID_ProjActs = make_guid("043D0A64-56CE-11D4-A948-00104B115836");
inline constexpr CLSID CLSID_ProjComments = make_guid("043D0A66-56CE-11D4-A948-00104B115836");
inline constexpr CLSID CLSID_ProjNodes = make_guid("043D0A68-56CE-11D4-A948-00104B115836");
inline constexpr CLSID CLSID_SubItems = make_guid("E099D934-5870-11D4-A94B-00104B115836");
inline constexpr CLSID CLSID_ProjLayers = make_guid("CDE931C7-5AAB-11D4-A94E-00104B115836");
inline constexpr CLSID CLSID_PrintRanges = make_guid("60607284-5ACB-11D4-A94E-00104B115836");
inline constexpr CLSID CLSID_QSheetDC = make_guid("1FDCAB93-1170-11D3-A50E-00104B115836");
inline constexpr CLSID CLSID_QThunderLine = make_guid("9788EEF4-64F2-11D4-A960-00104B115836");
inline constexpr CLSID CLSID_ProjItem = make_guid("DF63DC69-68CD-11D4-A967-00104B115836");
// One digit apart from the interface identifier of ICommonNode, which begins F6735DB3, while the
// class begins F6735DB4. The two are not interchangeable: one names what to create, the other what
// to ask it for.
inline constexpr CLSID CLSID_CommonNode = make_guid("F6735DB4-6DA8-11D4-A972-00104B115836");
inline constexpr CLSID CLSID_ActProp = make_guid("E099D939-5870-11D4-A94B-00104B115836");
inline constexpr CLSID CLSID_NodeProp = make_guid("654D85A7-56DD-11D4-A948-00104B115836");
inline constexpr CLSID CLSID_CommentProp = make_guid("E099D938-5870-11D4-A94B-00104B115836");
inline constexpr CLSID CLSID_LeaderProp = make_guid("654D85A3-56DD-11D4-A948-00104B115836");
inline constexpr CLSID CLSID_HeadingDataProp = make_guid("DF63DC63-68CD-11D4-A967-00104B115836");
inline constexpr CLSID CLSID_HeadingSubProp = make_guid("DF63DC64-68CD-11D4-A967-00104B115836");
inline constexpr CLSID CLSID_SubItemsProp = make_guid("0A1EEEF6-7567-11D4-A981-00104B115836");
inline constexpr CLSID CLSID_ProjLayersProp = make_guid("79D12271-7629-11D4-A982-00104B115836");
inline constexpr CLSID CLSID_PrintRangesProp = make_guid("79D12272-7629-11D4-A982-00104B115836");
inline constexpr CLSID CLSID_ThunderProp = make_guid("0AF56196-77BC-11D4-A985-00104B115836");
inline constexpr CLSID CLSID_VeltaPageSetupProp = make_guid("8D17DF33-933B-11D4-A9B4-00104B115836");
// From here on the identifiers no longer end in 00104B115836, so that ending is no test of whether
// one belongs to this library.
inline constexpr CLSID CLSID_ActBarProp = make_guid("8E36A21F-FA76-4AE7-93C5-A831AF71C27D");
inline constexpr CLSID CLSID_ActNetProp = make_guid("07F92DCE-12E1-4E74-9A19-2CEC935333E2");
inline constexpr CLSID CLSID_ProjLayersProp2 = make_guid("5B0163FA-3487-49A2-A532-418EE8DE6977");
inline constexpr CLSID CLSID_ProjOutlines = make_guid("02D516D0-2C95-459E-A854-72258825BC51");

