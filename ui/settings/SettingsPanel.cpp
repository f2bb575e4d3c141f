#include "ui/settings/SettingsPanel.h"

#include "i18n/widgets/I18nWidgets.h"
#include "i18n/widgets/TextMarkers.h"
#include "ui/settings/AlarmListView.h"
#include "ui/settings/PowerSection.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SleepModeSection.h"
#include "ui/settings/StoreNotice.h"
#include "ui/settings/WheelToScroll.h"
#include "ui/style/AccessibleParts.h"
#include "ui/style/Marks.h"
#include "ui/style/Palette.h"

#include <QComboBox>
#include <QDynamicPropertyChangeEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
// The language selector draws a small downward chevron (8 x 4 px, text-dim) near its right edge in
// place of the platform's arrow.
class ChevronComboBox final : public CaptionedSelector
{
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QComboBox::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::textDim, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tip(width() - 14.0, height() / 2.0 + 2.0);
        painter.drawPolyline(QPolygonF {tip + QPointF(-4, -4), tip, tip + QPointF(4, -4)});
    }
};
} // namespace

namespace {
// A section built earlier was hidden explicitly; in the panel it shows whenever the panel does.
template<typename Section> Section* adopt(Section* given, QVBoxLayout* layout, const std::function<Section*()>& build)
{
    Section* section = given ? given : build();
    layout->addWidget(section);
    if (given)
        section->setVisible(true);
    return section;
}
} // namespace

SettingsPanel::SettingsPanel(Services services, QWidget* window)
    : SettingsPanel(std::move(services), window, Sections {})
{ }

SettingsPanel::SettingsPanel(Services services, QWidget* window, Sections sections)
    : QFrame(window)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("settings-panel"));
    setStyleSheet(settingsPanelStyleSheet());
    if (!m_services.showMessage)
        m_services.showMessage = inWindowMessage(window, m_services.translate);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 128));
    shadow->setOffset(0, 10);
    shadow->setBlurRadius(40);
    setGraphicsEffect(shadow);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settings-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A screen reader names a scroll bar by what it scrolls.
    TextMarkers::accessibleName(scroll->verticalScrollBar(), QStringLiteral("alarmSettings"), m_services.translate);
    outer->addWidget(scroll);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("settings-content"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addSpacing(15);

    const Translate& tr = m_services.translate;
    layout->addWidget(new StoreNotice(m_services.alarms, tr));
    m_list = new AlarmListView(m_services.alarms, tr);
    layout->addWidget(m_list);

    layout->addSpacing(20);
    m_sleepMode = adopt<SleepModeSection>(
        sections.sleepMode, layout, [&] { return new SleepModeSection(m_services.preferences, m_services.clock, tr); });
    layout->addSpacing(20);
    m_power = adopt<PowerSection>(
        sections.power, layout, [&] { return new PowerSection(m_services.preferences, m_services.bridge, tr); });
    layout->addSpacing(16);
    m_wakeHelper = adopt<WakeHelperSection>(sections.wakeHelper, layout, [&] {
        return new WakeHelperSection(m_services.bridge, m_services.syncWakeSchedule, m_services.showMessage, tr);
    });
    layout->addStretch();
    scroll->setWidget(content);

    m_editor = new AlarmEditorDialog(m_services.alarms, tr, m_services.previewSound, m_services.showMessage, window);
    m_editor->setStyleSheet(alarmEditorStyleSheet());

    connect(m_add, &QPushButton::clicked, m_editor, &AlarmEditorDialog::openNewAlarmModal);
    connect(m_list, &AlarmListView::editRequested, m_editor, &AlarmEditorDialog::editAlarm);

    setFocusProxy(m_add); // where the keyboard goes when the panel opens from it
    setOpen(false);
}

QWidget* SettingsPanel::buildHeader()
{
    const Translate& tr = m_services.translate;
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("settings-header"));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 15);
    layout->setSpacing(10);

    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("settings-title"));
    TextMarkers::text(title, QStringLiteral("alarmSettings"), tr);
    layout->addWidget(title, 1);

    auto* caption = new QLabel;
    caption->setObjectName(QStringLiteral("language-caption"));
    TextMarkers::text(caption, QStringLiteral("language"), tr);
    m_language = new ChevronComboBox;
    m_language->setObjectName(QString::fromUtf16(I18nWidgets::languageSelectorName));
    m_language->setItemDelegate(new QStyledItemDelegate(m_language)); // its list rows take the style sheet
    m_language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    m_language->addItem(QStringLiteral("Deutsch"), QStringLiteral("de"));
    TextMarkers::accessibleName(m_language, QStringLiteral("language"), tr);
    passWheelUnlessFocused(m_language); // the panel scrolls under the wheel
    layout->addWidget(caption);
    layout->addWidget(m_language);

    m_add = new QPushButton;
    m_add->setObjectName(QStringLiteral("add-alarm-btn"));
    m_add->setAutoDefault(false);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setProperty(Marks::kKeepsClick, true);
    TextMarkers::text(m_add, QStringLiteral("addAlarm"), tr);
    layout->addWidget(m_add);
    return header;
}

void SettingsPanel::startNightMode()
{
    m_sleepMode->loadSleepModeSettings();
    m_sleepMode->checkSleepModeTime();
    m_sleepMode->startMinuteCheck();
}

void SettingsPanel::retranslate()
{
    m_power->updatePowerStatus();
    m_wakeHelper->retranslate();
    m_editor->retranslate();
}

void SettingsPanel::setOpen(bool open)
{
    Marks::set(this, "visible", open);
}

bool SettingsPanel::isOpen() const
{
    return Marks::has(this, "visible");
}

void SettingsPanel::placeOver(const QRect& clockRect)
{
    setGeometry(clockRect.adjusted(35, 50, -35, -50));
}
