#pragma once

#include <QTimeEdit>

// The editor's time entry (`alarm-time`): hours and minutes as 24-hour "HH:mm", centred. A click
// selects the part under the pointer, the hours when it falls left of the minutes (the colon and the
// space around the text included), so that digits typed right after it replace that part: a click
// and "0645" give 06:45, the entry moving on to the minutes by itself. Arrow keys and the wheel step
// the selected part while the entry has the focus.
class AlarmTimeEdit final : public QTimeEdit
{
public:
    explicit AlarmTimeEdit(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // After the text field has placed its cursor for this click (it does so on press and release).
    void selectSectionLater(const QPoint& posInEdit);
};
