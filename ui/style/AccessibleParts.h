#pragma once

#include <QAccessible>
#include <QComboBox>

class QWidget;

// What this program tells the accessibility tree (which a screen reader reads: AT-SPI on Linux,
// VoiceOver on macOS) beyond Qt's own interfaces. Each helper marks a widget with a dynamic property
// and installs, once, the factory that reads it; names come from the widget's accessibleName, which
// the catalogue's markers keep in the current language.
namespace AccessibleParts {

// The widget is one leaf of the tree with this role: the parts it draws with (the clock's four
// digits and colon, an alarm row's labels and switch) are left out.
void makeLeaf(QWidget* widget, QAccessible::Role role);

// The widget keeps its children in the tree but takes this role (the ringing overlay: an alert).
void setRole(QWidget* widget, QAccessible::Role role);

// Installs the factory that reads the marks below; they install it themselves.
void installOnce();

// Tells the screen reader that widget, with its name, has just come up as an alert.
void announceAlert(QWidget* widget);

} // namespace AccessibleParts

// A list selector that a screen reader names by its caption (its accessibleName), its entry being
// its value and its description. Qt's own interface names a selector by its entry on Linux; this
// class's name lets the factory of AccessibleParts answer for it before Qt's.
class CaptionedSelector : public QComboBox
{
    Q_OBJECT
public:
    explicit CaptionedSelector(QWidget* parent = nullptr);
};
