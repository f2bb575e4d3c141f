#include "ui/settings/PowerSection.h"

#include "base/CommandCaller.h"
#include "base/CommandNames.h"
#include "core/PreferenceStore.h"
#include "i18n/PlatformTexts.h"
#include "i18n/widgets/TextMarkers.h"
#include "ui/settings/StartAtLoginRow.h"
#include "ui/settings/ToggleSwitch.h"
#include "ui/style/Marks.h"
#include "ui/style/UiLog.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// The host's answer as one console value: a text as it is, anything else as compact JSON.
QString answerText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toDouble());
    return QStringLiteral("null");
}
} // namespace

PowerSection::PowerSection(
    PreferenceStore& preferences, CommandCaller* bridgeOrNull, Translate translate, QWidget* parent)
    : QFrame(parent)
    , m_preferences(preferences)
    , m_bridge(bridgeOrNull)
    , m_translate(std::move(translate))
{
    setObjectName(QStringLiteral("power-section"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 0);
    layout->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("section-title"));
    TextMarkers::text(title, QStringLiteral("powerManagement"), m_translate);
    m_toggle = new ToggleSwitch(ToggleSwitch::Tone::Settings);
    m_toggle->setObjectName(QStringLiteral("prevent-sleep-toggle"));
    TextMarkers::accessibleName(m_toggle, QStringLiteral("powerManagementName"), m_translate);
    header->addWidget(title, 1);
    header->addWidget(m_toggle);
    layout->addLayout(header);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("power-status"));
    m_status->setWordWrap(true);
    TextMarkers::text(m_status, platformTextKey(QStringLiteral("powerInactive")), m_translate);
    layout->addWidget(m_status);
    layout->addWidget(new StartAtLoginRow(m_bridge, m_translate));

    connect(m_toggle, &ToggleSwitch::toggled, this, [this](bool on) {
        m_enabled = on;
        savePowerSettings();
        if (on) {
            activatePreventSleep();
        } else {
            // What comes back for an earlier request no longer tells about the next one.
            m_keepAwake = KeepAwake::Asking;
            ++m_latestRequest;
        }
        updatePowerStatus();
    });
}

void PowerSection::loadPowerSettings()
{
    const std::optional<bool> stored = m_preferences.loadPowerSettings();
    if (!stored)
        return;
    m_enabled = *stored;
    {
        const QSignalBlocker blocker(m_toggle);
        m_toggle->setChecked(m_enabled);
    }
    updatePowerStatus();
    if (m_enabled)
        activatePreventSleep();
}

void PowerSection::savePowerSettings()
{
    m_preferences.savePowerSettings(m_enabled);
}

void PowerSection::activatePreventSleep()
{
    const quint64 request = ++m_latestRequest;
    if (!m_bridge) {
        qCWarning(lcUi).noquote() << "Command bridge not available - prevent sleep skipped";
        showReply(request, CommandReply {false, {}, QStringLiteral("Command bridge not available")});
        return;
    }
    if (m_keepAwake != KeepAwake::Held)
        m_keepAwake = KeepAwake::Asking;
    QPointer<PowerSection> self(this);
    m_bridge->call(Command::kPreventSleep, QJsonObject {{CommandArgument::kMinutes, kKeepAwakeMinutes}},
        [self, request](const CommandReply& reply) {
            if (!reply.ok)
                qCCritical(lcUi).noquote() << "prevent_sleep error:" << reply.error;
            else
                qCInfo(lcUi).noquote() << "Prevent Sleep:" << answerText(reply.value);
            if (self)
                self->showReply(request, reply);
        });
}

void PowerSection::showReply(quint64 request, const CommandReply& reply)
{
    if (request != m_latestRequest)
        return;
    m_keepAwake = reply.ok ? KeepAwake::Held : KeepAwake::Failed;
    // The host's errors read "Error: <reason>"; the text around the reason already says so.
    m_failure = reply.ok ? QString() : reply.error;
    if (m_failure.startsWith(QStringLiteral("Error: ")))
        m_failure.remove(0, 7);
    updatePowerStatus();
}

void PowerSection::updatePowerStatus()
{
    const bool asking = m_enabled && m_keepAwake == KeepAwake::Asking;
    const bool held = m_enabled && m_keepAwake == KeepAwake::Held;
    const bool failed = m_enabled && m_keepAwake == KeepAwake::Failed;
    if (!m_enabled)
        m_status->setText(translateOrKey(m_translate, platformTextKey(QStringLiteral("powerInactive"))));
    else if (asking)
        m_status->setText(translateOrKey(m_translate, QStringLiteral("powerPending")));
    else if (held)
        m_status->setText(translateOrKey(m_translate, platformTextKey(QStringLiteral("powerActive"))));
    else
        m_status->setText(
            translateOrKey(m_translate, QStringLiteral("powerFailed"), {{QStringLiteral("reason"), m_failure}}));
    Marks::set(m_status, "active", held);
    Marks::set(m_status, "failed", failed);
}

void PowerSection::renewPreventSleep()
{
    if (m_enabled)
        activatePreventSleep();
}
