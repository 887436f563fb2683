#pragma once
// Process-wide state shared by the sources of the UI layer.
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <platform/com/com_ptr.h>

#include <QObject>
#include <QRect>

class QMimeData;
struct IDataObject;

#include <memory>
#include <string>
#include <string_view>
#include <deque>
#include <vector>

namespace platform::ui::detail {

// Registers a newly built window for its widget; the widget takes ownership through an anchor.
template <typename W, typename... Args> W* make_window(QWidget* widget, Args&&... args);

void adopt_window(QWidget* widget, std::unique_ptr<Window> window);

// One atom table for registered window messages and clipboard formats.
UINT register_atom(std::u16string_view name);
std::u16string atom_name(UINT atom);

// Paints a window that keeps its own surface; false when it has none.
bool paint_event(Window* window, QEvent* event);
void paint_forget(const Window* window);
// Marks part of a window (all of it for a null rectangle) for the next WM_PAINT.
void invalidate(Window* window, const QRect& rect);
// Fills the window's background (the palette's window colour) into dc.
bool erase_background(Window* window, HDC dc);

// The font a window was given with WM_SETFONT (applied to its widget from the LOGFONT).
void set_font(Window* window, HFONT font);
HFONT font_of(const Window* window);

// Drops what the input-method support keeps for a window that goes away.
void ime_forget(const Window* window);
// Notes the text an input method is composing in the window (empty: none), so that finishing or
// dropping the composition works where the platform's input method does not.
void ime_note_preedit(const Window* window, const QString& preedit);
// True while a composition is being finished or dropped on request: the text it leaves goes
// into the window at once, not behind its queued input.
bool ime_finishing();

// The formats the clipboard offers now, in the order the classic enumeration answers them.
std::vector<UINT> clipboard_formats();
// The formats a mime data carries, in the same order. An image other programs put there
// reads as CF_BITMAP.
std::vector<UINT> formats_in(const QMimeData& md);
// The image of a mime data as the bytes of a PNG file (what CF_BITMAP reads as when no suite
// program put that format there itself); empty without an image.
QByteArray image_bytes(const QMimeData& md);

// Every format the data object renders, rendered now under the private MIME types the
// clipboard uses, with plain text for its Unicode text and a PNG picture for its metafile, so
// that other programs take what they can read. The caller owns the result.
QMimeData* rendered_mime_data(IDataObject* data);
// A data object answering the formats found in the mime data (copied now: the mime data of a
// drop lives only as long as its event).
ComPtr<IDataObject> mime_data_object(const QMimeData& md);

// True for a mouse event that did not come from the input script playing now (which ignores
// it); false when no script plays.
bool foreign_input(QEvent* e);

// Answers queued by a playing script for the scripted UI service: the next message boxes, the
// next file dialogs (an empty list cancels) and the entries the next choosers of insertable
// classes pick (an entry not offered cancels).
struct ScriptedAnswers {
    std::deque<int> boxes;
    std::deque<std::vector<std::u16string>> files;
    std::deque<std::u16string> insertables;
    std::deque<std::u16string> paste_formats;
    std::deque<FontChoice> fonts;
};
ScriptedAnswers& scripted_answers();

// True while someone runs GetMessage/PeekMessage.
bool in_message_loop();
void enqueue(const MSG& msg);

template <typename W, typename... Args> W* make_window(QWidget* widget, Args&&... args)
{
    auto w = std::make_unique<W>(widget, std::forward<Args>(args)...);
    W* raw = w.get();
    adopt_window(widget, std::move(w));
    return raw;
}

}  // namespace platform::ui::detail
