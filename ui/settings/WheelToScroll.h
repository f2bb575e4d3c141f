#pragma once

class QWidget;

// A value field inside a scrolling form (time entry, drop-down list, slider, number field) that
// takes wheel turns only while it has the keyboard focus. Without the focus, a turn over it goes on
// to the form around it, which scrolls; and a turn no longer gives the field the focus.
void passWheelUnlessFocused(QWidget* field);
