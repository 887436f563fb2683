#pragma once
// What the item tree view and the item list view share: the attached document and the view's
// settings, the commands and their context menu, the keyboard table, activation of an item,
// web searches, the host link, and the drag source.
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/com/ole_control.h>
#include <platform/ui/data_transfer.h>
#include <platform/ui/types.h>

#include <functional>
#include <mutex>
#include <shellmate/islmshelhelper.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <rostelstore/iwebview.h>
#include <string>

class QWidget;

namespace rostelpane {

// Command identifiers of both views.
inline constexpr UINT kCmdPasteAdd = 32768;
inline constexpr UINT kCmdExpandAll = 32769;
inline constexpr UINT kCmdCollapseAll = 32770;
inline constexpr UINT kCmdAddSibling = 32771;
inline constexpr UINT kCmdSearch = 32773;
inline constexpr UINT kCmdAdd = 32776;
inline constexpr UINT kCmdProperties = 32777;
inline constexpr UINT kCmdDelete = 32778;
inline constexpr UINT kCmdToggle = 32779;
inline constexpr UINT kCmdGo = 32781;
inline constexpr UINT kCmdCopy = 57634;
inline constexpr UINT kCmdCut = 57635;
inline constexpr UINT kCmdPaste = 57637;
inline constexpr UINT kSearchFirst = 3840;
inline constexpr UINT kSearchLast = 4095;
inline constexpr UINT kVerbFirst = 57872;
inline constexpr UINT kVerbLast = 57887;
// What the views tell their host.
inline constexpr UINT kHostProperties = 236;
inline constexpr UINT kHostCloseObject = 33068;
// Posted to the host frame after a paste replaced the Edit item and its branch, so that the
// host can say so (its status bar); a host that does not know it ignores it.
inline constexpr UINT kHostItemReplaced = 39010;
// Posted likewise after an adding paste put the clipboard's items below the Edit item.
inline constexpr UINT kHostItemPasted = 39011;
inline constexpr UINT kHostBrowser = 39002;
inline constexpr UINT kHostShellHelper = 39005;

// The one lock of each view kind's fills, as both kinds of view fill from shared documents.
std::recursive_mutex& tree_fill_lock();
std::recursive_mutex& list_fill_lock();

// Opens an address through the desktop; tests replace it. Answers whether it was opened.
using UrlOpener = std::function<bool(const std::u16string&)>;
UrlOpener set_url_opener(UrlOpener opener);

// Expands a search's parameter template: the first "%NAME%", "%URL%" and "%OBJNAME%" take the
// item's name, address and object name, then every "%INP%" from the left takes what `ask`
// answers. Inserted values are percent-encoded as UTF-8; the text may grow to any length.
std::u16string expand_search(std::u16string_view templ, std::u16string_view name, std::u16string_view url,
                             std::u16string_view object_name, const std::function<std::u16string()>& ask);

class ViewCore {
public:
    // What the core asks of its view.
    struct Owner {
        virtual ~Owner() = default;
        // The view's identity, the sender of its own notices.
        virtual IUnknown* view_unknown() = 0;
        virtual IDropSource* view_drop_source() = 0;
        virtual HWND view_window() = 0;
        virtual IOleClientSite* view_site() = 0;
        // Whether the view keeps an item from being deleted (the tree's top item).
        virtual bool keeps(IUnknown*) { return false; }
    };

    explicit ViewCore(Owner& owner);
    ~ViewCore();
    ViewCore(const ViewCore&) = delete;
    ViewCore& operator=(const ViewCore&) = delete;

    // ---- settings ----
    platform::ComPtr<IRostelDocument> doc;
    LONG auto_activate = 1;
    SHORT edit_mode = 2;
    SHORT sort_mode = 0;
    LONG is_frame = 0;
    int busy = 0;

    // ---- the document ----
    // Takes the document's item face and advises the view's sink on it.
    HRESULT advise(IUnknown* sink);
    void unadvise();
    platform::ComPtr<IRostel> edit_item() const;
    platform::ComPtr<IUnknown> root_item() const;
    HRESULT put_edit_mode(SHORT value);
    HRESULT put_sort_mode(SHORT value);

    // The keyboard table, for the control's GetControlInfo.
    HACCEL accelerators() const { return accel_; }
    // Shows the drop cursor of an effect while a drag is over the view; none ends it.
    static void drop_cursor(DWORD effect, bool over);

    // ---- the host ----
    HRESULT init();
    HWND frame() const { return frame_; }
    void refresh_host_link();
    IRostelWebView* browser() const { return browser_.get(); }

    // ---- user actions ----
    // Runs a command; false when the id is none of the views'.
    bool run_command(UINT id);
    // The user selected `item`: it becomes Edit, is activated, and the other views hear of it.
    void select_by_user(IUnknown* item, IUnknown* sender);
    void activate(IRostel* item);
    void double_click(IRostel* item);
    // The context menu, prepared for the Edit item; the caller destroys it.
    HMENU build_menu();
    void context_menu(POINT screen);
    // The keyboard table and the container: S_OK when the key was taken.
    HRESULT translate_accelerator(MSG* msg);
    // A key the inner control saw: true when the view or its host took it.
    bool key_pressed(UINT vk, bool shift, bool ctrl, bool alt);
    void web_search(UINT id);
    void navigate(const std::u16string& address);

    // ---- drag and drop ----
    // Runs a drag of `item` (the selected one or not) as one undo step.
    void drag(IUnknown* item, bool is_selected);
    // The effect a drop over the view would have (no target considered).
    DWORD effect_for(DWORD keys, bool data_is_document) const;
    // The effect the keys ask for: Ctrl+Shift link, Ctrl copy, else move.
    static DWORD keys_effect(DWORD keys);
    // Drops `data` (whose item is `dragged`) at position `pos` (0 overwrite after asking, 1
    // child, 2 before, 3 after) of `target`; a refused or impossible drop answers S_FALSE with
    // no effect.
    HRESULT drop_on(IUnknown* target, IDataObject* data, IRostel* dragged, int pos, DWORD effect, DWORD* out);
    // Whether `data` brings an item of this view's own document that `target` is, or lies below:
    // a drop the document refuses.
    bool drops_into_itself(IUnknown* target, IDataObject* data) const;
    // The document of this process a drop comes from, null when the data is none.
    static platform::ComPtr<IRostelDocument> source_document(IDataObject* data);
    // The item a drop brings: the Edit item of a document of this process, or the item another
    // program offers in the item format (read into an item of its own); null when the data
    // holds no item.
    static platform::ComPtr<IRostel> dragged_item(IDataObject* data);

    // The window messages both views answer alike (focus to the inner control, the drop target
    // revoked with the window, commands); true when the message was taken.
    bool common_message(HWND hwnd, UINT msg, WPARAM wp, LRESULT& result, QWidget* inner);

    // A sender (null or this view) with the busy counter raised.
    void request_notify(IUnknown* sender, LONG id, IUnknown* item);

private:
    bool ensure_shell();
    void post_properties();
    bool structural_allowed() const;

    Owner& owner_;
    HWND frame_ = nullptr;
    platform::ComPtr<IRostelWebView> browser_;
    platform::ComPtr<ISLMShelHelper> shell_;
    platform::ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    HACCEL accel_ = nullptr;
};

}  // namespace rostelpane
