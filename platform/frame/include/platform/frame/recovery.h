#pragma once
// Data recovery: at an interval the open documents that have changes are backed up to autosave
// files in the program's state folder ($XDG_STATE_HOME/<program>/autosave). Each document has a
// backup file of its own (named after the process and a counter, never after the title alone,
// so two untitled documents of one or of two runs never share one). A run records itself there
// while it lives, with each backup's document name and title, and removes its record (and its
// autosave files) when it ends normally; the next start finds the records of runs that did not,
// and offers each of their backups.
#include <platform/com/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace platform::frame {

class Document;

// A backup left by a run that did not end normally.
struct AutosavedFile {
    std::u16string name;   // the document's path, or its title when it had no file
    std::u16string title;  // the title the user saw
    std::u16string file;   // the backup file
};

class DataRecoveryHandler {
public:
    DataRecoveryHandler(DWORD restart_flags, int autosave_interval_ms);
    virtual ~DataRecoveryHandler();
    DataRecoveryHandler(const DataRecoveryHandler&) = delete;
    DataRecoveryHandler& operator=(const DataRecoveryHandler&) = delete;

    // Makes the state folder and records this run. FALSE, after telling the user once, when the
    // folder cannot be made or written, or is not the user's own or others may write into it:
    // the run then keeps no backups.
    virtual BOOL Initialize();
    // A normal end: deletes this run's autosave files and its record.
    virtual void Shutdown();

    DWORD GetRestartManagerFlags() const { return flags_; }
    int GetAutosaveInterval() const { return interval_; }
    // Starts (or restarts) the interval timer; 0 stops it.
    void SetAutosaveInterval(int ms);

    // Backs up every open document of the application (the timer's step).
    virtual BOOL AutosaveAllDocumentInfo();
    // Backs up one document when it is modified, or forgets its autosave file when it is not.
    // The document's modified flag becomes reset_modified after a backup (TRUE keeps it marked).
    virtual BOOL AutosaveDocumentInfo(Document* doc, BOOL reset_modified = TRUE);

    // The name a document is known by here: its path, else its title.
    virtual std::u16string GetDocumentListName(Document* doc) const;
    // A new autosave file name for a document name, in the state folder: the name's stem (cut
    // short, so that any name fits the file system), the process and a counter that makes each
    // call's name unique, and the first template's extension (the backup is always written in
    // the native form).
    virtual std::u16string GenerateAutosaveFileName(std::u16string_view document_name) const;
    // Deletes an autosave file (only files inside the state folder are touched).
    virtual BOOL DeleteAutosavedFile(std::u16string_view autosave_path);

    // Document → name, and name → its autosave file (empty: none). Two documents of one name
    // each keep a backup of their own; this map then names the last one written.
    std::map<Document*, std::u16string> m_mapDocNameToDocumentPtr;
    std::map<std::u16string, std::u16string> m_mapDocNameToAutosaveName;
    // The backup file of each document (empty: none).
    std::u16string autosave_file_of(Document* doc) const;

    // A document closed normally: its autosave file goes.
    virtual void DocumentClosed(Document* doc);
    // A document saved to its file (and not modified since): its backup, which holds nothing the
    // file does not, goes with its record entry.
    virtual void DocumentSaved(Document* doc);

    // The autosave files left by runs that did not end normally.
    std::vector<AutosavedFile> FindAutosavedFiles() const;
    // Offers each left-over autosave file (Yes/No through the UI service, by its document's
    // path or title; when the document's file was changed after the backup was written, the
    // question says so with both times); Yes opens it and gives the document its old name again,
    // marked modified. A backup declined goes; one reopened becomes this run's backup of the
    // document (until a save, a newer backup or a normal end replaces it); one that could not be
    // opened is kept and offered again at the next start. A dead run's record is claimed for
    // this run before its backups are offered, so that two starts never offer one backup; a
    // claim whose run dies in turn is offered again at a later start. Answers the number of
    // documents reopened.
    virtual int RestoreAutosavedDocuments();
    // Opens a backup by what it holds, not by its name: a compound file opens as the first
    // template's native document whatever its extension; anything else through the
    // application as its name says. Null when it does not open.
    // The file may be renamed on the way (inside the folder); `file` then names it.
    virtual Document* OpenAutosavedFile(std::u16string& file);
    // A reopened backup has its document's old path (or, without one, its title) again; the
    // opening reported the backup's own name, which a program can now report afresh.
    virtual void AutosavedDocumentRestored(Document* doc) { (void)doc; }

    // The folder that holds the autosave files and run records (the file system's bytes).
    const std::string& state_folder() const { return folder_; }

protected:
    // Writes the backup of a modified document to the autosave file: the document saves a copy
    // of itself. A handler that backs documents up another way writes the file here; a failure
    // leaves no trace (the map and the document's flag stay as they were).
    virtual HRESULT WriteAutosaveFile(Document* doc, const std::u16string& file);
    // Writes this run's record; false when it could not be written.
    bool write_record() const;

private:
    // A reopened backup becomes this run's backup of the document, named in its record.
    void adopt_restored(Document* doc, const AutosavedFile& f);
    // Writes the backup through WriteAutosaveFile into a new file, then renames it to `file`.
    HRESULT write_backup(Document* doc, const std::u16string& file);
    struct Backup {
        std::u16string name, title, file;
    };
    DWORD flags_;
    int interval_;
    std::string folder_;
    std::string record_;
    std::unique_ptr<QTimer> timer_;
    std::map<Document*, Backup> backups_;
    mutable unsigned counter_ = 0;
};

}  // namespace platform::frame
