#pragma once
// A few colour palettes for the whole program, in place of the desktop's application looks.
// The program keeps the chosen look's value in its profile and applies it at start.
namespace platform::frame {

enum class Look { standard, blue, black, silver, aqua };

// Applies the look's palette to the application (standard: the style's own palette).
void apply_look(Look look);
Look current_look();

}  // namespace platform::frame
