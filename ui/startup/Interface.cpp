#include "ui/startup/Interface.h"

#include "ui/clock/ClockFaceView.h"
#include "ui/clock/RingingOverlay.h"
#include "ui/startup/OutsideClickRule.h"
#include "ui/startup/WindowOperations.h"
#include "ui/style/Fonts.h"
#include "ui/style/Marks.h"
#include "ui/style/ToolTipLook.h"
#include "ui/style/UiLog.h"

#include <QApplication>
#include <QKeyEvent>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWindowWidth = 700;
constexpr int kWindowHeight = 650;
constexpr qint64 kPreventSleepRenewalMs = 10LL * 60 * 60 * 1000;

// Steps 6 to 10 of the start-up must never stop the clock and alarms started before them.
void runStep(const char* name, const std::function<void()>& step)
{
    if (!step)
        return;
    try {
        step();
    } catch (const std::exception& error) {
        qCCritical(lcUi).noquote() << "Start-up step failed:" << QLatin1String(name) << QString::fromUtf8(error.what());
    }
}

} // namespace

Interface::Interface(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_core(dependencies.core)
    , m_clock(dependencies.clock)
    , m_translate(std::move(dependencies.translate))
    , m_bridge(dependencies.bridge)
    , m_window(dependencies.window)
{
    Fonts::loadBundled();
    ToolTipLook::apply();
    m_root = new QWidget;
    m_root->setObjectName(u"app"_s);
    m_root->setAttribute(Qt::WA_TranslucentBackground);
    m_root->setFixedSize(kWindowWidth, kWindowHeight);
    m_face = new ClockFaceView(m_root);
    m_face->move((kWindowWidth - m_face->width()) / 2, (kWindowHeight - m_face->height()) / 2);
    m_overlay = new RingingOverlay(m_root);
    m_overlay->setGeometry(m_root->rect());
    m_overlay->setTranslate(m_translate);
}

Interface::~Interface()
{
    if (m_renewalTimer)
        m_clock.cancel(m_renewalTimer);
    delete m_root;
}

void Interface::setSettingsSection(SettingsSection section)
{
    m_section = std::move(section);
    // Stacking: clock face, settings panel, editor, ringing overlay.
    for (QWidget* layer : {m_section.panel, m_section.editor}) {
        if (layer)
            layer->setParent(m_root);
    }
    if (m_section.panel)
        m_section.panel->raise();
    if (m_section.editor)
        m_section.editor->raise();
    m_overlay->raise();
}

void Interface::init()
{
    if (m_started)
        return;
    // 1-3: the controls exist since construction; attach their handlers.
    attachHandlers();
    // 4: the time format before the first tick, so the first display already uses it.
    loadTimeFormat();
    // 5: hand-overs, then the engine: one tick at once, then every second.
    InterfaceCore::HandOvers handOvers;
    handOvers.tick = [this](const QDateTime& now) { m_face->showTime(now); };
    handOvers.ringingStarted = [this](const QJsonObject& record) { m_overlay->showAlarm(record); };
    handOvers.ringingEnded = [this] { m_overlay->hideAlarm(); };
    handOvers.snoozeStarted = [this](int minutes) {
        m_face->setNextAlarmText(translateOrKey(m_translate, u"snoozeMinutes"_s, {{u"minutes"_s, minutes}}), true);
    };
    handOvers.afterDismissal = [this] { renderAlarms(); };
    m_core.attachHandOvers(std::move(handOvers));
    m_core.startEngine();
    // 6: the alarm list, which also sets the next-alarm text and the wake schedule.
    runStep("renderAlarms", [this] { renderAlarms(); });
    // 7-9: night mode, prevent-sleep, wake helper (the settings half).
    runStep("startNightMode", m_section.startNightMode);
    runStep("restorePreventSleep", m_section.restorePreventSleep);
    runStep("startWakeHelper", m_section.startWakeHelper);
    // 10: renew the keep-awake request every 10 hours.
    armPreventSleepRenewal();
    // 11.
    m_started = true;
    qCInfo(lcUi).noquote() << "Lerchruf - Initialized";
}

void Interface::attachHandlers()
{
    connect(m_overlay, &RingingOverlay::dismissClicked, this, [this] { m_core.dismissAlarm(); });
    connect(m_overlay, &RingingOverlay::snoozeClicked, this, [this] { m_core.snoozeAlarm(); });
    connect(m_face, &ClockFaceView::settingsButtonClicked, this, &Interface::toggleSettingsPanel);
    connect(m_face, &ClockFaceView::quitButtonClicked, this, &Interface::quit);
    connect(m_face, &ClockFaceView::moveRequested, this, &Interface::startMove);
    connect(m_face, &ClockFaceView::formatButtonClicked, this, &Interface::toggleTimeFormat);
    m_outsideClicks = new OutsideClickRule(
        {m_root, m_face->findChild<QWidget*>(u"settings-btn"_s), [this] { return m_section.panel; },
            [this] { return editorOpen(); }, [this] { Marks::set(m_section.panel, "visible", false); }},
        this);
    qApp->installEventFilter(this);
}

void Interface::loadTimeFormat()
{
    m_face->setUse24HourFormat(m_core.loadUse24HourFormat(m_face->use24HourFormat()));
}

void Interface::toggleTimeFormat()
{
    const bool use24Hour = !m_face->use24HourFormat();
    m_face->setUse24HourFormat(use24Hour);
    m_core.saveUse24HourFormat(use24Hour);
    m_core.updateClock();
}

void Interface::toggleSettingsPanel()
{
    QWidget* panel = m_section.panel;
    if (!panel)
        return;
    const bool open = !Marks::has(panel, "visible");
    Marks::set(panel, "visible", open);
}

bool Interface::editorOpen() const
{
    return m_section.editor && !Marks::has(m_section.editor, "hidden");
}

void Interface::renderAlarms()
{
    if (m_section.renderAlarms) {
        m_section.renderAlarms();
        return;
    }
    updateNextAlarm();
    syncWakeSchedule();
}

void Interface::updateNextAlarm()
{
    const InterfaceCore::NextAlarmStatus status = m_core.nextAlarmStatus();
    m_face->setNextAlarmText(status.text, status.alarmSet);
}

void Interface::syncWakeSchedule()
{
    m_core.syncWakeSchedule();
}

void Interface::onLanguageChanged()
{
    if (!m_started)
        return;
    renderAlarms();
    updateNextAlarm();
    runStep("retranslate", m_section.retranslate);
}

void Interface::setNightDimming(bool active, double factor)
{
    const double target = active ? factor : 1.0;
    m_face->setDimming(target, active);
    m_overlay->setDimming(target, active);
}

void Interface::handleEscape()
{
    if (m_overlay->isShown()) {
        m_core.dismissAlarm();
        return;
    }
    if (editorOpen() && m_section.closeEditor)
        m_section.closeEditor();
}

void Interface::quit()
{
    if (!m_window) {
        m_root->window()->close();
        return;
    }
    m_window->close([](const std::optional<QString>& error) {
        if (error)
            qCCritical(lcUi).noquote() << "Could not close app:" << *error;
    });
}

void Interface::startMove()
{
    if (!m_window) {
        qCWarning(lcUi).noquote() << "Dragging not available:"
                                  << "no window operations";
        return;
    }
    m_window->startMove([](const std::optional<QString>& error) {
        if (error)
            qCWarning(lcUi).noquote() << "Dragging not available:" << *error;
    });
}

void Interface::armPreventSleepRenewal()
{
    if (!m_section.renewPreventSleep)
        return;
    m_renewalTimer = m_clock.callAfter(kPreventSleepRenewalMs, [this] {
        m_renewalTimer = 0;
        runStep("renewPreventSleep", m_section.renewPreventSleep);
        armPreventSleepRenewal();
    });
}

bool Interface::eventFilter(QObject* watched, QEvent* event)
{
    // Escape, pressed anywhere in the window.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == m_root || m_root->isAncestorOf(widget) || widget == m_root->window())) {
            handleEscape();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
