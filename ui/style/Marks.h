#pragma once

#include <QStyle>
#include <QWidget>

#include <cstring>

// Marks are the short named states that change a control's look (`active`, `alarm-set`,
// `active-12h`, `disabled`, `btn-helper-install`, ...). Each is a boolean dynamic property of the
// control, read by the control's own drawing or by a style sheet selector such as [active="true"].
// Two marks are the control's visibility itself: `visible` is "not hidden" (isHidden() false) and
// `hidden` is isHidden(); setting either shows or hides the control.
//
// One rule for every mark: a change schedules a repaint, and a control drawn by a style sheet is
// polished again, because Qt reads a style sheet's property selectors only when it polishes.
namespace Marks {

// The dynamic property of a control that keeps its clicks from the rule that closes the settings
// panel on a click outside it (OutsideClickRule); it is read there, not drawn.
inline constexpr const char* kKeepsClick = "keepsClick";

inline bool has(const QWidget* control, const char* mark)
{
    if (std::strcmp(mark, "visible") == 0)
        return !control->isHidden();
    if (std::strcmp(mark, "hidden") == 0)
        return control->isHidden();
    return control->property(mark).toBool();
}

// Sets or clears a mark. Returns whether it changed. A control that was never shown or hidden by
// hand counts as hidden before its window is shown, and Qt would show it with its parent: `visible`
// and `hidden` therefore always make their state explicit.
inline bool set(QWidget* control, const char* mark, bool on)
{
    const bool changed = has(control, mark) != on;
    const bool explicitShowHide = control->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (std::strcmp(mark, "visible") == 0) {
        if (changed || !explicitShowHide)
            control->setVisible(on);
        return changed;
    }
    if (std::strcmp(mark, "hidden") == 0) {
        if (changed || !explicitShowHide)
            control->setHidden(on);
        return changed;
    }
    if (!changed)
        return false;
    control->setProperty(mark, on);
    if (control->testAttribute(Qt::WA_StyleSheet)) {
        control->style()->unpolish(control);
        control->style()->polish(control);
    }
    control->update();
    return true;
}

} // namespace Marks
