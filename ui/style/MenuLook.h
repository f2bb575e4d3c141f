#pragma once

class QMenu;

// Menus in the clock's look: the clock body's dark fill, items in the digits' colour (#4fc3f7), the
// chosen item lit in that colour, separators as the clock's faint lines, the interface font at
// 14 px; instead of the platform's light menus. Applies to the menu given; its submenus are menus of
// their own and need their own call.
namespace MenuLook {
void apply(QMenu* menu);
}
