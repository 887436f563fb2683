#pragma once
// A few colour palettes for the whole program, in place of the desktop's application looks.
// The program keeps the chosen look's value in its profile and applies it at start. A look sets
// the text and background colours of every role, so that every element of the frame stays
// readable: dark text on light grounds, light text on the black look's dark grounds.
class QColor;

namespace platform::frame {

enum class Look { standard, blue, black, silver, aqua };

// Applies the look's palette to the application (standard: the style's own palette) and to the
// frame elements that keep colours of their own (the caption bar).
void apply_look(Look look);
Look current_look();

// The message bar's ground and text under a look.
struct MessageBarColors {
    unsigned ground;  // 0xRRGGBB
    unsigned text;
};
MessageBarColors message_bar_colors(Look look);

}  // namespace platform::frame
