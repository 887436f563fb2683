#pragma once
// What the editor's document and its template ask of the rest of the running program: the
// system defaults object, the start-up flag, the main frame's caption bar, the current line-type
// command, the project-folder pane and the start of another editor process. By default it
// answers from the program's process-wide objects and its main frame; a test puts in its own
// (recorded captions, a recorded launcher).
#include <platform/com/unknown.h>

#include <functional>
#include <string>
#include <vector>

struct IVeltaSystem;

namespace veltax {

struct DocEnvironment {
    // The system defaults object (null when the program has none).
    std::function<IVeltaSystem*()> system;
    // Whether the program is still starting (a new document then gets no project).
    std::function<bool()> starting;
    // One line of text on the main frame's caption bar (nothing without a main window).
    std::function<void(std::u16string_view)> caption;
    // The current line-type command of the application (32857 solid, 32858.. the others).
    std::function<void(int)> line_style_command;
    // The project-folder pane shows its current folder again (a file was saved).
    std::function<void()> refresh_folder;
    // Starts another editor process with these arguments (after the program's own path);
    // false when it could not be started.
    std::function<bool(const std::vector<std::u16string>&)> start_editor;
    // Asks the other running editors for the project at a path: true when one holds it and
    // brought its window to the front.
    std::function<bool(std::u16string_view)> show_holder;
};

// The environment; a member left empty means no system object, not starting, no caption,
// nothing else happens, and no process is started.
DocEnvironment& doc_environment();

// Convenience readers of the environment.
IVeltaSystem* doc_system();
bool doc_starting();
void doc_caption(std::u16string_view text);
// Whether the older storage revision is offered on a native save (the program's "SP3Format").
bool doc_older_revision_setting();

// The launcher the program uses: the running program by its own absolute path, the arguments
// handed over as they are (never through a shell or a search path), detached.
bool StartEditorProcess(const std::vector<std::u16string>& args);

}  // namespace veltax
