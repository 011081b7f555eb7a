// Where the keyboard focus goes when the area that holds it is hidden
// (module uFocusHandOver).
//
// Hiding a widget that holds the focus lets the toolkit pass the focus on
// along the tab chain, to whatever control comes next: a ribbon button such
// as "Entfernen", which the next Enter or Space then clicks. Areas that hide
// while the user works in them hand the focus to a chosen widget first.
#pragma once

class QWidget;

namespace qx {

// Area or one of its descendants holds the keyboard focus of its window
// (also while another window, a dialog, has the keyboard: the window gives
// the focus back to it afterwards).
[[nodiscard]] bool HoldsFocus(const QWidget* area);

// When area holds the focus, target takes it (also a target that takes no
// focus by click or tab). Nothing happens when the focus lies elsewhere or
// target is not shown.
void HandOverFocus(const QWidget* area, QWidget* target);

}  // namespace qx
