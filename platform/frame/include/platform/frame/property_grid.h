#pragma once
// The property grid: named values in groups, over QTreeView with a model of its own. Each item
// (PropertyGridProperty) is a group or a value, carries a data id, may offer options, a spin
// or a button, and keeps a reference value so that the grid can mark what the user changed.
// An edit that changes a value sends the registered message AFX_WM_PROPERTY_CHANGED to the
// grid's owner (wParam: the grid's id, lParam: the item). A description area under the tree
// shows the selected item's name and description.
//
// The grid owns its items: AddProperty and AddSubItem take them over, RemoveAll and
// DeleteProperty delete them. While redrawing is off (SetRedraw(FALSE) or WM_SETREDRAW) the
// tree is neither told of new items nor painted; switching it on shows them all at once.
#include <platform/com/variant.h>
#include <platform/ui/service.h>
#include <platform/ui/types.h>

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr UINT WM_SETREDRAW = 0x000B;

class QFrame;
class QLabel;
class QModelIndex;
class QTreeView;
class QWidget;

namespace platform::frame {

UINT property_changed_message();
inline const UINT AFX_WM_PROPERTY_CHANGED = property_changed_message();

class PropertyGrid;
class PropertyGridModel;
class PropertyGridDelegate;

class PropertyGridProperty {
public:
    // A group.
    explicit PropertyGridProperty(std::u16string name, DWORD_PTR data = 0);
    // A value.
    PropertyGridProperty(std::u16string name, const Variant& value, std::u16string description = {},
                         DWORD_PTR data = 0);
    virtual ~PropertyGridProperty();
    PropertyGridProperty(const PropertyGridProperty&) = delete;
    PropertyGridProperty& operator=(const PropertyGridProperty&) = delete;

    // Takes the item over as the last sub-item; answers it, null when it is null.
    PropertyGridProperty* AddSubItem(std::unique_ptr<PropertyGridProperty> sub);
    int GetSubItemsCount() const { return static_cast<int>(subs_.size()); }
    PropertyGridProperty* GetSubItem(int index) const;
    PropertyGridProperty* GetParent() const { return parent_; }
    bool IsGroup() const { return group_; }
    PropertyGrid* GetGrid() const { return grid_; }

    const std::u16string& GetName() const { return name_; }
    void SetName(std::u16string name, BOOL redraw = TRUE);
    const std::u16string& GetDescription() const { return description_; }
    void SetDescription(std::u16string description);
    DWORD_PTR GetData() const { return data_; }
    void SetData(DWORD_PTR data) { data_ = data; }

    const Variant& GetValue() const { return value_; }
    virtual void SetValue(const Variant& value);
    const Variant& GetOriginalValue() const { return original_; }
    // The reference value against which the grid marks the item as changed.
    void SetOriginalValue(const Variant& value);
    // Puts the reference value back as the value.
    virtual void ResetOriginalValue();
    virtual BOOL IsValueChanged() const;

    // Whether the value may be typed (a list of options without it only offers its options).
    void AllowEdit(BOOL allow = TRUE) { allow_edit_ = allow != FALSE; }
    BOOL IsAllowEdit() const { return allow_edit_; }
    // Adds an option; with insert_unique an option already there is refused (FALSE).
    BOOL AddOption(std::u16string option, BOOL insert_unique = TRUE);
    void RemoveAllOptions() { options_.clear(); }
    int GetOptionCount() const { return static_cast<int>(options_.size()); }
    const std::u16string& GetOption(int index) const { return options_.at(static_cast<std::size_t>(index)); }
    // A spin for whole numbers from min to max; typed values outside are refused. A range of one
    // value (min equal to max, as 0 to 0) sets no range: any whole number is taken.
    void EnableSpinControl(BOOL enable = TRUE, int min = 0, int max = 0);
    bool HasSpin() const { return spin_; }
    int GetSpinMin() const { return spin_min_; }
    int GetSpinMax() const { return spin_max_; }
    void Enable(BOOL enable = TRUE);
    BOOL IsEnabled() const { return enabled_; }

    BOOL IsExpanded() const { return expanded_; }
    void Expand(BOOL expand = TRUE);
    BOOL IsSelected() const;
    // The button at the right of the value (items with options have one too).
    BOOL HasButton() const { return has_button_ || !options_.empty(); }
    BOOL IsButtonPressed() const { return button_pressed_; }

    // The value as the grid shows it.
    virtual std::u16string FormatProperty();
    // The button was clicked at `point` (grid coordinates). Items with options open their list.
    virtual void OnClickButton(POINT point);
    // Turns typed text into the value: FALSE (and nothing changed) when the item refuses it.
    virtual BOOL TextToVar(const std::u16string& text);
    // The value cell in the grid's coordinates (empty while the item is not shown).
    RECT GetRect() const;
    // Redraws the item's row.
    void Redraw();

protected:
    void SetButton(bool has) { has_button_ = has; }
    void SetButtonPressed(bool pressed);
    // The window the grid's dialogs and popups belong to.
    HWND grid_window() const;

private:
    friend class PropertyGrid;
    friend class PropertyGridModel;
    friend class PropertyGridDelegate;
    void attach(PropertyGrid* grid);

    // A cell's size as the tree last measured it, with what it was measured from: laying out a
    // text to measure it is what fitting the columns costs, and most cells are measured again
    // unchanged whenever rows are added, expanded or the grid is resized.
    struct MeasuredCell {
        std::u16string text;
        unsigned generation = 0;  // the grid's measuring conditions it was taken under, 0: never
        bool bold = false;
        int width = 0;
        int height = 0;
    };

    std::u16string name_;
    std::u16string description_;
    DWORD_PTR data_ = 0;
    Variant value_;
    Variant original_;
    bool group_ = false;
    bool allow_edit_ = true;
    bool enabled_ = true;
    bool expanded_ = true;
    bool has_button_ = false;
    bool button_pressed_ = false;
    bool spin_ = false;
    int spin_min_ = 0;
    int spin_max_ = 0;
    std::vector<std::u16string> options_;
    PropertyGridProperty* parent_ = nullptr;
    PropertyGrid* grid_ = nullptr;
    std::vector<std::unique_ptr<PropertyGridProperty>> subs_;
    int row_ = 0;        // place among its parent's (or the grid's) items
    int flat_row_ = -1;  // place in the alphabetical list, -1 when not listed there
    MeasuredCell measured_[2];  // the name cell and the value cell
};

class ColorPopupMenu;

// A colour value: shown as a swatch and its text, chosen from a palette popup.
class PropertyGridColorProperty : public PropertyGridProperty {
public:
    PropertyGridColorProperty(std::u16string name, COLORREF color, std::u16string description = {}, DWORD_PTR data = 0);
    ~PropertyGridColorProperty() override;

    COLORREF GetColor() const { return static_cast<COLORREF>(GetValue().as_long()); }
    void SetColor(COLORREF color);
    // A button for further colours below the palette; it opens the colour dialog of the UI
    // service.
    void EnableOtherButton(std::u16string label, BOOL alt_colors = TRUE, BOOL enable = TRUE);
    void EnableAutomaticButton(std::u16string label, COLORREF automatic, BOOL enable = TRUE);
    // The palette's columns.
    void SetColumnsNumber(int columns) { columns_ = columns; }

    std::u16string FormatProperty() override;
    void OnClickButton(POINT point) override;
    BOOL IsValueChanged() const override;
    void ResetOriginalValue() override;
    BOOL TextToVar(const std::u16string& text) override;

    // The palette shown now, null when none.
    ColorPopupMenu* popup() const;
    // A colour chosen in the palette or the dialog: takes it and tells the grid's owner once
    // when it differs.
    void OnColorChosen(COLORREF color);

protected:
    // Shows the palette at the bottom-left corner of the value cell; the item keeps it.
    void ShowPopup(std::unique_ptr<ColorPopupMenu> popup);

    std::vector<COLORREF> m_Colors;  // the palette's colours
    COLORREF automatic_ = 0;
    std::u16string other_label_;
    std::u16string automatic_label_;
    int columns_ = 8;

private:
    std::unique_ptr<ColorPopupMenu> popup_;
};

// A font value with its colour, chosen in the font dialog of the UI service.
class PropertyGridFontProperty : public PropertyGridProperty {
public:
    PropertyGridFontProperty(std::u16string name, const LOGFONTW& font, DWORD dialog_flags = 0,
                             std::u16string description = {}, DWORD_PTR data = 0, COLORREF color = 0);

    const LOGFONTW& GetLogFont() const { return font_; }
    COLORREF GetColor() const { return color_; }
    DWORD GetDialogFlags() const { return flags_; }
    // "face, size" with the size in points (96 pixels to the inch).
    std::u16string FormatProperty() override;
    void OnClickButton(POINT point) override;
    BOOL IsValueChanged() const override;
    void ResetOriginalValue() override;

private:
    LOGFONTW font_{};
    LOGFONTW original_font_{};
    COLORREF color_ = 0;
    COLORREF original_color_ = 0;
    DWORD flags_ = 0;
};

class PropertyGrid {
public:
    PropertyGrid();
    virtual ~PropertyGrid();
    PropertyGrid(const PropertyGrid&) = delete;
    PropertyGrid& operator=(const PropertyGrid&) = delete;

    // Creates the grid as a child of `parent`, which becomes its owner.
    BOOL Create(DWORD style, const RECT& rect, HWND parent, UINT id);
    HWND hwnd() const { return hwnd_; }
    HWND GetOwner() const { return owner_; }
    void SetOwner(HWND owner) { owner_ = owner; }

    // Takes the item over as the last top-level item; answers its place, -1 when null.
    int AddProperty(std::unique_ptr<PropertyGridProperty> prop, BOOL redraw = TRUE, BOOL adjust_layout = TRUE);
    int GetPropertyCount() const { return static_cast<int>(items_.size()); }
    PropertyGridProperty* GetProperty(int index) const;
    BOOL DeleteProperty(PropertyGridProperty*& prop, BOOL redraw = TRUE, BOOL adjust_layout = TRUE);
    void RemoveAll();
    // The first item with the data id, in order, searching sub-items too when asked.
    PropertyGridProperty* FindItemByData(DWORD_PTR data, BOOL search_sub_items = TRUE) const;

    void ExpandAll(BOOL expand = TRUE);
    // Scrolls the item into view, expanding its parents first when asked.
    void EnsureVisible(PropertyGridProperty* prop, BOOL expand_parents = FALSE);
    PropertyGridProperty* GetCurSel() const;
    void SetCurSel(PropertyGridProperty* prop, BOOL redraw = TRUE);

    // Alphabetical mode lists the values of every group by name; grouped mode comes back with
    // each group's expand state.
    void SetAlphabeticMode(BOOL alphabetic = TRUE);
    BOOL IsAlphabeticMode() const { return alphabetic_; }
    void EnableDescriptionArea(BOOL enable = TRUE);
    BOOL IsDescriptionArea() const { return description_area_; }
    void EnableHeaderCtrl(BOOL enable = TRUE, std::u16string left = u"Property", std::u16string right = u"Value");
    // Changed values (IsValueChanged) are shown in bold.
    void MarkModifiedProperties(BOOL mark = TRUE, BOOL redraw = TRUE);
    BOOL IsMarkModifiedProperties() const { return mark_modified_; }
    void SetVSDotNetLook(BOOL set = TRUE);
    // Redrawing off: new and removed items are not shown and nothing is painted until it is on.
    void SetRedraw(BOOL redraw);
    BOOL IsRedraw() const { return redraw_; }

    // What typing `text` into the item's value and confirming does: the item's refusal leaves
    // it as it was; a change tells the owner. Answers whether the value was taken.
    BOOL EditItem(PropertyGridProperty* prop, const std::u16string& text);
    // Tells the owner of a changed item (AFX_WM_PROPERTY_CHANGED), and redraws it.
    virtual void OnPropertyChanged(PropertyGridProperty* prop) const;

    // The name column is as wide as the longest name shown, as far as the values keep their
    // room; a width the user gives it (by dragging the line between the columns) is kept, within
    // the grid's width, until 0 (a double click on the line) makes it fit the names again.
    void SetLeftColumnWidth(int width);
    int GetLeftColumnWidth() const;
    bool IsLeftColumnFitted() const { return left_width_ <= 0; }
    // The width the user gave the name column, 0 while it fits the names: what a pane keeps for
    // the next session.
    int GetUserLeftColumnWidth() const { return left_width_ > 0 ? left_width_ : 0; }
    // The grids made inside `parent`, in the order they were made.
    static std::vector<PropertyGrid*> GridsIn(const QWidget* parent);
    // Lays the columns out for the items shown and the grid's width.
    void AdjustLayout();

    // The tree and the description area's texts, for the pane and tests.
    QTreeView* view() const;
    QWidget* widget() const;
    std::u16string description_title() const;
    std::u16string description_text() const;
    QModelIndex index_of(const PropertyGridProperty* prop, int column = 0) const;
    PropertyGridProperty* item_of(const QModelIndex& index) const;

private:
    friend class PropertyGridProperty;
    friend class PropertyGridModel;
    void item_changed(PropertyGridProperty* prop);
    void item_expanded(PropertyGridProperty* prop);
    void rebuild_model();
    // Whether a change of items can be shown row by row (grouped, redrawing, up to date).
    bool incremental() const;
    // Tells the tree that it is empty until the next rebuild, before items change unseen.
    void go_stale();
    // Puts the remembered expand states on the tree, for one item's rows or for all.
    void apply_expand_states(const PropertyGridProperty* root = nullptr);
    void update_description();
    // Lays the columns out once the changes in hand are done.
    void adjust_later();
    bool showing(const PropertyGridProperty* prop) const;
    void forget(PropertyGridProperty* prop);

    HWND hwnd_ = nullptr;
    HWND owner_ = nullptr;
    UINT id_ = 0;
    std::vector<std::unique_ptr<PropertyGridProperty>> items_;
    std::vector<PropertyGridProperty*> flat_;  // the alphabetical list
    // The tree and its model go with the grid's window, which its parent may destroy first.
    QPointer<PropertyGridModel> model_;
    QPointer<QTreeView> view_;
    QFrame* description_ = nullptr;
    QLabel* description_title_ = nullptr;
    QLabel* description_text_ = nullptr;
    bool alphabetic_ = false;
    bool description_area_ = true;
    bool mark_modified_ = false;
    bool redraw_ = true;
    bool stale_ = false;  // items changed while redrawing was off
    bool syncing_ = false;
    int left_width_ = 0;  // the user's width of the name column, 0 when it fits the names
    bool adjust_pending_ = false;
};

// The shared name table of the colour palettes: a colour's name, shown as its cell's tip.
void set_color_name(COLORREF color, std::u16string name);
std::optional<std::u16string> color_name(COLORREF color);

// A palette popup: the main colours in so many columns, a titled group of further colours,
// and buttons for an automatic colour and for other colours. A choice closes it and is handed
// to the callback; "other colours" closes it and calls its own callback.
class ColorPopupMenu {
public:
    struct Settings {
        std::vector<COLORREF> colors;
        COLORREF selected = static_cast<COLORREF>(-1);
        std::u16string automatic_label;
        COLORREF automatic = 0;
        std::u16string other_label;
        std::u16string document_label;
        std::vector<COLORREF> document_colors;
        int columns = 8;
    };
    explicit ColorPopupMenu(Settings settings);
    virtual ~ColorPopupMenu();
    ColorPopupMenu(const ColorPopupMenu&) = delete;
    ColorPopupMenu& operator=(const ColorPopupMenu&) = delete;

    const Settings& settings() const { return settings_; }
    // Builds the popup as a child popup of `parent` at screen point `at`, kept on the screen (it
    // opens above an anchor `anchor_height` high over `at` when there is no room below); FALSE
    // when it cannot.
    BOOL Create(QWidget* parent, POINT at, int anchor_height = 0);
    QWidget* widget() const;
    void on_color(std::function<void(COLORREF)> f) { on_color_ = std::move(f); }
    void on_other(std::function<void()> f) { on_other_ = std::move(f); }
    // Called whenever the popup goes away, chosen or not.
    void on_closed(std::function<void()> f) { on_closed_ = std::move(f); }
    // What a click on a cell or on the other-colours button does.
    void choose(COLORREF color);
    void choose_other();

private:
    void close();
    Settings settings_;
    QPointer<QWidget> popup_;
    std::function<void(COLORREF)> on_color_;
    std::function<void()> on_other_;
    std::function<void()> on_closed_;
};

}  // namespace platform::frame
