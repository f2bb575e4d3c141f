#include "ui/settings/StartAtLoginRow.h"

#include "base/CommandNames.h"
#include "i18n/widgets/TextMarkers.h"
#include "ui/settings/ToggleSwitch.h"
#include "ui/style/UiLog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

StartAtLoginRow::StartAtLoginRow(CommandCaller* bridgeOrNull, Translate translate, QWidget* parent)
    : QWidget(parent)
    , m_bridge(bridgeOrNull)
{
    setObjectName(u"start-at-login"_s);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel;
    caption->setObjectName(u"start-at-login-caption"_s);
    TextMarkers::text(caption, u"startAtLogin"_s, translate);
    m_toggle = new ToggleSwitch(ToggleSwitch::Tone::Settings);
    m_toggle->setObjectName(u"start-at-login-toggle"_s);
    TextMarkers::accessibleName(m_toggle, u"startAtLogin"_s, translate);
    m_toggle->setEnabled(m_bridge != nullptr);
    layout->addWidget(caption, 1);
    layout->addWidget(m_toggle);
    connect(m_toggle, &ToggleSwitch::clicked, this, [this](bool on) { request(on); });
}

void StartAtLoginRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void StartAtLoginRow::show(bool on)
{
    const QSignalBlocker blocker(m_toggle);
    m_toggle->setChecked(on);
}

void StartAtLoginRow::refresh()
{
    if (!m_bridge)
        return;
    const quint64 call = ++m_latest;
    QPointer<StartAtLoginRow> self(this);
    m_bridge->call(Command::kIsStartAtLogin, {}, [self, call](const CommandReply& reply) {
        if (!reply.ok)
            qCCritical(lcUi).noquote() << "is_start_at_login error:" << reply.error;
        if (self && call == self->m_latest && reply.ok)
            self->show(reply.value.toBool());
    });
}

void StartAtLoginRow::request(bool on)
{
    if (!m_bridge)
        return;
    const quint64 call = ++m_latest;
    QPointer<StartAtLoginRow> self(this);
    m_bridge->call(
        Command::kSetStartAtLogin, {{CommandArgument::kEnabled, on}}, [self, call, on](const CommandReply& reply) {
            if (reply.ok)
                qCInfo(lcUi).noquote() << "Start at login:" << (reply.value.toBool() ? "on" : "off");
            else
                qCCritical(lcUi).noquote() << "set_start_at_login error:" << reply.error;
            if (self && call == self->m_latest)
                self->show(reply.ok ? reply.value.toBool() : !on);
        });
}
