/*
 * Creates documents and their frame windows from factories held in each template, and owns what it
 * creates. The single-document template keeps one document and frame and reuses them for later
 * opens, while the multi-document one keeps a list of entries, each a document with its frames. An
 * open creates the document, then the frame, then fills the content, and runs the frame's initial
 * update last. Closed entries of the multi-document template wait in closed_ until a zero-delay
 * timer empties it, so that an object whose own method is still running is not deleted under it.
 */
#include <platform/frame/app.h>
#include <platform/frame/doc_template.h>
#include <platform/frame/document.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/mdi.h>
#include <platform/frame/view.h>
#include <platform/ui/service.h>

#include <QFileInfo>
#include <QObject>
#include <QTimer>

#include <algorithm>

#include "frame_strings.h"
#include "text.h"

namespace platform::frame {

DocTemplate::DocTemplate(std::u16string doc_strings, DocTemplateClasses classes)
    : classes_(std::move(classes)), strings_(std::move(doc_strings))
{}

DocTemplate::~DocTemplate() = default;

// Skips index newlines and takes the text up to the next one or the end. With "A\nB\nC", index 1
// moves start to 2 and yields "B"; index 3 runs out of newlines and fails with out empty. An empty
// field returns FALSE too, just like a missing one.
BOOL DocTemplate::GetDocString(std::u16string& out, DocStringIndex index) const
{
    out.clear();
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t nl = strings_.find(u'\n', start);
        if (nl == std::u16string::npos) return FALSE;
        start = nl + 1;
    }
    const std::size_t end = strings_.find(u'\n', start);
    out = strings_.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    return out.empty() ? FALSE : TRUE;
}

std::u16string DocTemplate::GetDocString(DocStringIndex index) const
{
    std::u16string s;
    GetDocString(s, index);
    return s;
}

// Builds "name|*ext|" pairs and closes the list with one more bar: "Text" with "txt" gives
// "Text|*.txt||" when all_files is false. Without a name or an extension, and without all_files,
// the result is empty and has no closing bar.
std::u16string DocTemplate::file_filter(bool all_files) const
{
    std::u16string out;
    const std::u16string name = GetDocString(filterName);
    std::u16string ext = GetDocString(filterExt);
    if (!name.empty() && !ext.empty()) {
        if (!ext.starts_with(u".")) ext = u"." + ext;
        out += name + u"|*" + ext + u"|";
    }
    if (all_files) out += std::u16string(strings::kAllFiles) + u"|*|";
    return out.empty() ? out : out + u"|";
}

std::unique_ptr<Document> DocTemplate::CreateNewDocument()
{
    if (!classes_.document) return nullptr;
    auto doc = classes_.document();
    if (doc) attach(doc.get());
    return doc;
}

void DocTemplate::attach(Document* doc)
{
    doc->template_ = this;
}

std::unique_ptr<FrameWindow> DocTemplate::CreateNewFrame(Document* doc)
{
    if (!classes_.frame) return nullptr;
    auto frame = classes_.frame();
    // A frame that fails to load is destroyed here, before the caller sees it.
    if (!frame || !frame->LoadFrame(this, doc)) return nullptr;
    return frame;
}

std::unique_ptr<View> DocTemplate::CreateNewView()
{
    return classes_.view ? classes_.view() : nullptr;
}

void DocTemplate::InitialUpdateFrame(FrameWindow* frame, Document* doc, BOOL make_visible)
{
    if (frame) frame->InitialUpdateFrame(doc, make_visible);
}

void DocTemplate::SetDefaultTitle(Document* doc)
{
    if (!doc) return;
    std::u16string title = GetDocString(docName);
    doc->SetTitle(title.empty() ? std::u16string(strings::kUntitled) : title);
}

// ---- single document ----

SingleDocTemplate::~SingleDocTemplate()
{
    close_all();
}

std::vector<Document*> SingleDocTemplate::documents() const
{
    if (!doc_) return {};
    return {doc_.get()};
}

// Hands back the existing document once its changes are dealt with, or builds a new pair. created
// tells the caller whether the pair is new and may be thrown away if filling it fails.
Document* SingleDocTemplate::prepare_document(bool* created)
{
    if (created) *created = false;
    if (doc_) {
        if (!doc_->SaveModified()) return nullptr;
        return doc_.get();
    }
    auto doc = CreateNewDocument();
    if (!doc) {
        AfxMessageBox(strings::kCreateDocFailed, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    auto frame = CreateNewFrame(doc.get());
    if (!frame) {
        AfxMessageBox(strings::kCreateDocFailed, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    // Both members are set only after both objects exist, so a failed attempt leaves the template
    // empty and the next open can try again.
    doc_ = std::move(doc);
    frame_ = std::move(frame);
    if (created) *created = true;
    return doc_.get();
}

void SingleDocTemplate::discard_new_frame()
{
    Application* app = Application::current();
    if (app && app->m_pMainWnd == frame_.get()) app->m_pMainWnd = nullptr;
    if (frame_) frame_->DestroyWindow();
    frame_.reset();
    doc_.reset();
}

void SingleDocTemplate::adopt_main_window()
{
    Application* app = Application::current();
    if (app && !app->m_pMainWnd && frame_) app->m_pMainWnd = frame_.get();
}

void SingleDocTemplate::close_all()
{
    Application* app = Application::current();
    if (app && frame_ && app->m_pMainWnd == frame_.get()) app->m_pMainWnd = nullptr;
    if (doc_) doc_->release_file();
    if (frame_) frame_->DestroyWindow();
    frame_.reset();
    doc_.reset();
}

Document* SingleDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL add_to_mru, BOOL make_visible)
{
    bool created = false;
    Document* doc = prepare_document(&created);
    if (!doc) return nullptr;

    if (!path || !*path) {
        SetDefaultTitle(doc);
        if (!make_visible) doc->m_bEmbedded = TRUE;
        if (!doc->OnNewDocument()) {
            if (created) discard_new_frame();
            return nullptr;
        }
    } else {
        WaitCursor wait;
        const BOOL was_modified = doc->IsModified();
        // Cleared so that the flag shows how far a failed load got: Document::load_from sets it
        // just before it empties the document. If a modified document is asked to open a missing
        // file, the flag is still FALSE afterwards, the old content is intact, and was_modified
        // puts TRUE back.
        doc->SetModifiedFlag(FALSE);
        if (!doc->OnOpenDocument(path)) {
            if (created) {
                discard_new_frame();
            } else if (doc->IsModified()) {
                // The failed load already emptied the document: start it afresh.
                SetDefaultTitle(doc);
                if (!doc->OnNewDocument()) discard_new_frame();
            } else {
                doc->SetModifiedFlag(was_modified);
            }
            return nullptr;
        }
        doc->SetPathName(path, add_to_mru);
    }
    adopt_main_window();
    InitialUpdateFrame(frame_.get(), doc, make_visible);
    return doc;
}

// ---- multiple documents ----

MultiDocTemplate::MultiDocTemplate(std::u16string doc_strings, DocTemplateClasses classes)
    : DocTemplate(std::move(doc_strings), std::move(classes)), reaper_(std::make_unique<QObject>())
{}

MultiDocTemplate::~MultiDocTemplate()
{
    close_all();
    // close_all has only moved the entries to closed_, and its timer dies with reaper_ before it
    // can fire, so they are deleted here.
    closed_.clear();
}

std::vector<Document*> MultiDocTemplate::documents() const
{
    std::vector<Document*> out;
    for (const auto& o : open_)
        out.push_back(o.doc.get());
    return out;
}

FrameWindow* MultiDocTemplate::frame_of(const Document* doc) const
{
    for (const auto& o : open_)
        if (o.doc.get() == doc) return o.frame.get();
    return nullptr;
}

// Numbers the title with the next value of untitled_, which rises only after OnNewDocument
// succeeds: the first is 1, and a failed attempt leaves its number for the next one.
void MultiDocTemplate::SetDefaultTitle(Document* doc)
{
    if (!doc) return;
    std::u16string title = GetDocString(docName);
    if (title.empty()) title = strings::kUntitled;
    const std::string n = std::to_string(untitled_ + 1);
    doc->SetTitle(title + std::u16string(n.begin(), n.end()));
}

// Takes an entry that is not in open_, possibly without a document or frame when creation failed
// half way. The windows are destroyed now, but the objects stay in closed_ until the event loop
// runs.
void MultiDocTemplate::discard(Open entry)
{
    if (entry.doc) entry.doc->release_file();
    for (auto& f : entry.more)
        if (f) f->DestroyWindow();
    if (entry.frame) entry.frame->DestroyWindow();
    closed_.push_back(std::move(entry));
    reap_later();
}

void MultiDocTemplate::reap_later()
{
    // reaper_ is the timer's context object: once it is destroyed, the call is dropped and this is
    // not touched. When several calls are pending, the later ones just find an empty list.
    QTimer::singleShot(0, reaper_.get(), [this] { closed_.clear(); });
}

void MultiDocTemplate::document_closed(Document* doc)
{
    const auto it = std::find_if(open_.begin(), open_.end(), [doc](const Open& o) { return o.doc.get() == doc; });
    if (it == open_.end()) return;
    Open entry = std::move(*it);
    // Erased before the teardown, so a call back into this template while the windows go finds no
    // entry to handle twice.
    open_.erase(it);
    discard(std::move(entry));
}

FrameWindow* MultiDocTemplate::OpenNewWindow(Document* doc)
{
    const auto it = std::find_if(open_.begin(), open_.end(), [doc](const Open& o) { return o.doc.get() == doc; });
    if (it == open_.end()) return nullptr;
    auto frame = CreateNewFrame(doc);
    if (!frame) {
        AfxMessageBox(strings::kCreateDocFailed, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    FrameWindow* made = frame.get();
    it->more.push_back(std::move(frame));
    InitialUpdateFrame(made, doc, TRUE);
    return made;
}

void MultiDocTemplate::frame_closed(Document* doc, FrameWindow* frame)
{
    const auto it = std::find_if(open_.begin(), open_.end(), [doc](const Open& o) { return o.doc.get() == doc; });
    if (it == open_.end()) return;
    // The frame is destroyed from the event loop: its own close handler may still be running.
    Open gone;
    // If the first frame closes, the next one takes its place: frame A with more {B, C} becomes
    // frame B with more {C}. When the last frame closes, the entry stays, with an empty frame,
    // until the document itself is closed.
    if (it->frame.get() == frame) {
        gone.frame = std::move(it->frame);
        if (!it->more.empty()) {
            it->frame = std::move(it->more.front());
            it->more.erase(it->more.begin());
        }
    } else {
        const auto f =
            std::find_if(it->more.begin(), it->more.end(), [frame](const auto& m) { return m.get() == frame; });
        if (f == it->more.end()) return;
        gone.frame = std::move(*f);
        it->more.erase(f);
    }
    closed_.push_back(std::move(gone));
    reap_later();
}

void MultiDocTemplate::close_all()
{
    while (!open_.empty()) {
        Open entry = std::move(open_.back());
        open_.pop_back();
        discard(std::move(entry));
    }
}

Document* MultiDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL add_to_mru, BOOL make_visible)
{
    const std::u16string p = path ? path : u"";
    if (!p.empty()) {
        // The same file twice would be two documents holding one file: show the open one.
        const std::u16string full = detail::u16(QFileInfo(detail::qstr(p)).absoluteFilePath());
        for (const auto& o : open_)
            if (o.doc->GetPathName() == full) {
                if (auto* child = dynamic_cast<ChildFrame*>(o.frame.get())) child->MDIActivate();
                return o.doc.get();
            }
    }
    // Stays local until its content is filled, so documents() and frame_of do not show a half-made
    // entry; each failure below passes it to discard.
    Open entry;
    entry.doc = CreateNewDocument();
    if (entry.doc) entry.frame = CreateNewFrame(entry.doc.get());
    if (!entry.doc || !entry.frame) {
        AfxMessageBox(strings::kCreateDocFailed, MB_OK | MB_ICONEXCLAMATION);
        discard(std::move(entry));
        return nullptr;
    }
    Document* doc = entry.doc.get();
    if (p.empty()) {
        SetDefaultTitle(doc);
        if (!make_visible) doc->m_bEmbedded = TRUE;
        if (!doc->OnNewDocument()) {
            discard(std::move(entry));
            return nullptr;
        }
        ++untitled_;
    } else {
        WaitCursor wait;
        if (!doc->OnOpenDocument(p.c_str())) {
            discard(std::move(entry));
            return nullptr;
        }
        doc->SetPathName(p, add_to_mru);
    }
    FrameWindow* frame = entry.frame.get();
    // Listed before the initial update, so that frame_of already finds the frame while that update
    // runs.
    open_.push_back(std::move(entry));
    InitialUpdateFrame(frame, doc, make_visible);
    return doc;
}

}  // namespace platform::frame
