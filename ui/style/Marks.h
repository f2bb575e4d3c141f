#pragma once

#include <QWidget>

// Marks are boolean dynamic properties on a control (`active`, `visible`, `hidden`, `alarm-set`,
// `active-12h`, `ringing`); the control's drawing reads them.
namespace Marks {

inline bool has(const QObject* control, const char* mark)
{
    return control->property(mark).toBool();
}

// Sets or clears a mark and schedules a repaint when it changed. Returns whether it changed.
inline bool set(QWidget* control, const char* mark, bool on)
{
    if (has(control, mark) == on)
        return false;
    control->setProperty(mark, on);
    control->update();
    return true;
}

} // namespace Marks
