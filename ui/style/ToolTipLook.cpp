/*
 * Sets the palette and font that QToolTip keeps for all tooltips, so no widget needs styling of
 * its own.
 */
#include "ui/style/ToolTipLook.h"

#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"

#include <QPalette>
#include <QToolTip>

namespace ToolTipLook {

void apply()
{
    const QColor background(30, 40, 60); // the settings panel's fill, opaque
    // Starting from the current palette keeps the roles not set below.
    QPalette palette = QToolTip::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::ToolTipBase, background);
        palette.setColor(group, QPalette::ToolTipText, Palette::textLight);
        // The window roles repeat the tooltip colours, so drawing from either pair looks the same.
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::WindowText, Palette::textLight);
    }
    QToolTip::setPalette(palette);
    QToolTip::setFont(Fonts::interface(12));
}

} // namespace ToolTipLook
