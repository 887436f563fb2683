#pragma once
// What the web companion page's message protocol needs around the pane: the active project and
// the panes that follow it (the print-form view, the print panel, the network view), and opening
// a project that a page sent while none was open. The program's answers come from the main
// frame; a test installs its own on the pane (CWebView::SetProjectHost).
#include <platform/com/com_ptr.h>
#include <platform/com/unknown.h>

#include <cstddef>
#include <memory>
#include <string_view>

struct IPlanwork;

namespace platform::frame {
class FrameWindow;
}

namespace veltax {

class WebProjectHost {
public:
    virtual ~WebProjectHost() = default;
    // The project of the active document; null when no document or no project is open.
    virtual platform::ComPtr<IPlanwork> ActiveProject() = 0;
    // The print-form view lets go of the project's form, or shows the project's form again.
    virtual void FormViewDetach() = 0;
    virtual void FormViewAttach(IUnknown* project) = 0;
    // The print panel reads the project again.
    virtual void PrintPanelRefresh() = 0;
    // The network view of the active document shows the project anew (after its parts changed).
    virtual void NetworkViewAttach(IUnknown* project) = 0;
    // Opens a new document around a project made outside the document; false when it failed.
    virtual bool OpenProject(IUnknown* project) = 0;
};

// The main frame's answers (the frame may be null: then no project and nothing to tell).
std::unique_ptr<WebProjectHost> MakeFrameProjectHost(platform::frame::FrameWindow* frame);

// A page message longer than this (UTF-16 units) is refused like malformed text: it is well above
// the JSON of a project of 10,000 activities and below the browser layer's own cut of 16 MiB.
inline constexpr std::size_t kWebMessageMaxUnits = 12u * 1024u * 1024u;

// Whether the UTF-16 text is one JSON value (RFC 8259, the JSON library's strict reading: only
// space, tab, line feed and carriage return between tokens, no control characters in strings,
// surrogates paired, escaped ones too). One pass with no copy: the project's text goes into a GET
// reply as it is once it reads as JSON.
bool IsJsonText(std::u16string_view text);

}  // namespace veltax
