#pragma once

#include "base/Translate.h"

#include <QJsonObject>
#include <QScrollArea>

class AlarmManager;
class QVBoxLayout;

// The alarm list of the settings panel (`alarms-list`): one row (`alarm-item`) per record in the
// store's order, or the block "No alarms set" (`empty-state`). At most 300 px tall; it scrolls
// beyond that. Rows are built anew on every draw and never keep alarm data of their own.
//
// The list follows the store: it draws itself on every AlarmManager::alarmsChanged, connected when
// it is built, so that it draws before whatever subscribes later (the next-alarm text, the wake
// schedule).
//
// A row: the info region (`alarm-info`: time line with the "Once" badge and, for a recurring
// enabled alarm, "Skip next" (SkipNextButton), label or "Alarm", the seven day letters Sunday first)
// and the switch (`alarm-toggle`, holds its click back from the outside-click rule). A click on the
// info region elsewhere asks for the editor (editRequested).
class AlarmListView : public QScrollArea
{
    Q_OBJECT

public:
    AlarmListView(AlarmManager& alarms, Translate translate, QWidget* parent = nullptr);

    // Redraws the list from the store.
    void renderAlarms();
    // The list switch's action: stores only `enabled` for the record (which redraws the list).
    void toggleAlarm(const QString& id, bool enabled);

signals:
    void editRequested(const QString& id);

private:
    QWidget* buildRow(const QJsonObject& alarm);
    QWidget* buildEmptyState();
    // As tall as the rows, at most 300 px; beyond that the list scrolls.
    void fitHeight();

    AlarmManager& m_alarms;
    Translate m_translate;
    QWidget* m_content;
    QVBoxLayout* m_rows;
};
