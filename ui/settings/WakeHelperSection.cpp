#include "ui/settings/WakeHelperSection.h"

#include "base/CommandCaller.h"
#include "base/CommandNames.h"
#include "i18n/PlatformTexts.h"
#include "i18n/widgets/TextMarkers.h"
#include "ui/style/ClockPainting.h"
#include "ui/style/Marks.h"
#include "ui/style/UiLog.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The power symbol before the section title: a circle open at the top with a bar down to its centre.
class PowerSymbol final : public QWidget
{
public:
    PowerSymbol()
    {
        setObjectName(QStringLiteral("wake-helper-symbol"));
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRectF box(rect());
        ClockPainting::strokeSymbol(p, ClockPainting::powerSymbol(box), box, QColor(0xff, 0x95, 0x00));
    }
};

QString answerText(const QJsonValue& value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toVariant().toString();
}
} // namespace

WakeHelperSection::WakeHelperSection(CommandCaller* bridgeOrNull, SyncWakeSchedule syncWakeSchedule,
    ShowMessage showMessage, Translate translate, QWidget* parent)
    : QFrame(parent)
    , m_bridge(bridgeOrNull)
    , m_syncWakeSchedule(std::move(syncWakeSchedule))
    , m_showMessage(std::move(showMessage))
    , m_translate(std::move(translate))
{
    setObjectName(QStringLiteral("wake-helper-section"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new PowerSymbol);
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("wake-helper-title"));
    TextMarkers::text(title, QStringLiteral("wakeFromSleep"), m_translate);
    header->addWidget(title, 1);
    m_dot = new QLabel;
    m_dot->setObjectName(QStringLiteral("helper-status-dot"));
    m_dot->setFixedSize(8, 8);
    m_dotGlow = new QGraphicsDropShadowEffect(m_dot);
    m_dotGlow->setOffset(0, 0);
    m_dotGlow->setBlurRadius(6);
    m_dotGlow->setColor(QColor(48, 209, 88, 102));
    m_dotGlow->setEnabled(false);
    m_dot->setGraphicsEffect(m_dotGlow);
    m_statusText = new QLabel;
    m_statusText->setObjectName(QStringLiteral("helper-status-text"));
    TextMarkers::text(m_statusText, QStringLiteral("checking"), m_translate);
    header->addWidget(m_dot, 0, Qt::AlignVCenter);
    header->addSpacing(-2); // dot and text 6 px apart
    header->addWidget(m_statusText);
    layout->addLayout(header);
    layout->addSpacing(8);

    auto* description = new QLabel;
    description->setObjectName(QStringLiteral("wake-helper-description"));
    description->setWordWrap(true);
    TextMarkers::text(description, platformTextKey(QStringLiteral("wakeHelperDescription")), m_translate);
    layout->addWidget(description);
    layout->addSpacing(12);

    m_button = new QPushButton;
    m_button->setObjectName(QStringLiteral("install-helper-btn"));
    m_button->setAutoDefault(false);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setProperty(Marks::kKeepsClick, true);
    TextMarkers::text(m_button, QStringLiteral("installHelper"), m_translate);
    Marks::set(m_button, "btn-helper-install", true);
    Marks::set(m_button, "btn-helper-uninstall", false);
    connect(m_button, &QPushButton::clicked, this, &WakeHelperSection::toggleWakeHelper);
    layout->addWidget(m_button);

    m_info = new QFrame;
    m_info->setObjectName(QStringLiteral("wake-helper-info"));
    auto* infoLayout = new QVBoxLayout(m_info);
    infoLayout->setContentsMargins(0, 10, 0, 0);
    m_next = new QLabel;
    m_next->setObjectName(QStringLiteral("wake-helper-next"));
    infoLayout->addWidget(m_next);
    layout->addSpacing(10);
    layout->addWidget(m_info);
    Marks::set(m_info, "hidden", true);
}

void WakeHelperSection::initWakeHelper()
{
    if (!m_bridge) {
        qCWarning(lcUi).noquote() << "Command bridge not available - wake helper status unknown";
        return;
    }
    QPointer<WakeHelperSection> self(this);
    m_bridge->call(Command::kIsWakeHelperInstalled, {}, [self](const CommandReply& installed) {
        if (!self)
            return;
        if (!installed.ok) {
            qCCritical(lcUi).noquote() << "Wake helper init error:" << installed.error;
            return;
        }
        self->updateWakeHelperUI(installed.value.toBool());
        if (!self->m_installed)
            return;
        auto askStatus = [self] {
            if (!self)
                return;
            self->m_bridge->call(Command::kGetWakeHelperStatus, {}, [self](const CommandReply& status) {
                if (!self)
                    return;
                if (!status.ok) {
                    qCCritical(lcUi).noquote() << "Wake helper init error:" << status.error;
                    return;
                }
                const QJsonValue next = status.value.toObject().value(WakeHelperStatusMember::kNextWake);
                if (!next.isString() || next.toString().isEmpty())
                    return;
                self->m_next->setText(translateOrKey(
                    self->m_translate, QStringLiteral("nextWake"), {{QStringLiteral("value"), next.toString()}}));
                Marks::set(self->m_info, "hidden", false);
            });
        };
        if (self->m_syncWakeSchedule)
            self->m_syncWakeSchedule(askStatus);
        else
            askStatus();
    });
}

void WakeHelperSection::retranslate()
{
    if (m_answered) {
        updateWakeHelperUI(m_installed);
        return;
    }
    m_statusText->setText(translateOrKey(m_translate, QStringLiteral("checking")));
    m_button->setText(translateOrKey(m_translate, QStringLiteral("installHelper")));
}

void WakeHelperSection::updateWakeHelperUI(bool installed)
{
    m_installed = installed;
    m_answered = true;
    Marks::set(m_dot, "active", installed);
    m_dotGlow->setEnabled(installed);
    Marks::set(m_dot, "inactive", !installed);
    m_statusText->setText(
        translateOrKey(m_translate, installed ? QStringLiteral("active") : QStringLiteral("notInstalled")));
    m_button->setText(
        translateOrKey(m_translate, installed ? QStringLiteral("uninstallHelper") : QStringLiteral("installHelper")));
    Marks::set(m_button, "btn-helper-install", !installed);
    Marks::set(m_button, "btn-helper-uninstall", installed);
}

void WakeHelperSection::toggleWakeHelper()
{
    if (!m_bridge) {
        qCCritical(lcUi).noquote() << "Command bridge not available - cannot install or remove the wake helper";
        if (m_showMessage)
            m_showMessage(translateOrKey(m_translate, QStringLiteral("bridgeUnavailable")));
        return;
    }
    const bool wasInstalled = m_installed;
    // A disabled button cannot keep the focus, and Qt would hand it on along the tab chain (to the
    // first alarm's switch, scrolling the panel there). The section holds it meanwhile, so that the
    // panel stays where the user is and keys reach no other control.
    if (m_button->hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_button->setEnabled(false);
    m_button->setText(
        translateOrKey(m_translate, wasInstalled ? QStringLiteral("removing") : QStringLiteral("installing")));

    QPointer<WakeHelperSection> self(this);
    if (wasInstalled) {
        m_bridge->call(Command::kUninstallWakeHelper, {}, [self](const CommandReply& reply) {
            if (!self)
                return;
            if (!reply.ok)
                return self->failed(reply.error);
            self->updateWakeHelperUI(false);
            Marks::set(self->m_info, "hidden", true);
            self->finished();
        });
        return;
    }
    m_bridge->call(Command::kInstallWakeHelper, {}, [self](const CommandReply& reply) {
        if (!self)
            return;
        if (!reply.ok)
            return self->failed(reply.error);
        qCInfo(lcUi).noquote() << "Install result:" << answerText(reply.value);
        self->updateWakeHelperUI(true);
        auto done = [self] {
            if (self)
                self->finished();
        };
        if (self->m_syncWakeSchedule)
            self->m_syncWakeSchedule(done);
        else
            done();
    });
}

void WakeHelperSection::failed(const QString& error)
{
    qCCritical(lcUi).noquote() << "Wake helper error:" << error;
    // A refused approval is no fault: it gets a plain sentence in the interface's language.
    const bool refused = error == WakeHelperRefusal::kInstall || error == WakeHelperRefusal::kUninstall;
    if (m_showMessage)
        m_showMessage(refused
                ? translateOrKey(m_translate, QStringLiteral("helperRefused"))
                : translateOrKey(m_translate, QStringLiteral("error"), {{QStringLiteral("value"), error}}));
    QPointer<WakeHelperSection> self(this);
    m_bridge->call(Command::kIsWakeHelperInstalled, {}, [self](const CommandReply& reply) {
        if (!self)
            return;
        self->updateWakeHelperUI(reply.ok && reply.value.toBool());
        self->finished();
    });
}

void WakeHelperSection::finished()
{
    m_button->setEnabled(true);
    if (hasFocus())
        m_button->setFocus(Qt::OtherFocusReason);
}
