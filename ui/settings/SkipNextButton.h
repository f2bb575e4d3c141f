#pragma once

#include "base/Translate.h"

#include <QJsonObject>
#include <QPushButton>

#include <optional>

class AlarmManager;

// "Skip next" of one alarm (`skip-next`), in its row of the alarm list and in the editor. Shown only
// for an alarm that offers a skip (enabled and recurring, see canSkipNext); it reads "Skip next",
// or, while a skip is pending, which ring it skips ("Skips Tue 07:00", marked `active`). A click
// skips the next ring or takes the pending skip back, stored at once through the alarm store
// (which announces the change, so the list and the next-alarm text follow).
//
// The texts are set from code, not through text markers, since they carry the ring: whoever shows
// the button calls showAlarm again after a language change (the list redraws its rows then).
class SkipNextButton final : public QPushButton
{
    Q_OBJECT

public:
    SkipNextButton(AlarmManager& alarms, Translate translate, QWidget* parent = nullptr);

    // Follows the record as stored now; none hides the button.
    void showAlarm(const std::optional<QJsonObject>& record);

private:
    AlarmManager& m_alarms;
    Translate m_translate;
    QString m_id;
};
