#pragma once
// CRostelXDoc: the item-master editor's document. It holds one item document (RostelDocument)
// and does nothing with items itself: every edit is a call on the item document or one of its
// items, and the undo history is the item document's own. The file (".itm") is the item
// document's archived image and nothing else; the JSON commands export and import the item
// document's JSON text as UTF-8.
#include <platform/com/com_ptr.h>
#include <platform/frame/document.h>

#include <optional>
#include <string>

#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>

namespace platform {
class Archive;
}

namespace rostelx {

class CRostelXDoc : public platform::frame::Document {
public:
    CRostelXDoc();
    ~CRostelXDoc() override;

    // The item document; null only when one could not be created (every item command is inert).
    platform::ComPtr<IRostelDocument> m_pItemDocument;

    // ---- framework overrides ----
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCWSTR path) override;
    // A file or folder the user may not write is never tried: a new name is offered instead.
    BOOL DoSave(LPCWSTR path, BOOL replace = TRUE) override;
    BOOL OnSaveDocument(LPCWSTR path) override;
    void DeleteContents() override;
    void Serialize(platform::Archive& ar) override;
    void OnCloseDocument() override;
    // Modified while the item document reports itself dirty, and after a change the web
    // companion page posted, until the next save or an undo or redo back to the saved items.
    BOOL IsModified() override;
    BOOL UsesPlainArchive() const override { return TRUE; }

    // ---- the file's record ----
    // The count and the image of the item document (a null document: the count 0 alone).
    // Nothing is written when a step fails; its code is answered.
    static HRESULT WriteItemImage(platform::Archive& ar, IRostelDocument* itemDocument);
    // A new item document from the record, which is the rest of the file. A count of 0, a count
    // other than the bytes left, an image of another class or one the document refuses answers a
    // failure, `itemDocument` left null.
    static HRESULT ReadItemImage(platform::Archive& ar, platform::ComPtr<IRostelDocument>& itemDocument);

    // ---- JSON ----
    // The export's file name: ".json" appended unless the name ends in it (any case).
    static std::u16string JsonPathOf(std::u16string path);
    void OnFileSaveJson();
    void OnFileOpenJson();
    // Writes the item document's JSON text to `path` (UTF-8, no byte-order mark); FALSE with the
    // framework's file report when it cannot be written.
    BOOL ExportJson(const std::u16string& path);
    // Reads `path` into a new item document that replaces the held one: the document becomes
    // untitled, named after the file, and takes no undo snapshot. A file that cannot be read
    // gets the framework's report, a text the item document refuses the import message; either
    // leaves everything as it was.
    BOOL ImportJson(const std::u16string& path);

    // ---- items ----
    // The item document's Edit item (null without one).
    platform::ComPtr<IRostel> CurrentItem() const;
    // The label of the expand/hide command for the current item.
    std::u16string ToggleLabel() const;
    void OnUndoRedo(bool redo);
    // The status bar says that a paste replaced the current item, by its new name.
    void ShowPasteReplaced() const;

private:
    // An open is running: its clean-up makes no item document (the file brings one).
    bool opening_ = false;
    // The item document just read from the file started its own undo history.
    bool history_started_ = false;
    // The item document's text when it was last saved, opened or made: an undo or redo that
    // comes back to it leaves the document unmodified again.
    std::optional<std::u16string> saved_json_;
    void note_saved_state();
    void mark_clean_when_saved_state();
    // Every listener detaches, the item document is emptied and let go.
    void release_item_document();
    // A new item document, initialised (null when it cannot be created).
    static platform::ComPtr<IRostelDocument> create_item_document();
    void add_item_commands();
    // The views re-attach to the item document after it changed under them.
    void reattach_views();
};

}  // namespace rostelx
