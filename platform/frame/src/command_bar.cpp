#include <platform/frame/app.h>
#include <platform/ui/capture.h>
#include <platform/frame/command_bar.h>
#include <platform/frame/property_grid.h>
#include <platform/gdi/api.h>
#include <platform/gdi/qt.h>
#include <platform/ui/menu.h>
#include <platform/ui/qt.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QActionEvent>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidgetAction>

#include <algorithm>
#include <array>
#include <functional>

#include "text.h"

namespace platform::frame {

namespace {

// The label of an element text: what comes before the key tip.
QString label_of(std::u16string_view text)
{
    const auto nl = text.find(u'\n');
    return platform::ui::mnemonic_text(text.substr(0, nl));
}

QColor qcolor(COLORREF c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QIcon icon_from(HIMAGELIST list, int index)
{
    if (!list || index < 0) return {};
    const QImage* img = platform::ui::image_list_image(list, index);
    return img ? QIcon(QPixmap::fromImage(*img)) : QIcon();
}

// A tool button of the bar. Its size hint is measured once for each state it can show in and
// shared by every button in that state: the bar weighs each panel in four layouts at every width
// it passes through, each change of face makes Qt measure the text again, and measuring a label
// (shaping it in the fallback fonts Japanese needs) is by far the dearest part of laying the bar
// out. The key holds everything Qt's measure reads; a style sheet can read more (names,
// properties, ancestors), so a button under one is measured by Qt each time.
class BarButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override
    {
        QSize hint = measure(text());
        for (const QString& label : labels_)
            if (label != text()) hint = hint.expandedTo(measure(label));
        return hint;
    }

    // The labels the button shows in turn (a command whose label follows the selection): it
    // keeps the size of the widest, so that a change of label never moves the buttons beside
    // it. Empty: the size of the label shown.
    void set_labels(const QStringList& labels)
    {
        if (labels == labels_) return;
        labels_ = labels;
        if (!labels_.isEmpty() && !probe_) {
            probe_ = new QToolButton(this);
            probe_->hide();
        }
        updateGeometry();
    }

    // Everything Qt's measure of a tool button reads.
    struct Face {
        QString text;
        QFont font;
        QSize icon_size;
        Qt::ToolButtonStyle style;
        bool no_icon;
        ToolButtonPopupMode popup;
        Qt::ArrowType arrow;
        bool menu;
        bool raised;
        const QStyle* look;
        int dpi;
        bool operator==(const Face&) const = default;
        friend size_t qHash(const Face& f, size_t seed = 0)
        {
            return qHashMulti(seed, f.text, f.font, f.icon_size.width(), f.icon_size.height(), int(f.style), f.no_icon,
                              int(f.popup), int(f.arrow), f.menu, f.raised, f.look, f.dpi);
        }
    };

protected:
    void changeEvent(QEvent* event) override
    {
        // A new style may measure differently even where it takes an old one's address.
        if (event->type() == QEvent::StyleChange) hints().clear();
        QToolButton::changeEvent(event);
    }

private:
    static QHash<Face, QSize>& hints()
    {
        static QHash<Face, QSize> known;
        return known;
    }
    QSize measure(const QString& label) const
    {
        const bool own = label == text();
        if (style()->inherits("QStyleSheetStyle")) return own ? QToolButton::sizeHint() : probed(label);
        const Face face{label,           font(),      iconSize(),   toolButtonStyle(),
                        icon().isNull(), popupMode(), arrowType(),  menu() != nullptr,
                        autoRaise(),     style(),     logicalDpiY()};
        QHash<Face, QSize>& known = hints();
        if (auto it = known.constFind(face); it != known.constEnd()) return *it;
        const QSize measured = own ? QToolButton::sizeHint() : probed(label);
        known.insert(face, measured);
        return measured;
    }
    // Another label's size: a hidden button in this one's state measures it.
    QSize probed(const QString& label) const
    {
        if (!probe_) return QToolButton::sizeHint();
        probe_->setFont(font());
        probe_->setIconSize(iconSize());
        probe_->setToolButtonStyle(toolButtonStyle());
        probe_->setIcon(icon());
        probe_->setPopupMode(popupMode());
        probe_->setArrowType(arrowType());
        probe_->setMenu(menu());
        probe_->setAutoRaise(autoRaise());
        probe_->setText(label);
        return probe_->sizeHint();
    }
    QStringList labels_;
    QToolButton* probe_ = nullptr;
};

// Update handlers' answers go straight to the element.
class ElementUI : public CommandUI {
public:
    explicit ElementUI(CommandElement* e) : CommandUI(e->GetID()), e_(e) {}
    void Enable(BOOL on) override
    {
        CommandUI::Enable(on);
        e_->Enable(on != FALSE);
    }
    void SetCheck(int check) override
    {
        CommandUI::SetCheck(check);
        e_->SetCheck(check);
    }
    void SetRadio(BOOL on) override
    {
        CommandUI::SetRadio(on);
        e_->SetCheck(on ? 1 : 0);
    }
    void SetText(std::u16string_view text) override
    {
        CommandUI::SetText(text);
        e_->SetText(text);
    }

private:
    CommandElement* e_;
};

// A popup of a colour button or gallery: titled grids of choices, then extra entries.
class ChoicePopup : public QMenu {
public:
    using QMenu::QMenu;
    // Adds a titled grid before `before` (at the end when null).
    QGridLayout* add_grid(const QString& title, QAction* before = nullptr)
    {
        if (!title.isEmpty()) {
            auto* a = new QWidgetAction(this);
            auto* l = new QLabel(title);
            l->setContentsMargins(6, 3, 6, 1);
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
            a->setDefaultWidget(l);
            insertAction(before, a);
        }
        auto* a = new QWidgetAction(this);
        auto* w = new QWidget;
        auto* grid = new QGridLayout(w);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setSpacing(2);
        a->setDefaultWidget(w);
        insertAction(before, a);
        return grid;
    }
    // Calls `fill` once, as the popup first opens, before anything else told of the opening: a
    // bar holds hundreds of choices no one may ever drop down, each a widget of its own.
    void fill_on_first_show(std::function<void()> fill)
    {
        auto pending = std::make_shared<std::function<void()>>(std::move(fill));
        QObject::connect(this, &QMenu::aboutToShow, this, [pending] {
            if (!*pending) return;
            const auto once = std::move(*pending);
            *pending = nullptr;
            once();
        });
    }
};

// The extra entries below the choices of a popup.
template <typename F> void add_extra_actions(QMenu* menu, const std::vector<ExtraEntry>& extras, F choose)
{
    for (std::size_t i = 0; i < extras.size(); ++i)
        QObject::connect(menu->addAction(label_of(extras[i].text)), &QAction::triggered, menu,
                         [choose, i] { choose(i); });
}

}  // namespace

// ---- elements ----

CommandElement::CommandElement(Kind kind, UINT id, std::u16string text) : kind_(kind), id_(id), text_(std::move(text))
{}

CommandElement::~CommandElement() = default;

QWidget* CommandElement::widget() const
{
    if (!widget_) {
        const CommandElement* placed = holder_ ? holder_ : this;
        if (CommandCategory* category = placed->panel_ ? placed->panel_->category_ : nullptr;
            category && category->bar_)
            category->bar_->build_pending(category);
    }
    return widget_.data();
}

void CommandElement::SetLabels(std::vector<std::u16string> labels)
{
    labels_ = std::move(labels);
    changed();
    resized_since(-1);
}

void CommandElement::SetText(std::u16string_view text)
{
    if (text_ == text) return;
    text_ = std::u16string(text);
    changed();
    // Measured again even when the face shows no text now: the text counts in the fuller
    // layouts the bar weighs.
    resized_since(-1);
}

int CommandElement::hinted_width() const
{
    return widget_ ? widget_->sizeHint().width() : -1;
}

void CommandElement::resized_since(int before) const
{
    // A label that grows (a mode's name, a mixed selection's text) widens its panel: the bar
    // chose its layouts for the old widths and would scroll sideways until the next resize; one
    // that shrinks leaves room a fuller layout may take.
    if (bar_ && widget_ && widget_->sizeHint().width() != before) bar_->refit_later(*this);
}

void CommandElement::Enable(bool on)
{
    if (enabled_ == on) return;
    enabled_ = on;
    if (widget_) widget_->setEnabled(on);
}

void CommandElement::SetCheck(int check)
{
    if (check_ == check) return;
    check_ = check;
    changed();
}

void CommandElement::SetImageIndex(int index, bool large)
{
    const int before = hinted_width();
    (large ? large_image_ : small_image_) = index;
    changed();
    resized_since(before);
}

void CommandElement::SetOwnIcons(std::map<int, QIcon> icons)
{
    own_icons_ = std::make_shared<const std::map<int, QIcon>>(std::move(icons));
    changed();
}

void CommandElement::SetToolTip(std::u16string_view text)
{
    tip_ = std::u16string(text);
    if (widget_) widget_->setToolTip(detail::qstr(tip_));
}

void CommandElement::send(UINT id) const
{
    if (!bar_) return;
    // A command chosen in a collapsed panel's drop-down closes it first, as a menu does (a slider
    // sends while it is dragged and leaves it open).
    if (kind_ != Kind::slider) bar_->close_drop_downs();
    if (IsWindow(bar_->owner())) SendMessage(bar_->owner(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    if (kind_ != Kind::slider) bar_->GiveKeysBack();
}

QWidget* CommandElement::build(QWidget* parent)
{
    return new QWidget(parent);
}

void CommandElement::refresh() {}

void CommandElement::changed()
{
    refresh();
    const CommandElement* placed = holder_ ? holder_ : this;
    if (placed->panel_) placed->panel_->measures_.valid = false;
}

QIcon CommandElement::icon(bool large) const
{
    const int index = large && large_image_ >= 0 ? large_image_ : small_image_;
    if (own_icons_ && index >= 0)
        if (auto it = own_icons_->find(index); it != own_icons_->end() && !it->second.isNull()) return it->second;
    if (icons_ && index >= 0)
        if (auto it = icons_->find(index); it != icons_->end() && !it->second.isNull()) return it->second;
    return large && large_image_ >= 0 ? icon_from(large_list_, large_image_) : icon_from(small_list_, small_image_);
}

void CommandElement::apply_face(QToolButton* b) const
{
    const bool large = large_image_ >= 0 && shrink_ == 0;
    QIcon face = icon(large);
    if (face.isNull() && !large && large_image_ >= 0) face = icon(true);
    b->setIcon(face);
    b->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    const bool bare = shrink_ >= 2 && !face.isNull();
    b->setToolButtonStyle(bare    ? Qt::ToolButtonIconOnly
                          : large ? Qt::ToolButtonTextUnderIcon
                                  : Qt::ToolButtonTextBesideIcon);
    // A picture without its text names its command in the tip.
    b->setToolTip(tip_.empty() && bare ? label_of(text_) : detail::qstr(tip_));
}

// Button

ButtonElement::ButtonElement(UINT id, std::u16string text, int small_image, int large_image)
    : CommandElement(Kind::button, id, std::move(text))
{
    small_image_ = small_image;
    large_image_ = large_image;
}

QWidget* ButtonElement::build(QWidget* parent)
{
    auto* b = new BarButton(parent);
    b->setAutoRaise(true);
    QObject::connect(b, &QToolButton::clicked, b, [this] { send(id_); });
    return b;
}

void ButtonElement::refresh()
{
    auto* b = static_cast<BarButton*>(widget_.data());
    if (!b) return;
    QStringList labels;
    for (const std::u16string& l : labels_)
        labels.push_back(label_of(l));
    b->set_labels(labels);
    b->setText(label_of(text_));
    apply_face(b);
    b->setCheckable(check_ != 0);
    b->setChecked(check_ != 0);
}

// Check box

CheckBoxElement::CheckBoxElement(UINT id, std::u16string text) : CommandElement(Kind::check_box, id, std::move(text)) {}

QWidget* CheckBoxElement::build(QWidget* parent)
{
    auto* c = new QCheckBox(parent);
    QObject::connect(c, &QCheckBox::clicked, c, [this] {
        send(id_);
        // The state comes from the update handler, not from the click.
        refresh();
    });
    return c;
}

void CheckBoxElement::refresh()
{
    auto* c = static_cast<QCheckBox*>(widget_.data());
    if (!c) return;
    c->setText(label_of(text_));
    c->setCheckState(check_ == 2 ? Qt::PartiallyChecked : check_ ? Qt::Checked : Qt::Unchecked);
}

// Colour button

ColorButtonElement::ColorButtonElement(UINT id, std::u16string text, int image)
    : CommandElement(Kind::color_button, id, std::move(text))
{
    small_image_ = image;
}

void ColorButtonElement::AddColorGroup(std::u16string name, std::vector<NamedColor> colors)
{
    groups_.emplace_back(std::move(name), std::move(colors));
}

void ColorButtonElement::EnableOtherButton(std::u16string text, std::u16string tooltip)
{
    other_text_ = std::move(text);
    other_tip_ = std::move(tooltip);
}

void ColorButtonElement::AddExtraEntry(UINT id, std::u16string text)
{
    extras_.push_back({id, std::move(text)});
}

void ColorButtonElement::SetColor(COLORREF color)
{
    color_ = color;
}

void ColorButtonElement::choose_color(COLORREF color)
{
    color_ = color;
    send(id_);
}

void ColorButtonElement::choose_extra(std::size_t index)
{
    if (index >= extras_.size()) return;
    color_ = static_cast<COLORREF>(-1);
    send(extras_[index].id ? extras_[index].id : id_);
}

QWidget* ColorButtonElement::build(QWidget* parent)
{
    auto* b = new BarButton(parent);
    b->setAutoRaise(true);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setText(label_of(text_));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIcon(icon(false));
    auto* menu = new ChoicePopup(b);
    // The swatches are made, and take their colours, as the popup opens the first time, above
    // the entries below them: a style sheet of a widget's own costs more to take than the rest of
    // the bar's building, and no swatch shows before its popup does.
    menu->fill_on_first_show([this, menu, groups = groups_, columns = columns_] {
        QAction* first = menu->actions().value(0);
        for (const auto& [name, colors] : groups) {
            QGridLayout* grid = menu->add_grid(detail::qstr(name), first);
            for (std::size_t i = 0; i < colors.size(); ++i) {
                // Made in its place: a swatch with a style sheet of its own is styled again each
                // time it changes parent.
                auto* swatch = new QToolButton(grid->parentWidget());
                swatch->setFixedSize(18, 18);
                // The palettes' shared name table names the colour when it knows it.
                swatch->setToolTip(detail::qstr(color_name(colors[i].color).value_or(colors[i].name)));
                swatch->setObjectName(QStringLiteral("color-%1").arg(colors[i].color, 6, 16, QLatin1Char('0')));
                const COLORREF c = colors[i].color;
                swatch->setStyleSheet(
                    QStringLiteral("background-color: %1; border: 1px solid #a0a0a0;").arg(qcolor(c).name()));
                QObject::connect(swatch, &QToolButton::clicked, menu, [this, menu, c] {
                    menu->close();
                    choose_color(c);
                });
                grid->addWidget(swatch, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
            }
        }
    });
    add_extra_actions(menu, extras_, [this](std::size_t i) { choose_extra(i); });
    if (!other_text_.empty()) {
        QAction* other = menu->addAction(label_of(other_text_));
        other->setToolTip(detail::qstr(other_tip_));
        QObject::connect(other, &QAction::triggered, menu, [this, b] {
            platform::ui::cancel_capture_for_modal();
            const auto c = platform::ui::service().choose_color(
                platform::ui::window_from_widget(b->window()), color_ == static_cast<COLORREF>(-1) ? 0xFFFFFF : color_);
            if (c) choose_color(*c);
        });
    }
    b->setMenu(menu);
    return b;
}

void ColorButtonElement::refresh()
{
    auto* b = static_cast<QToolButton*>(widget_.data());
    if (!b) return;
    const bool bare = shrink_ >= 2 && !b->icon().isNull();
    b->setToolButtonStyle(bare ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

// Gallery and list button

GalleryElement::GalleryElement(UINT id, std::u16string text, int small_image, int large_image)
    : GalleryElement(Kind::gallery, id, std::move(text), small_image, large_image)
{}

GalleryElement::GalleryElement(Kind kind, UINT id, std::u16string text, int small_image, int large_image)
    : CommandElement(kind, id, std::move(text))
{
    small_image_ = small_image;
    large_image_ = large_image;
}

void GalleryElement::AddGroup(std::u16string name, HIMAGELIST strip)
{
    const int n = strip ? ImageList_GetImageCount(strip) : 0;
    for (int i = 0; i < n; ++i)
        items_.push_back({{}, strip, i, name, {}, {}});
}

void GalleryElement::AddIconGroup(std::u16string name, std::vector<QIcon> icons, QSize size)
{
    for (QIcon& icon : icons)
        items_.push_back({{}, nullptr, -1, name, std::move(icon), size});
}

void GalleryElement::AddLabels(std::vector<std::u16string> labels, HIMAGELIST strip)
{
    for (std::size_t i = 0; i < labels.size(); ++i)
        items_.push_back({std::move(labels[i]), strip, strip ? static_cast<int>(i) : -1, {}, {}, {}});
}

void GalleryElement::AddLabels(std::vector<std::u16string> labels, std::vector<QIcon> icons, QSize size)
{
    for (std::size_t i = 0; i < labels.size(); ++i)
        items_.push_back({std::move(labels[i]), nullptr, -1, {}, i < icons.size() ? icons[i] : QIcon(), size});
}

QIcon GalleryElement::item_icon(const Item& item) const
{
    return item.icon.isNull() ? icon_from(item.strip, item.image) : item.icon;
}

QSize GalleryElement::item_size(const Item& item) const
{
    if (!item.icon.isNull()) return item.icon_size;
    int w = 16, h = 16;
    if (item.strip) ImageList_GetIconSize(item.strip, &w, &h);
    return QSize(w, h);
}

void GalleryElement::AddExtraEntry(UINT id, std::u16string text)
{
    extras_.push_back({id, std::move(text)});
}

void GalleryElement::SelectItem(int index)
{
    selected_ = index >= 0 && index < GetCount() ? index : -1;
}

void GalleryElement::choose(int index)
{
    if (index < 0 || index >= GetCount()) return;
    selected_ = index;
    send(id_);
}

void GalleryElement::choose_extra(std::size_t index)
{
    if (index >= extras_.size()) return;
    send(extras_[index].id ? extras_[index].id : id_);
}

QWidget* GalleryElement::build(QWidget* parent)
{
    auto* b = new BarButton(parent);
    b->setAutoRaise(true);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setText(label_of(text_));
    auto* menu = new ChoicePopup(b);
    // The items are made as the drop-down first opens, from the items the element has now.
    menu->fill_on_first_show([this, menu, items = items_, per_row = per_row_] {
        const int count = static_cast<int>(items.size());
        QAction* first = menu->actions().value(0);
        const bool labelled = !items.empty() && !items.front().label.empty();
        if (labelled) {
            // A list: one row per item.
            for (int i = 0; i < count; ++i) {
                // Each row shows its picture at the picture's own width (a line of the width chosen).
                auto* row = new QToolButton;
                row->setObjectName(QStringLiteral("item-%1").arg(i));
                row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                row->setIcon(item_icon(items[i]));
                row->setIconSize(item_size(items[i]));
                row->setText(detail::qstr(items[i].label));
                row->setAutoRaise(true);
                row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                QObject::connect(row, &QToolButton::clicked, menu, [this, menu, i] {
                    menu->close();
                    choose(i);
                });
                auto* a = new QWidgetAction(menu);
                a->setText(row->text());
                a->setDefaultWidget(row);
                menu->insertAction(first, a);
            }
        } else {
            std::u16string group = u"\x1F";
            QGridLayout* grid = nullptr;
            int in_group = 0;
            for (int i = 0; i < count; ++i) {
                if (!grid || items[i].group != group) {
                    group = items[i].group;
                    grid = menu->add_grid(detail::qstr(group), first);
                    in_group = 0;
                }
                auto* item = new QToolButton;
                item->setObjectName(QStringLiteral("item-%1").arg(i));
                item->setIcon(item_icon(items[i]));
                item->setIconSize(item_size(items[i]));
                item->setAutoRaise(true);
                QObject::connect(item, &QToolButton::clicked, menu, [this, menu, i] {
                    menu->close();
                    choose(i);
                });
                grid->addWidget(item, in_group / per_row, in_group % per_row);
                ++in_group;
            }
        }
    });
    add_extras(menu);
    // Before it opens the program may choose the item that stands for its state; the chosen item
    // shows pressed.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        if (bar_) bar_->before_show_menu(id_);
        for (int i = 0; i < GetCount(); ++i)
            if (auto* item = menu->findChild<QToolButton*>(QStringLiteral("item-%1").arg(i))) {
                item->setCheckable(true);
                item->setChecked(i == selected_);
            }
    });
    b->setMenu(menu);
    return b;
}

void GalleryElement::refresh()
{
    if (auto* b = static_cast<QToolButton*>(widget_.data())) apply_face(b);
}

void GalleryElement::add_extras(QMenu* menu)
{
    add_extra_actions(menu, extras_, [this](std::size_t i) { choose_extra(i); });
}

void GalleryElement::RemoveAllItems()
{
    items_.clear();
    selected_ = -1;
}

std::u16string GalleryElement::GetItemLabel(int index) const
{
    return index >= 0 && index < GetCount() ? items_[static_cast<std::size_t>(index)].label : std::u16string();
}

ListButtonElement::ListButtonElement(UINT id, std::u16string text, int small_image, int large_image,
                                     std::vector<std::u16string> labels, HIMAGELIST strip)
    : GalleryElement(Kind::list_button, id, std::move(text), small_image, large_image)
{
    AddLabels(std::move(labels), strip);
}

ListButtonElement::ListButtonElement(UINT id, std::u16string text, int small_image, int large_image,
                                     std::vector<std::u16string> labels, std::vector<QIcon> icons, QSize icon_size)
    : GalleryElement(Kind::list_button, id, std::move(text), small_image, large_image)
{
    AddLabels(std::move(labels), std::move(icons), icon_size);
}

namespace {

// One choice of a list button that draws its choices: a cell of the list's size, drawn by the
// list into a device context over the cell, highlighted under the pointer.
class ChoiceCell : public QWidget {
public:
    ChoiceCell(ListButtonElement* list, int index, QSize size, std::function<void()> chosen)
        : list_(list), index_(index), chosen_(std::move(chosen))
    {
        setFixedSize(size);
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        HDC dc = platform::CreateDCForPainter(&painter);
        ChoiceState state;
        state.highlighted = underMouse();
        state.selected = list_->GetSelectedItem() == index_;
        const QColor text = palette().color(QPalette::Text);
        list_->DrawChoice(dc, RECT{0, 0, width(), height()}, index_, state,
                          static_cast<COLORREF>(text.red() | (text.green() << 8) | (text.blue() << 16)));
        DeleteDC(dc);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) chosen_();
    }

private:
    ListButtonElement* list_;
    int index_;
    std::function<void()> chosen_;
};

}  // namespace

void ListButtonElement::DrawChoice(HDC dc, const RECT& cell, int index, const ChoiceState&, COLORREF text_color)
{
    // Without a drawing of the program's own: the label over the cell.
    const std::u16string label = GetItemLabel(index);
    if (label.empty()) return;
    RECT text = cell;
    SetBkMode(dc, TRANSPARENT);
    const COLORREF old = text_color == static_cast<COLORREF>(-1) ? 0 : SetTextColor(dc, text_color);
    DrawText(dc, reinterpret_cast<LPCWSTR>(label.c_str()), static_cast<int>(label.size()), &text,
             DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (text_color != static_cast<COLORREF>(-1)) SetTextColor(dc, old);
}

QWidget* ListButtonElement::build(QWidget* parent)
{
    auto* b = static_cast<QToolButton*>(GalleryElement::build(parent));
    QMenu* menu = b->menu();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { prepare_drop_down(menu); });
    return b;
}

void ListButtonElement::prepare_drop_down(QMenu* menu)
{
    OnShowPopupMenu();
    const SIZE cell = GetItemSize();
    if (cell.cx <= 0 || cell.cy <= 0) return;
    // The cells are made again each time: the choices or their size may have changed.
    menu->clear();
    for (int i = 0; i < GetCount(); ++i) {
        const QSize padded(cell.cx + 2 * kCellPaddingX, cell.cy + 2 * kCellPaddingY);
        auto* row = new ChoiceCell(this, i, padded, [this, menu, i] {
            menu->close();
            choose(i);
        });
        row->setObjectName(QStringLiteral("item-%1").arg(i));
        auto* a = new QWidgetAction(menu);
        a->setText(detail::qstr(GetItemLabel(i)));
        a->setDefaultWidget(row);
        menu->addAction(a);
    }
    add_extras(menu);
}

void ListButtonElement::ShowDropDown()
{
    auto* b = qobject_cast<QToolButton*>(widget());
    if (!b || !b->menu()) return;
    b->menu()->popup(b->mapToGlobal(QPoint(0, b->height())));
}

ListButtonElement::~ListButtonElement()
{
    if (font_) DeleteObject(font_);
}

HFONT ListButtonElement::bar_font()
{
    const QFont f = bar_ && bar_->widget() ? bar_->widget()->font() : QApplication::font();
    const std::u16string key = detail::u16(f.toString());
    if (font_ && key == font_key_) return font_;
    if (font_) DeleteObject(font_);
    LOGFONTW lf{};
    lf.lfHeight = -QFontInfo(f).pixelSize();
    lf.lfWeight = f.weight();
    lf.lfItalic = f.italic() ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    const std::u16string family = detail::u16(f.family()).substr(0, LF_FACESIZE - 1);
    std::copy(family.begin(), family.end(), lf.lfFaceName);
    font_ = CreateFontIndirectW(&lf);
    font_key_ = key;
    return font_;
}

HWND ListButtonElement::bar_window() const
{
    if (!bar_) return nullptr;
    if (HWND own = platform::ui::window_from_widget(bar_->widget())) return own;
    return bar_->owner();
}

// Menu button

MenuButtonElement::MenuButtonElement(UINT id, std::u16string text, int small_image, int large_image)
    : CommandElement(Kind::menu_button, id, std::move(text))
{
    small_image_ = small_image;
    large_image_ = large_image;
}

ButtonElement* MenuButtonElement::AddButton(UINT id, std::u16string text, int image)
{
    auto button = std::make_unique<ButtonElement>(id, std::move(text), image, -1);
    button->holder_ = this;
    ButtonElement* raw = button.get();
    buttons_.push_back(std::move(button));
    return raw;
}

void MenuButtonElement::SetImage(int index)
{
    small_image_ = index;
    if (large_image_ >= 0) large_image_ = index;
    changed();
}

QWidget* MenuButtonElement::build(QWidget* parent)
{
    auto* b = new BarButton(parent);
    b->setAutoRaise(true);
    b->setPopupMode(default_command_ ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
    if (default_command_) QObject::connect(b, &QToolButton::clicked, b, [this] { send(GetID()); });
    auto* menu = new QMenu(b);
    for (const auto& e : buttons_) {
        e->bar_ = bar_;
        e->small_list_ = small_list_;
        e->large_list_ = large_list_;
        e->icons_ = icons_;
        if (!e->own_icons_) e->own_icons_ = own_icons_;
        e->widget_ = e->build(menu);
        e->widget_->setObjectName(QString::number(e->GetID()));
        e->widget_->setEnabled(e->IsEnabled());
        static_cast<QToolButton*>(e->widget_.data())->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        e->refresh();
        // A chosen command closes the list first, as a menu does: at the release, which comes
        // before the click (a list closed at the press would leave the button no release to
        // click with).
        QObject::connect(static_cast<QToolButton*>(e->widget_.data()), &QToolButton::released, menu,
                         [menu] { menu->hide(); });
        auto* a = new QWidgetAction(menu);
        a->setText(label_of(e->GetText()));
        a->setDefaultWidget(e->widget_);
        menu->addAction(a);
    }
    b->setMenu(menu);
    return b;
}

void MenuButtonElement::refresh()
{
    auto* b = static_cast<QToolButton*>(widget_.data());
    if (!b) return;
    b->setText(label_of(text_));
    apply_face(b);
}

// Combo box

namespace {

// Runs an action for Escape pressed in the watched widget (the key goes no further).
class EscapeWatch : public QObject {
public:
    EscapeWatch(QObject* parent, std::function<void()> pressed) : QObject(parent), pressed_(std::move(pressed)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        pressed_();
        return true;
    }

private:
    std::function<void()> pressed_;
};

}  // namespace

ComboBoxElement::ComboBoxElement(UINT id, std::u16string text, bool editable, int width)
    : CommandElement(Kind::combo_box, id, std::move(text)), editable_(editable), width_(width)
{}

void ComboBoxElement::AddItem(std::u16string text)
{
    items_.push_back(std::move(text));
    refresh();
}

int ComboBoxElement::GetCount() const
{
    return static_cast<int>(items_.size());
}

std::u16string ComboBoxElement::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? items_[static_cast<std::size_t>(index)] : std::u16string();
}

int ComboBoxElement::GetCurSel() const
{
    return sel_;
}

void ComboBoxElement::SelectItem(int index)
{
    sel_ = index >= 0 && index < GetCount() ? index : -1;
    edit_ = GetItem(sel_);
    refresh();
}

std::u16string ComboBoxElement::GetEditText() const
{
    return edit_;
}

void ComboBoxElement::SetEditText(std::u16string_view text)
{
    edit_ = std::u16string(text);
    sel_ = -1;
    for (int i = 0; i < GetCount(); ++i)
        if (items_[static_cast<std::size_t>(i)] == edit_) sel_ = i;
    refresh();
}

QWidget* ComboBoxElement::build(QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setEditable(editable_);
    c->setFixedWidth(width_);
    // Enter in the edit of an editable list also picks the item of that text: one command, not
    // one for the pick and another for the key.
    auto picked_now = std::make_shared<bool>(false);
    // A value confirmed in an editable box (Return, or a pick from its list) is sent as a command,
    // which hands the keys back to the window the user works in (CommandBar::GiveKeysBack), as a
    // ribbon's edit box does: the document's keys (Delete, Ctrl+Z) then act on the document
    // again, while the box keeps its own editing keys only as long as it is being typed in.
    QObject::connect(c, &QComboBox::activated, c, [this, c, picked_now](int i) {
        sel_ = i;
        edit_ = detail::u16(c->itemText(i));
        *picked_now = true;
        QTimer::singleShot(0, c, [picked_now] { *picked_now = false; });
        send(id_);
    });
    if (editable_) {
        QObject::connect(c->lineEdit(), &QLineEdit::returnPressed, c, [this, c, picked_now] {
            if (*picked_now) {
                *picked_now = false;
                return;
            }
            SetEditText(detail::u16(c->currentText()));
            send(id_);
        });
        // Escape drops what was typed: the box shows its value again and hands the keys back. The
        // keys come to the box (its edit is its inner part) or, once clicked, to the edit itself.
        auto* escape = new EscapeWatch(c, [this] {
            refresh();
            if (bar_) bar_->GiveKeysBack();
        });
        c->installEventFilter(escape);
        c->lineEdit()->installEventFilter(escape);
    }
    return c;
}

void ComboBoxElement::refresh()
{
    auto* c = static_cast<QComboBox*>(widget_.data());
    if (!c) return;
    const QSignalBlocker block(c);
    // The list is filled again only when its items changed: the bar refreshes an element at each
    // change of its panel's layout, and a list of the system's font names is long.
    bool same = c->count() == static_cast<int>(items_.size());
    for (int i = 0; same && i < c->count(); ++i)
        same = c->itemText(i) == detail::qstr(items_[static_cast<std::size_t>(i)]);
    if (!same) {
        c->clear();
        for (const auto& s : items_)
            c->addItem(detail::qstr(s));
    }
    c->setCurrentIndex(sel_);
    if (editable_) c->setEditText(detail::qstr(edit_));
}

// Slider

SliderElement::SliderElement(UINT id, int width, int min, int max, int pos)
    : CommandElement(Kind::slider, id, {}), width_(width), min_(min), max_(max), pos_(pos)
{}

void SliderElement::SetPos(int pos)
{
    pos_ = std::clamp(pos, min_, max_);
    if (auto* s = static_cast<QSlider*>(widget_.data())) {
        const QSignalBlocker block(s);
        s->setValue(pos_);
    }
}

QWidget* SliderElement::build(QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(min_, max_);
    s->setValue(pos_);
    s->setFixedWidth(width_);
    QObject::connect(s, &QSlider::valueChanged, s, [this](int v) {
        pos_ = v;
        send(id_);
    });
    return s;
}

// ---- categories and the bar ----

CommandPanel* CommandCategory::AddPanel(std::u16string name)
{
    panels_.push_back(std::make_unique<CommandPanel>(std::move(name)));
    panels_.back()->category_ = this;
    return panels_.back().get();
}

void CommandCategory::SetContext(int context, std::u16string context_name, COLORREF color)
{
    context_ = context;
    context_name_ = std::move(context_name);
    context_color_ = color;
    visible_ = context <= 0;
}

void CommandCategory::SetImages(HIMAGELIST small_images, HIMAGELIST large_images)
{
    small_ = small_images;
    large_ = large_images;
}

namespace {

// The key tip of a text: what follows its "\n", in upper case.
QString keys_of(std::u16string_view text)
{
    const auto nl = text.find(u'\n');
    return nl == std::u16string_view::npos ? QString() : detail::qstr(text.substr(nl + 1)).trimmed().toUpper();
}

bool shown(const QWidget* w)
{
    return w && w->isVisible() && w->isEnabled();
}

}  // namespace

// The key tips' badges and the keys typed while they show. Watches the whole application's
// input, as the tips are asked for from anywhere in the frame's window.
class CommandBar::KeyTips : public QObject {
public:
    // The focus moved elsewhere by the user's hand ends the tips through what moves it: a click,
    // a key (Tab) or another window made active. The program's own focus moves (a pane taking
    // the focus back as it refreshes) leave them.
    explicit KeyTips(CommandBar* bar) : bar_(bar) { QCoreApplication::instance()->installEventFilter(this); }
    ~KeyTips() override { clear(); }

    bool active() const { return level_ != Level::none; }

    void show_top()
    {
        QWidget* top = bar_->frame_ ? bar_->frame_->main_window() : nullptr;
        if (!bar_->tabs_ || !top) return;
        // Before the frame's key handling, which would take the tips' letters as commands.
        QCoreApplication::instance()->installEventFilter(this);
        clear();
        level_ = Level::top;
        if (bar_->app_button_ && shown(bar_->app_button_) && !bar_->app_keys_.empty())
            add(QString::fromStdU16String(bar_->app_keys_).toUpper(), bar_->app_button_,
                [this] { open(bar_->app_button_); });
        add_panel(bar_->quick_);
        QTabBar* tab_bar = bar_->tabs_->tabBar();
        for (int i = 0; i < bar_->GetCategoryCount(); ++i) {
            const CommandCategory* c = bar_->GetCategory(i);
            if (!c->IsVisible() || c->GetKeys().empty() || !tab_bar->isTabVisible(i)) continue;
            add(
                QString::fromStdU16String(c->GetKeys()).toUpper(), tab_bar, [this, i] { show_category(i); },
                tab_bar->tabRect(i));
        }
        add_panel(bar_->tab_row_);
        place_later();
    }

    void show_category(int index)
    {
        clear();
        level_ = Level::category;
        bar_->tabs_->setCurrentIndex(index);
        // The chosen tab's page is laid out when it shows: its panels are read, and the badges
        // placed, once it has been.
        QTimer::singleShot(0, this, [this, index] {
            if (level_ != Level::category) return;
            clear();
            level_ = Level::category;
            for (const auto& p : bar_->categories_[static_cast<std::size_t>(index)]->panels()) {
                if (!p->visible || !p->widget || !p->widget->isVisible()) continue;
                if (p->layout() == CommandPanel::Layout::collapsed) {
                    // A collapsed panel answers to its own tip and opens as a click opens it.
                    CommandPanel* panel = p.get();
                    if (QString keys = keys_of(p->name()); !keys.isEmpty() && shown(p->collapsed_button()))
                        add(keys, p->collapsed_button(), [panel] { panel->ShowDropDown(); });
                    continue;
                }
                add_panel(*p);
            }
            place();
        });
    }

    void hide()
    {
        level_ = Level::none;
        clear();
    }

    std::vector<std::u16string> shown_tips() const
    {
        std::vector<std::u16string> out;
        for (const Tip& t : tips_)
            if (t.badge && t.badge->isVisible()) out.push_back(t.keys.toStdU16String());
        return out;
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        // Keys come to the window system's window first, then to the widgets: the widgets count.
        if (!obj->isWidgetType()) return false;
        switch (e->type()) {
        case QEvent::KeyPress:
            return key_press(obj, static_cast<QKeyEvent*>(e));
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (ke->key() != Qt::Key_Alt || ke->isAutoRepeat() || !alt_alone_) return false;
            alt_alone_ = false;
            if (!in_frame(obj)) return false;
            // Alt alone again puts the tips away, as it brought them.
            if (active())
                hide();
            else
                show_top();
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            alt_alone_ = false;
            if (active()) hide();
            return false;
        case QEvent::WindowDeactivate:
            if (active() && obj == bar_->frame_->main_window()) hide();
            return false;
        default:
            return false;
        }
    }

private:
    enum class Level { none, top, category };
    struct Tip {
        QString keys;
        QPointer<QWidget> target;
        QRect rect;  // in the target; the whole target when empty
        std::function<void()> action;
        QPointer<QLabel> badge;
    };

    bool in_frame(QObject* obj) const
    {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || !bar_->frame_ || QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
        return w->window() == bar_->frame_->main_window();
    }

    bool key_press(QObject* obj, QKeyEvent* ke)
    {
        const auto mods = ke->modifiers() & ~Qt::KeypadModifier;
        if (ke->key() == Qt::Key_Alt) {
            if (!ke->isAutoRepeat()) alt_alone_ = (mods & ~Qt::AltModifier) == 0;
            return false;
        }
        alt_alone_ = false;
        const int k = ke->key();
        const QString text =
            (k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9) ? QString(QChar(k)) : QString();
        if (!active()) {
            if (k == Qt::Key_F10 && mods == Qt::NoModifier && in_frame(obj)) {
                show_top();
                return true;
            }
            // Alt with a letter is the tips' first letter typed at once (Alt+F opens the file menu),
            // when a tip of the top begins with it.
            if (!text.isEmpty() && mods == Qt::AltModifier && in_frame(obj) && !ke->isAutoRepeat()) {
                show_top();
                if (std::any_of(tips_.begin(), tips_.end(), [&](const Tip& t) { return t.keys.startsWith(text); }))
                    return type(text);
                hide();
            }
            return false;
        }
        if (ke->key() == Qt::Key_Escape) {
            if (!typed_.isEmpty()) {
                typed_.clear();
                filter();
            } else if (level_ == Level::category) {
                show_top();
            } else {
                hide();
            }
            return true;
        }
        if (text.isEmpty() || (mods & ~(Qt::ShiftModifier | Qt::AltModifier)) != 0) {
            // Any other key ends the tips and does what it does.
            hide();
            return false;
        }
        return type(text);
    }

    bool type(const QString& text)
    {
        const QString typed = typed_ + text;
        const Tip* exact = nullptr;
        bool more = false;
        for (const Tip& t : tips_) {
            if (!t.keys.startsWith(typed)) continue;
            if (t.keys == typed && !exact) exact = &t;
            more = more || t.keys != typed;
        }
        if (exact) {
            std::function<void()> action = exact->action;
            // A tab's tip goes on to its elements; an element's tip is the last of the tips.
            if (level_ == Level::top && exact->target == bar_->tabs_->tabBar()) {
                action();
            } else {
                hide();
                QTimer::singleShot(0, bar_->tabs_, std::move(action));
            }
        } else if (more) {
            // The first letter of a two-letter tip: the tips that go on with it wait for the next.
            typed_ = typed;
            filter();
        }
        // A letter that begins no tip is ignored.
        return true;
    }

    void add_panel(const CommandPanel& panel)
    {
        for (const auto& e : panel.elements()) {
            QWidget* w = e->widget();
            const QString keys = keys_of(e->GetText());
            if (keys.isEmpty() || !shown(w)) continue;
            QPointer<QWidget> target = w;
            add(keys, w, [this, target] {
                if (target) act_on(target);
            });
        }
    }

    void add(QString keys, QWidget* target, std::function<void()> action, QRect rect = {})
    {
        tips_.push_back(Tip{std::move(keys), target, rect, std::move(action), nullptr});
    }

    // Runs a button, opens what drops a list, focuses a box.
    void act_on(QWidget* w)
    {
        if (auto* b = qobject_cast<QToolButton*>(w)) {
            if (b->menu())
                open(b);
            else
                b->click();
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            check->click();
        } else {
            w->setFocus(Qt::ShortcutFocusReason);
            if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable()) combo->lineEdit()->selectAll();
        }
    }

    static void open(QToolButton* b)
    {
        if (b && b->menu()) b->showMenu();
    }

    void place_later()
    {
        place();
        // Widgets shown for the first time settle their geometry once the event loop is back.
        QTimer::singleShot(0, this, [this] { place(); });
    }

    void place()
    {
        QWidget* top = bar_->frame_->main_window();
        for (Tip& t : tips_) {
            if (!t.target) continue;
            if (!t.badge) {
                t.badge = new QLabel(t.keys, top);
                t.badge->setObjectName(QStringLiteral("keytip-") + t.keys);
                t.badge->setAlignment(Qt::AlignCenter);
                QFont f = t.badge->font();
                f.setPointSizeF(f.pointSizeF() * 0.85);
                t.badge->setFont(f);
                t.badge->setStyleSheet(QStringLiteral("QLabel { background: #3c3c3c; color: white;"
                                                      " border: 1px solid #202020; border-radius: 2px;"
                                                      " padding: 0px 3px; }"));
                t.badge->adjustSize();
                t.badge->setMinimumWidth(t.badge->height());
            }
            const QRect r = t.rect.isEmpty() ? t.target->rect() : t.rect;
            // Centred on the foot of what it names, half over it.
            const QPoint foot = t.target->mapTo(top, QPoint(r.center().x(), r.bottom()));
            QSize size = t.badge->sizeHint().expandedTo(QSize(t.badge->minimumWidth(), 0));
            t.badge->setGeometry(QRect(QPoint(foot.x() - size.width() / 2, foot.y() - size.height() / 2), size));
            t.badge->raise();
        }
        filter();
    }

    // Shows the badges of the tips that go on with what was typed.
    void filter()
    {
        for (Tip& t : tips_)
            if (t.badge) t.badge->setVisible(t.target && t.target->isVisible() && t.keys.startsWith(typed_));
    }

    void clear()
    {
        for (Tip& t : tips_)
            if (t.badge) {
                t.badge->hide();
                t.badge->deleteLater();
            }
        tips_.clear();
        typed_.clear();
    }

    CommandBar* bar_;
    Level level_ = Level::none;
    std::vector<Tip> tips_;
    QString typed_;
    bool alt_alone_ = false;
};

void CommandBar::ShowKeyTips()
{
    if (keytips_) keytips_->show_top();
}

void CommandBar::HideKeyTips()
{
    if (keytips_) keytips_->hide();
}

bool CommandBar::KeyTipsShown() const
{
    return keytips_ && keytips_->active();
}

std::vector<std::u16string> CommandBar::ShownKeyTips() const
{
    return keytips_ ? keytips_->shown_tips() : std::vector<std::u16string>{};
}

bool CommandBar::holds(const QWidget* w) const
{
    // A panel's drop-down is a window of its own whose parent chain still leads to the bar.
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p == tabs_) return true;
    return false;
}

void CommandBar::GiveKeysBack() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!tabs_ || !holds(focus) || !keys_owner_ || !keys_owner_->isVisible() || !keys_owner_->isEnabled()) return;
    keys_owner_->setFocus(Qt::OtherFocusReason);
}

BOOL CommandBar::Create(FrameWindow* frame)
{
    if (!frame || !frame->top_area()) return FALSE;
    frame_ = frame;
    owner_ = frame->hwnd();
    tabs_ = new QTabWidget(frame->top_area());
    tabs_->setObjectName(QStringLiteral("command-bar"));
    tabs_->setDocumentMode(true);
    frame->top_area()->layout()->addWidget(tabs_);
    // A double click on a tab collapses the bar to its tabs or opens it again.
    QObject::connect(tabs_, &QTabWidget::tabBarDoubleClicked, tabs_, [this](int) { SetMinimized(!minimized_); });
    QObject::connect(tabs_, &QTabWidget::currentChanged, tabs_, [this, alive = alive_](int) {
        if (!*alive) return;
        if (minimized_) SetMinimized(true);
        // A page leaving the front passes the focus it held to the first box of the page that
        // comes (a tab brought forward by the program as well as by a click): not the user's
        // typing, so the keys go back.
        GiveKeysBack();
    });
    // The widget outside the bar that has the keys, in the bar's own window.
    QObject::connect(qApp, &QApplication::focusChanged, tabs_, [this, alive = alive_](QWidget*, QWidget* now) {
        if (*alive && now && !holds(now) && now->window() == tabs_->window()) keys_owner_ = now;
    });
    frame->add_command_ui_client(this);
    keytips_ = std::make_unique<KeyTips>(this);
    return TRUE;
}

QWidget* CommandBar::widget() const
{
    return tabs_;
}

CommandCategory* CommandBar::AddCategory(std::u16string name)
{
    categories_.push_back(std::make_unique<CommandCategory>(std::move(name)));
    categories_.back()->bar_ = this;
    return categories_.back().get();
}

CommandCategory* CommandBar::GetCategory(int index) const
{
    return index >= 0 && index < GetCategoryCount() ? categories_[static_cast<std::size_t>(index)].get() : nullptr;
}

CommandCategory* CommandBar::GetActiveCategory() const
{
    return tabs_ ? GetCategory(tabs_->currentIndex()) : nullptr;
}

BOOL CommandBar::SetActiveCategory(CommandCategory* category)
{
    for (int i = 0; i < GetCategoryCount(); ++i)
        if (categories_[static_cast<std::size_t>(i)].get() == category) {
            if (tabs_) tabs_->setCurrentIndex(i);
            return TRUE;
        }
    return FALSE;
}

namespace {

// Watches a category's scroller for changes of its size.
class WidthWatch : public QObject {
public:
    // `while_shown`: a width the watched widget takes while it is hidden (a tab not shown, a
    // minimised bar) is told when it shows, not before: a category is laid out only for the
    // width it is seen at, not for each width the window passes through behind another tab.
    WidthWatch(QObject* parent, std::function<void(int)> changed, bool while_shown = false)
        : QObject(parent), changed_(std::move(changed)), while_shown_(while_shown)
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->size() == resize->oldSize()) return false;
            if (while_shown_ && watched->isWidgetType() && static_cast<QWidget*>(watched)->isHidden()) {
                pending_ = true;
                return false;
            }
            pending_ = false;
            told_ = resize->size().width();
            changed_(told_);
        } else if (event->type() == QEvent::Show && pending_ && watched->isWidgetType()) {
            pending_ = false;
            const int width = static_cast<QWidget*>(watched)->width();
            if (width != told_) {
                told_ = width;
                changed_(width);
            }
        }
        return false;
    }

private:
    std::function<void(int)> changed_;
    bool while_shown_;
    bool pending_ = false;
    int told_ = -1;
};

// Marks a layout and the layouts inside it for measuring again.
void invalidate_tree(QLayout* layout)
{
    if (!layout) return;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout()) invalidate_tree(inner);
    layout->invalidate();
}

int hint_width(QWidget* w)
{
    invalidate_tree(w->layout());
    return w->sizeHint().width();
}

// Where a collapsed panel's caption may be broken into two lines, from the most natural place
// to the least. Japanese runs on without spaces, so a break at an arbitrary character would
// split a word: only these places are taken.
enum class CaptionBreak {
    none,
    // A space (dropped), after a middle dot, comma or slash, before an opening bracket, after a
    // closing one.
    mark,
    // After a particle that ends a phrase (ネットワークと|バーの枠).
    phrase,
    // Where kanji, katakana and Latin letters meet: the parts of a compound (書式|ライブラリ).
    script,
};

enum class Script { other, kanji, katakana, hiragana, latin };

Script script_of(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || u == 0x3005) return Script::kanji;
    // The long vowel mark and the small kana belong to the word before them.
    if ((u >= 0x30A0 && u <= 0x30FF) || (u >= 0xFF66 && u <= 0xFF9F)) return Script::katakana;
    if (u >= 0x3041 && u <= 0x309F) return Script::hiragana;
    if (c.isLetterOrNumber() && u < 0x3000) return Script::latin;
    if (u >= 0xFF10 && u <= 0xFF5A && c.isLetterOrNumber()) return Script::latin;
    return Script::other;
}

bool is_opening(QChar c)
{
    return QStringView(u"(（「『【〈《［[｛{〔").contains(c);
}

bool is_closing(QChar c)
{
    return QStringView(u")）」』】〉》］]｝}〕").contains(c);
}

// The particles after which a phrase ends; each stands alone between words of other scripts.
bool ends_phrase(const QString& name, int at)
{
    static const char16_t* const particles[] = {u"から", u"まで", u"より", u"の", u"と", u"を",
                                                u"に",   u"へ",   u"で",   u"や", u"は", u"が"};
    for (const char16_t* p : particles) {
        const QString particle = QString::fromUtf16(p);
        const int start = at - static_cast<int>(particle.size());
        if (start < 1 || name.mid(start, particle.size()) != particle) continue;
        if (script_of(name[start - 1]) != Script::hiragana && script_of(name[at]) != Script::hiragana) return true;
    }
    return false;
}

// How natural a break before name[at] is.
CaptionBreak break_before(const QString& name, int at)
{
    const QChar before = name[at - 1], after = name[at];
    if (after == u' ' || after == u'\u3000') return CaptionBreak::mark;
    if (before == u' ' || before == u'\u3000' || is_closing(after)) return CaptionBreak::none;
    if (QStringView(u"・、，,／/").contains(before) || is_opening(after) || is_closing(before))
        return CaptionBreak::mark;
    if (is_opening(before)) return CaptionBreak::none;
    if (ends_phrase(name, at)) return CaptionBreak::phrase;
    const Script a = script_of(before), b = script_of(after);
    if (a != b && a != Script::other && b != Script::other && a != Script::hiragana && b != Script::hiragana)
        return CaptionBreak::script;
    return CaptionBreak::none;
}

// A caption broken into two lines at its most natural place, the most even split among places
// alike; one with no such place stays whole.
QString broken_caption(const QString& name, const QFontMetrics& metrics)
{
    int best = -1, best_width = 0;
    CaptionBreak best_kind = CaptionBreak::none;
    for (int at = 1; at < name.size(); ++at) {
        const CaptionBreak kind = break_before(name, at);
        if (kind == CaptionBreak::none || (best >= 0 && kind > best_kind)) continue;
        const QString first = name.left(at).trimmed(), second = name.mid(at).trimmed();
        if (first.isEmpty() || second.isEmpty()) continue;
        const int width = std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (best < 0 || kind < best_kind || width < best_width) {
            best = at;
            best_width = width;
            best_kind = kind;
        }
    }
    if (best < 0) return name;
    return name.left(best).trimmed() + u'\n' + name.mid(best).trimmed();
}

// The caption of a collapsed panel's button: one no wider than six full-width characters stays
// on one line (the button widens for it), a longer one is broken.
QString folded_caption(const QString& name, const QFontMetrics& metrics)
{
    const int em = metrics.horizontalAdvance(QChar(0x56FD));
    if (metrics.horizontalAdvance(name) <= 6 * em + em / 8) return name;
    return broken_caption(name, metrics);
}

// What a panel's name measures, remembered for each font: the bar measures the same names at each
// fit, and each measure of a Japanese text shapes it again in the fallback fonts.
enum class Measure { folded, broken, advance };
struct MeasureKey {
    Measure what;
    QFont font;
    int dpi;
    QString name;
    bool operator==(const MeasureKey&) const = default;
    friend size_t qHash(const MeasureKey& k, size_t seed = 0)
    {
        return qHashMulti(seed, int(k.what), k.font, k.dpi, k.name);
    }
};

QVariant measured(Measure what, const QWidget* w, const QString& name)
{
    static QHash<MeasureKey, QVariant> known;
    const MeasureKey key{what, w->font(), w->logicalDpiY(), name};
    if (auto it = known.constFind(key); it != known.constEnd()) return *it;
    const QFontMetrics metrics = w->fontMetrics();
    const QVariant value = what == Measure::folded   ? QVariant(folded_caption(name, metrics))
                           : what == Measure::broken ? QVariant(broken_caption(name, metrics))
                                                     : QVariant(metrics.horizontalAdvance(name));
    known.insert(key, value);
    return value;
}

// The caption of a collapsed panel's button, and the caption broken into two lines, for a
// widget's font.
QString folded_caption(const QWidget* w, const QString& name)
{
    return measured(Measure::folded, w, name).toString();
}

QString broken_caption(const QWidget* w, const QString& name)
{
    return measured(Measure::broken, w, name).toString();
}

// The spacing of panels in a category's row and the row's margins.
constexpr int kPanelSpacing = 2, kRowMargin = 2;
// A row still too wide with every panel collapsed draws its panels closer.
constexpr int kTightPanelSpacing = 1;
// The margins beside a collapsed panel's button.
constexpr int kCollapsedMargin = 3;
// Small elements of a compact panel stack in columns of at most this many rows.
constexpr int kCompactRows = 3;

// The grid a panel's elements stack in, added to its items; none for a single row.
QGridLayout* add_stack(QHBoxLayout* items, int rows)
{
    if (rows <= 1) return nullptr;
    auto* stack = new QGridLayout;
    stack->setSpacing(1);
    items->addLayout(stack);
    return stack;
}

// A panel's caption: a shrunk panel is as wide as its elements, and a caption wider than they
// are takes two lines where it may break.
QString panel_caption(const QLabel* label, const QString& name, int shrink, QLayout* items)
{
    if (shrink <= 0) return name;
    invalidate_tree(items);
    return measured(Measure::advance, label, name).toInt() > items->sizeHint().width() ? broken_caption(label, name)
                                                                                       : name;
}

}  // namespace

void CommandPanel::SetImage(QIcon icon)
{
    image_ = std::make_shared<QIcon>(std::move(icon));
    measures_.valid = false;
    if (collapsed_ && !image_->isNull()) collapsed_button()->setIcon(*image_);
}

QToolButton* CommandPanel::collapsed_button() const
{
    if (!collapsed_ && category_ && category_->bar_) category_->bar_->build_pending(category_);
    return static_cast<QToolButton*>(collapsed_.data());
}

void CommandPanel::ShowDropDown()
{
    QToolButton* b = collapsed_button();
    if (!b || !b->menu() || layout_ != Layout::collapsed) return;
    b->menu()->popup(b->mapToGlobal(QPoint(0, b->height())));
}

QWidget* CommandBar::build_page(CommandCategory* cat)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(kRowMargin, kRowMargin, kRowMargin, kRowMargin);
    row->setSpacing(kPanelSpacing);
    for (const auto& panel : cat->panels()) {
        panel->measures_ = {};
        panel->arranged_ = {-1, -1};
        // The panel's place: its box, or the button of the collapsed panel.
        auto* slot = new QWidget(page);
        auto* line = new QHBoxLayout(slot);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        auto* box = new QFrame(slot);
        box->setFrameShape(QFrame::StyledPanel);
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(3, 3, 3, 1);
        col->setSpacing(1);
        panel->items_ = new QHBoxLayout;
        panel->items_->setSpacing(1);
        for (const auto& e : panel->elements()) {
            place(*e, box, cat);
            // Labels are laid out at their full width: a narrow window shrinks the panels instead.
            e->widget_->setSizePolicy(QSizePolicy::Fixed, e->widget_->sizePolicy().verticalPolicy());
        }
        col->addLayout(panel->items_, 1);
        auto* name = new QLabel(detail::qstr(panel->name()), box);
        name->setAlignment(Qt::AlignHCenter);
        col->addWidget(name);
        panel->box_ = box;
        panel->caption_ = name;

        // The collapsed panel: a button with the panel's name and picture dropping the panel down.
        auto* folded = new QFrame(slot);
        folded->setFrameShape(QFrame::StyledPanel);
        auto* folded_col = new QVBoxLayout(folded);
        folded_col->setContentsMargins(kCollapsedMargin, 3, kCollapsedMargin, 1);
        auto* button = new BarButton(folded);
        button->setObjectName(QStringLiteral("collapsed-panel"));
        button->setAutoRaise(true);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(32, 32));
        button->setText(folded_caption(button, detail::qstr(panel->name())));
        QIcon picture = panel->image_ ? *panel->image_ : QIcon();
        for (int large = 1; large >= 0 && picture.isNull(); --large)
            for (const auto& e : panel->elements())
                if ((large ? e->large_image_ : e->small_image_) >= 0 && !(picture = e->icon(large != 0)).isNull())
                    break;
        button->setIcon(picture);
        folded_col->addWidget(button, 0, Qt::AlignTop);
        auto* menu = new QMenu(button);
        auto* holder = new QWidgetAction(menu);
        auto* dropped = new QWidget;
        auto* dropped_line = new QHBoxLayout(dropped);
        dropped_line->setContentsMargins(2, 2, 2, 2);
        holder->setDefaultWidget(dropped);
        menu->addAction(holder);
        // The elements show the state of the update handlers as the panel opens.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, alive = alive_, p = panel.get(), button] {
            if (!*alive) return;
            if (frame_) frame_->OnIdleUpdateCmdUI();
            // A panel wider in full than the screen drops down compact, or small, so that none of
            // its elements lies off the screen.
            const QScreen* screen = button->screen();
            const int room = screen ? screen->availableGeometry().width() - 16 : 0;
            const int rows = compact_rows_ > 0 ? compact_rows_ : kCompactRows;
            for (int shrink = 0; shrink <= 2; ++shrink) {
                arrange(*p, shrink, rows);
                if (room <= 0 || hint_width(p->box_) <= room) break;
            }
        });
        // The menu keeps the size it measured the panel at when it last opened: a label grown
        // since (展開 to 展開／隠す) would be squeezed and cut at both ends. It measures again once
        // the panel is arranged above.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, holder] {
            QActionEvent changed(QEvent::ActionChanged, holder);
            QCoreApplication::sendEvent(menu, &changed);
        });
        button->setMenu(menu);
        folded->hide();
        line->addWidget(folded);
        panel->collapsed_ = button;
        panel->drop_down_ = menu;

        slot->setVisible(panel->visible);
        panel->widget = slot;
        panel->layout_ = CommandPanel::Layout::collapsed;  // made full below
        set_layout(*panel, CommandPanel::Layout::full, 0);
        row->addWidget(slot);
    }
    row->addStretch();
    return page;
}

int CommandBar::page_height(CommandCategory* cat, QWidget* page)
{
    int height = page->sizeHint().height();
    if (compact_rows_ > 0)
        for (const auto& panel : cat->panels()) {
            set_layout(*panel, CommandPanel::Layout::compact, compact_rows_);
            invalidate_tree(panel->box_->layout());
            height = std::max(height, panel->box_->sizeHint().height() + 2 * kRowMargin);
            set_layout(*panel, CommandPanel::Layout::full, 0);
        }
    return height;
}

namespace {

// A category's tab: builds the category's widgets before it first shows.
class CategoryScroller : public QScrollArea {
public:
    void setVisible(bool visible) override
    {
        if (visible && before_show) before_show();
        QScrollArea::setVisible(visible);
    }
    std::function<void()> before_show;
};

// The page of a category not built yet: as large as its panels will be, so that the bar is as
// high, and asks for as much room, as with them.
class PendingPage : public QWidget {
public:
    explicit PendingPage(QSize hint) : hint_(hint) {}
    QSize sizeHint() const override { return hint_; }

private:
    QSize hint_;
};

}  // namespace

void CommandBar::build_category(int index, bool lazily)
{
    CommandCategory* cat = categories_[static_cast<std::size_t>(index)].get();
    for (const auto& panel : cat->panels()) {
        // What the widgets of an earlier build left (they went with its tab).
        panel->widget = nullptr;
        panel->items_ = nullptr;
        panel->layout_ = CommandPanel::Layout::full;
    }
    cat->built_height_ = -1;
    cat->pending_ = lazily;
    QWidget* page = nullptr;
    if (lazily) {
        bind(cat);
        int height = 0;
        page = new PendingPage(predict_page(cat, &height));
        cat->kept_height_ = height;
    } else {
        page = build_page(cat);
    }
    // Even at its smallest a category may be wider than the window: it scrolls sideways then.
    auto* scroller = new CategoryScroller;
    scroller->setObjectName(QStringLiteral("category-%1").arg(index));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidget(page);
    page->setAutoFillBackground(false);
    scroller->viewport()->setAutoFillBackground(false);
    // The panels keep their height, in full or (when the program sets the rows of compact panels)
    // compact; a scroll bar, when one is needed, comes below them.
    if (!lazily) cat->kept_height_ = cat->built_height_ = page_height(cat, page);
    scroller->setMinimumHeight(cat->kept_height_ + scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    scroller->installEventFilter(new WidthWatch(
        scroller,
        [this, alive = alive_, cat](int width) {
            if (!*alive) return;
            for (int i = 0; i < GetCategoryCount(); ++i)
                if (GetCategory(i) == cat) fit_category(i, width);
        },
        true));
    scroller->before_show = [this, alive = alive_, cat] {
        if (*alive && !rebuilding_) build_pending(cat);
    };
    if (tabs_->count() > index) {
        QWidget* old = tabs_->widget(index);
        tabs_->removeTab(index);
        delete old;
    }
    tabs_->insertTab(index, scroller, detail::qstr(cat->GetName()));
    apply_tab_state(index);
}

namespace {

// Holds an element's place in a layout being measured: the sizes the element's widget answers
// there, without the widget.
class StandIn : public QLayoutItem {
public:
    explicit StandIn(const QLayoutItem& measured)
        : QLayoutItem(measured.alignment()), hint_(measured.sizeHint()), min_(measured.minimumSize()),
          max_(measured.maximumSize()), expanding_(measured.expandingDirections())
    {}
    QSize sizeHint() const override { return hint_; }
    QSize minimumSize() const override { return min_; }
    QSize maximumSize() const override { return max_; }
    Qt::Orientations expandingDirections() const override { return expanding_; }
    bool isEmpty() const override { return false; }
    void setGeometry(const QRect& rect) override { rect_ = rect; }
    QRect geometry() const override { return rect_; }

private:
    QSize hint_, min_, max_;
    Qt::Orientations expanding_;
    QRect rect_;
};

}  // namespace

// Measures a panel's box as build_page and arrange lay it out, with one widget of each kind
// dressed in turn as each element's would be. The buttons' measures are shared with the built
// bar's (BarButton), so a category shown later measures its texts no more.
class CommandBar::Measurer {
public:
    Measurer()
    {
        // Without a parent, as a page is while it is built: the application's font and style.
        box_ = new QFrame(&root_);
        box_->setFrameShape(QFrame::StyledPanel);
        col_ = new QVBoxLayout(box_);
        col_->setContentsMargins(3, 3, 3, 1);
        col_->setSpacing(1);
        caption_ = new QLabel(box_);
        caption_->setAlignment(Qt::AlignHCenter);
        col_->addWidget(caption_);
        menu_ = new QMenu(&root_);
        // The three ways a bar's button drops a list: none, a click anywhere, the arrow.
        for (int i = 0; i < 3; ++i) {
            buttons_[i] = new BarButton(&root_);
            buttons_[i]->setAutoRaise(true);
        }
        buttons_[1]->setPopupMode(QToolButton::InstantPopup);
        buttons_[1]->setMenu(menu_);
        buttons_[2]->setPopupMode(QToolButton::MenuButtonPopup);
        buttons_[2]->setMenu(menu_);
        icon_size_ = buttons_[0]->iconSize();
        check_ = new QCheckBox(&root_);
        for (int i = 0; i < 2; ++i) {
            combos_[i] = new QComboBox(&root_);
            combos_[i]->setEditable(i == 1);
        }
        slider_ = new QSlider(Qt::Horizontal, &root_);
        for (QWidget* w : root_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            w->setSizePolicy(QSizePolicy::Fixed, w->sizePolicy().verticalPolicy());
    }

    // The size of the panel's box with its elements' faces for `shrink`, stacked as arrange
    // stacks them.
    QSize box(CommandPanel& panel, int shrink, int compact_rows)
    {
        auto* items = new QHBoxLayout;
        items->setSpacing(1);
        col_->insertLayout(0, items, 1);
        const int rows = shrink > 0 ? std::max(panel.rows(), compact_rows) : panel.rows();
        QGridLayout* stack = add_stack(items, rows);
        int at = 0;
        for (const auto& e : panel.elements()) {
            const Qt::Alignment align = stack ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignTop;
            QWidgetItem measured(dress(*e, shrink));
            measured.setAlignment(align);
            auto* stand_in = new StandIn(measured);
            if (stack) {
                stack->addItem(stand_in, at % rows, at / rows, 1, 1, align);
            } else {
                items->addItem(stand_in);
                stand_in->setAlignment(align);
            }
            ++at;
        }
        items->addStretch();
        const QString caption = panel_caption(caption_, detail::qstr(panel.name()), shrink, items);
        if (caption_->text() != caption) caption_->setText(caption);
        invalidate_tree(col_);
        const QSize size = box_->sizeHint();
        col_->removeItem(items);
        delete items;
        return size;
    }

private:
    // A widget of the element's kind with the face the element's own widget takes at `shrink`.
    QWidget* dress(CommandElement& e, int shrink)
    {
        using Kind = CommandElement::Kind;
        switch (e.kind()) {
        case Kind::check_box:
            check_->setText(label_of(e.GetText()));
            return check_;
        case Kind::combo_box: {
            const auto& c = static_cast<const ComboBoxElement&>(e);
            // Its items make it no higher, and its width is fixed.
            QComboBox* box = combos_[c.editable_ ? 1 : 0];
            box->setFixedWidth(c.width_);
            return box;
        }
        case Kind::slider:
            slider_->setFixedWidth(static_cast<const SliderElement&>(e).width_);
            return slider_;
        default:
            break;
        }
        const bool split = e.kind() == Kind::menu_button && static_cast<const MenuButtonElement&>(e).default_command_;
        QToolButton* b = buttons_[e.kind() == Kind::button ? 0 : split ? 2 : 1];
        // What build sets before the element refreshes its face.
        if (e.kind() == Kind::color_button) {
            b->setText(label_of(e.GetText()));
            b->setIconSize(icon_size_);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setIcon(e.icon(false));
        } else if (e.kind() == Kind::gallery || e.kind() == Kind::list_button) {
            b->setText(label_of(e.GetText()));
        }
        const int shrunk = e.shrink_;
        e.shrink_ = shrink;
        e.widget_ = b;
        e.refresh();
        e.widget_ = nullptr;
        e.shrink_ = shrunk;
        return b;
    }

    QWidget root_;
    QFrame* box_;
    QVBoxLayout* col_;
    QLabel* caption_;
    QMenu* menu_;
    // Bar buttons, which share their measures with the bar's.
    std::array<QToolButton*, 3> buttons_{};
    QSize icon_size_;
    QCheckBox* check_;
    std::array<QComboBox*, 2> combos_{};
    QSlider* slider_;
};

QSize CommandBar::predict_page(CommandCategory* cat, int* height)
{
    if (!measurer_) measurer_ = std::make_unique<Measurer>();
    int width = 0, tallest = 0, shown = 0;
    for (const auto& panel : cat->panels()) {
        if (!panel->visible) continue;
        const QSize full = measurer_->box(*panel, 0, 0);
        width += full.width();
        tallest = std::max(tallest, full.height());
        ++shown;
    }
    const QSize page(2 * kRowMargin + width + kPanelSpacing * std::max(0, shown - 1), 2 * kRowMargin + tallest);
    *height = page.height();
    if (compact_rows_ > 0)
        for (const auto& panel : cat->panels())
            *height = std::max(*height, measurer_->box(*panel, 1, compact_rows_).height() + 2 * kRowMargin);
    return page;
}

void CommandBar::build_pending(CommandCategory* category)
{
    if (!category || !category->pending_ || !tabs_) return;
    int index = -1;
    for (int i = 0; i < GetCategoryCount() && index < 0; ++i)
        if (GetCategory(i) == category) index = i;
    auto* scroller = qobject_cast<QScrollArea*>(index >= 0 ? tabs_->widget(index) : nullptr);
    if (!scroller) return;
    category->pending_ = false;
    QWidget* page = build_page(category);
    category->built_height_ = page_height(category, page);
    // The tab keeps the height it was laid out with: the bar stays as high as it was.
    scroller->setWidget(page);
    page->setAutoFillBackground(false);
    fit_collapsed_buttons(category);
}

void CommandBar::bind(CommandCategory* cat)
{
    for (const auto& panel : cat->panels())
        for (const auto& e : panel->elements()) {
            e->bar_ = this;
            e->small_list_ = cat->small_images();
            e->large_list_ = cat->large_images();
            e->icons_ = &cat->icons();
            e->shrink_ = 0;
            for (const auto& child : e->children()) {
                child->bar_ = this;
                child->small_list_ = e->small_list_;
                child->large_list_ = e->large_list_;
                child->icons_ = e->icons_;
            }
        }
}

CommandBar::CategoryHeight CommandBar::category_height(int index) const
{
    const CommandCategory* cat = GetCategory(index);
    return cat ? CategoryHeight{cat->kept_height_, cat->built_height_} : CategoryHeight{-1, -1};
}

void CommandBar::fit_collapsed_buttons(const CommandCategory* cat)
{
    // A bar too low for a collapsed panel's large picture over its caption (one of text buttons
    // alone) shows the small picture beside the caption: the button shows whole, and the bar
    // keeps its height whatever the window's width.
    for (const auto& panel : cat->panels()) {
        auto* button = static_cast<QToolButton*>(panel->collapsed_.data());
        if (!button || button->parentWidget()->sizeHint().height() + 2 * kRowMargin <= collapsed_room_) continue;
        panel->measures_.valid = false;
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
}

void CommandBar::arrange(CommandPanel& panel, int shrink, int compact_rows)
{
    QWidget* box = panel.box_.data();
    if (!box || !panel.items_) return;
    const int rows = shrink > 0 ? std::max(panel.rows(), compact_rows) : panel.rows();
    // In a fit, a panel arranged so already with nothing in it changed since the fit's look was
    // checked stays as it stands.
    if (fitting_ && panel.measures_.valid && panel.arranged_ == std::pair{shrink, rows}) return;
    panel.arranged_ = {shrink, rows};
    for (const auto& e : panel.elements())
        if (e->shrink_ != shrink) {
            e->shrink_ = shrink;
            e->refresh();
        }
    // The elements side by side, or stacked in columns (filled top to bottom, then the next
    // column to the right).
    QHBoxLayout* items = panel.items_;
    while (QLayoutItem* item = items->takeAt(0))
        delete item;
    QGridLayout* stack = add_stack(items, rows);
    int at = 0;
    for (const auto& e : panel.elements()) {
        if (stack)
            stack->addWidget(e->widget_, at % rows, at / rows, Qt::AlignLeft | Qt::AlignTop);
        else
            items->addWidget(e->widget_, 0, Qt::AlignTop);
        ++at;
    }
    items->addStretch();
    if (panel.caption_) {
        const QString caption = panel_caption(panel.caption_, detail::qstr(panel.name()), shrink, items);
        if (panel.caption_->text() != caption) panel.caption_->setText(caption);
    }
    invalidate_tree(box->layout());
    // The row measures the panel again.
    box->updateGeometry();
    if (panel.widget) panel.widget->updateGeometry();
}

void CommandBar::set_layout(CommandPanel& panel, CommandPanel::Layout layout, int compact_rows)
{
    using Layout = CommandPanel::Layout;
    QWidget* box = panel.box_.data();
    QToolButton* button = panel.collapsed_button();
    if (!box || !button || !panel.items_) return;
    // A collapsed panel drops down in its full layout.
    arrange(panel, layout == Layout::compact ? 1 : layout == Layout::small ? 2 : 0, compact_rows);

    const bool was_collapsed = panel.layout_ == Layout::collapsed;
    panel.layout_ = layout;
    QWidget* folded = button->parentWidget();
    QWidget* dropped = static_cast<QWidgetAction*>(panel.drop_down_->actions().front())->defaultWidget();
    auto* line = static_cast<QHBoxLayout*>(panel.widget->layout());
    // A collapsed panel measured in the bar (measure_layout) has its box back in its place,
    // hidden, and its button still shown.
    const bool in_bar = line->indexOf(box) >= 0;
    if (layout == Layout::collapsed) {
        if (was_collapsed && !in_bar) return;
        line->removeWidget(box);
        dropped->layout()->addWidget(box);
        if (!was_collapsed) folded->show();
    } else {
        if (!was_collapsed) return;
        if (!in_bar) {
            dropped->layout()->removeWidget(box);
            line->insertWidget(0, box);
        }
        folded->hide();
    }
    box->show();
}

void CommandBar::measure_layout(CommandPanel& panel, int shrink, int compact_rows)
{
    QWidget* box = panel.box_.data();
    if (!box || !panel.items_) return;
    if (panel.layout_ == CommandPanel::Layout::collapsed) {
        // Measured in the bar, with the bar's font and style (its drop-down is a window of its
        // own, which may take another font), but not shown there: showing it, and hiding the
        // button, would lay the whole window out again for each panel the bar weighs.
        auto* line = static_cast<QHBoxLayout*>(panel.widget->layout());
        if (line->indexOf(box) < 0) {
            box->hide();
            static_cast<QWidgetAction*>(panel.drop_down_->actions().front())
                ->defaultWidget()
                ->layout()
                ->removeWidget(box);
            line->insertWidget(0, box);
        }
    }
    arrange(panel, shrink, compact_rows);
}

void CommandBar::fit_category(int index, int width)
{
    using Layout = CommandPanel::Layout;
    CommandCategory* cat = GetCategory(index);
    if (!cat || cat->pending_ || width <= 0 || fitting_) return;
    fitting_ = true;
    std::vector<CommandPanel*> shown;
    for (const auto& p : cat->panels())
        if (p->visible && p->box_) shown.push_back(p.get());
    // Each panel's width in each layout, from full to collapsed; the compact layouts stack no
    // higher than the bar's room for panels, or the tallest full panel when that is taller.
    constexpr int kLayouts = 4;
    std::vector<std::array<int, kLayouts>> widths(shown.size());
    std::vector<int> rows(shown.size(), compact_rows_ > 0 ? compact_rows_ : kCompactRows);
    int height = 0;
    if (QWidget* scroller = tabs_->widget(index))
        height = scroller->height() - scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2 - 2 * kRowMargin;
    QLayout* row = nullptr;
    if (auto* scroller = qobject_cast<QScrollArea*>(tabs_->widget(index)))
        if (QWidget* page = scroller->widget()) row = page->layout();
    std::vector<std::size_t> chosen(shown.size(), 0);
    tighten(shown, chosen, row, false);
    // A panel is measured again only when one of its elements changed, or the bar's look or room
    // did: the window passes through several widths as it first shows, and each label the update
    // handlers change refits the category.
    for (CommandPanel* p : shown) {
        CommandPanel::Measures& m = p->measures_;
        const QFont font = p->widget->font();
        const QStyle* look = p->widget->style();
        const int dpi = p->widget->logicalDpiY();
        // A style sheet may size a widget by more than the style and font (BarButton).
        if (m.valid && m.font == font && m.look == look && m.dpi == dpi && !look->inherits("QStyleSheetStyle"))
            continue;
        m = {};
        m.font = font;
        m.look = look;
        m.dpi = dpi;
        measure_layout(*p, 0, 0);
        m.widths[0] = hint_width(p->box_);
        m.full_height = p->box_->sizeHint().height();
    }
    for (CommandPanel* p : shown)
        height = std::max(height, p->measures_.full_height);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        CommandPanel::Measures& m = shown[i]->measures_;
        QToolButton* button = shown[i]->collapsed_button();
        const QString folded = folded_caption(button, detail::qstr(shown[i]->name()));
        if (button->text() != folded) button->setText(folded);
        if (!m.valid || m.room != height || m.start_rows != rows[i]) {
            m.room = height;
            m.start_rows = rows[i];
            for (;; --rows[i]) {
                measure_layout(*shown[i], 1, rows[i]);
                m.widths[1] = hint_width(shown[i]->box_);
                if (rows[i] == 1 || shown[i]->box_->sizeHint().height() <= height) break;
            }
            measure_layout(*shown[i], 2, rows[i]);
            m.widths[2] = hint_width(shown[i]->box_);
            m.widths[3] = hint_width(button->parentWidget());
            m.rows = rows[i];
            m.valid = true;
        }
        rows[i] = m.rows;
        widths[i] = m.widths;
    }
    // Full panels first. While the row is too wide, panels shrink from the right without
    // collapsing; when that is not enough, panels shrink from the right down to collapsed, the
    // rightmost all the way before the next. Panels from the left then take back the fuller
    // layouts the room left over allows.
    const int base = 2 * kRowMargin + kPanelSpacing * std::max(0, static_cast<int>(shown.size()) - 1);
    int total = 0;
    const auto shrink = [&](std::size_t deepest) {
        std::fill(chosen.begin(), chosen.end(), 0);
        total = base;
        for (std::size_t i = 0; i < shown.size(); ++i)
            total += widths[i][0];
        for (std::size_t i = shown.size(); i-- > 0 && total > width;)
            for (std::size_t layout = 1; layout <= deepest && total > width; ++layout)
                if (widths[i][layout] < widths[i][chosen[i]]) {
                    total -= widths[i][chosen[i]] - widths[i][layout];
                    chosen[i] = layout;
                }
        return total <= width;
    };
    if (!shrink(2)) shrink(kLayouts - 1);
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t layout = 0; layout < chosen[i]; ++layout)
            if (total - widths[i][chosen[i]] + widths[i][layout] <= width) {
                total += widths[i][layout] - widths[i][chosen[i]];
                chosen[i] = layout;
                break;
            }
    // Still too wide with every panel collapsed: short captions kept whole on their buttons
    // break too, from the right, where a word may and the bar's height allows; only when that
    // makes the row fit, as a row that scrolls anyway reads better with whole captions.
    std::vector<std::pair<QToolButton*, QString>> folded;
    int unbroken = total;
    for (std::size_t i = shown.size(); i-- > 0 && total > width;) {
        if (chosen[i] != 3) continue;
        QToolButton* button = shown[i]->collapsed_button();
        const QString broken = broken_caption(button, detail::qstr(shown[i]->name()));
        if (broken == button->text()) continue;
        folded.emplace_back(button, button->text());
        button->setText(broken);
        const int narrower = hint_width(button->parentWidget());
        if (narrower < widths[i][3] && button->parentWidget()->sizeHint().height() <= height)
            total -= widths[i][3] - narrower;
        else
            button->setText(folded.back().second), folded.pop_back();
    }
    // Still too wide, every panel at its narrowest: the collapsed panels give up the margins
    // beside their buttons and the panels their gaps, once more only when that makes the row fit.
    if (total > width) {
        tighten(shown, chosen, row, true);
        int tight = 2 * kRowMargin + kTightPanelSpacing * std::max(0, static_cast<int>(shown.size()) - 1);
        for (std::size_t i = 0; i < shown.size(); ++i)
            tight += chosen[i] == 3 ? hint_width(shown[i]->collapsed_button()->parentWidget()) : widths[i][chosen[i]];
        if (tight <= width)
            total = tight;
        else
            tighten(shown, chosen, row, false);
    }
    if (total > width) {
        for (const auto& [button, caption] : folded)
            button->setText(caption);
        total = unbroken;
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        set_layout(*shown[i], static_cast<Layout>(chosen[i]), rows[i]);
    if (auto* scroller = qobject_cast<QScrollArea*>(tabs_->widget(index)))
        if (QWidget* page = scroller->widget()) {
            invalidate_tree(page->layout());
            page->updateGeometry();
        }
    fitting_ = false;
}

void CommandBar::tighten(const std::vector<CommandPanel*>& shown, const std::vector<std::size_t>& chosen, QLayout* row,
                         bool tight)
{
    for (std::size_t i = 0; i < shown.size(); ++i) {
        QToolButton* button = shown[i]->collapsed_button();
        if (!button || !button->parentWidget()->layout()) continue;
        const int side = tight && chosen[i] == 3 ? 0 : kCollapsedMargin;
        button->parentWidget()->layout()->setContentsMargins(side, 3, side, 1);
    }
    if (row) row->setSpacing(tight ? kTightPanelSpacing : kPanelSpacing);
}

void CommandBar::close_drop_downs() const
{
    for (const auto& c : categories_)
        for (const auto& p : c->panels())
            if (p->drop_down_ && p->drop_down_->isVisible()) p->drop_down_->hide();
}

void CommandBar::place(CommandElement& e, QWidget* parent, const CommandCategory* category)
{
    e.bar_ = this;
    e.small_list_ = category ? category->small_images() : nullptr;
    e.large_list_ = category ? category->large_images() : nullptr;
    e.icons_ = category ? &category->icons() : nullptr;
    e.widget_ = e.build(parent);
    e.widget_->setObjectName(QString::number(e.GetID()));
    e.widget_->setEnabled(e.IsEnabled());
    if (!e.tip_.empty()) e.widget_->setToolTip(detail::qstr(e.tip_));
    e.refresh();
}

void CommandBar::build_corners()
{
    // Without elements beside the tabs the application button stays the corner by itself.
    if (!tabs_ || (quick_.elements().empty() && tab_row_.elements().empty())) return;
    const auto row = [this](CommandPanel& panel, QWidget* first) {
        auto* box = new QWidget;
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 2, 0);
        line->setSpacing(1);
        if (first) line->addWidget(first);
        for (const auto& e : panel.elements()) {
            place(*e, box, nullptr);
            e->widget_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            line->addWidget(e->widget_);
        }
        return box;
    };
    QWidget* old_left = tabs_->cornerWidget(Qt::TopLeftCorner);
    QWidget* old_right = tabs_->cornerWidget(Qt::TopRightCorner);
    if (app_button_) app_button_->setParent(nullptr);
    QWidget* left = row(quick_, app_button_);
    QWidget* right = row(tab_row_, nullptr);
    // Setting a corner hides the widget that held it before: the application button shows
    // again inside its new row.
    tabs_->setCornerWidget(left, Qt::TopLeftCorner);
    tabs_->setCornerWidget(right, Qt::TopRightCorner);
    if (app_button_) app_button_->show();
    left->show();
    right->show();
    for (QWidget* old : {old_left, old_right})
        if (old && old != app_button_) old->deleteLater();
    if (!corner_watch_) {
        corner_watch_ = new WidthWatch(tabs_, [this, alive = alive_](int) {
            if (*alive) fit_corners();
        });
        tabs_->installEventFilter(corner_watch_);
    }
    fit_corners();
}

void CommandBar::fit_corners()
{
    QWidget* left = tabs_ ? tabs_->cornerWidget(Qt::TopLeftCorner) : nullptr;
    if (!left || quick_.elements().empty()) return;
    const auto room = [&] {
        if (left->layout()) left->layout()->invalidate();
        const QWidget* right = tabs_->cornerWidget(Qt::TopRightCorner);
        return tabs_->width() - left->sizeHint().width() - (right ? right->sizeHint().width() : 0);
    };
    const int needed = tabs_->tabBar()->sizeHint().width();
    const auto& quick = quick_.elements();
    for (const auto& e : quick)
        if (e->widget_) e->widget_->setVisible(true);
    for (std::size_t i = quick.size(); i-- > 0 && room() < needed;)
        if (quick[i]->widget_) quick[i]->widget_->setVisible(false);
    left->updateGeometry();
}

void CommandBar::apply_tab_state(int index)
{
    CommandCategory* cat = GetCategory(index);
    if (!tabs_ || !cat || index >= tabs_->count()) return;
    tabs_->setTabVisible(index, cat->visible_);
    if (cat->context_ > 0) {
        tabs_->tabBar()->setTabTextColor(index, qcolor(cat->context_color_));
        tabs_->setTabToolTip(index, detail::qstr(cat->context_name_));
    }
}

void CommandBar::ShowContextCategories(int context, bool show)
{
    for (int i = 0; i < GetCategoryCount(); ++i) {
        CommandCategory* cat = GetCategory(i);
        if (cat->context_ != context || context <= 0) continue;
        cat->visible_ = show;
        apply_tab_state(i);
    }
    // A context's tab takes room the quick commands may have to give.
    fit_corners();
}

bool CommandBar::HideAllContextCategories()
{
    bool shown = false;
    for (int i = 0; i < GetCategoryCount(); ++i) {
        CommandCategory* cat = GetCategory(i);
        if (cat->context_ <= 0) continue;
        shown = shown || cat->visible_;
        cat->visible_ = false;
        apply_tab_state(i);
    }
    fit_corners();
    return shown;
}

void CommandBar::SetMinimized(bool minimized)
{
    minimized_ = minimized;
    if (!tabs_) return;
    // Only the tab row stays.
    for (int i = 0; i < tabs_->count(); ++i)
        if (QWidget* page = tabs_->widget(i)) page->setVisible(!minimized && i == tabs_->currentIndex());
    tabs_->setMaximumHeight(minimized ? tabs_->tabBar()->sizeHint().height() : QWIDGETSIZE_MAX);
}

void CommandBar::RecalcLayout()
{
    if (!tabs_) return;
    const int current = tabs_->currentIndex();
    // Only the category that shows is built now; the others are built as they first show (a
    // program's bar holds hundreds of widgets, most in tabs a session may never open). Tabs
    // passing through the front while the bar is rebuilt are not built for it.
    const int shown = current >= 0 && current < GetCategoryCount() ? current : 0;
    rebuilding_ = true;
    for (int i = 0; i < GetCategoryCount(); ++i)
        build_category(i, i != shown);
    rebuilding_ = false;
    // The bar is as high as its highest category.
    collapsed_room_ = 0;
    for (const auto& c : categories_)
        collapsed_room_ = std::max(collapsed_room_, c->kept_height_);
    for (const auto& c : categories_)
        fit_collapsed_buttons(c.get());
    build_corners();
    if (current >= 0 && current < tabs_->count()) tabs_->setCurrentIndex(current);
    if (tabs_->currentIndex() >= 0) build_pending(GetCategory(tabs_->currentIndex()));
}

void CommandBar::SetApplicationMenu(HMENU menu, std::u16string text)
{
    if (!tabs_) return;
    if (!app_button_) {
        app_button_ = new QToolButton(tabs_);
        app_button_->setObjectName(QStringLiteral("application-button"));
        app_button_->setPopupMode(QToolButton::InstantPopup);
        tabs_->setCornerWidget(app_button_, Qt::TopLeftCorner);
    }
    app_button_->setText(detail::qstr(text));
    auto* q = new QMenu(app_button_);
    // A popup item of the menu opens its items beside it.
    const std::function<void(QMenu*, HMENU)> fill = [this, &fill](QMenu* into, HMENU from) {
        if (!IsMenu(from)) return;
        for (const auto& item : from->items) {
            if (item.flags & MF_SEPARATOR) {
                into->addSeparator();
                continue;
            }
            if (item.submenu) {
                fill(into->addMenu(label_of(item.text)), item.submenu);
                continue;
            }
            const UINT id = item.id;
            if (id == ID_FILE_MRU_FILE1) {
                add_recent_files(into, label_of(item.text));
                continue;
            }
            QObject::connect(into->addAction(label_of(item.text)), &QAction::triggered, into,
                             [this, id] { SendMessage(owner_, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
        }
    };
    fill(q, menu);
    if (QMenu* old = app_button_->menu()) old->deleteLater();
    app_button_->setMenu(q);
}

void CommandBar::add_recent_files(QMenu* menu, const QString& title)
{
    // The item of the first recent file stands for the whole list, under its title: the
    // application's list as it is each time the menu opens, a file chosen by its number.
    QAction* heading = menu->addAction(title);
    heading->setEnabled(false);
    auto shown = std::make_shared<std::vector<QPointer<QAction>>>();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu, heading, shown] {
        for (const QPointer<QAction>& a : *shown)
            if (a) menu->removeAction(a), a->deleteLater();
        shown->clear();
        const QList<QAction*> actions = menu->actions();
        const qsizetype at = actions.indexOf(heading);
        QAction* before = at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
        const Application* app = Application::current();
        if (!app) return;
        const std::vector<std::u16string>& files = app->recent_files();
        for (std::size_t i = 0; i < files.size() && i <= ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1; ++i) {
            const UINT id = ID_FILE_MRU_FILE1 + static_cast<UINT>(i);
            auto* entry = new QAction(QStringLiteral("&%1 ").arg(i + 1) + detail::qstr(files[i]), menu);
            QObject::connect(entry, &QAction::triggered, menu,
                             [this, id] { SendMessage(owner_, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
            menu->insertAction(before, entry);
            shown->push_back(entry);
        }
    });
}

namespace {

// Calls `f` with every element of the categories (with only the shown ones when asked), a menu
// button's buttons after the button, until it answers true.
template <typename F>
void each_element(const std::vector<std::unique_ptr<CommandCategory>>& categories,
                  std::initializer_list<const CommandPanel*> beside, bool shown_only, F f)
{
    const auto panel = [&f](const CommandPanel& p) {
        for (const auto& e : p.elements()) {
            if (f(e.get())) return true;
            for (const auto& child : e->children())
                if (f(child.get())) return true;
        }
        return false;
    };
    for (const auto& c : categories) {
        if (shown_only && !c->IsVisible()) continue;
        for (const auto& p : c->panels())
            if (panel(*p)) return;
    }
    for (const CommandPanel* p : beside)
        if (panel(*p)) return;
}

// The first element with the id (null for none).
CommandElement* first_with_id(const std::vector<std::unique_ptr<CommandCategory>>& categories,
                              std::initializer_list<const CommandPanel*> beside, bool shown_only, UINT id)
{
    CommandElement* found = nullptr;
    each_element(categories, beside, shown_only, [&](CommandElement* e) {
        if (e->GetID() != id) return false;
        found = e;
        return true;
    });
    return found;
}

}  // namespace

CommandElement* CommandBar::FindByID(UINT id) const
{
    return first_with_id(categories_, {&quick_, &tab_row_}, false, id);
}

CommandElement* CommandBar::FindVisibleByID(UINT id) const
{
    return first_with_id(categories_, {&quick_, &tab_row_}, true, id);
}

std::vector<CommandElement*> CommandBar::FindAllByID(UINT id) const
{
    std::vector<CommandElement*> found;
    each_element(categories_, {&quick_, &tab_row_}, false, [&](CommandElement* e) {
        if (e->GetID() == id) found.push_back(e);
        return false;
    });
    return found;
}

int CommandBar::GetListSelection(UINT id) const
{
    auto* g = FindByIDAs<GalleryElement>(id);
    return g ? g->GetSelectedItem() : -1;
}

void CommandBar::update_command_ui(CommandTarget& target)
{
    // A menu button's buttons first, then the button.
    const auto update = [&target](const CommandPanel& panel) {
        for (const auto& e : panel.elements()) {
            for (const auto& child : e->children()) {
                ElementUI ui(child.get());
                route_update(target, ui);
            }
            if (e->GetID() == 0) continue;
            ElementUI ui(e.get());
            route_update(target, ui);
        }
    };
    for (const auto& c : categories_)
        for (const auto& p : c->panels())
            update(*p);
    update(quick_);
    update(tab_row_);
}

// ---- panels the user hides ----

void CommandBar::SetPanelVisible(std::u16string_view category, std::u16string_view panel, bool visible)
{
    for (const auto& c : categories_)
        if (c->GetName() == category)
            for (const auto& p : c->panels())
                if (p->name() == panel) {
                    p->visible = visible;
                    if (p->widget) p->widget->setVisible(visible);
                }
    // The other panels take the room the panel leaves or give up the room it takes.
    for (int i = 0; tabs_ && i < GetCategoryCount() && i < tabs_->count(); ++i)
        if (GetCategory(i)->GetName() == category) fit_category(i, tabs_->widget(i)->width());
}

void CommandBar::refit_later(const CommandElement& element)
{
    const auto holds = [&element](const CommandElement& e, const auto& self) -> bool {
        if (&e == &element) return true;
        for (const auto& child : e.children())
            if (self(*child, self)) return true;
        return false;
    };
    for (int i = 0; tabs_ && i < GetCategoryCount() && i < tabs_->count(); ++i)
        for (const auto& p : GetCategory(i)->panels())
            for (const auto& e : p->elements())
                if (holds(*e, holds)) {
                    // Once for all the labels the same update pass changes.
                    if (!refits_.insert(i).second) return;
                    QTimer::singleShot(0, tabs_, [this, alive = alive_, i] {
                        if (!*alive) return;
                        refits_.erase(i);
                        if (i < tabs_->count()) fit_category(i, tabs_->widget(i)->width());
                    });
                    return;
                }
}

void CommandBar::SetPanelImage(std::u16string_view category, std::u16string_view panel, QIcon icon)
{
    for (const auto& c : categories_)
        if (c->GetName() == category)
            for (const auto& p : c->panels())
                if (p->name() == panel) p->SetImage(icon);
}

bool CommandBar::IsPanelVisible(std::u16string_view category, std::u16string_view panel) const
{
    for (const auto& c : categories_)
        if (c->GetName() == category)
            for (const auto& p : c->panels())
                if (p->name() == panel) return p->visible;
    return false;
}

void CommandBar::SavePanelState(std::u16string_view section) const
{
    Application* app = Application::current();
    if (!app) return;
    for (const auto& c : categories_)
        for (const auto& p : c->panels())
            app->WriteProfileInt(section, c->GetName() + u"/" + p->name(), p->visible ? 1 : 0);
}

void CommandBar::LoadPanelState(std::u16string_view section)
{
    Application* app = Application::current();
    if (!app) return;
    for (const auto& c : categories_)
        for (const auto& p : c->panels())
            SetPanelVisible(c->GetName(), p->name(),
                            app->GetProfileInt(section, c->GetName() + u"/" + p->name(), 1) != 0);
}

void CommandBar::ShowCustomizeDialog()
{
    QDialog dialog(tabs_ ? tabs_->window() : nullptr);
    dialog.setWindowTitle(QStringLiteral("パネルの表示"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("panels"));
    for (const auto& c : categories_)
        for (const auto& p : c->panels()) {
            auto* item = new QListWidgetItem(detail::qstr(c->GetName() + u" / " + p->name()), list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(p->visible ? Qt::Checked : Qt::Unchecked);
        }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    platform::ui::cancel_capture_for_modal();
    if (dialog.exec() != QDialog::Accepted) return;
    int row = 0;
    for (const auto& c : categories_)
        for (const auto& p : c->panels())
            SetPanelVisible(c->GetName(), p->name(), list->item(row++)->checkState() == Qt::Checked);
}

CommandBar::CommandBar() = default;

CommandBar::~CommandBar()
{
    keytips_.reset();
    // The bar's widgets may outlive it: their handlers no longer reach it.
    *alive_ = false;
    if (frame_) frame_->remove_command_ui_client(this);
}

}  // namespace platform::frame
