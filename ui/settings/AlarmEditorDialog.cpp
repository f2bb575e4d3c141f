#include "ui/settings/AlarmEditorDialog.h"

#include "base/SoundCatalogue.h"
#include "core/AlarmManager.h"
#include "core/AlarmRecord.h"
#include "i18n/widgets/TextMarkers.h"
#include "ui/settings/AlarmTimeEdit.h"
#include "ui/settings/BlurredSnapshot.h"
#include "ui/settings/SkipNextButton.h"
#include "ui/settings/WheelToScroll.h"
#include "ui/settings/WrappingRow.h"
#include "ui/style/AccessibleParts.h"
#include "ui/style/Marks.h"
#include "ui/style/UiLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
const QString kRecurring = AlarmRecord::kRecurring;
const QString kOnce = AlarmRecord::kOnce;
constexpr int kDialogMaxWidth = 380;
constexpr int kDialogMargin = 10; // kept free above and below a dialog that fills the height
constexpr qreal kBackdropBlur = 5;
constexpr int kVolumeSliderMinWidth = 180; // below this the fade tick box goes on its own line

QString latin1(std::string_view text)
{
    return QString::fromLatin1(text);
}

// The snooze length the editor shows: the stored minutes, or 9 when missing or 0, kept within the
// field's 1..30.
int editorSnoozeMinutes(const QJsonObject& alarm)
{
    const double minutes = AlarmRecord::snoozeMinutes(alarm);
    return std::clamp(static_cast<int>(std::trunc(minutes)), 1, 30);
}

QLabel* caption(const QString& key, const Translate& tr)
{
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("form-caption"));
    TextMarkers::text(label, key, tr);
    QFont font = label->font();
    font.setCapitalization(QFont::AllUppercase);
    label->setFont(font);
    return label;
}

QWidget* group(QLabel* captionLabel, QWidget* control)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("form-group"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(captionLabel);
    layout->addWidget(control);
    return box;
}

QPushButton* button(const QString& objectName)
{
    auto* b = new QPushButton;
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
} // namespace

AlarmEditorDialog::AlarmEditorDialog(
    AlarmManager& alarms, Translate translate, PreviewSound previewSound, ShowMessage showMessage, QWidget* window)
    : QWidget(window)
    , m_alarms(alarms)
    , m_translate(std::move(translate))
    , m_previewSound(std::move(previewSound))
    , m_showMessage(std::move(showMessage))
    , m_repeatType(AlarmRecord::kRecurring)
{
    setObjectName(QStringLiteral("alarm-modal"));
    setAttribute(Qt::WA_StyledBackground, false);
    buildDialog();
    setFocusProxy(m_time); // the field the keyboard starts in when the editor opens
    if (window) {
        window->installEventFilter(this);
        setGeometry(window->rect());
    }
    Marks::set(this, "hidden", true);
}

QString AlarmEditorDialog::t(const QString& key, const QVariantMap& values) const
{
    return translateOrKey(m_translate, key, values);
}

void AlarmEditorDialog::buildDialog()
{
    m_dialog = new QFrame(this);
    m_dialog->setObjectName(QStringLiteral("modal-content"));
    auto* layout = new QVBoxLayout(m_dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QFrame;
    m_header->setObjectName(QStringLiteral("modal-header"));
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(20, 15, 20, 15);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("modal-title"));
    m_close = button(QStringLiteral("close-modal"));
    m_close->setText(QStringLiteral("×"));
    m_close->setProperty(Marks::kKeepsClick, true);
    TextMarkers::title(m_close, QStringLiteral("close"), m_translate);
    TextMarkers::accessibleName(m_close, QStringLiteral("close"), m_translate);
    connect(m_close, &QPushButton::clicked, this, &AlarmEditorDialog::closeModal);
    header->addWidget(m_title, 1);
    header->addWidget(m_close);
    layout->addWidget(m_header);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("modal-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(buildForm());
    layout->addWidget(m_scroll, 1);

    m_actions = new QFrame;
    m_actions->setObjectName(QStringLiteral("modal-actions"));
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(20, 20, 20, 20);
    actions->setSpacing(10);
    m_delete = button(QStringLiteral("delete-alarm"));
    TextMarkers::text(m_delete, QStringLiteral("delete"), m_translate);
    m_delete->setProperty(Marks::kKeepsClick, true);
    connect(m_delete, &QPushButton::clicked, this, &AlarmEditorDialog::deleteCurrentAlarm);
    m_save = button(QStringLiteral("save-alarm"));
    TextMarkers::text(m_save, QStringLiteral("save"), m_translate);
    m_save->setProperty(Marks::kKeepsClick, true);
    connect(m_save, &QPushButton::clicked, this, &AlarmEditorDialog::saveAlarm);
    actions->addWidget(m_delete);
    actions->addWidget(m_save, 1);
    layout->addWidget(m_actions);
}

QWidget* AlarmEditorDialog::buildForm()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("alarm-form"));
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(20, 20, 20, 25);
    layout->setSpacing(18);

    m_time = new AlarmTimeEdit;
    m_time->setObjectName(QStringLiteral("alarm-time"));
    TextMarkers::accessibleName(m_time, QStringLiteral("alarmTime"), m_translate);
    layout->addWidget(group(caption(QStringLiteral("alarmTime"), m_translate), m_time));

    m_label = new QLineEdit;
    m_label->setObjectName(QStringLiteral("alarm-label"));
    TextMarkers::placeholder(m_label, QStringLiteral("labelPlaceholder"), m_translate);
    TextMarkers::accessibleName(m_label, QStringLiteral("label"), m_translate);
    layout->addWidget(group(caption(QStringLiteral("label"), m_translate), m_label));

    m_typeSelector = new QFrame;
    m_typeSelector->setObjectName(QStringLiteral("alarm-repeat-type"));
    auto* typeLayout = new QHBoxLayout(m_typeSelector);
    typeLayout->setContentsMargins(1, 1, 1, 1);
    typeLayout->setSpacing(0);
    m_recurring = button(QStringLiteral("type-recurring"));
    m_recurring->setProperty("type", kRecurring);
    TextMarkers::text(m_recurring, kRecurring, m_translate);
    m_once = button(QStringLiteral("type-once"));
    m_once->setProperty("type", kOnce);
    TextMarkers::text(m_once, kOnce, m_translate);
    // One of the two is chosen: a screen reader hears two radio buttons with their state.
    for (QPushButton* half : {m_recurring, m_once}) {
        half->setCheckable(true);
        half->setAutoExclusive(true);
    }
    connect(m_recurring, &QPushButton::clicked, this, [this] { updateRepeatTypeUI(kRecurring); });
    connect(m_once, &QPushButton::clicked, this, [this] { updateRepeatTypeUI(kOnce); });
    typeLayout->addWidget(m_recurring, 1);
    typeLayout->addWidget(m_once, 1);
    layout->addWidget(group(caption(QStringLiteral("type"), m_translate), m_typeSelector));

    auto* days = new QWidget;
    days->setObjectName(QStringLiteral("days"));
    auto* dayLayout = new QHBoxLayout(days);
    dayLayout->setContentsMargins(0, 0, 0, 0);
    dayLayout->setSpacing(6);
    for (std::size_t i = 0; i < WEEKDAYS_MAP.size(); ++i) {
        QPushButton* box = button(QStringLiteral("day-") + WEEKDAYS_MAP[i]);
        box->setProperty("day", WEEKDAYS_MAP[i]);
        box->setCheckable(true);
        box->setFixedHeight(36);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        TextMarkers::text(box, QStringLiteral("weekdays.narrow.") + WEEKDAYS_MAP[i], m_translate);
        TextMarkers::accessibleName(box, QStringLiteral("weekdays.full.") + WEEKDAYS_MAP[i], m_translate);
        m_dayBoxes[i] = box;
        dayLayout->addWidget(box, 1);
    }
    layout->addWidget(group(caption(QStringLiteral("days"), m_translate), days));
    // The stored record's next ring, skipped at once (not on Save), as in the alarm list.
    m_skipNext = new SkipNextButton(m_alarms, m_translate);
    m_skipNext->showAlarm(std::nullopt);
    layout->addWidget(m_skipNext, 0, Qt::AlignLeft);
    connect(&m_alarms, &AlarmManager::alarmsChanged, this, &AlarmEditorDialog::showSkipNext);

    auto* soundRow = new QWidget;
    auto* soundLayout = new QHBoxLayout(soundRow);
    soundLayout->setContentsMargins(0, 0, 0, 0);
    soundLayout->setSpacing(10);
    m_sound = new CaptionedSelector;
    m_sound->setObjectName(QStringLiteral("alarm-sound"));
    m_sound->setItemDelegate(new QStyledItemDelegate(m_sound)); // its list rows take the style sheet
    TextMarkers::accessibleName(m_sound, QStringLiteral("sound"), m_translate);
    for (const CataloguedSound& sound : kSoundCatalogue)
        m_sound->addItem(t(latin1(sound.catalogueKey)), latin1(sound.id));
    m_preview = button(QStringLiteral("preview-sound"));
    m_preview->setText(QStringLiteral("▶"));
    m_preview->setFixedWidth(40);
    TextMarkers::accessibleName(m_preview, QStringLiteral("previewSound"), m_translate);
    TextMarkers::title(m_preview, QStringLiteral("previewSound"), m_translate);
    connect(m_preview, &QPushButton::clicked, this, &AlarmEditorDialog::previewSound);
    soundLayout->addWidget(m_sound, 1);
    soundLayout->addWidget(m_preview);
    layout->addWidget(group(caption(QStringLiteral("sound"), m_translate), soundRow));

    m_volume = new QSlider(Qt::Horizontal);
    m_volume->setObjectName(QStringLiteral("volume-slider"));
    m_volume->setRange(0, 100);
    TextMarkers::accessibleName(m_volume, QStringLiteral("volume"), m_translate);
    m_fade = new QCheckBox;
    m_fade->setObjectName(QStringLiteral("fade-enabled"));
    TextMarkers::text(m_fade, QStringLiteral("fadeIn"), m_translate);
    // A long "Fade in" caption (German) goes under the slider rather than squeezing it.
    auto* volumeRow = new WrappingRow(m_volume, m_fade, 15, kVolumeSliderMinWidth);
    volumeRow->setObjectName(QStringLiteral("volume-row"));
    layout->addWidget(group(caption(QStringLiteral("volumeFade"), m_translate), volumeRow));

    auto* snoozeRow = new QWidget;
    snoozeRow->setObjectName(QStringLiteral("snooze-row"));
    auto* snoozeLayout = new QHBoxLayout(snoozeRow);
    snoozeLayout->setContentsMargins(0, 0, 0, 0);
    snoozeLayout->setSpacing(6);
    m_snooze = new QCheckBox;
    m_snooze->setObjectName(QStringLiteral("snooze-enabled"));
    TextMarkers::text(m_snooze, QStringLiteral("snooze"), m_translate);
    m_snoozeMinutes = new QSpinBox;
    m_snoozeMinutes->setObjectName(QStringLiteral("snooze-duration"));
    m_snoozeMinutes->setRange(1, 30);
    m_snoozeMinutes->setSingleStep(1);
    m_snoozeMinutes->setAlignment(Qt::AlignCenter);
    m_snoozeMinutes->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_snoozeMinutes->setFixedWidth(50);
    TextMarkers::accessibleName(m_snoozeMinutes, QStringLiteral("snoozeLength"), m_translate);
    auto* unit = new QLabel(QStringLiteral("min"));
    unit->setObjectName(QStringLiteral("snooze-unit"));
    // The minutes count only while Snooze is on.
    connect(m_snooze, &QCheckBox::toggled, m_snoozeMinutes, &QWidget::setEnabled);
    snoozeLayout->addWidget(m_snooze);
    snoozeLayout->addStretch(1);
    snoozeLayout->addWidget(m_snoozeMinutes);
    snoozeLayout->addWidget(unit);
    layout->addWidget(snoozeRow);

    // The form scrolls: a wheel turn over a field that the user is not working in scrolls it.
    for (QWidget* field : std::initializer_list<QWidget*> {m_time, m_sound, m_volume, m_snoozeMinutes})
        passWheelUnlessFocused(field);

    for (QCheckBox* box : {m_fade, m_snooze}) {
        QFont font = box->font();
        font.setCapitalization(QFont::AllUppercase);
        box->setFont(font);
    }
    layout->addStretch();
    return form;
}

void AlarmEditorDialog::openNewAlarmModal()
{
    m_editingAlarmId.reset();
    setTitle();
    Marks::set(m_delete, "hidden", true);
    showSkipNext();

    m_time->setTime(QTime(7, 0));
    m_label->clear();
    m_sound->setCurrentIndex(0);
    m_volume->setValue(70);
    m_fade->setChecked(true);
    m_snooze->setChecked(true);
    m_snoozeMinutes->setValue(9);
    m_snoozeMinutes->setEnabled(true);
    updateRepeatTypeUI(kRecurring);
    for (std::size_t i = 0; i < m_dayBoxes.size(); ++i)
        m_dayBoxes[i]->setChecked(i >= 1 && i <= 5);
    present();
}

void AlarmEditorDialog::editAlarm(const QString& id)
{
    const std::optional<QJsonObject> found = m_alarms.getAlarm(id);
    if (!found)
        return;
    const QJsonObject& alarm = *found;
    m_editingAlarmId = id;
    setTitle();
    Marks::set(m_delete, "hidden", false);

    const std::optional<QTime> time = AlarmRecord::clockTime(alarm);
    m_time->setTime(time.value_or(QTime(7, 0)));
    m_label->setText(AlarmRecord::label(alarm));
    m_label->setCursorPosition(0); // a long label shows its beginning
    const int sound = m_sound->findData(AlarmRecord::soundId(alarm));
    m_sound->setCurrentIndex(sound >= 0 ? sound : 0);
    m_volume->setValue(AlarmRecord::volumePercent(alarm));
    m_fade->setChecked(AlarmRecord::fadeEnabled(alarm));
    m_snooze->setChecked(AlarmRecord::editorSnoozeEnabled(alarm));
    m_snoozeMinutes->setValue(editorSnoozeMinutes(alarm));
    m_snoozeMinutes->setEnabled(m_snooze->isChecked());
    updateRepeatTypeUI(AlarmRecord::repeatType(alarm));
    for (std::size_t i = 0; i < m_dayBoxes.size(); ++i)
        m_dayBoxes[i]->setChecked(AlarmRecord::hasDay(alarm, WEEKDAYS_MAP[i]));
    showSkipNext();
    present();
}

void AlarmEditorDialog::showSkipNext()
{
    m_skipNext->showAlarm(m_editingAlarmId ? m_alarms.getAlarm(*m_editingAlarmId) : std::nullopt);
}

void AlarmEditorDialog::updateRepeatTypeUI(const QString& type)
{
    m_repeatType = type == kOnce ? kOnce : kRecurring;
    Marks::set(m_recurring, "active", m_repeatType == kRecurring);
    Marks::set(m_once, "active", m_repeatType == kOnce);
    (m_repeatType == kOnce ? m_once : m_recurring)->setChecked(true);
    m_typeSelector->setProperty("value", m_repeatType);
}

void AlarmEditorDialog::previewSound()
{
    if (m_previewSound)
        m_previewSound(m_sound->currentData().toString());
}

void AlarmEditorDialog::saveAlarm()
{
    QStringList days;
    for (std::size_t i = 0; i < m_dayBoxes.size(); ++i) {
        if (m_dayBoxes[i]->isChecked())
            days.append(WEEKDAYS_MAP[i]);
    }
    if (days.isEmpty()) {
        qCWarning(lcUi).noquote() << "Save refused: no day selected";
        if (m_showMessage)
            m_showMessage(t(QStringLiteral("selectDay")));
        return;
    }

    m_snoozeMinutes->interpretText();
    AlarmRecord::EditedAlarm form;
    form.time = m_time->time();
    form.label = m_label->text();
    form.repeatType = m_repeatType;
    form.days = days;
    form.soundId = m_sound->currentData().toString();
    form.gain = m_volume->value() / 100.0;
    form.fadeEnabled = m_fade->isChecked();
    form.snoozeEnabled = m_snooze->isChecked();
    form.snoozeMinutes = m_snoozeMinutes->value();
    const QJsonObject alarmData = AlarmRecord::edited(form);
    qCInfo(lcUi).noquote() << "Saving alarm:" << QJsonDocument(alarmData).toJson(QJsonDocument::Compact);

    if (m_editingAlarmId) {
        if (m_alarms.updateAlarm(*m_editingAlarmId, alarmData))
            qCInfo(lcUi).noquote() << "Alarm updated:" << *m_editingAlarmId;
        else
            qCWarning(lcUi).noquote() << "Alarm to update not found:" << *m_editingAlarmId;
    } else {
        const QJsonObject added = m_alarms.addAlarm(alarmData);
        qCInfo(lcUi).noquote() << "Alarm added:" << AlarmRecord::id(added);
    }
    closeModal();
}

void AlarmEditorDialog::deleteCurrentAlarm()
{
    if (!m_editingAlarmId)
        return;
    const QString id = *m_editingAlarmId;
    if (m_alarms.deleteAlarm(id))
        qCInfo(lcUi).noquote() << "Alarm deleted:" << id;
    else
        qCWarning(lcUi).noquote() << "Alarm to delete not found:" << id;
    closeModal();
}

void AlarmEditorDialog::closeModal()
{
    m_editingAlarmId.reset();
    Marks::set(this, "hidden", true);
}

bool AlarmEditorDialog::isOpen() const
{
    return !Marks::has(this, "hidden");
}

void AlarmEditorDialog::retranslate()
{
    for (int i = 0; i < m_sound->count(); ++i)
        m_sound->setItemText(i, t(latin1(kSoundCatalogue[static_cast<std::size_t>(i)].catalogueKey)));
    if (isOpen())
        setTitle();
    showSkipNext();
}

void AlarmEditorDialog::setTitle()
{
    m_title->setText(t(m_editingAlarmId ? QStringLiteral("editAlarm") : QStringLiteral("newAlarm")));
    m_scroll->verticalScrollBar()->setAccessibleName(m_title->text()); // named by what it scrolls
}

void AlarmEditorDialog::present()
{
    // The backdrop shows the window's content as it is now, blurred; take it before covering it.
    if (QWidget* window = parentWidget(); window && !isVisible())
        m_backdrop = blurredSnapshot(window, kBackdropBlur);
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    Marks::set(this, "hidden", false);
    raise();
    placeDialog();
    m_scroll->verticalScrollBar()->setValue(0);
}

void AlarmEditorDialog::placeDialog()
{
    const int width = std::min(kDialogMaxWidth, static_cast<int>(this->width() * 0.9));
    const int wanted
        = m_header->sizeHint().height() + m_scroll->widget()->sizeHint().height() + m_actions->sizeHint().height() + 2;
    const int height = std::min(wanted, this->height() - 2 * kDialogMargin);
    m_dialog->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

bool AlarmEditorDialog::event(QEvent* event)
{
    // The start-up may move the editor into its own window layer: follow the new window's size.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        setGeometry(parentWidget()->rect());
    }
    return QWidget::event(event);
}

bool AlarmEditorDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void AlarmEditorDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeDialog();
}

void AlarmEditorDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_backdrop.isNull())
        painter.drawImage(rect(), m_backdrop);
    painter.fillRect(rect(), QColor(0, 0, 0, 204));
}

void AlarmEditorDialog::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // the backdrop takes the press, so that its release comes here
}

void AlarmEditorDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a click on the backdrop itself gets here; the dialog and its controls take their own.
    if (event->button() == Qt::LeftButton && !m_dialog->geometry().contains(event->position().toPoint())) {
        closeModal();
        emit backdropClicked();
    }
    QWidget::mouseReleaseEvent(event);
}
