/*
 * Puts an alarm record's texts into the ringing clock, shows and hides the cover, and passes the
 * clock's button clicks on as its own signals. The `hidden` mark is the single record of whether
 * an alarm is shown: showAlarm() removes it, hideAlarm() sets it and isShown() reads it. Drawing,
 * animation and dimming are left to the clock.
 */
#include "ui/clock/RingingOverlay.h"

#include "core/AlarmRecord.h"
#include "ui/clock/HollowControls.h"
#include "ui/clock/RingingClock.h"
#include "ui/style/AccessibleParts.h"
#include "ui/style/Marks.h"

#include <QMouseEvent>

using namespace Qt::StringLiterals;

RingingOverlay::RingingOverlay(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"alarm-notification"_s);
    m_clock = new RingingClock(this);
    connect(m_clock->snoozeButton(), &QPushButton::clicked, this, &RingingOverlay::snoozeClicked);
    connect(m_clock->dismissButton(), &QPushButton::clicked, this, &RingingOverlay::dismissClicked);
    AccessibleParts::setRole(this, QAccessible::AlertMessage);
    Marks::set(this, "hidden", true);
}

void RingingOverlay::showAlarm(const QJsonObject& record)
{
    m_clock->timeLabel()->setText(AlarmRecord::time(record));
    const QString label = AlarmRecord::label(record);
    m_clock->label()->setText(!label.isEmpty() ? label : (m_translate ? m_translate(u"alarm"_s, {}) : u"Alarm"_s));
    m_clock->snoozeButton()->setHidden(!AlarmRecord::snoozeEnabled(record));
    // Comes after the texts and Snooze's visibility are set, since the layout depends on both.
    m_clock->relayout();
    Marks::set(this, "hidden", false);
    raise();
    // Started once the mark is gone, because the animations run only while the overlay is shown.
    m_clock->setAnimating(true);
    // Read back from the labels, so the spoken name has the same fallback label as the picture: an
    // unlabelled 07:30 alarm without a translator gives "Alarm: Alarm, 07:30".
    setAccessibleName(m_translate ? m_translate(u"alarmAlert"_s,
                          {{u"label"_s, m_clock->label()->text()}, {u"time"_s, m_clock->timeLabel()->text()}})
                                  : u"Alarm: %1, %2"_s.arg(m_clock->label()->text(), m_clock->timeLabel()->text()));
    AccessibleParts::announceAlert(this);
}

void RingingOverlay::hideAlarm()
{
    m_clock->setAnimating(false);
    Marks::set(this, "hidden", true);
}

bool RingingOverlay::isShown() const
{
    return !Marks::has(this, "hidden");
}

void RingingOverlay::setAnimationClock(std::function<qint64()> monotonicMs)
{
    m_clock->setAnimationClock(std::move(monotonicMs));
}

void RingingOverlay::setDimming(double factor, bool animate)
{
    m_clock->setDimming(factor, animate);
}

double RingingOverlay::dimming() const
{
    return m_clock->dimming();
}

// The cover takes every click in the window, so nothing beneath it can be reached.
void RingingOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void RingingOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void RingingOverlay::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void RingingOverlay::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event would travel on to the parent widget.
    event->accept();
}

void RingingOverlay::resizeEvent(QResizeEvent*)
{
    m_clock->setGeometry(rect());
}
