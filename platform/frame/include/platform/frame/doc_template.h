#pragma once
// Document templates: the document strings and the factories of document, frame and view. The
// single-document template keeps one document and one frame and reuses them for every file; the
// multi-document template makes a document with its own child frame for every file.
#include <platform/com/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace platform::frame {

class Document;
class FrameWindow;
class View;

struct DocTemplateClasses {
    std::function<std::unique_ptr<Document>()> document;
    std::function<std::unique_ptr<FrameWindow>()> frame;
    std::function<std::unique_ptr<View>()> view;
};

class DocTemplate {
public:
    // The parts of the document strings, separated by "\n" in this order.
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    DocTemplate(std::u16string doc_strings, DocTemplateClasses classes);
    virtual ~DocTemplate();
    DocTemplate(const DocTemplate&) = delete;
    DocTemplate& operator=(const DocTemplate&) = delete;

    // One part of the strings; FALSE (and empty) when there is no such part or it is empty.
    BOOL GetDocString(std::u16string& out, DocStringIndex index) const;
    std::u16string GetDocString(DocStringIndex index) const;
    const std::u16string& doc_strings() const { return strings_; }
    // Replaces the strings (a program may swap them for one save dialog).
    void SetDocStrings(std::u16string_view strings) { strings_ = std::u16string(strings); }
    // The file dialog filter of the strings, "text|*.ext||", with "all files" after it when
    // asked (only that without a filter name).
    std::u16string file_filter(bool all_files = false) const;

    virtual Document* OpenDocumentFile(LPCWSTR path, BOOL add_to_mru, BOOL make_visible) = 0;
    Document* OpenDocumentFile(LPCWSTR path, BOOL make_visible = TRUE)
    {
        return OpenDocumentFile(path, TRUE, make_visible);
    }
    virtual std::unique_ptr<Document> CreateNewDocument();
    // Builds a frame with its view for the document; null when the frame could not be created.
    virtual std::unique_ptr<FrameWindow> CreateNewFrame(Document* doc);
    // A view of the template's view class (null when it has none).
    virtual std::unique_ptr<View> CreateNewView();
    // The frame's initial update: the view learns of the document, the frame is shown.
    virtual void InitialUpdateFrame(FrameWindow* frame, Document* doc, BOOL make_visible = TRUE);
    // The title of a document without a name: the document name of the strings, else "無題".
    virtual void SetDefaultTitle(Document* doc);
    // Whether a backup restored at start may be opened here now. A template whose open hands a
    // file to another process once a document is loaded answers false then: the restore never
    // goes through that hand-off, and the backups left are offered at a later start.
    virtual bool takes_restored_document() const { return true; }

    // The template's documents (the single-document template has at most one).
    virtual std::vector<Document*> documents() const = 0;
    // Closes the frames and drops the documents (on exit).
    virtual void close_all() {}
    // A document of the template closed (OnCloseDocument); the template may let it go.
    virtual void document_closed(Document*) {}
    // One of several windows of a document closed while another one keeps the document open;
    // the template may let the frame go.
    virtual void frame_closed(Document*, FrameWindow*) {}

protected:
    void attach(Document* doc);
    DocTemplateClasses classes_;

private:
    std::u16string strings_;
};

class SingleDocTemplate : public DocTemplate {
public:
    using DocTemplate::DocTemplate;
    ~SingleDocTemplate() override;
    using DocTemplate::OpenDocumentFile;

    Document* OpenDocumentFile(LPCWSTR path, BOOL add_to_mru, BOOL make_visible) override;
    std::vector<Document*> documents() const override;

    Document* GetDocument() const { return doc_.get(); }
    FrameWindow* GetFrame() const { return frame_.get(); }

    // Steps the program's own open paths share. Makes the document and its frame when there is
    // none (reporting a failure itself) and asks an existing one to save its changes; null when
    // that failed or was cancelled. *created tells whether a new frame was made.
    Document* prepare_document(bool* created);
    // Destroys a frame made by prepare_document for an attempt that failed.
    void discard_new_frame();
    // Makes the frame the application's main window when there is none.
    void adopt_main_window();
    // Closes the frame and drops the document (on exit).
    void close_all() override;

private:
    std::unique_ptr<Document> doc_;
    std::unique_ptr<FrameWindow> frame_;
};

// One document and one child frame (shown in the main frame's tabs) per open file or new
// document. The main frame must be a multi-document frame before the first document opens.
class MultiDocTemplate : public DocTemplate {
public:
    MultiDocTemplate(std::u16string doc_strings, DocTemplateClasses classes);
    ~MultiDocTemplate() override;
    using DocTemplate::OpenDocumentFile;

    // A new document (no path) or a file. A file already open is not opened twice: its window
    // becomes the active one. Null when the document, its frame or the open failed (a failed
    // open reported itself; nothing of the attempt stays open).
    Document* OpenDocumentFile(LPCWSTR path, BOOL add_to_mru, BOOL make_visible) override;
    std::vector<Document*> documents() const override;
    // The document name of the strings with the number of the new untitled document (counting
    // up from 1 for the life of the template), else "無題" with it.
    void SetDefaultTitle(Document* doc) override;
    void close_all() override;
    void document_closed(Document* doc) override;

    // The frame made for the document (null for none).
    FrameWindow* frame_of(const Document* doc) const;
    // A further window on an open document of the template, shown beside its others; null when
    // the document is not the template's or the frame could not be made.
    FrameWindow* OpenNewWindow(Document* doc);
    void frame_closed(Document* doc, FrameWindow* frame) override;

private:
    struct Open {
        std::unique_ptr<Document> doc;
        std::unique_ptr<FrameWindow> frame;
        // The further windows of the document, in the order they were opened.
        std::vector<std::unique_ptr<FrameWindow>> more;
    };
    std::vector<Open> open_;
    // Closed documents and frames are destroyed from the event loop: the close may have been
    // asked for by one of their own handlers.
    std::vector<Open> closed_;
    std::unique_ptr<QObject> reaper_;
    unsigned untitled_ = 0;

    void discard(Open entry);
    void reap_later();
};

}  // namespace platform::frame
