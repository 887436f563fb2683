#pragma once
// A view: a window in the middle of its frame that shows a document. It takes commands before
// its document does.
#include <platform/frame/command.h>

namespace platform::frame {

class Document;
class FrameWindow;

class View : public CommandTarget {
public:
    View();
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Creates the view's window as a child of the frame; FALSE on failure. The program may
    // override it to add children (call the base first).
    virtual BOOL Create(HWND parent, int id);
    HWND hwnd() const { return hwnd_; }
    FrameWindow* GetParentFrame() const { return frame_; }
    Document* GetDocument() const { return doc_; }

    // After a document was created or opened; by default OnUpdate(null, 0, null).
    virtual void OnInitialUpdate();
    // The document changed; by default the view is repainted.
    virtual void OnUpdate(View* sender, LPARAM hint, void* hint_object);
    // The window procedure of the view; unhandled messages go to DefWindowProc.
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);

    // A key or right-button message on its way to a window of the frame; TRUE consumes it.
    virtual BOOL PreTranslateMessage(MSG* msg);

    // The view first, then its document.
    BOOL OnCmdMsg(UINT id, CommandCode code, CommandUI* ui) override;

private:
    friend class Document;
    friend class FrameWindow;
    friend class SplitterWindow;
    HWND hwnd_ = nullptr;
    FrameWindow* frame_ = nullptr;
    Document* doc_ = nullptr;
};

}  // namespace platform::frame
