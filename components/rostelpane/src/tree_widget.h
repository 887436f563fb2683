#pragma once
// The inner control of the item views (a tree, or a report list without branches): nodes whose text and image the view answers
// when they are shown, and the mouse and keyboard input the view handles itself (drag start,
// right click, double click, label editing, the view's keys).
#include <platform/com/unknown.h>
#include <platform/ui/types.h>

#include <QTreeWidget>

#include <string>

namespace rostelpane {

class ViewCore;

// What the inner control asks of the view that owns it.
class WidgetOwner {
public:
    virtual ~WidgetOwner() = default;
    virtual ViewCore& core() = 0;
    virtual bool filling() const = 0;
    virtual void user_selected(QTreeWidgetItem* node) = 0;
    virtual void begin_drag(QTreeWidgetItem* node) = 0;
    virtual void right_click(QTreeWidgetItem* node, POINT screen) = 0;
    virtual void double_clicked(QTreeWidgetItem* node) = 0;
    // Nodes that show an item by callback (the tree's).
    virtual void expanded(QTreeWidgetItem*, bool) {}
    virtual std::u16string display_text(IUnknown*) const { return {}; }
    virtual int image_of(IUnknown*) const { return -1; }
    virtual void label_edited(IUnknown*, const std::u16string&) {}
};

// A node of the tree: the item it shows (lent; the view's node map holds it), null for the
// placeholder that gives a collapsed node its expand button.
class NodeItem final : public QTreeWidgetItem {
public:
    explicit NodeItem(IUnknown* item_) : item(item_)
    {
        if (item) setFlags(flags() | Qt::ItemIsEditable);
    }
    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

    IUnknown* item;
};

// The widget is deleted from the event loop after its control's window is destroyed, which may
// be after the control itself is gone: until then it holds its library loaded, since its code
// (and that of its rows and delegate) still runs when it is deleted.
class TreeWidget final : public QTreeWidget {
public:
    TreeWidget(QWidget* parent, WidgetOwner* owner);
    ~TreeWidget() override;
    WidgetOwner* owner() const { return owner_; }

    // Makes every row `extra` pixels taller than the style would make it.
    void enlarge_rows(int extra);
    // The drop place shown while a drag is over the control, inverted over whatever is drawn
    // there (viewport coordinates); an empty rectangle erases it.
    void set_drop_mark(const QRect& mark);
    QRect drop_mark() const { return drop_mark_; }
    // Closes a name's editor open now without taking what was typed: whether one was open.
    bool cancel_edit();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QRect drop_mark_;
    WidgetOwner* owner_;
    QPoint press_;
    QTreeWidgetItem* pressed_ = nullptr;
};

}  // namespace rostelpane
