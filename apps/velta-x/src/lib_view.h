#pragma once
// The library page of the navigation bar: browses the folders where print forms and item masters
// are kept, one library kind at a time, and applies the file the user double-clicks to the open
// project: a print form becomes the project's print form, an item master joins its sub-item
// masters. Each application is one undo step of the project.
#include <string>
#include <string_view>

#include "file_view.h"

class QComboBox;

namespace veltax {

// The library kinds of the page, by index.
struct LibraryPageKind {
    const char16_t* extension;
    const char16_t* text;
    bool forms;  // kept in the print-form library folder (else the item library folder)
};
inline constexpr LibraryPageKind kLibraryPageKinds[] = {
    {u".lytx", u"書式ライブラリ (*.lytx)", true},
    {u".lyt", u"書式2007ライブラリ (*.lyt)", true},
    {u".itm", u"項目ライブラリ (*.itm)", false},
};
inline constexpr int kLibraryKindForms = 0, kLibraryKindItems = 2;

class CLibView : public CFileView {
public:
    // Kind 0 in the print-form library folder.
    CLibView();
    // The browsing page with the kind box; shows the kind the application remembers.
    BOOL Create(HWND parent, UINT id) override;

    // Kinds 0-2: the page moves to the kind's library folder and lists its files. A choice of
    // the user's is remembered by the application and in the profile; another kind changes
    // nothing.
    void SetLibraryKind(int kind, bool by_user);
    // The kind box changed its selection.
    void OnKindChanged();

    // The folder of the current kind's library becomes the current folder and the list shows
    // the files that end with the filter; nothing for a kind outside the table.
    void SetFilter(std::u16string_view filter) override;
    // Applies a double-clicked library file to the open project; true when it was applied.
    BOOL OpenFile(const std::u16string& path) override;

    // A print-form library file becomes the open project's print form (one undo step).
    bool ApplyFormLibrary(const std::u16string& path);
    // An item library file joins the open project's sub-item masters (one undo step).
    bool ApplyItemLibrary(const std::u16string& path);

    int kind() const { return m_nKind; }
    QComboBox* kind_box() const { return kind_box_; }

protected:
    void BuildToolbar() override;
    // The page is behind the folder page at start: its tree and list come when it first shows.
    bool contents_when_shown() const override { return true; }

private:
    QComboBox* kind_box_ = nullptr;
};

}  // namespace veltax
