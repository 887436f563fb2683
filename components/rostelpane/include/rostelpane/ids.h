#pragma once
// Class and interface identifiers of the item view library Rostelpane. They are stored in the
// registry and by the programs that host the views: they never change.
#include <platform/com/guid.h>

// Type library ROSTELPANELib 1.0.
inline constexpr GUID LIBID_ROSTELPANELib = make_guid("5C1E7A40-2B6D-4E1F-9A3C-7D2B8E4F6A10");

inline constexpr CLSID CLSID_RostelTreeView = make_guid("B69B4E80-0803-11D3-A4FD-00104B115836");
// The id the item tree was first registered under. Forms and pages stored with the tree may name
// it, so it still creates the same control.
inline constexpr CLSID CLSID_RostelTreeViewOld = make_guid("5C1E7A41-2B6D-4E1F-9A3C-7D2B8E4F6A10");
inline constexpr CLSID CLSID_RostelListView = make_guid("5C1E7A42-2B6D-4E1F-9A3C-7D2B8E4F6A10");
inline constexpr CLSID CLSID_RostelstoreList = make_guid("5C1E7A43-2B6D-4E1F-9A3C-7D2B8E4F6A10");
