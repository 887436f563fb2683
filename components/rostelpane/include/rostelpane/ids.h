#pragma once
// Class and interface identifiers of the item view library Rostelpane. They are stored in the
// registry and by the programs that host the views: they never change.
#include <platform/com/guid.h>

// Type library ROSTELPANELib 1.0.
inline constexpr GUID LIBID_ROSTELPANELib = make_guid("5C1E7A40-2B6D-4E1F-9A3C-7D2B8E4F6A10");

inline constexpr CLSID CLSID_RostelTreeView = make_guid("5C1E7A41-2B6D-4E1F-9A3C-7D2B8E4F6A10");
inline constexpr CLSID CLSID_RostelListView = make_guid("5C1E7A42-2B6D-4E1F-9A3C-7D2B8E4F6A10");
inline constexpr CLSID CLSID_RostelstoreList = make_guid("5C1E7A43-2B6D-4E1F-9A3C-7D2B8E4F6A10");
