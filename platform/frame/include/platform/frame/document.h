#pragma once
// A document: title, path name, modified flag, its views, and its file. The file is a compound
// file whose root "Contents" stream holds the document's archive, or, for a document that uses
// plain archive files, the archive itself from the first byte to the last. While a document is open it
// keeps its file open with write access denied to others, so another program (or another copy
// of this one) finds it in use. A save builds the new file completely beside the target and
// renames it over the target only then, so a failed save leaves the old file as it was.
#include <platform/frame/command.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Archive;
class ArchiveClassRegistry;
}  // namespace platform

namespace platform::frame {

class DocTemplate;
class View;

// A failing HRESULT raised from inside Serialize; the open or save that ran it fails with it.
class OleException : public std::exception {
public:
    explicit OleException(HRESULT hr) : hr_(hr) {}
    HRESULT hr() const noexcept { return hr_; }
    const char* what() const noexcept override { return "OLE exception"; }

private:
    HRESULT hr_;
};
[[noreturn]] void AfxThrowOleException(HRESULT hr);

// A document's name or path as the user reads it: a byte of the file name that is no UTF-8
// text (held as a lone U+DC80-U+DCFF so that the name keeps its bytes) shows as "\xFF", as a
// file manager shows it. Only for showing: the name itself stays as it is.
std::u16string DisplayName(std::u16string_view name);

class Document : public CommandTarget {
public:
    Document();
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // ---- names ----
    const std::u16string& GetTitle() const { return title_; }
    virtual void SetTitle(std::u16string_view title);
    const std::u16string& GetPathName() const { return path_; }
    // Takes the full path; the title becomes its file name. With add_to_mru the path joins the
    // application's recent-file list.
    virtual void SetPathName(std::u16string_view path, BOOL add_to_mru = TRUE);
    DocTemplate* GetDocTemplate() const { return template_; }

    // ---- modified state ----
    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL modified = TRUE);
    // A document embedded in another program: not shown as a file of its own.
    BOOL m_bEmbedded = FALSE;

    // ---- life cycle ----
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCWSTR path);
    virtual BOOL OnSaveDocument(LPCWSTR path);
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // The document's own archive form (in the root "Contents" stream).
    virtual void Serialize(Archive& ar);
    // The classes the document's archive may create while loading (null: none).
    virtual const ArchiveClassRegistry* archive_classes() const { return nullptr; }
    // Whether the document's file is its archive alone, with no compound file around it: the
    // file holds exactly what Serialize writes. Saves still write beside and rename, and an open
    // document still holds its file.
    virtual BOOL UsesPlainArchive() const { return FALSE; }

    // Asks whether to save a modified document (Yes/No/Cancel); FALSE when the user cancelled
    // or the save failed.
    virtual BOOL SaveModified();
    // Saves under path, or under a name from the save-as dialog when path is empty; with
    // replace the document takes the new name.
    virtual BOOL DoSave(LPCWSTR path, BOOL replace = TRUE);
    BOOL DoFileSave();
    // Writes the document to path without changing its name, modified flag or held file
    // (autosave). Answers an HRESULT.
    HRESULT SaveCopy(std::u16string_view path);

    // Whether a save may write path: FALSE when it is the file this document read or last wrote,
    // changed or replaced by another program since, and the user answers No to overwriting it.
    // Yes holds for the file as it is now (OnSaveDocument asks this first).
    bool may_overwrite(const std::u16string& path);
    // After a failed save of path: when the save put the file's old content back, the file holds
    // what this document last saw of it (only its modification time is new), and may_overwrite
    // asks nothing on its account. OnSaveDocument calls it; so does a save of another form.
    void note_failed_save(const std::u16string& path);

    // Reports a failed open or save through the UI service (our own texts).
    virtual void ReportSaveLoadException(LPCWSTR path, HRESULT error, BOOL saving);

    // ---- views ----
    void UpdateAllViews(View* sender, LPARAM hint = 0, void* hint_object = nullptr);
    const std::vector<View*>& views() const { return views_; }
    void AddView(View* view);
    void RemoveView(View* view);
    // Numbers the document's windows while it has more than one (FrameWindow::m_nWindow) and
    // lets the windows whose number changed show it; run as views come and go.
    void UpdateFrameCounts();

    // Whether the document holds its file open (denying writes to others).
    bool holds_file() const;
    // Gives up the held file (closing, or before the file is replaced by someone else).
    void release_file();

private:
    friend class DocTemplate;
    DocTemplate* template_ = nullptr;
    std::u16string title_;
    std::u16string path_;
    BOOL modified_ = FALSE;
    std::vector<View*> views_;
    struct HeldFile;
    std::unique_ptr<HeldFile> held_;
    // The document's file as this document last read or wrote it: a save over it asks first
    // when another program has changed or replaced it since.
    struct SeenFile;
    std::unique_ptr<SeenFile> seen_;
    void remember_file(const std::u16string& path);

    HRESULT load_from(const std::u16string& path);
    HRESULT load_plain(const std::u16string& path, std::unique_ptr<HeldFile> held);
    HRESULT store_to(const std::u16string& path, bool keep_open);
    // The file's new content, built completely in memory.
    HRESULT serialize_compound(std::vector<std::uint8_t>& image);
    HRESULT serialize_plain(std::vector<std::uint8_t>& image);
};

}  // namespace platform::frame
