#pragma once
// The file state and file rules of an object that keeps itself in project files: a compound
// file whose root stream "Contents" holds the object's image (object_archive.h). The project
// document's IPersistFile face runs through one of these.
//
// Opening never writes to the file. A compound file is opened transacted (read-write and
// denying others write access, else read-only) and stays open while it is the object's file;
// a file that is not a compound file is read as if it were the "Contents" stream and becomes a
// compound file only when it is saved. A failed open leaves the object's file and its name as
// they were and lets the file it tried go. A save replaces the file only once the new content
// is safely written (the storage layer writes beside the file and renames), so an interrupted
// save leaves the previous file intact.
#include <platform/com/com_ptr.h>
#include <platform/storage/storage.h>

#include <functional>
#include <string>

namespace schedra {

// What the file rules ask of the object's owner.
struct ProjectFileHooks {
    std::function<bool()> has_print_form;    // after a load: whether the document has a print form
    std::function<void(bool)> set_modified;  // the document's own modified bit
};

// Reads the image in a "Contents" stream into the object (through its IPersistStorage), with
// the messages of the file face: an empty stream #254 (E_ACCESSDENIED), a failing load #253 (its
// result), a short or unreadable image #255 (E_FAIL), no print form afterwards "no form data"
// (E_ACCESSDENIED). S_FALSE when the object was loaded and has a print form.
HRESULT LoadContentsStream(IStream* contents, IUnknown* object, const ProjectFileHooks& hooks);

// Writes the object's image into a new "Contents" stream of the storage and commits it; on any
// failure the storage's pending changes are reverted. A stream that cannot be made or written, or
// a failing commit, answers E_FAIL; a failing image its own result.
HRESULT SaveContentsStream(IStorage* storage, IUnknown* object, BOOL fSameAsLoad);

class ProjectFile {
public:
    // IPersistFile::Load: opens the file and loads the object from it. The file becomes the
    // object's file only when the load succeeded; the modified bit is cleared then.
    HRESULT Load(IUnknown* object, LPCOLESTR name, const ProjectFileHooks& hooks);
    // IPersistFile::Save: a null name or the current name writes into the current file; another
    // name writes a new file, which becomes the object's file when `remember` is true (else a
    // copy was saved). A remembered save leaves the object unmodified.
    HRESULT Save(IUnknown* object, LPCOLESTR name, BOOL remember, const ProjectFileHooks& hooks);
    // A copy of the current name (CoTaskMemAlloc), empty before any file.
    HRESULT GetCurFile(LPOLESTR* out) const;

    const std::u16string& name() const { return name_; }
    bool is_open() const { return storage_ != nullptr; }

private:
    platform::ComPtr<IStorage> storage_;  // the open compound file, transacted; null for none
    std::u16string name_;                 // the current file name; a flat file has no storage
};

}  // namespace schedra
