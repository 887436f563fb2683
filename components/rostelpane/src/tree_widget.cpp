#include "tree_widget.h"

#include <platform/com/object.h>
#include <platform/ui/qt.h>
#include <platform/ui/service.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>

#include "view_core.h"
#include "view_images.h"

namespace rostelpane {

QVariant NodeItem::data(int column, int role) const
{
    auto* tree = static_cast<TreeWidget*>(treeWidget());
    if (!item || !tree || column != 0) return QTreeWidgetItem::data(column, role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdU16String(tree->owner()->display_text(item));
    case Qt::DecorationRole:
        return node_image(tree->owner()->image_of(item));
    default:
        return QTreeWidgetItem::data(column, role);
    }
}

void NodeItem::setData(int column, int role, const QVariant& value)
{
    auto* tree = static_cast<TreeWidget*>(treeWidget());
    if (item && tree && column == 0 && role == Qt::EditRole) {
        if (!tree->owner()->filling()) tree->owner()->label_edited(item, value.toString().toStdU16String());
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

namespace {

// A name is one line: what comes from the first line break on is not part of it.
QString first_line(const QString& text)
{
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? text : text.left(end);
}

// A paste into a name's editor takes the clipboard's first line, as a one-line box does.
class OneLinePaste final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        auto* line = qobject_cast<QLineEdit*>(obj);
        if (!line || e->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste))
            return false;
        if (!line->isReadOnly()) line->insert(first_line(QGuiApplication::clipboard()->text()));
        return true;
    }
};

// The rows' delegate: rows a few pixels taller than the style's, so that the drop strips at their
// edges are easy to hit, and a name's editor that holds one line.
class NodeDelegate final : public QStyledItemDelegate {
public:
    NodeDelegate(QObject* parent, int extra) : QStyledItemDelegate(parent), extra_(extra) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, extra_);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) editor->installEventFilter(new OneLinePaste(editor));
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Text dropped or pasted by the editor's own menu may still hold line breaks.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            model->setData(index, first_line(line->text()), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    int extra_;
};

}  // namespace

void TreeWidget::enlarge_rows(int extra)
{
    setItemDelegate(new NodeDelegate(this, extra));
}

bool TreeWidget::cancel_edit()
{
    if (state() != EditingState) return false;
    // The one editor open is the shown line box on the rows.
    for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible()) {
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        }
    return false;
}

void TreeWidget::set_drop_mark(const QRect& mark)
{
    if (mark == drop_mark_) return;
    viewport()->update(drop_mark_);
    drop_mark_ = mark;
    viewport()->update(drop_mark_);
}

void TreeWidget::paintEvent(QPaintEvent* e)
{
    QTreeWidget::paintEvent(e);
    if (drop_mark_.isEmpty()) return;
    // Inverting keeps the mark visible on any row colour and needs nothing kept to erase it.
    QPainter painter(viewport());
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(drop_mark_, Qt::black);
}

TreeWidget::TreeWidget(QWidget* parent, WidgetOwner* owner) : QTreeWidget(parent), owner_(owner)
{
    platform::module_lock();
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setIconSize(QSize(16, 16));
    setAutoScroll(false);
    connect(this, &QTreeWidget::currentItemChanged,
            [this](QTreeWidgetItem* now, QTreeWidgetItem*) { owner_->user_selected(now); });
    connect(this, &QTreeWidget::itemExpanded, [this](QTreeWidgetItem* node) { owner_->expanded(node, true); });
    connect(this, &QTreeWidget::itemCollapsed, [this](QTreeWidgetItem* node) { owner_->expanded(node, false); });
}

TreeWidget::~TreeWidget()
{
    // Its rows and delegate go after this body, but nothing unloads a library while one of its
    // objects is being deleted.
    platform::module_unlock();
}

bool TreeWidget::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (trigger != QAbstractItemView::NoEditTriggers && trigger != QAbstractItemView::CurrentChanged &&
        owner_->core().edit_mode == 0) {
        MessageBeep(0);
        return false;
    }
    return QTreeWidget::edit(index, trigger, event);
}

void TreeWidget::mousePressEvent(QMouseEvent* e)
{
    press_ = e->position().toPoint();
    pressed_ = e->button() == Qt::LeftButton ? itemAt(press_) : nullptr;
    QTreeWidget::mousePressEvent(e);
}

void TreeWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (pressed_ && (e->buttons() & Qt::LeftButton) &&
        (e->position().toPoint() - press_).manhattanLength() >= QApplication::startDragDistance()) {
        QTreeWidgetItem* node = pressed_;
        pressed_ = nullptr;
        owner_->begin_drag(node);
        return;
    }
    QTreeWidget::mouseMoveEvent(e);
}

void TreeWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (QTreeWidgetItem* node = itemAt(e->position().toPoint())) {
        owner_->double_clicked(node);
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(e);
}

void TreeWidget::contextMenuEvent(QContextMenuEvent* e)
{
    const QPoint g = e->globalPos();
    owner_->right_click(itemAt(viewport()->mapFromGlobal(g)), POINT{g.x(), g.y()});
}

void TreeWidget::keyPressEvent(QKeyEvent* e)
{
    const UINT vk = platform::ui::vk_from_qt_key(e->key());
    const auto mods = e->modifiers();
    if (vk && owner_->core().key_pressed(vk, mods & Qt::ShiftModifier, mods & Qt::ControlModifier,
                                        mods & Qt::AltModifier)) {
        e->accept();
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

}  // namespace rostelpane
