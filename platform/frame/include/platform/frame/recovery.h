#pragma once
// Data recovery: at an interval the open documents that have changes are backed up to autosave
// files in the program's state folder ($XDG_STATE_HOME/<program>/autosave). A run records itself
// there while it lives and removes its record (and its autosave files) when it ends normally;
// the next start finds the records of runs that did not, and offers their autosave files.
#include <platform/com/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace platform::frame {

class Document;

class DataRecoveryHandler {
public:
    DataRecoveryHandler(DWORD restart_flags, int autosave_interval_ms);
    virtual ~DataRecoveryHandler();
    DataRecoveryHandler(const DataRecoveryHandler&) = delete;
    DataRecoveryHandler& operator=(const DataRecoveryHandler&) = delete;

    // Makes the state folder and records this run; FALSE when the folder cannot be made.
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
    // The autosave file for a document name, in the state folder.
    virtual std::u16string GenerateAutosaveFileName(std::u16string_view document_name) const;
    // Deletes an autosave file (only files inside the state folder are touched).
    virtual BOOL DeleteAutosavedFile(std::u16string_view autosave_path);

    // Document → name, and name → its autosave file (empty: none).
    std::map<Document*, std::u16string> m_mapDocNameToDocumentPtr;
    std::map<std::u16string, std::u16string> m_mapDocNameToAutosaveName;

    // A document closed normally: its autosave file goes.
    virtual void DocumentClosed(Document* doc);

    // The autosave files left by runs that did not end normally: (document name, file).
    std::vector<std::pair<std::u16string, std::u16string>> FindAutosavedFiles() const;
    // Offers each left-over autosave file (Yes/No through the UI service); Yes opens it through
    // the application and gives the document its old name again, marked modified. The records
    // of those runs are removed either way. Answers the number of documents reopened.
    virtual int RestoreAutosavedDocuments();

    // The folder that holds the autosave files and run records.
    const std::string& state_folder() const { return folder_; }

protected:
    // Writes the backup of a modified document to the autosave file: the document saves a copy
    // of itself. A handler that backs documents up another way writes the file here; a failure
    // leaves no trace (the map and the document's flag stay as they were).
    virtual HRESULT WriteAutosaveFile(Document* doc, const std::u16string& file);
    void write_record() const;

private:
    DWORD flags_;
    int interval_;
    std::string folder_;
    std::string record_;
    std::unique_ptr<QTimer> timer_;
};

}  // namespace platform::frame
