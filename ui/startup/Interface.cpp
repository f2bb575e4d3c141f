/*
 * Builds the clock window's content and ties it to the alarm engine, the alarm list and the
 * settings half. The constructor stacks the views under one root widget; init then attaches the
 * handlers, starts the engine and runs the settings hooks, which must be plugged in by then. After
 * that the engine drives the face and the overlay through its hand-overs, the alarm list drives
 * the status line and the wake schedule, and clicks and Escape travel back to the engine or the
 * open layers. Panel and editor are read from m_section at the time of use, so they may be built
 * late.
 */
#include "ui/startup/Interface.h"

#include "core/AlarmEngine.h"
#include "core/AlarmManager.h"
#include "core/NextAlarm.h"
#include "core/PreferenceStore.h"
#include "ui/clock/ClockFaceView.h"
#include "ui/clock/RingingOverlay.h"
#include "ui/clock/WindowMessage.h"
#include "ui/startup/KeyboardRule.h"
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

// What start-up runs after the engine has started must never stop the clock and the alarms.
void runStep(const char* name, const std::function<void()>& step)
{
    // The hooks of the settings half are optional. Calling an empty std::function would throw and
    // be logged as a failed step.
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
    , m_engine(dependencies.engine)
    , m_alarms(dependencies.alarms)
    , m_preferences(dependencies.preferences)
    , m_wakeSync(dependencies.wakeSync)
    , m_clock(dependencies.clock)
    , m_translate(std::move(dependencies.translate))
    , m_bridge(dependencies.bridge)
    , m_window(dependencies.window)
{
    Fonts::loadBundled();
    ToolTipLook::apply();
    m_root = std::make_unique<QWidget>();
    m_root->setObjectName(u"app"_s);
    m_root->setAttribute(Qt::WA_TranslucentBackground);
    m_root->setFixedSize(kWindowWidth, kWindowHeight);
    m_face = new ClockFaceView(m_root.get());
    m_face->move((kWindowWidth - m_face->width()) / 2, (kWindowHeight - m_face->height()) / 2);
    m_message = new WindowMessage(m_translate, m_root.get());
    // Read after the move above, because the geometry includes the face's position in the root.
    m_message->setCover(m_face->geometry());
    m_overlay = new RingingOverlay(m_root.get());
    m_overlay->setGeometry(m_root->rect());
    m_overlay->setTranslate(m_translate);
    m_message->keepUnder(m_overlay);
}

Interface::~Interface()
{
    // The pending callback captures this, so it must not fire after destruction. An id of 0 means
    // that no renewal is waiting.
    if (m_renewalTimer)
        m_clock.cancel(m_renewalTimer);
    // The rules that watch the application's events look at the content: they stop watching
    // before it goes, or the events of its own destruction would reach them half-destroyed.
    for (QObject* watcher :
        {static_cast<QObject*>(m_keyboard), static_cast<QObject*>(m_outsideClicks), static_cast<QObject*>(this)}) {
        // The two rules are null until init has run. As children of this object they are deleted
        // only after this body, when the root is already gone, so their filters have to be taken
        // off here.
        if (watcher)
            qApp->removeEventFilter(watcher);
    }
    // The content goes first, while the objects its handlers reach are still alive.
    m_root.reset();
}

void Interface::setSettingsSection(SettingsSection section)
{
    m_section = std::move(section);
    // Reads the stored copy, since the parameter has been moved from.
    setSettingsLayers(m_section.panel, m_section.editor);
}

void Interface::setSettingsLayers(QWidget* panel, QWidget* editor)
{
    m_section.panel = panel;
    m_section.editor = editor;
    // Stacking: clock face, settings panel, editor, message, ringing overlay.
    for (QWidget* layer : {panel, editor}) {
        // The root becomes the owner. Qt hides a widget when its parent changes, so a layer that
        // was visible before has to be shown again.
        if (layer)
            layer->setParent(m_root.get());
    }
    if (panel)
        panel->raise();
    if (editor)
        editor->raise();
    // Each raise puts a widget above its siblings, so the order of these calls is the stacking
    // order. These two run even when panel and editor are null.
    m_message->raise();
    m_overlay->raise();
}

void Interface::init()
{
    if (m_started)
        return;
    // The controls exist since construction; attach their handlers.
    attachHandlers();
    // The time format before the first tick, so the first display already uses it.
    loadTimeFormat();
    // The hand-overs, then the engine: one tick at once, then every second.
    AlarmEngine::HandOvers handOvers;
    handOvers.tick = [this](const QDateTime& now) { m_face->showTime(now); };
    handOvers.ringingStarted = [this](const QJsonObject& record) {
        // The face is held before the overlay appears and released only after it is hidden. The
        // signal comes last, because visibleShape asks the overlay whether it is shown.
        m_face->holdPaintedImage(true);
        m_overlay->showAlarm(record);
        emit visibleShapeChanged();
    };
    handOvers.ringingEnded = [this] {
        m_overlay->hideAlarm();
        m_face->holdPaintedImage(false);
        emit visibleShapeChanged();
    };
    handOvers.snoozeStarted = [this](int minutes) {
        // With 5 minutes the text reads "Snooze: 5 min". It stays until updateNextAlarm writes the
        // status line again.
        m_face->setNextAlarmText(translateOrKey(m_translate, u"snoozeMinutes"_s, {{u"minutes"_s, minutes}}), true);
    };
    if (m_bridge) {
        handOvers.wakeScreen = AlarmEngine::wakeScreenThrough(*m_bridge);
        handOvers.missedAlarm = AlarmEngine::notifyMissedAlarmThrough(*m_bridge, m_translate);
    }
    // Attached before start, because start ticks at once and that tick already needs the hand-over
    // that shows the time.
    m_engine.attach(std::move(handOvers));
    m_engine.start();
    // After the list view has drawn the list (alarmsChanged): the next-alarm text, then the wake
    // schedule.
    connect(&m_alarms, &AlarmManager::nextAlarmDue, this, &Interface::updateNextAlarm);
    // Qt calls the slots of a signal in the order they were connected, which puts the text before
    // the wake schedule. Both connections must exist before the first announcement below, or it
    // would reach neither.
    connect(&m_alarms, &AlarmManager::nextAlarmDue, this, [this] { m_wakeSync.syncWakeSchedule(); });
    // The first draw of everything that follows the list.
    runStep("renderAlarms", [this] { m_alarms.announce(); });
    // The settings half: night mode, prevent-sleep, wake helper.
    runStep("startNightMode", m_section.startNightMode);
    // Each hook has its own runStep, so a failure in night mode does not keep prevent-sleep or the
    // wake helper from starting.
    runStep("restorePreventSleep", m_section.restorePreventSleep);
    runStep("startWakeHelper", m_section.startWakeHelper);
    armPreventSleepRenewal();
    // Set last, so a language change that arrives during the steps above is ignored.
    m_started = true;
    qCInfo(lcUi).noquote() << "Lerchruf - Initialized";
}

void Interface::attachHandlers()
{
    connect(m_overlay, &RingingOverlay::dismissClicked, this, [this] { m_engine.dismissAlarm(); });
    connect(m_overlay, &RingingOverlay::snoozeClicked, this, [this] { m_engine.snoozeAlarm(); });
    connect(m_face, &ClockFaceView::settingsButtonClicked, this, &Interface::toggleSettingsPanel);
    connect(m_face, &ClockFaceView::quitButtonClicked, this, &Interface::quit);
    connect(m_face, &ClockFaceView::moveRequested, this, &Interface::startMove);
    connect(m_face, &ClockFaceView::formatButtonClicked, this, &Interface::toggleTimeFormat);
    m_outsideClicks = new OutsideClickRule(
        {m_root.get(), m_face->findChild<QWidget*>(u"settings-btn"_s), [this] { return m_section.panel; },
            [this] { return editorOpen(); }, [this] { Marks::set(m_section.panel, "visible", false); }},
        this);
    // The settings button is found by its object name. If that name changed, findChild would
    // return null and the keyboard rule would have no control on the clock face to hand the focus
    // back to.
    m_keyboard
        = new KeyboardRule({m_root.get(), m_face, m_face->findChild<QWidget*>(u"settings-btn"_s), m_overlay,
                               [this] { return m_section.panel; }, [this] { return m_section.editor; }, m_message},
            this);
    // Installed after the keyboard rule, so Escape reaches this filter first.
    qApp->installEventFilter(this);
}

void Interface::loadTimeFormat()
{
    m_face->setUse24HourFormat(m_preferences.loadTimeFormat(m_face->use24HourFormat()));
}

void Interface::toggleTimeFormat()
{
    const bool use24Hour = !m_face->use24HourFormat();
    m_face->setUse24HourFormat(use24Hour);
    m_preferences.saveTimeFormat(use24Hour);
    // An extra tick redraws the time in the new format at once instead of at the next second.
    m_engine.updateClock();
}

void Interface::toggleSettingsPanel()
{
    // The panel may be built on its first opening. The hook has to deliver it through
    // setSettingsLayers, which is why m_section.panel is read again below. If building throws
    // before that, the panel stays null, this click does nothing and the next one tries again.
    if (!m_section.panel && m_section.buildLayers)
        runStep("buildSettingsPanel", m_section.buildLayers);
    QWidget* panel = m_section.panel;
    if (!panel)
        return;
    const bool open = !Marks::has(panel, "visible");
    Marks::set(panel, "visible", open);
}

bool Interface::editorOpen() const
{
    // The editor counts as open unless it is marked "hidden", the reverse of the panel, which is
    // open only while marked "visible".
    return m_section.editor && !Marks::has(m_section.editor, "hidden");
}

QRegion Interface::visibleShape() const
{
    // An open settings panel or message does not widen the region; it stays that of the clock
    // face.
    if (editorOpen() || m_overlay->isShown())
        return QRegion(m_root->rect());
    return QRegion(m_face->geometry());
}

void Interface::showSoundUnavailable()
{
    m_message->open(translateOrKey(m_translate, u"soundUnavailable"_s));
}

void Interface::updateNextAlarm()
{
    const NextAlarmStatus status = nextAlarmStatus(m_alarms.getNextAlarm(), m_clock.now(), m_translate);
    m_face->setNextAlarmText(status.text, status.alarmSet);
}

void Interface::onLanguageChanged()
{
    if (!m_started)
        return;
    m_alarms.announce();
    updateNextAlarm();
    runStep("retranslate", m_section.retranslate);
}

void Interface::setNightDimming(bool active, double factor)
{
    // The factor counts only while dimming is active: with 0.4 the target is 0.4 when active and
    // 1.0 when not. Face and overlay get the same values, so they match when an alarm rings.
    const double target = active ? factor : 1.0;
    m_face->setDimming(target, active);
    m_overlay->setDimming(target, active);
}

void Interface::handleEscape()
{
    // One press acts on one layer, from the top down. With an alarm ringing over a message and an
    // open editor, three presses are needed. The overlay is not hidden here; that follows from the
    // engine's ringingEnded hand-over.
    if (m_overlay->isShown()) {
        m_engine.dismissAlarm();
        return;
    }
    if (m_message->isOpen()) {
        m_message->dismiss();
        return;
    }
    if (editorOpen() && m_section.closeEditor)
        m_section.closeEditor();
}

void Interface::quit()
{
    if (!m_window) {
        // window() is the top-level widget the content sits in, or the root itself when it has no
        // parent.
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
    // Checked once, at the end of init. Without the hook no timer is started and the id stays 0.
    if (!m_section.renewPreventSleep)
        return;
    m_renewalTimer = m_clock.callAfter(kPreventSleepRenewalMs, [this] {
        // The timer has fired, so its id is spent and the destructor must not cancel it.
        m_renewalTimer = 0;
        runStep("renewPreventSleep", m_section.renewPreventSleep);
        // Each timer runs once and the next is set here. runStep catches and logs a failed
        // renewal, so the chain goes on and the next attempt follows ten hours later.
        armPreventSleepRenewal();
    });
}

bool Interface::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed here and still reaches the editor.
    if (watched == m_section.editor && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        emit visibleShapeChanged();
    // Escape, pressed anywhere in the window.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Qt also delivers a key press to the QWindow behind the widgets. That is no QWidget, so
        // the cast yields null and the press is handled only once, at the widget. Widgets of other
        // windows keep their own Escape.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == m_root.get() || m_root->isAncestorOf(widget) || widget == m_root->window())) {
            handleEscape();
            // Ends the delivery. Otherwise the press could travel on to parent widgets, pass this
            // filter again and close a second layer.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
