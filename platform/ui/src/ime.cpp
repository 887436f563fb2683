/*
 * Provides Imm-style input contexts on top of Qt's input method. A window uses the context
 * associated with it, or else a default one made at the first lookup, and that context's open flag
 * reaches Qt as input method hints on the window's widgets. Text being composed is recorded per
 * window, so that ImmNotifyIME can commit or drop what Qt's input method leaves behind. All
 * functions share one process-wide Contexts object keyed by window pointer, and ime_forget removes
 * a window's entries.
 */
#include <platform/ui/ime.h>

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QWidget>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "internal.h"

namespace platform::ui {

class InputContext {
public:
    bool open = true;
};

namespace {

bool g_finishing = false;

struct Contexts {
    std::map<const Window*, std::unique_ptr<InputContext>> defaults;
    std::set<std::unique_ptr<InputContext>> created;
    // A missing entry differs from a null one: missing falls back to the window's default context.
    std::map<const Window*, InputContext*> associated;  // nullptr: no input method
    std::map<const Window*, QString> preedits;           // text being composed, by window
};
Contexts& contexts()
{
    static Contexts c;
    return c;
}

// The handle is only compared with the owned pointers, not dereferenced, so a context already
// destroyed can be asked about.
bool valid(HIMC c)
{
    if (!c) return false;
    auto& cs = contexts();
    for (auto& [w, d] : cs.defaults)
        if (d.get() == c) return true;
    for (auto& p : cs.created)
        if (p.get() == c) return true;
    return false;
}

InputContext* context_of(HWND hwnd)
{
    auto& cs = contexts();
    if (auto it = cs.associated.find(hwnd); it != cs.associated.end()) return it->second;
    auto& slot = cs.defaults[hwnd];
    if (!slot) slot = std::make_unique<InputContext>();
    return slot.get();
}

// A focus proxy that is also an input-enabled child is listed twice; applying the same hints again
// changes nothing.
std::vector<QWidget*> targets(HWND hwnd)
{
    std::vector<QWidget*> out{hwnd->widget()};
    if (QWidget* proxy = hwnd->widget()->focusProxy()) out.push_back(proxy);
    // Editable combo boxes and pickers type into a child editor.
    for (QWidget* child : hwnd->widget()->findChildren<QWidget*>())
        if (child->testAttribute(Qt::WA_InputMethodEnabled)) out.push_back(child);
    return out;
}

void apply(HWND hwnd)
{
    if (!IsWindow(hwnd)) return;
    InputContext* c = context_of(hwnd);
    for (QWidget* w : targets(hwnd)) {
        Qt::InputMethodHints h = w->inputMethodHints();
        // Open clears both Latin hints, closed adds ImhPreferLatin, and a null context adds
        // ImhLatinOnly as well.
        if (c && c->open)
            h &= ~Qt::InputMethodHints(Qt::ImhPreferLatin | Qt::ImhLatinOnly);
        else
            h |= Qt::ImhPreferLatin;
        w->setInputMethodHints(h);
        if (!c) w->setInputMethodHints(h | Qt::ImhLatinOnly);
        if (w->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImHints);
    }
}

void apply_all(HIMC context)
{
    auto& cs = contexts();
    // A default context overridden by an association is not in effect for its window, so that
    // window is skipped.
    for (auto& [w, d] : cs.defaults)
        if (d.get() == context && !cs.associated.contains(w)) apply(const_cast<HWND>(w));
    for (auto& [w, c] : cs.associated)
        if (c == context) apply(const_cast<HWND>(w));
}

}  // namespace

void detail::ime_forget(const Window* window)
{
    auto& cs = contexts();
    cs.defaults.erase(window);
    cs.associated.erase(window);
    cs.preedits.erase(window);
}

void detail::ime_note_preedit(const Window* window, const QString& preedit)
{
    if (preedit.isEmpty())
        contexts().preedits.erase(window);
    else
        contexts().preedits[window] = preedit;
}

bool detail::ime_finishing()
{
    return g_finishing;
}

}  // namespace platform::ui

using namespace platform::ui;

HIMC ImmGetContext(HWND hwnd)
{
    return IsWindow(hwnd) ? context_of(hwnd) : nullptr;
}

BOOL ImmReleaseContext(HWND hwnd, HIMC)
{
    return IsWindow(hwnd) ? TRUE : FALSE;
}

BOOL ImmSetOpenStatus(HIMC context, BOOL open)
{
    if (!valid(context)) return FALSE;
    context->open = open != 0;
    apply_all(context);
    return TRUE;
}

BOOL ImmGetOpenStatus(HIMC context)
{
    return valid(context) && context->open ? TRUE : FALSE;
}

// Null is a valid argument and leaves the window without a context. The result is the context in
// effect before, which the caller can pass back to restore it.
HIMC ImmAssociateContext(HWND hwnd, HIMC context)
{
    if (!IsWindow(hwnd) || (context && !valid(context))) return nullptr;
    HIMC old = context_of(hwnd);
    contexts().associated[hwnd] = context;
    apply(hwnd);
    return old;
}

HIMC ImmCreateContext()
{
    auto c = std::make_unique<InputContext>();
    HIMC raw = c.get();
    contexts().created.insert(std::move(c));
    return raw;
}

BOOL ImmDestroyContext(HIMC context)
{
    auto& cs = contexts();
    for (auto it = cs.created.begin(); it != cs.created.end(); ++it) {
        if (it->get() != context) continue;
        // Windows using the context end up with none, not with their default; this precedes the
        // erase, which frees the object.
        for (auto& [w, c] : cs.associated)
            if (c == context) c = nullptr;
        cs.created.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD)
{
    if (!valid(context) || action != NI_COMPOSITIONSTR) return FALSE;
    if (index != CPS_COMPLETE && index != CPS_CANCEL) return TRUE;
    // The caller reads the text right after: what the composition leaves is not queued.
    const bool outer = std::exchange(g_finishing, true);
    // Restores the earlier value, so a nested call ending does not clear the flag for the outer
    // one.
    struct Restore {
        bool outer;
        ~Restore() { g_finishing = outer; }
    } restore{outer};
    if (index == CPS_COMPLETE)
        QGuiApplication::inputMethod()->commit();
    else
        QGuiApplication::inputMethod()->reset();
    // What the platform's input method left composing in the context's windows is finished or
    // dropped here (an input method that did it has already cleared it).
    auto& cs = contexts();
    // Collected first because handlers of the events sent below may change preedits during the
    // loop.
    std::vector<std::pair<HWND, QString>> open;
    for (auto& [w, text] : cs.preedits)
        if (context_of(const_cast<HWND>(w)) == context) open.emplace_back(const_cast<HWND>(w), text);
    for (auto& [w, text] : open) {
        cs.preedits.erase(w);
        // Handling an earlier event may have destroyed this window.
        if (!IsWindow(w)) continue;
        // The event's preedit is empty, which ends the composition: with "ab" recorded,
        // CPS_COMPLETE inserts "ab" and CPS_CANCEL inserts nothing.
        QInputMethodEvent e;
        if (index == CPS_COMPLETE) e.setCommitString(text);
        QCoreApplication::sendEvent(w->widget(), &e);
    }
    return TRUE;
}
