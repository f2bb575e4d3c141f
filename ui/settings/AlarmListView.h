#pragma once

#include "base/Translate.h"

#include <QJsonObject>
#include <QList>
#include <QScrollArea>

#include <map>

class AlarmManager;
class QLabel;

// The alarm list of the settings panel (`alarms-list`): one row (`alarm-item`) per record in the
// store's order, or the block "No alarms set" (`empty-state`). At most 300 px tall; it scrolls
// beyond that. Rows are built anew on every draw and never keep alarm data of their own.
//
// Only the rows in view (and a few beyond it) exist as widgets: the list's content
// (`alarms-list-content`) is as tall as all rows together, and a row is made when it scrolls into
// view and dropped when it is far out of it, so a draw costs the same for ten alarms and for ten
// thousand. Every row is as tall as a row with the "Once" badge, 10 px apart; the rows that exist
// are the content's direct children in list order.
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

protected:
    // A focused row's keys: Return or Enter asks for the editor, Space flips its switch; a row that
    // takes the focus scrolls into view. The content's resize places the rows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildRow(const QJsonObject& alarm);
    QLabel* buildEmptyState();
    // The height of every row, measured once on a row with the badge as the style sheet lays it out.
    int rowHeight();
    // Makes the rows that are in view (or near it) and drops those far out of it.
    void fillView();
    // Places the rows that exist at their list positions, at the content's width.
    void placeRows();
    // As tall as the rows, at most 300 px; beyond that the list scrolls.
    void fitHeight();

    AlarmManager& m_alarms;
    Translate m_translate;
    QWidget* m_content;
    QLabel* m_empty = nullptr;
    QList<QJsonObject> m_shown; // the records of the last draw, in list order
    std::map<qsizetype, QWidget*> m_built; // list position -> its row, for the rows that exist
    int m_rowHeight = 0;
};
