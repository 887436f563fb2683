#pragma once
// What the document asks of the main frame and its panes. Each does nothing while the program
// has no main frame (a document made by a test alone).
#include <string>

namespace rostelx {

class CRostelXDoc;

// Shows the library folder again (after a save under a new name or an export).
void RefreshLibraryPane();
// Attaches the property pane to the document and refills it.
void AttachPropertyPane(CRostelXDoc* doc);
// After an undo or redo: the active document window's views attach again, the property pane
// follows the document and the status bar shows the window's zoom.
void ResetActiveViews(CRostelXDoc* doc);
// Writes the text into the status bar's message pane.
void ShowStatusText(const std::u16string& text);
// An item's address: a web address (http or https) opens through the
// desktop; any other is not opened.
bool OpenAddress(const std::u16string& address);

}  // namespace rostelx
