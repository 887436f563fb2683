#pragma once
// The inner tree control of the item tree view: nodes whose text and image the view answers
// when they are shown, and the mouse and keyboard input the view handles itself (drag start,
// right click, double click, label editing, the view's keys).
#include <platform/com/unknown.h>

#include <QTreeWidget>

#include <string>

namespace rostelpane {

class CRostelTreeView;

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

class TreeWidget final : public QTreeWidget {
public:
    TreeWidget(QWidget* parent, CRostelTreeView* view);
    CRostelTreeView* view() const { return view_; }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    CRostelTreeView* view_;
    QPoint press_;
    QTreeWidgetItem* pressed_ = nullptr;
};

}  // namespace rostelpane
