#pragma once

#include <QWidget>

#include <cstring>

// Marks are boolean dynamic properties on a control (`active`, `hidden`, `alarm-set`, `active-12h`,
// `ringing`); the control's drawing reads them. `visible` is QWidget's own property: a control
// marked `visible` is one that is not hidden (isHidden() false), and setting the mark shows it.
namespace Marks {

inline bool has(const QWidget* control, const char* mark)
{
    if (std::strcmp(mark, "visible") == 0)
        return !control->isHidden();
    return control->property(mark).toBool();
}

// Sets or clears a mark and schedules a repaint when it changed. Returns whether it changed.
inline bool set(QWidget* control, const char* mark, bool on)
{
    if (has(control, mark) == on)
        return false;
    if (std::strcmp(mark, "visible") == 0)
        control->setVisible(on);
    else
        control->setProperty(mark, on);
    control->update();
    return true;
}

} // namespace Marks
