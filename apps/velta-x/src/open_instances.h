#pragma once
// The editors of one user that are running, and the projects they hold. Opening a project that a
// running editor already holds brings that editor's window to the front instead of starting
// another editor on the same file (which could only refuse it as in use, behind the first).
//
// Each editor listens on a local socket of its own, in a folder private to the user and keyed by
// the user's settings store (beside it): editors started on another store (tests run side by side
// from other build folders, another account) never hear of one another.
#include <functional>
#include <string>
#include <string_view>

namespace veltax {

// Starts answering the other editors (once; later calls do nothing): `held` gives the path of the
// project this editor holds, empty for none; `show` brings its window to the front.
void ListenForOpenRequests(std::function<std::u16string()> held, std::function<void()> show);

// Asks the other running editors of the user for the project at `path`: the one that holds it
// brings its window to the front. True when one did.
bool ShowEditorHolding(std::u16string_view path);

// Whether the two paths name the same existing file (links and relative parts resolved).
bool SameProjectFile(std::u16string_view a, std::u16string_view b);

}  // namespace veltax
