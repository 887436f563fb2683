#pragma once
// CVeltaXDocTemplate: how the schedule editor opens files. Native project files go through the
// document's own open; the signed JSON file and the older editions' files are converted into a
// fresh project; two retired formats are refused. While a project is loaded, every further open
// or new project starts another editor process instead of replacing the open project.
#include <platform/com/unknown.h>
#include <platform/frame/doc_template.h>

#include <string>

namespace veltax {

class CVeltaXDoc;

class CVeltaXDocTemplate : public platform::frame::SingleDocTemplate {
public:
    // With the editor's document strings; classes.document is replaced by CVeltaXDoc when empty.
    explicit CVeltaXDocTemplate(platform::frame::DocTemplateClasses classes);
    using SingleDocTemplate::OpenDocumentFile;

    platform::frame::Document* OpenDocumentFile(LPCWSTR path, BOOL add_to_mru, BOOL make_visible) override;
    virtual platform::frame::Document* OpenConvertedDocument(LPCWSTR path, BOOL add_to_mru, BOOL make_visible);
    // A new project through the new-project dialog (after start-up).
    platform::frame::Document* NewDocument();
    // A document holding a project object made elsewhere (the web companion's requests).
    platform::frame::Document* OpenDocumentFromObject(IUnknown* object);
    // The document without a project (after the close command).
    virtual platform::frame::Document* ResetToEmptyDocument();

    CVeltaXDoc* document() const;
    // A backup restored at start opens only into a document without a project.
    bool takes_restored_document() const override;

    // The application's new-project commands: another process when a project is loaded (with
    // "/NewDialog" for a new frame), else a new project here when the program has its system
    // object.
    void OnFileNewProject();
    void OnFileNewFrame();

private:
    // The document an open goes into (made with its frame when there is none, after the save
    // question otherwise); null when the open ends here, among others when a loaded project
    // hands the path to another process.
    CVeltaXDoc* document_for_open(LPCWSTR path, bool* created);
    platform::frame::Document* finish(CVeltaXDoc* doc, bool created, BOOL make_visible);
    void post_close();
};

// Whether a document holds a project.
bool HoldsProject(platform::frame::Document* doc);

}  // namespace veltax
