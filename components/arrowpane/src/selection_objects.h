#pragma once
// What the selection edits share: the kind of a selected object, the document's undo engine, and
// the walk over the objects of the selection that take part in an operation.
#include <platform/com/com_ptr.h>

#include <functional>
#include <revertix/revertix.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojobject.h>
#include <vector>

namespace arrowpane {

inline constexpr SHORT kNodeKind = 0;
inline constexpr SHORT kActKind = 1;
inline constexpr SHORT kCommentKind = 2;

// The kind of a network object (0 node, 1 activity, 2 comment), or -1 for anything else; the
// object's IProjObject face when asked for.
SHORT SelectedKind(IUnknown* object, platform::ComPtr<IProjObject>* face = nullptr);

// Which selected objects take part in an operation.
enum class SelectionFamily {
    Font,      // named nodes, activities, comments
    FontSize,  // named nodes with a style other than 0, activities, comments
    FontAttr,  // nodes with a style other than 0, activities, comments
    Url,       // every node, activity and comment
    Nodes,
    Acts,
    Comments,
};

// Calls `visit` with each selected object that takes part, in selection order, with its kind.
void ForEachTakingPart(const std::vector<IUnknown*>& selection, SelectionFamily family,
                       const std::function<void(IUnknown* object, IProjObject* face, SHORT kind)>& visit);

// How a change of the selected objects tells the views once something changed.
enum class SelectionNotice {
    Always,           // RequestNotify(no sender, 1)
    ByUpdate,         // with bUpdate that notice, without it the sheet is laid out again silently
    ByUpdateAfterCommit,  // the same, given once the step is committed
    None,
};

struct SelectionChange {
    SelectionChange(SelectionFamily f, SelectionNotice n = SelectionNotice::ByUpdate, LONG u = 1)
        : family(f), notice(n), update(u)
    {
    }
    SelectionFamily family;
    SelectionNotice notice = SelectionNotice::ByUpdate;
    LONG update = 1;              // the member's bUpdate
    bool empty_is_refused = true;  // an empty selection answers S_FALSE before any step opens
    // Writes into one object that takes part; answers whether that counts as a change.
    std::function<bool(IUnknown* object, IProjObject* face, SHORT kind)> write;
    // Runs after the walk, whatever it changed.
    std::function<void()> after_walk;
};

// One undo step of the document around the writes: committed with the notice when something
// changed (S_OK), revoked otherwise (S_FALSE). Without a document nothing happens (S_FALSE).
HRESULT ChangeSelection(IUnknown* document, const std::vector<IUnknown*>& selection, const SelectionChange& change);

// The undo engine of a document, or null.
platform::ComPtr<IQCmdProc> SelectionEngine(IUnknown* document);

// One value read from every object that takes part: the first object's value, and whether a later
// object disagreed.
template <typename T> struct Agreed {
    T value{};
    bool seen = false;
    bool mixed = false;
    void see(const T& v)
    {
        if (!seen)
            value = v, seen = true;
        else if (!mixed && !(v == value))
            mixed = true;
    }
    bool known() const { return seen && !mixed; }
    // The value when all agreed, else the placeholder.
    T or_else(const T& placeholder) const { return known() ? value : placeholder; }
};

}  // namespace arrowpane
