/*
 * Styles a menu in two steps, a style sheet for colours and spacing and then a font, both set on
 * the menu passed in.
 */
#include "ui/style/MenuLook.h"

#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace MenuLook {

// The sheet is built on the first call and shared by later ones. Its markers %1 to %5 take the
// arguments in order, so %3 becomes the digit colour, "#4fc3f7".
void apply(QMenu* menu)
{
    // The style sheet names no font, so the font set below draws the items.
    static const QString sheet = uR"(
QMenu {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);
    border: 1px solid rgba(79, 195, 247, 0.35);
    padding: 6px 0;
}
QMenu::item { color: %3; background: transparent; padding: 7px 28px 7px 18px; }
QMenu::item:selected { color: %4; background: rgba(79, 195, 247, 0.2); }
QMenu::item:disabled { color: %5; }
QMenu::separator { height: 1px; background: rgba(255, 255, 255, 0.12); margin: 5px 12px; }
QMenu::right-arrow { width: 8px; height: 8px; }
)"_s.arg(Palette::clockBgGradientTop.name(), Palette::clockBgGradientBottom.name(), Palette::digitColor.name(),
        Palette::textLight.name(), Palette::textDim.name());
    menu->setStyleSheet(sheet);
    menu->setFont(Fonts::interface(14));
}

} // namespace MenuLook
