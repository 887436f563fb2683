#pragma once
// What the property dialogs of activities and nodes share. Each dialog is one undo step of the
// document's undo engine: the engine is held while the stock frame runs, and after OK the whole
// change is recorded at once; after Cancel the step is dropped and the object is put back from a
// snapshot taken before the frame opened, together with every node that a linked move shifted
// meanwhile, so that the network is as it was.
#include <common/json_helpers.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/storage/font.h>
#include <revertix/revertix.h>
#include <schedra/ids.h>
#include <schedra/iprojleader.h>
#include <schedra/iprojnode.h>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "member_access.h"

namespace schedra {

// The colour and font pages of the network objects' frames: the suite's own stock pages, which
// list what the objects map to the system's stock pages (the objects' own pages are those of
// <schedra/ids.h>).
inline constexpr CLSID kSuiteColorPage = make_guid("5D196C19-5CC5-465E-BD67-21247C98D5FD");
inline constexpr CLSID kSuiteFontPage = make_guid("18667C73-B079-4F29-8328-BF900CD2FBB6");

// One property dialog as one step of the document's undo engine (nothing at all when the
// document has no engine). Made before the frame opens: it holds the engine back from taking
// snapshots. End it with exactly one of abandon, cancel or finish; a step left unended lets the
// hold go when it is destroyed.
class PropertyDialogStep {
public:
    explicit PropertyDialogStep(IUnknown* document);
    ~PropertyDialogStep();
    PropertyDialogStep(const PropertyDialogStep&) = delete;
    PropertyDialogStep& operator=(const PropertyDialogStep&) = delete;

    // No dialog was shown: the hold is let go and nothing is recorded.
    void abandon();
    // Cancelled: the pending change is dropped.
    void cancel();
    // Closed with OK: the hold is let go and the change recorded as one step.
    void finish();
    // Tells every listener of the document that everything may have changed.
    void notify_all();

private:
    platform::ComPtr<IUnknown> document_;
    platform::ComPtr<IQCmdProc> engine_;
    bool held_ = false;
};

// The column and date of every node of the document's layers (of `layer` alone when the
// document lists none), so that nodes a linked move shifts while a dialog is open can be put
// back when it is cancelled.
class NodePlaces {
public:
    void take(IUnknown* document, IUnknown* layer);
    // Moves every node that stands elsewhere now back to its column and date, and lets the
    // activities at the moved nodes count their days again.
    void restore(IUnknown* document) const;

private:
    struct Place {
        platform::ComPtr<IProjNode> node;
        LONG column = 0;
        DATE date = 0;
    };
    std::vector<Place> places_;
};

// An object's leader and font as they are held. The JSON form keeps leader offsets in pixels and
// font sizes in whole points, so a cancelled dialog puts these back from exact copies.
struct OwnParts {
    platform::ComPtr<IUnknown> leader;
    platform::ComPtr<IFontDisp> font;
};

// Works on anything with the Leader and TextFont members of activities and nodes.
template <typename Owner> OwnParts TakeOwnParts(Owner* owner)
{
    OwnParts parts;
    platform::ComPtr<IUnknown> leader;
    platform::ComPtr<IProjLeader> face;
    if (SUCCEEDED(owner->get_Leader(leader.put())) && leader &&
        SUCCEEDED(leader->QueryInterface(IID_IProjLeader, face.put_void())) && face)
        face->Clone(parts.leader.put());
    platform::ComPtr<IFontDisp> font;
    if (SUCCEEDED(owner->get_TextFont(font.put()))) parts.font = private_font_copy(font.get());
    return parts;
}
template <typename Owner> void RestoreOwnParts(Owner* owner, const OwnParts& parts)
{
    owner->put_Leader(parts.leader.get());
    owner->put_TextFont(parts.font.get());
}

// The SubMasterID of the document's sub-item list, -1 without a list; none when the document is
// not a project document.
std::optional<int> TakeSubMasterID(IUnknown* document);
// Puts back the "subid" of a snapshot, when the snapshot has one and the document has a list.
void RestoreSubMasterID(IUnknown* document, const common::Json& snapshot);

// Shows the pages over the one object in the stock frame, owned by the given window or else by
// the active one; answers the frame's result.
HRESULT ShowNetworkFrame(LONG_PTR owner, std::u16string_view caption, IUnknown* object, std::span<const CLSID> pages,
                         IUnknown* document, const platform::Bstr& color_aliases, const platform::Bstr& font_aliases);

// The alias texts of the stock colour and font pages ([{"alias": ..., "key": ...}, ...]).
platform::Bstr MakeActColorAliasText();
platform::Bstr MakeActFontAliasText();
platform::Bstr MakeNodeColorAliasText();
platform::Bstr MakeNodeFontAliasText();
// The colour labels of a layer: its identification colour and its progress line's colour.
platform::Bstr MakeLayerColorAliasText();

// The node dialog's snapshot: the node's own JSON with "start_node" (the index of the layer's
// start node in its node list, -1 for none) and, for a project document, "subid".
void TakeNodeDialogSnapshot(IProjNode* node, common::Json& snapshot);
// Puts the snapshot back into the node, its layer's start node and the document's sub-item
// choice. The node's leader offsets come back through its JSON in pixels and are turned back
// into hundredths of a unit.
void RestoreNodeDialogSnapshot(IProjNode* node, common::Json& snapshot);

}  // namespace schedra
