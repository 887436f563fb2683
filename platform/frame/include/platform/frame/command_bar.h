#pragma once
// The command bar: a tabbed bar in place of a ribbon. Categories (tabs, each with a data value)
// hold panels, panels hold elements: buttons, check boxes, colour buttons, galleries, list
// buttons, combo boxes and sliders. Every element sends its command to the owner window through
// the command routing and takes enabling, check marks and labels from the update handlers at
// idle. The program lays the bar out from its own tables. A list button may draw its choices
// itself; a menu button drops a list of command buttons.
#include <platform/frame/frame_window.h>

#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

class QIcon;
class QHBoxLayout;
class QLayout;
class QLabel;
class QMenu;
class QString;
class QStyle;
class QWidget;
class QTabWidget;
class QToolButton;

namespace platform::frame {

class CommandBar;
class CommandCategory;
class CommandPanel;

// A named colour of a colour button (0x00BBGGRR).
struct NamedColor {
    COLORREF color;
    std::u16string name;
};
// An entry below the choices of a colour button or gallery ("なし", "透明(&T)"), with its
// own command.
struct ExtraEntry {
    UINT id;
    std::u16string text;
};

class CommandElement {
public:
    enum class Kind { button, check_box, color_button, gallery, list_button, combo_box, slider, menu_button };
    CommandElement(Kind kind, UINT id, std::u16string text);
    virtual ~CommandElement();
    CommandElement(const CommandElement&) = delete;
    CommandElement& operator=(const CommandElement&) = delete;

    Kind kind() const { return kind_; }
    UINT GetID() const { return id_; }
    // The label; a "\n" separates the label from a key tip, which is not shown.
    const std::u16string& GetText() const { return text_; }
    virtual void SetText(std::u16string_view text);
    // The labels a button takes in turn (its update handler sets one of them): the button keeps
    // the width of the widest, so that the bar stays as it is when the label changes.
    void SetLabels(std::vector<std::u16string> labels);
    bool IsEnabled() const { return enabled_; }
    virtual void Enable(bool on);
    int GetCheck() const { return check_; }
    virtual void SetCheck(int check);
    int GetImageIndex(bool large) const { return large ? large_image_ : small_image_; }
    void SetImageIndex(int index, bool large);
    void SetToolTip(std::u16string_view text);
    // Pictures of this element by image index, tried before the category's: a button whose image
    // index names one of its own choices shows that choice, whatever the category's strip holds
    // at the same index. A menu button hands them to the buttons of its list.
    void SetOwnIcons(std::map<int, QIcon> icons);

    // The element's widget. A category is built into the bar when it first shows; asking for one
    // of its widgets before that builds it.
    QWidget* widget() const;
    // Elements inside this one (a menu button's buttons): found by id and updated at idle too.
    virtual std::span<const std::unique_ptr<CommandElement>> children() const { return {}; }

protected:
    friend class CommandBar;
    friend class CommandPanel;
    friend class MenuButtonElement;
    // Where the element sits: its panel, or the menu button whose list holds it.
    CommandPanel* panel_ = nullptr;
    const CommandElement* holder_ = nullptr;
    // Sends the element's command (or another one) to the bar's owner.
    void send(UINT id) const;
    virtual QWidget* build(QWidget* parent);
    // Re-reads the element's state into its widget.
    virtual void refresh();
    // Re-reads a changed state: the widget, and the panel to be measured again.
    void changed();
    // The widget's wanted width (-1 before it is built), and the bar told to lay its category
    // out again when that width is no longer what it was.
    int hinted_width() const;
    void resized_since(int before) const;
    QIcon icon(bool large) const;
    // Sets a tool button's face for the panel's layout: the large picture with the text below it
    // in the full layout, the small picture (the large one made small when there is none) beside
    // the text in the compact one, the picture alone when the texts give way.
    void apply_face(QToolButton* b) const;
    // How far the element's panel has shrunk: 0 full, 1 small, 2 small without its text.
    int shrink_ = 0;

    Kind kind_;
    UINT id_;
    std::u16string text_;
    std::vector<std::u16string> labels_;
    std::u16string tip_;
    bool enabled_ = true;
    int check_ = 0;
    int small_image_ = -1, large_image_ = -1;
    CommandBar* bar_ = nullptr;
    HIMAGELIST small_list_ = nullptr, large_list_ = nullptr;
    // The category's scalable pictures by image index, tried before its image lists.
    const std::map<int, QIcon>* icons_ = nullptr;
    std::shared_ptr<const std::map<int, QIcon>> own_icons_;
    // Guarded: the window deletes its widgets when it goes.
    QPointer<QWidget> widget_;
};

class ButtonElement : public CommandElement {
public:
    ButtonElement(UINT id, std::u16string text, int small_image = -1, int large_image = -1);

protected:
    QWidget* build(QWidget* parent) override;
    void refresh() override;
};

class CheckBoxElement : public CommandElement {
public:
    CheckBoxElement(UINT id, std::u16string text);

protected:
    QWidget* build(QWidget* parent) override;
    void refresh() override;
};

// Named colours in groups, so many per row, a button for other colours and extra entries.
class ColorButtonElement : public CommandElement {
public:
    ColorButtonElement(UINT id, std::u16string text, int image = -1);
    void AddColorGroup(std::u16string name, std::vector<NamedColor> colors);
    void SetColumns(int n) { columns_ = n; }
    void EnableOtherButton(std::u16string text, std::u16string tooltip);
    void AddExtraEntry(UINT id, std::u16string text);
    // The chosen colour; (COLORREF)-1 when none (nothing chosen, or an extra entry such as
    // "なし").
    COLORREF GetColor() const { return color_; }
    void SetColor(COLORREF color);

    // What a click does: choosing a colour sends the element's command; choosing an extra entry
    // clears the colour and sends the entry's command.
    void choose_color(COLORREF color);
    void choose_extra(std::size_t index);
    const std::vector<std::pair<std::u16string, std::vector<NamedColor>>>& groups() const { return groups_; }

protected:
    QWidget* build(QWidget* parent) override;
    void refresh() override;

private:
    std::vector<std::pair<std::u16string, std::vector<NamedColor>>> groups_;
    std::vector<ExtraEntry> extras_;
    std::u16string other_text_, other_tip_;
    int columns_ = 10;
    COLORREF color_ = static_cast<COLORREF>(-1);
};

// Items from image strips in named groups, so many per row, with extra entries.
class GalleryElement : public CommandElement {
public:
    GalleryElement(UINT id, std::u16string text, int small_image = -1, int large_image = -1);
    // Adds the images of the strip as items (the strip's width divided by item_width).
    void AddGroup(std::u16string name, HIMAGELIST strip);
    // Adds pictures as items, shown at `size` (each icon carries its own pixmaps for the screen's
    // scale).
    void AddIconGroup(std::u16string name, std::vector<QIcon> icons, QSize size);
    // Adds items with labels (a list button's items; no strip for text only).
    void AddLabels(std::vector<std::u16string> labels, HIMAGELIST strip = nullptr);
    // Adds items with labels and pictures shown at `size`.
    void AddLabels(std::vector<std::u16string> labels, std::vector<QIcon> icons, QSize size);
    void SetItemsPerRow(int n) { per_row_ = n; }
    void AddExtraEntry(UINT id, std::u16string text);
    int GetCount() const { return static_cast<int>(items_.size()); }
    // The last item chosen, -1 for none.
    int GetSelectedItem() const { return selected_; }
    void SelectItem(int index);
    // What a click on an item does: selects it and sends the element's command.
    void choose(int index);
    void choose_extra(std::size_t index);
    // Removes every item and the selection (extra entries stay).
    void RemoveAllItems();
    // The label of an item (empty for an item without one or out of range).
    std::u16string GetItemLabel(int index) const;

protected:
    GalleryElement(Kind kind, UINT id, std::u16string text, int small_image, int large_image);
    QWidget* build(QWidget* parent) override;
    void refresh() override;
    // Adds the extra entries to a drop-down.
    void add_extras(QMenu* menu);

private:
    struct Item {
        std::u16string label;
        HIMAGELIST strip;
        int image;
        std::u16string group;
        QIcon icon;
        QSize icon_size;
    };
    QIcon item_icon(const Item& item) const;
    QSize item_size(const Item& item) const;
    std::vector<Item> items_;
    std::vector<ExtraEntry> extras_;
    int per_row_ = 4;
    int selected_ = -1;
};

// How a choice of a list button is to be drawn.
struct ChoiceState {
    bool highlighted = false;  // under the pointer
    bool selected = false;     // the list's selected item
    bool unpadded = false;     // the cell is drawn to its edges, without an inner margin
};

// A list button: labels with images from a strip; the same choosing as a gallery. A program's
// list button may draw its choices itself: it answers the size of one choice's cell, draws each
// choice into a device context over its cell, and is told each time before the drop-down opens
// (to measure its labels with the bar's font, say). With an empty cell size the bar lays the
// rows out itself.
class ListButtonElement : public GalleryElement {
public:
    ListButtonElement(UINT id, std::u16string text, int small_image, int large_image,
                      std::vector<std::u16string> labels, HIMAGELIST strip = nullptr);
    ListButtonElement(UINT id, std::u16string text, int small_image, int large_image,
                      std::vector<std::u16string> labels, std::vector<QIcon> icons, QSize icon_size);

    // A cell of the drop-down is the item size with the bar's padding around it: kCellPaddingX
    // pixels at either side, kCellPaddingY above and below (a list that draws without an inner
    // margin shrinks the cell by as much).
    static constexpr int kCellPaddingX = 4, kCellPaddingY = 2;
    virtual SIZE GetItemSize() const { return SIZE{0, 0}; }
    // Draws choice `index` inside `cell`; text_color is (COLORREF)-1 to keep the DC's colour.
    virtual void DrawChoice(HDC dc, const RECT& cell, int index, const ChoiceState& state, COLORREF text_color);
    virtual void OnShowPopupMenu() {}
    // Removes every choice.
    virtual void Clear() { RemoveAllItems(); }
    // Opens the drop-down as a click on the button does (nothing before the bar is built).
    void ShowDropDown();
    ~ListButtonElement() override;
    // The window of the bar the element sits on (null before it is built), whose device context
    // measures the labels.
    HWND bar_window() const;
    // The bar's font as a font handle, to measure and draw labels with as the bar shows its own
    // texts (kept by the element; made again when the bar's font changes).
    HFONT bar_font();

protected:
    QWidget* build(QWidget* parent) override;

private:
    // Fills the drop-down with the drawn cells, after OnShowPopupMenu.
    void prepare_drop_down(QMenu* menu);
    HFONT font_ = nullptr;
    std::u16string font_key_;
};

// A button dropping a list of command buttons; the program sets its text and picture (say, to
// the last command chosen from it).
class MenuButtonElement : public CommandElement {
public:
    MenuButtonElement(UINT id, std::u16string text, int small_image = -1, int large_image = -1);
    // Adds a command button to the list; answers it.
    ButtonElement* AddButton(UINT id, std::u16string text, int image = -1);
    std::span<const std::unique_ptr<CommandElement>> children() const override { return buttons_; }
    void SetImage(int index);
    // A split button: a click on the face sends the element's own command, the arrow opens the
    // list. Without it any click opens the list.
    void SetDefaultCommand(bool on) { default_command_ = on; }

protected:
    QWidget* build(QWidget* parent) override;
    void refresh() override;

private:
    friend class CommandBar;
    std::vector<std::unique_ptr<CommandElement>> buttons_;
    bool default_command_ = false;
};

class ComboBoxElement : public CommandElement {
public:
    ComboBoxElement(UINT id, std::u16string text, bool editable, int width = 120);
    void AddItem(std::u16string text);
    int GetCount() const;
    std::u16string GetItem(int index) const;
    int GetCurSel() const;
    void SelectItem(int index);
    std::u16string GetEditText() const;
    void SetEditText(std::u16string_view text);

protected:
    QWidget* build(QWidget* parent) override;
    void refresh() override;

private:
    friend class CommandBar;
    bool editable_;
    int width_;
    std::vector<std::u16string> items_;
    int sel_ = -1;
    std::u16string edit_;
};

class SliderElement : public CommandElement {
public:
    SliderElement(UINT id, int width, int min, int max, int pos);
    int GetPos() const { return pos_; }
    void SetPos(int pos);
    int GetRangeMin() const { return min_; }
    int GetRangeMax() const { return max_; }

protected:
    QWidget* build(QWidget* parent) override;

private:
    friend class CommandBar;
    int width_, min_, max_, pos_;
};

// A panel shows in one of four layouts, the bar choosing the widest that lets the category fit the
// window: full; compact (large elements made small and stacked in columns, their texts kept);
// small (the compact layout without the texts of elements that have a picture); collapsed (one
// button with the panel's name and picture that drops the whole panel down in its full layout,
// its elements working there as in the bar).
class CommandPanel {
public:
    enum class Layout { full, compact, small, collapsed };
    explicit CommandPanel(std::u16string name) : name_(std::move(name)) {}
    const std::u16string& name() const { return name_; }
    // The panel takes the element; answers it.
    template <typename E> E* Add(std::unique_ptr<E> element)
    {
        E* raw = element.get();
        static_cast<CommandElement*>(raw)->panel_ = this;
        elements_.push_back(std::move(element));
        return raw;
    }
    const std::vector<std::unique_ptr<CommandElement>>& elements() const { return elements_; }
    // Small elements stacked in columns of this many rows (1: one row side by side), so that a
    // panel of many small commands takes a fraction of the width.
    void SetRows(int rows) { rows_ = rows < 1 ? 1 : rows; }
    int rows() const { return rows_; }
    // The picture of the collapsed panel's button; without one the button shows the picture of
    // the panel's first element with a large picture (or, failing that, any picture).
    void SetImage(QIcon icon);
    Layout layout() const { return layout_; }
    // The button of the collapsed panel (null before the bar is built).
    QToolButton* collapsed_button() const;
    // Opens the collapsed panel's drop-down as a click on its button does.
    void ShowDropDown();
    bool visible = true;
    // The panel's place in the bar (hidden with the panel; null until its category is built).
    QWidget* widget = nullptr;

private:
    friend class CommandBar;
    friend class CommandCategory;
    friend class CommandElement;
    std::u16string name_;
    // The category holding the panel (none beside the tabs).
    CommandCategory* category_ = nullptr;
    int rows_ = 1;
    std::shared_ptr<QIcon> image_;
    Layout layout_ = Layout::full;
    // The frame of the panel's elements and caption: in `widget`, or in the drop-down while
    // collapsed.
    QPointer<QWidget> box_;
    QHBoxLayout* items_ = nullptr;
    QPointer<QWidget> collapsed_;
    QPointer<QWidget> drop_down_;
    // The panel's name below its elements.
    QPointer<QLabel> caption_;
    std::vector<std::unique_ptr<CommandElement>> elements_;
    // What the bar last measured of the panel for its layouts, kept until one of its elements
    // changes, its widgets are made again, or the bar's look or room for panels changes.
    struct Measures {
        bool valid = false;
        QFont font;
        const QStyle* look = nullptr;
        int dpi = 0;
        int full_height = 0;
        // The room the compact layout was stacked for, the rows it started from and took.
        int room = -1, start_rows = 0, rows = 0;
        // Full, compact, small, collapsed.
        std::array<int, 4> widths{};
    };
    Measures measures_;
    // The faces (0 full, 1 small, 2 without texts) and rows the elements are arranged in.
    std::pair<int, int> arranged_{-1, -1};
};

class CommandCategory {
public:
    explicit CommandCategory(std::u16string name) : name_(std::move(name)) {}
    const std::u16string& GetName() const { return name_; }
    DWORD_PTR GetData() const { return data_; }
    void SetData(DWORD_PTR data) { data_ = data; }
    // The key tip of the category's tab (one or two letters; none when empty).
    void SetKeys(std::u16string keys) { keys_ = std::move(keys); }
    const std::u16string& GetKeys() const { return keys_; }
    CommandPanel* AddPanel(std::u16string name);
    const std::vector<std::unique_ptr<CommandPanel>>& panels() const { return panels_; }
    // The image strips of the category's elements (not owned).
    void SetImages(HIMAGELIST small_images, HIMAGELIST large_images);
    HIMAGELIST small_images() const { return small_; }
    HIMAGELIST large_images() const { return large_; }
    // A scalable picture for an image index of the category's elements; it takes the place of
    // the index's images in the lists.
    void SetIcon(int index, QIcon icon) { icons_[index] = std::move(icon); }
    const std::map<int, QIcon>& icons() const { return icons_; }
    // A context category (context id above 0) shows only while the program shows its context;
    // it starts hidden. Its tab carries the context's name and colour.
    void SetContext(int context, std::u16string context_name, COLORREF color);
    int GetContextID() const { return context_; }
    const std::u16string& GetContextName() const { return context_name_; }
    COLORREF GetContextColor() const { return context_color_; }
    bool IsVisible() const { return visible_; }

private:
    friend class CommandBar;
    friend class CommandElement;
    friend class CommandPanel;
    std::u16string name_;
    CommandBar* bar_ = nullptr;
    // Laid out with the height its panels will take, its widgets not made yet.
    bool pending_ = false;
    // Its panels' height: kept by the bar, and measured from the widgets once built (-1 before).
    int kept_height_ = 0;
    int built_height_ = -1;
    int context_ = 0;
    std::u16string context_name_;
    COLORREF context_color_ = 0;
    bool visible_ = true;
    DWORD_PTR data_ = 0;
    std::u16string keys_;
    std::vector<std::unique_ptr<CommandPanel>> panels_;
    HIMAGELIST small_ = nullptr, large_ = nullptr;
    std::map<int, QIcon> icons_;
};

class CommandBar : public CommandUIClient {
public:
    CommandBar();
    ~CommandBar() override;
    CommandBar(const CommandBar&) = delete;
    CommandBar& operator=(const CommandBar&) = delete;

    // Places the bar at the top of the frame; its commands go to the frame's window.
    BOOL Create(FrameWindow* frame);
    QWidget* widget() const;

    CommandCategory* AddCategory(std::u16string name);
    int GetCategoryCount() const { return static_cast<int>(categories_.size()); }
    CommandCategory* GetCategory(int index) const;
    CommandCategory* GetActiveCategory() const;
    BOOL SetActiveCategory(CommandCategory* category);
    // The rows small elements of a compact panel stack in; the bar keeps room for them. Without
    // (0) they stack in up to three rows where the full panels leave the room.
    void SetCompactRows(int rows) { compact_rows_ = rows < 0 ? 0 : rows; }
    // Builds (or rebuilds) the widgets of every category after the program added its elements.
    void RecalcLayout();

    // The application menu (the frame owns the menu's items; the bar shows them). An item with
    // the id of the first recent file stands for the application's recent-file list under that
    // item's text.
    void SetApplicationMenu(HMENU menu, std::u16string text);
    // The application button's key tip ("F" unless set).
    void SetApplicationKeys(std::u16string keys) { app_keys_ = std::move(keys); }

    // Key tips: Alt pressed and released alone, or F10, shows a badge with its key tip on the
    // application button and each tab; typing a tab's tip selects it and shows its elements'
    // tips (an element's tip follows a "\n" in its text; a collapsed panel shows its own
    // instead); typing an element's tip runs, opens or focuses it. Escape steps back a level,
    // then ends; a click, a focus change or another key ends it.
    void ShowKeyTips();
    void HideKeyTips();
    bool KeyTipsShown() const;
    // The key tips shown now, in upper case, in the order of the bar.
    std::vector<std::u16string> ShownKeyTips() const;
    // Elements beside the tabs: quick commands right of the application button, and elements at
    // the right end of the tab row. Laid out by RecalcLayout, found by id and updated at idle as
    // the categories' elements are; their pictures are their own (SetOwnIcons).
    CommandPanel* QuickAccess() { return &quick_; }
    CommandPanel* TabRow() { return &tab_row_; }

    // The first element with the id, null when there is none.
    CommandElement* FindByID(UINT id) const;
    // The same among the categories shown (a hidden context category's elements are skipped).
    CommandElement* FindVisibleByID(UINT id) const;
    template <typename E> E* FindVisibleByIDAs(UINT id) const { return dynamic_cast<E*>(FindVisibleByID(id)); }
    // Every element with the id (a command may sit in several places).
    std::vector<CommandElement*> FindAllByID(UINT id) const;
    template <typename E> std::vector<E*> FindAllByIDAs(UINT id) const
    {
        std::vector<E*> found;
        for (CommandElement* e : FindAllByID(id))
            if (auto* typed = dynamic_cast<E*>(e)) found.push_back(typed);
        return found;
    }

    // Context categories: shows or hides the categories of a context; hiding all answers whether
    // one was shown.
    void ShowContextCategories(int context, bool show);
    bool HideAllContextCategories();
    // Collapsed: only the tabs show (a double click on a tab collapses or opens the bar).
    void SetMinimized(bool minimized);
    bool IsMinimized() const { return minimized_; }

    // Told the id of a gallery or list each time before its drop-down opens (to select the item
    // that stands for the program's state, say).
    void SetBeforeShowMenu(std::function<void(UINT)> handler) { before_show_ = std::move(handler); }
    void before_show_menu(UINT id) const
    {
        if (before_show_) before_show_(id);
    }
    template <typename E> E* FindByIDAs(UINT id) const { return dynamic_cast<E*>(FindByID(id)); }
    // The selected index of the first gallery or list with the id (its current item when none is
    // selected); -1 when there is no such element.
    int GetListSelection(UINT id) const;

    // The picture of a panel's collapsed button (see CommandPanel::SetImage), the panel named by
    // its category and its own name.
    void SetPanelImage(std::u16string_view category, std::u16string_view panel, QIcon icon);
    // Panels the user hid; kept in the profile section given.
    void SetPanelVisible(std::u16string_view category, std::u16string_view panel, bool visible);
    bool IsPanelVisible(std::u16string_view category, std::u16string_view panel) const;
    void SavePanelState(std::u16string_view section) const;
    void LoadPanelState(std::u16string_view section);
    // The small dialog that hides or shows panels (modal).
    void ShowCustomizeDialog();

    void update_command_ui(CommandTarget& target) override;
    void frame_gone() override { frame_ = nullptr; }
    HWND owner() const { return owner_; }

    // The height the bar keeps for a category's panels (the bar is as high as the highest), and
    // the height its widgets measure once built (-1 before). A category not shown yet keeps the
    // height predicted from its elements without making their widgets; the two must agree.
    struct CategoryHeight {
        int kept;
        int built;
    };
    CategoryHeight category_height(int index) const;

    // The keyboard stays with the window the user works in: a command of the bar, a pick or a
    // value confirmed (Enter) or dropped (Escape) in one of its boxes, and a tab brought forward
    // hand the keys back from the bar to the last widget outside it that had them. A box of the
    // bar keeps them only while it is typed in.
    void GiveKeysBack() const;

private:
    void add_recent_files(QMenu* menu, const QString& title);
    // Whether the widget is part of the bar (its tabs, its pages, a panel's drop-down).
    bool holds(const QWidget* w) const;
    QPointer<QWidget> keys_owner_;

    FrameWindow* frame_ = nullptr;
    HWND owner_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QToolButton* app_button_ = nullptr;
    std::vector<std::unique_ptr<CommandCategory>> categories_;
    std::function<void(UINT)> before_show_;
    bool minimized_ = false;
    std::u16string app_keys_ = u"F";
    class KeyTips;
    std::unique_ptr<KeyTips> keytips_;
    CommandPanel quick_{u"quick"};
    CommandPanel tab_row_{u"tab-row"};
    // Builds a category's widgets into its tab, or (lazily) leaves its tab holding only the height
    // its panels will take until it first shows.
    void build_category(int index, bool lazily);
    // Builds the widgets of a category laid out lazily (when it first shows or one is asked for).
    void build_pending(CommandCategory* category);
    QWidget* build_page(CommandCategory* cat);
    // The height of a page of full panels (and compact ones, when the bar keeps room for them).
    int page_height(CommandCategory* cat, QWidget* page);
    // A collapsed panel's button too high for the bar's room shows its picture beside its caption.
    void fit_collapsed_buttons(const CommandCategory* cat);
    // Binds a category's elements to the bar and its pictures without making their widgets.
    void bind(CommandCategory* cat);
    // Predicts a page of full panels (and its height with compact ones) from one measure of each
    // element state, without making the elements' widgets.
    QSize predict_page(CommandCategory* cat, int* height);
    class Measurer;
    std::unique_ptr<Measurer> measurer_;
    bool rebuilding_ = false;
    int collapsed_room_ = 0;
    void build_corners();
    // Hides the quick commands the tabs need the room of, from the right (each is in the
    // application menu or a category as well).
    void fit_corners();
    // Builds an element's widget into a parent (with the category's pictures when it has one).
    void place(CommandElement& e, QWidget* parent, const CommandCategory* category);
    void apply_tab_state(int index);
    // Lays the category's panels out for the width the bar has: the widest layouts that fit,
    // panels shrinking from the right.
    void fit_category(int index, int width);
    bool fitting_ = false;
    // Lays out again, once the event loop is back, the category holding an element whose
    // widget changed its width.
    void refit_later(const CommandElement& element);
    std::set<int> refits_;
    QObject* corner_watch_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int compact_rows_ = 0;
    // Sets the faces of a panel's elements (0 full, 1 small, 2 without texts) and arranges them.
    void arrange(CommandPanel& panel, int shrink, int compact_rows);
    // Puts a panel into a layout (the elements' faces, their arrangement, where the box sits).
    void set_layout(CommandPanel& panel, CommandPanel::Layout layout, int compact_rows);
    // Arranges a panel's elements for a layout only to measure its box, wherever the panel shows.
    void measure_layout(CommandPanel& panel, int shrink, int compact_rows);
    // Draws a row's panels closer and its collapsed panels' buttons (chosen layout 3) without
    // margins beside them, or puts the usual room back.
    void tighten(const std::vector<CommandPanel*>& shown, const std::vector<std::size_t>& chosen, QLayout* row,
                 bool tight);
    // Closes the drop-down of a collapsed panel that is open (a command chosen in it).
    void close_drop_downs() const;
    friend class CommandElement;
    friend class CommandPanel;
};

}  // namespace platform::frame
