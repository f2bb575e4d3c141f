#pragma once

#include <QStyle>
#include <QWidget>

// Marks are boolean dynamic properties named like the states they stand for ("active", "hidden",
// "disabled", ...). The style sheets select on them, so a change re-polishes the widget.
namespace StyledMarks {

// Dynamic property of a control that keeps its clicks from the window's outside-click rule (the
// rule that closes the settings panel on a click outside it).
inline constexpr const char* KEEPS_CLICK = "keepsClick";

inline bool has(const QObject* object, const char* mark)
{
    return object->property(mark).toBool();
}

inline void set(QWidget* widget, const char* mark, bool on)
{
    const QVariant current = widget->property(mark);
    if (current.isValid() && current.toBool() == on)
        return;
    widget->setProperty(mark, on);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace StyledMarks
