/*
 * Puts a strip with a picture, a button and a text into the frame's top area, and turns a click on
 * the button into a WM_COMMAND sent to the frame. Create makes the widgets, so it has to succeed
 * first: until then the setters do nothing and the getters answer empty or false. Picture and
 * button start hidden, and each shows once its setter has filled it.
 */
#include <platform/frame/caption_bar.h>
#include <platform/frame/looks.h>
#include <platform/ui/qt.h>
#include <platform/ui/window.h>

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QToolButton>

#include "text.h"

namespace platform::frame {

CaptionBar::~CaptionBar() = default;

BOOL CaptionBar::Create(FrameWindow* frame, UINT id)
{
    // Checked before any member is set, so a failed Create leaves the bar as it was.
    QWidget* top = frame ? frame->top_area() : nullptr;
    if (!top) return FALSE;
    frame_ = frame;
    id_ = id;
    widget_ = new QWidget(top);
    widget_->setObjectName(QStringLiteral("caption-bar"));
    widget_->setAutoFillBackground(true);
    // The bar's own ground, with its text in the colour that goes with it under the current look.
    const MessageBarColors colors = message_bar_colors(current_look());
    QPalette pal = widget_->palette();
    pal.setColor(QPalette::Window, QColor(colors.ground));
    pal.setColor(QPalette::WindowText, QColor(colors.text));
    pal.setColor(QPalette::ButtonText, QColor(colors.text));
    widget_->setPalette(pal);
    auto* row = new QHBoxLayout(widget_);
    row->setContentsMargins(6, 3, 6, 3);
    image_ = new QLabel(widget_);
    image_->hide();
    button_ = new QToolButton(widget_);
    button_->hide();
    text_ = new QLabel(widget_);
    text_->setObjectName(QStringLiteral("caption-text"));
    row->addWidget(image_);
    row->addWidget(button_);
    // The stretch gives the text all the width left over, which is the room SetText aligns it in.
    row->addWidget(text_, 1);
    // The command is read at the click, so SetButton can change it without connecting again; 0
    // sends nothing.
    QObject::connect(button_, &QToolButton::clicked, button_, [this] {
        if (frame_ && command_) SendMessage(frame_->hwnd(), WM_COMMAND, MAKEWPARAM(command_, 0), 0);
    });
    top->layout()->addWidget(widget_);
    return TRUE;
}

void CaptionBar::SetText(std::u16string_view text, Alignment align)
{
    if (!text_) return;
    text_->setText(detail::qstr(text));
    text_->setAlignment((align == ALIGN_RIGHT    ? Qt::AlignRight
                         : align == ALIGN_CENTER ? Qt::AlignHCenter
                                                 : Qt::AlignLeft) |
                        Qt::AlignVCenter);
}

std::u16string CaptionBar::GetText() const
{
    return text_ ? detail::u16(text_->text()) : std::u16string();
}

void CaptionBar::SetButton(std::u16string_view text, UINT command, Alignment)
{
    if (!button_) return;
    command_ = command;
    button_->setText(platform::ui::mnemonic_text(text));
    button_->setObjectName(QString::number(command));
    button_->show();
}

void CaptionBar::SetButtonToolTip(std::u16string_view tip)
{
    if (button_) button_->setToolTip(detail::qstr(tip));
}

void CaptionBar::SetBitmap(const QImage& image, COLORREF key, std::u16string_view tip_title,
                           std::u16string_view tip_text)
{
    if (!image_) return;
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    // A COLORREF keeps red in its lowest byte, a QRgb in its third: 0x0000FF becomes 0xFFFF0000,
    // red in both.
    const QRgb k = qRgb(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF);
    // Alpha is masked out of the comparison, so a pixel of the key colour turns fully transparent
    // whatever its alpha was.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (k & 0xFFFFFF)) img.setPixel(x, y, 0);
    image_->setPixmap(QPixmap::fromImage(img));
    image_->setToolTip(QStringLiteral("<b>%1</b><br>%2").arg(detail::qstr(tip_title), detail::qstr(tip_text)));
    image_->show();
}

void CaptionBar::ShowWindow(bool show)
{
    if (widget_) widget_->setVisible(show);
}

bool CaptionBar::IsVisible() const
{
    // Not isVisible, which would be false for a bar switched on while its frame is still hidden.
    return widget_ && !widget_->isHidden();
}

}  // namespace platform::frame
