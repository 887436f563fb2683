#pragma once
// Where in an undo history a document was last seen unchanged since its save, so that an undo or
// redo that comes back there leaves the document with nothing to save. Every state the history
// can stand at has an id of its own (made by next_id, never given twice); the history notes the
// id it stands at while the document is still clean: before an action changes the document and
// before an undo or redo moves away. The undo histories of the form view and of the undo engine
// keep their place this way.
#include <platform/com/com_ptr.h>

#include <cstdint>
#include <optional>

namespace common {

class SavedPlace {
public:
    // A new id for a state the history has just reached.
    std::uint64_t next_id() { return ++last_id_; }
    // The history stands at `place`: it is the saved one when the document holds no change.
    void note(std::uint64_t place, bool document_clean)
    {
        if (document_clean) place_ = place;
    }
    // Whether the history stands at the saved place again.
    bool at(std::uint64_t place) const { return place_ && *place_ == place; }
    // The states of the history are gone (cleared): none of them is a place to come back to.
    void forget() { place_.reset(); }

private:
    std::uint64_t last_id_ = 0;
    std::optional<std::uint64_t> place_;
};

// Whether the document holds no change since it was last saved or loaded (its
// IPersistStreamInit::IsDirty answers S_FALSE); false without that face.
bool DocumentClean(IUnknown* document);

// Gives a document whose contents are those of its saved state back the saved state's flag: a
// save that clears the flag, here into memory, and where that leaves a flag set, InitNew (which
// keeps every value and clears the flags, as each load of the suite's documents ends).
void MarkDocumentClean(IUnknown* document);

}  // namespace common
