#pragma once
// Class identifiers of the outline view library Treepane. Class identifiers are stored in files
// and in the registry: they never change.
#include <platform/com/guid.h>

// Type library Treepane 1.0.
inline constexpr GUID LIBID_TreepaneLib = make_guid("91901793-B53A-43AA-B8E3-62BFECDB8B61");

// The outline view control.
inline constexpr CLSID CLSID_COutlineView = make_guid("459E8672-C89B-4D3D-AD97-1996EC6B2BAD");
// Its event interface, which has no events.
inline constexpr IID DIID__IOutlineViewEvents = make_guid("C8537799-3EE8-4516-AE59-8292C7699028");
