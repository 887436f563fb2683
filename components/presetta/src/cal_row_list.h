#pragma once
// The row list both calendar pages show: list view 201 with its five columns, the row buttons,
// the two date-line kind lists, and the row edits through the row dialog. Every edit goes to the
// set at once; the page decides what an edit means for its dirty state.
#include <platform/com/com_ptr.h>
#include <platform/ui/dialog.h>

#include <optional>
#include <presetta/iqcalset.h>
#include <vector>

namespace presetta {

class CalRowList {
public:
    static constexpr int kList = 201;
    static constexpr int kAdd = 216;
    static constexpr int kDelete = 218;
    static constexpr int kEdit = 220;
    static constexpr int kUp = 652;
    static constexpr int kDown = 653;
    static constexpr int kDateLine1 = 246;
    static constexpr int kDateLine2 = 247;

    // How a row's sample is rendered: the set page counts the counting kinds, the display page
    // renders every pattern as a date pattern.
    enum class Samples { count_by_kind, dates_only };

    CalRowList(const platform::ui::Dialog& page, Samples samples) : page_(page), samples_(samples) {}

    // Adds the list's controls to a page template, laid out from x, y (dialog units): the row
    // buttons over the list, UP and DN beside it, the date-line kind lists below it. The block
    // is 274 units wide and 147 high; the date-line lists end at x + 115, y + 118 and y + 135.
    static void add_controls(std::vector<platform::ui::ControlSpec>& controls, int x, int y);

    void set_set(platform::ComPtr<IQCalSet> set) { set_ = std::move(set); }
    IQCalSet* set() const { return set_.get(); }

    void build_columns() const;
    // Refills the rows (none selected), the date-line kind lists and the row buttons.
    void fill();
    int selected() const;
    void select(int row);
    void update_buttons() const;

    // A command or notification of the list's own controls: nullopt when it is not one of them,
    // otherwise whether the set or the selection changed.
    std::optional<bool> on_command(WORD id, WORD code);
    std::optional<bool> on_notify(int id, const NMHDR* nm);

private:
    SHORT count() const;
    bool add_row();
    bool edit_row();
    bool delete_row();
    bool move_row(int delta);

    const platform::ui::Dialog& page_;
    Samples samples_;
    platform::ComPtr<IQCalSet> set_;
    bool filling_ = false;
};

}  // namespace presetta
