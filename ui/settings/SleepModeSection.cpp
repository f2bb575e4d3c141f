#include "ui/settings/SleepModeSection.h"

#include "i18n/widgets/TextMarkers.h"
#include "ui/settings/NightPeriod.h"
#include "ui/settings/ToggleSwitch.h"
#include "ui/settings/WheelToScroll.h"
#include "ui/style/Marks.h"
#include "ui/style/UiLog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QValidator>

namespace {
constexpr qint64 kMinuteMs = 60'000;

// Takes digits and one colon in the shape of a time, so that what the user types stays in view even
// when it is no time; leaving the entry completes it or puts the stored time back.
class TimeTypingValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override { return isTimeInTheTyping(input) ? Acceptable : Invalid; }
};

QLabel* optionCaption(const QString& key, const Translate& tr)
{
    auto* caption = new QLabel;
    caption->setObjectName(QStringLiteral("option-caption"));
    caption->setFixedWidth(120);
    TextMarkers::text(caption, key, tr);
    return caption;
}

QLineEdit* timeEntry(const QString& objectName)
{
    auto* entry = new QLineEdit;
    entry->setObjectName(objectName);
    entry->setValidator(new TimeTypingValidator(entry));
    entry->setPlaceholderText(QStringLiteral("--:--"));
    entry->setMaxLength(5);
    entry->setFixedWidth(90);
    return entry;
}
} // namespace

SleepModeSection::SleepModeSection(PreferenceStore& preferences, Clock& clock, Translate translate, QWidget* parent)
    : QFrame(parent)
    , m_preferences(preferences)
    , m_clock(clock)
    , m_translate(std::move(translate))
{
    setObjectName(QStringLiteral("sleep-mode-section"));
    buildControls();
    showSettings();
}

SleepModeSection::~SleepModeSection()
{
    m_clock.cancel(m_minuteTimer);
}

void SleepModeSection::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 0);
    layout->setSpacing(15);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("section-title"));
    TextMarkers::text(title, QStringLiteral("sleepMode"), m_translate);
    m_toggle = new ToggleSwitch(ToggleSwitch::Tone::Settings);
    m_toggle->setObjectName(QStringLiteral("sleep-mode-toggle"));
    TextMarkers::accessibleName(m_toggle, QStringLiteral("sleepModeName"), m_translate);
    header->addWidget(title, 1);
    header->addWidget(m_toggle);
    layout->addLayout(header);

    m_options = new QFrame;
    m_options->setObjectName(QStringLiteral("sleep-mode-options"));
    auto* options = new QVBoxLayout(m_options);
    options->setContentsMargins(15, 15, 15, 15);
    options->setSpacing(12);

    auto* brightnessRow = new QHBoxLayout;
    brightnessRow->setSpacing(15);
    m_brightness = new QSlider(Qt::Horizontal);
    m_brightness->setObjectName(QStringLiteral("sleep-brightness"));
    m_brightness->setRange(5, 100);
    passWheelUnlessFocused(m_brightness); // the panel scrolls under the wheel
    TextMarkers::accessibleName(m_brightness, QStringLiteral("brightness"), m_translate);
    m_brightnessValue = new QLabel;
    m_brightnessValue->setObjectName(QStringLiteral("brightness-value"));
    m_brightnessValue->setFixedWidth(50);
    m_brightnessValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    brightnessRow->addWidget(optionCaption(QStringLiteral("brightness"), m_translate));
    brightnessRow->addWidget(m_brightness, 1);
    brightnessRow->addWidget(m_brightnessValue);
    options->addLayout(brightnessRow);

    m_start = timeEntry(QStringLiteral("sleep-auto-start"));
    m_end = timeEntry(QStringLiteral("sleep-auto-end"));
    for (auto [key, entry] :
        {std::pair {QStringLiteral("autoStart"), m_start}, std::pair {QStringLiteral("autoEnd"), m_end}}) {
        auto* row = new QHBoxLayout;
        row->setSpacing(15);
        row->addWidget(optionCaption(key, m_translate));
        TextMarkers::accessibleName(entry, key, m_translate);
        row->addWidget(entry);
        row->addStretch();
        options->addLayout(row);
    }
    layout->addWidget(m_options);

    connect(m_toggle, &ToggleSwitch::toggled, this, [this](bool on) {
        m_settings.enabled = on;
        Marks::set(m_options, "visible", on);
        saveSleepModeSettings();
        checkSleepModeTime();
    });
    connect(m_brightness, &QSlider::valueChanged, this, [this](int value) {
        m_settings.brightness = value;
        m_brightnessValue->setText(QString::number(value) + u'%');
        if (m_settings.isActive) {
            m_factor = value / 100.0;
            emit nightDimmingChanged(true, m_factor);
        }
        if (!m_brightness->isSliderDown())
            saveSleepModeSettings(); // a step by keyboard or page click ends at once
    });
    connect(m_brightness, &QSlider::sliderReleased, this, &SleepModeSection::saveSleepModeSettings);
    connect(
        m_start, &QLineEdit::textEdited, this, [this] { onTimeEdited(m_start, &SleepModeSettings::autoStartTime); });
    connect(m_end, &QLineEdit::textEdited, this, [this] { onTimeEdited(m_end, &SleepModeSettings::autoEndTime); });
    connect(
        m_start, &QLineEdit::editingFinished, this, [this] { onTimeLeft(m_start, &SleepModeSettings::autoStartTime); });
    connect(m_end, &QLineEdit::editingFinished, this, [this] { onTimeLeft(m_end, &SleepModeSettings::autoEndTime); });
}

void SleepModeSection::onTimeEdited(QLineEdit* entry, QString SleepModeSettings::*member)
{
    const QString text = entry->text();
    // A half-typed time is no change yet; a complete one or a cleared entry is.
    if (!text.isEmpty() && !isTimeOfDay(text))
        return;
    m_settings.*member = text;
    saveSleepModeSettings();
    checkSleepModeTime();
}

void SleepModeSection::onTimeLeft(QLineEdit* entry, QString SleepModeSettings::*member)
{
    const QString text = entry->text();
    if (text.isEmpty())
        return; // a cleared entry was stored as it was cleared
    const std::optional<QString> time = completedTime(text);
    if (!time) {
        entry->setText(m_settings.*member); // cannot be read: the stored time stays
        return;
    }
    entry->setText(*time);
    if (m_settings.*member == *time)
        return;
    m_settings.*member = *time;
    saveSleepModeSettings();
    checkSleepModeTime();
}

void SleepModeSection::showSettings()
{
    const QSignalBlocker toggleBlocker(m_toggle);
    const QSignalBlocker sliderBlocker(m_brightness);
    m_toggle->setChecked(m_settings.enabled);
    m_brightness->setValue(m_settings.brightness);
    m_brightnessValue->setText(QString::number(m_settings.brightness) + u'%');
    m_start->setText(m_settings.autoStartTime);
    m_end->setText(m_settings.autoEndTime);
    Marks::set(m_options, "visible", m_settings.enabled);
}

void SleepModeSection::loadSleepModeSettings()
{
    const std::optional<SleepModeSettings> stored = m_preferences.loadSleepModeSettings();
    if (!stored)
        return;
    m_settings = *stored;
    m_settings.isActive = false;
    showSettings();
}

void SleepModeSection::saveSleepModeSettings()
{
    m_preferences.saveSleepModeSettings(m_settings);
}

void SleepModeSection::checkSleepModeTime()
{
    if (!m_settings.enabled) {
        deactivateSleepMode();
        return;
    }
    const bool inPeriod = isInNightPeriod(m_clock.now().time(), m_settings.autoStartTime, m_settings.autoEndTime);
    if (inPeriod && !m_settings.isActive)
        activateSleepMode();
    else if (!inPeriod && m_settings.isActive)
        deactivateSleepMode();
}

void SleepModeSection::activateSleepMode()
{
    m_settings.isActive = true;
    m_factor = m_settings.brightness / 100.0;
    emit nightDimmingChanged(true, m_factor);
    emit sleepModeActiveChanged(true);
    qCInfo(lcUi).noquote() << "Sleep Mode activated - Brightness:" << m_settings.brightness;
}

void SleepModeSection::deactivateSleepMode()
{
    m_settings.isActive = false;
    m_factor = 1.0;
    emit nightDimmingChanged(false, m_factor);
    emit sleepModeActiveChanged(false);
    qCInfo(lcUi).noquote() << "Sleep Mode deactivated";
}

void SleepModeSection::startMinuteCheck()
{
    m_clock.cancel(m_minuteTimer);
    scheduleMinuteCheck();
}

void SleepModeSection::scheduleMinuteCheck()
{
    const QTime now = m_clock.now().time();
    const qint64 intoMinute = now.second() * 1000 + now.msec();
    m_minuteTimer = m_clock.callAfter(kMinuteMs - intoMinute, [this] {
        m_minuteTimer = 0;
        checkSleepModeTime();
        scheduleMinuteCheck();
    });
}
