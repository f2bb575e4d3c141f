#include "ui/clock/RingingOverlay.h"

#include "ui/clock/HollowControls.h"
#include "ui/clock/RingingClock.h"
#include "ui/style/Marks.h"

#include <QJsonValue>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

RingingOverlay::RingingOverlay(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"alarm-notification"_s);
    m_clock = new RingingClock(this);
    connect(m_clock->snoozeButton(), &QPushButton::clicked, this, &RingingOverlay::snoozeClicked);
    connect(m_clock->dismissButton(), &QPushButton::clicked, this, &RingingOverlay::dismissClicked);
    setProperty("hidden", true);
    hide();
}

void RingingOverlay::showAlarm(const QJsonObject& record)
{
    m_clock->timeLabel()->setText(record.value(u"time"_s).toString());
    const QString label = record.value(u"label"_s).toString();
    m_clock->label()->setText(!label.isEmpty() ? label : (m_translate ? m_translate(u"alarm"_s, {}) : u"Alarm"_s));
    const bool snoozeEnabled = record.value(u"snooze"_s).toObject().value(u"enabled"_s) == QJsonValue(true);
    m_clock->snoozeButton()->setHidden(!snoozeEnabled);
    m_clock->relayout();
    Marks::set(this, "hidden", false);
    show();
    raise();
    m_clock->setAnimating(true);
}

void RingingOverlay::hideAlarm()
{
    Marks::set(this, "hidden", true);
    m_clock->setAnimating(false);
    hide();
}

bool RingingOverlay::isShown() const
{
    return !Marks::has(this, "hidden");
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
    event->accept();
}

void RingingOverlay::resizeEvent(QResizeEvent*)
{
    m_clock->setGeometry(rect());
}
