#pragma once
// What the property pages of the network objects (activity, comment, leader, node and the pages
// that follow them) share, on top of the platform's property page:
// - one object per page: a page edits the first (or the last) object of its list that answers
//   the face it edits, never several at once;
// - the initialising flag: set from construction until the page has filled its controls, so the
//   notices its own filling causes change nothing;
// - the dirty protocol of the platform page (the site hears each change of state once) and an
//   Apply that writes nothing while the page is clean;
// - the page toolbar (control id 1000 at the top of the page), whose disabled buttons show the
//   indeterminate state, a click on one arriving as the click of the button with its id;
// - CImeControl: Japanese input for text boxes, Latin input for numbers and addresses;
// - the browser link behind "カレント": the address the host's browser shows;
// - the heading source of a name box: the item tree whose names the box offers (the object's
//   heading item or the root of a sub-item master) and the "補" menu that chooses it.
#include <platform/com/com_ptr.h>
#include <platform/ui/propertypage.h>

#include <span>
#include <string>
#include <string_view>

namespace schedra {

// Opens the input method of a box meant for Japanese text (names, notes, comment texts) and
// closes it for a box of numbers or addresses. The platform cannot force an input method open:
// an open box asks for Japanese input, a closed one for Latin input.
class CImeControl {
public:
    static void OpenIme(HWND box) { SetIme(box, true); }
    static void CloseIme(HWND box) { SetIme(box, false); }

private:
    static void SetIme(HWND box, bool open);
};

// The browser the host attached to a network object through its BrowserUnknown, asked of the
// object under the web-view interface id; null while none is attached.
platform::ComPtr<IUnknown> BrowserLinkOf(IUnknown* object);
// The address the browser shows, with the blank page (in any case) read as the start page of the
// web companion; empty when there is no browser or it cannot answer.
std::u16string CurrentBrowserAddress(IUnknown* browser);

// One button of a page toolbar: its image, its command (the id of the hidden push button of the
// template that it stands for; 0 makes a separator) and its tip.
struct PageToolButton {
    int image = -1;
    int command = 0;
    std::u16string_view tip;
    BYTE style = BTNS_BUTTON;  // BTNS_CHECK for a check button, BTNS_DROPDOWN for one with a menu arrow
};
// Creates the page's toolbar (ToolbarWindow32, id 1000) across the top of the page, with the
// images (not owned) and the buttons, all enabled; null when it cannot be made.
HWND CreatePageToolbar(HWND page, int height, HIMAGELIST images, std::span<const PageToolButton> buttons);
// Enables a toolbar button, or disables it by giving it the indeterminate state.
void EnablePageTool(HWND page, int command, bool enable);
// Whether the toolbar button is usable (neither indeterminate nor disabled).
bool IsPageToolEnabled(HWND page, int command);

// The heading source menu: "主項目" (the object's own heading item), then one entry per sub-item
// master of the document; the commands run from kHeadingMain to kHeadingLast, so at most 256
// masters can be chosen.
inline constexpr int kHeadingMain = 32941, kHeadingFirstMaster = 32942, kHeadingLast = 33197;
inline constexpr int kHeadingMaxMasters = kHeadingLast - kHeadingFirstMaster + 1;

// The document's current sub-item master index (-1 without a sub-item list).
SHORT CurrentSubMaster(IUnknown* document);
// The root item of the document's sub-item master at the index; null when there is no such master.
platform::ComPtr<IUnknown> SubMasterRoot(IUnknown* document, SHORT index);
// Empties the extended combo box and fills it with the source's item subtree; a source without
// children is offered itself. Nothing more without a source.
void FillHeadingBox(HWND box, IUnknown* source);
// The heading source menu of the document, with the entry of `source` checked; null without a
// document.
HMENU CreateHeadingMenu(IUnknown* document, IUnknown* heading_object, IUnknown* source);
// Carries out a menu choice: the document's current sub-item master changes at once and
// `source` follows. False, with nothing changed, for another command or a master the document
// cannot return.
bool ChooseHeadingSource(int command, IUnknown* document, IUnknown* heading_object, platform::ComPtr<IUnknown>& source);
// Refills the name box from the source, keeping the text the user sees.
void RefillHeadingBox(HWND box, IUnknown* source);
// The name box's pictures, 16 pixels square: 1 an item without children (a sheet), 2 one with
// children (a folder); the caller destroys the list.
HIMAGELIST CreateItemImages();
// An image list of `count` pictures of the size, each drawn by `draw(dc, left)` on a magenta key
// that comes out transparent; the caller destroys the list.
HIMAGELIST CreatePageImages(int cx, int cy, int count, void (*draw)(HDC dc, int left, int index));

template <typename Derived, typename... Extra>
class NetPropPage : public platform::ui::PropertyPageImpl<Derived, Extra...>, public CImeControl {
public:
    static constexpr int kToolbar = 1000;
    using Page = platform::ui::PropertyPageImpl<Derived, Extra...>;
    using Page::Page;

    bool initialising() const noexcept { return initialising_; }

protected:
    // The first (or last) object of the page's list that answers the face; null when none does.
    template <typename Face> platform::ComPtr<Face> first_object() const
    {
        for (const auto& object : this->objects())
            if (auto face = object.template query<Face>()) return face;
        return {};
    }
    template <typename Face> platform::ComPtr<Face> last_object() const
    {
        const auto& list = this->objects();
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (auto face = it->template query<Face>()) return face;
        return {};
    }

    void begin_initialising() noexcept { initialising_ = true; }
    // Ends a stretch in which the page set its own controls, leaving the dirty state alone.
    void resume_handling() noexcept { initialising_ = false; }
    // Ends the initialisation: the page is clean, whatever its filling caused.
    void end_initialising()
    {
        initialising_ = false;
        this->SetDirty(false);
    }
    // A handled control change; the site hears of it once.
    void mark_dirty() { this->SetDirty(true); }

    HWND create_toolbar(int height, HIMAGELIST images, std::span<const PageToolButton> buttons)
    {
        return CreatePageToolbar(this->hwnd(), height, images, buttons);
    }
    void enable_tool(int command, bool enable) { EnablePageTool(this->hwnd(), command, enable); }

private:
    bool initialising_ = true;
};

}  // namespace schedra
