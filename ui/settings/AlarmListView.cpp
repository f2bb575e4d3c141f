#include "ui/settings/AlarmListView.h"

#include "core/AlarmManager.h"
#include "core/AlarmRecord.h"
#include "ui/settings/ElidedLabel.h"
#include "ui/settings/SkipNextButton.h"
#include "ui/settings/ToggleSwitch.h"
#include "ui/style/AccessibleParts.h"
#include "ui/style/FocusMark.h"
#include "ui/style/Marks.h"
#include "ui/style/Palette.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kMaxListHeight = 300;
constexpr int kRowSpacing = 10;
// Rows made beyond each edge of the view, so that a wheel step shows rows that exist already; rows
// more than twice as far out are dropped.
constexpr qsizetype kSpareRows = 3;

// A draw may start from a row's own switch: a row leaves the list now and is deleted later.
void discard(QWidget* row)
{
    row->hide();
    row->setParent(nullptr);
    row->deleteLater();
}

// The row's info region: a click on it opens the editor for the row's record.
class ClickableInfo final : public QWidget
{
public:
    explicit ClickableInfo(std::function<void()> onClick)
        : m_onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("alarm-info"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

QLabel* label(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(objectName);
    return l;
}
} // namespace

AlarmListView::AlarmListView(AlarmManager& alarms, Translate translate, QWidget* parent)
    : QScrollArea(parent)
    , m_alarms(alarms)
    , m_translate(std::move(translate))
    , m_content(new QWidget)
{
    setObjectName(QStringLiteral("alarms-list"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->setObjectName(QStringLiteral("alarms-list-content"));
    m_content->installEventFilter(this);
    m_empty = buildEmptyState();
    m_empty->setParent(m_content);
    m_content->setFixedHeight(m_empty->sizeHint().height());
    setWidget(m_content);
    fitHeight();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &AlarmListView::fillView);
    connect(&m_alarms, &AlarmManager::alarmsChanged, this, &AlarmListView::renderAlarms);
}

void AlarmListView::fitHeight()
{
    setFixedHeight(std::min(kMaxListHeight, m_content->minimumHeight()));
}

void AlarmListView::renderAlarms()
{
    m_shown = m_alarms.getAlarms();
    for (const auto& [index, row] : m_built)
        discard(row);
    m_built.clear();
    if (m_empty) {
        discard(m_empty);
        m_empty = nullptr;
    }
    if (m_shown.isEmpty()) {
        m_empty = buildEmptyState();
        m_empty->setParent(m_content);
        m_empty->ensurePolished();
        m_content->setFixedHeight(m_empty->sizeHint().height());
        m_empty->show();
    } else {
        m_rowHeight = rowHeight();
        m_content->setFixedHeight(static_cast<int>(m_shown.size()) * (m_rowHeight + kRowSpacing) - kRowSpacing);
        fillView();
    }
    placeRows();
    fitHeight();
}

int AlarmListView::rowHeight()
{
    // Measured where the panel's style sheet reaches, outside the content, and then dropped.
    int height = 0;
    for (const QString& repeatType : {QStringLiteral("once"), QStringLiteral("recurring")}) {
        QWidget* sample = buildRow(QJsonObject {{QStringLiteral("time"), QStringLiteral("00:00")},
            {QStringLiteral("repeatType"), repeatType}, {QStringLiteral("enabled"), true}});
        sample->setParent(this);
        sample->ensurePolished();
        height = std::max(height, sample->sizeHint().height());
        discard(sample);
    }
    return height;
}

void AlarmListView::fillView()
{
    if (m_shown.isEmpty())
        return;
    const int pitch = m_rowHeight + kRowSpacing;
    const int top = verticalScrollBar()->value();
    const qsizetype first = std::max<qsizetype>(0, top / pitch - kSpareRows);
    const qsizetype last = std::min<qsizetype>(m_shown.size() - 1, (top + kMaxListHeight) / pitch + kSpareRows);
    for (auto it = m_built.begin(); it != m_built.end();) {
        if (it->first < first - kSpareRows || it->first > last + kSpareRows) {
            discard(it->second);
            it = m_built.erase(it);
        } else {
            ++it;
        }
    }
    QList<QWidget*> made;
    for (qsizetype index = first; index <= last; ++index) {
        if (m_built.count(index) != 0)
            continue;
        QWidget* row = buildRow(m_shown.at(index));
        row->setParent(m_content);
        m_built.emplace(index, row);
        made << row;
    }
    if (made.isEmpty())
        return;
    // The content's children stay in list order, whichever way the list scrolled.
    for (const auto& [index, row] : m_built)
        row->raise();
    placeRows();
    for (QWidget* row : std::as_const(made))
        row->show();
}

void AlarmListView::placeRows()
{
    const int width = m_content->width();
    if (m_empty)
        m_empty->setGeometry(0, 0, width, m_content->height());
    for (const auto& [index, row] : m_built)
        row->setGeometry(0, static_cast<int>(index) * (m_rowHeight + kRowSpacing), width, m_rowHeight);
}

void AlarmListView::toggleAlarm(const QString& id, bool enabled)
{
    m_alarms.updateAlarm(id, AlarmRecord::switched(enabled));
}

QLabel* AlarmListView::buildEmptyState()
{
    auto* empty
        = label(QStringLiteral("empty-state"), translateOrKey(m_translate, QStringLiteral("noAlarms")), nullptr);
    empty->setAlignment(Qt::AlignCenter);
    return empty;
}

QWidget* AlarmListView::buildRow(const QJsonObject& alarm)
{
    const QString id = AlarmRecord::id(alarm);
    const bool enabled = AlarmRecord::enabled(alarm);

    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("alarm-item"));
    row->setProperty("alarmId", id);
    row->setAttribute(Qt::WA_Hover);
    // The row is the keyboard's stop: Return or Enter opens it, Space switches it.
    row->setFocusPolicy(Qt::TabFocus);
    row->setProperty(FocusMark::kRadius, 8);
    row->installEventFilter(this);
    // A screen reader hears the row as one item: its time, its label and whether it is on.
    AccessibleParts::makeLeaf(row, QAccessible::ListItem);
    const QString named = AlarmRecord::label(alarm);
    row->setAccessibleName(translateOrKey(m_translate, QStringLiteral("alarmRowName"),
        {{QStringLiteral("time"), AlarmRecord::time(alarm)},
            {QStringLiteral("label"), named.isEmpty() ? translateOrKey(m_translate, QStringLiteral("alarm")) : named},
            {QStringLiteral("state"),
                translateOrKey(m_translate, enabled ? QStringLiteral("switchedOn") : QStringLiteral("switchedOff"))}}));
    Marks::set(row, "disabled", !enabled);
    if (!enabled) {
        auto* half = new QGraphicsOpacityEffect(row);
        half->setOpacity(0.5);
        row->setGraphicsEffect(half);
    }
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(15, 12, 15, 12);
    rowLayout->setSpacing(10);

    auto* info = new ClickableInfo([this, id] { emit editRequested(id); });
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->setSpacing(0);

    auto* timeLine = new QHBoxLayout;
    timeLine->setSpacing(10);
    auto* time = label(QStringLiteral("alarm-time-display"), AlarmRecord::time(alarm), info);
    auto* glow = new QGraphicsDropShadowEffect(time);
    glow->setOffset(0, 0);
    glow->setBlurRadius(10);
    glow->setColor(Palette::digitGlow);
    time->setGraphicsEffect(glow);
    timeLine->addWidget(time, 0, Qt::AlignVCenter);
    if (AlarmRecord::isOnce(alarm))
        timeLine->addWidget(
            label(QStringLiteral("badge-once"), translateOrKey(m_translate, QStringLiteral("once")), info), 0,
            Qt::AlignVCenter);
    timeLine->addStretch();
    auto* skip = new SkipNextButton(m_alarms, m_translate, info);
    skip->showAlarm(alarm);
    timeLine->addWidget(skip, 0, Qt::AlignVCenter);
    infoLayout->addLayout(timeLine);

    const QString text = AlarmRecord::label(alarm);
    infoLayout->addSpacing(4);
    // However long the label, it ends in "…" inside the row, so the switch stays in view.
    infoLayout->addWidget(new ElidedLabel(QStringLiteral("alarm-details"),
        text.isEmpty() ? translateOrKey(m_translate, QStringLiteral("alarm")) : text, info));

    infoLayout->addSpacing(6);
    auto* days = new QWidget(info);
    days->setObjectName(QStringLiteral("alarm-days-mini"));
    auto* dayLayout = new QHBoxLayout(days);
    dayLayout->setContentsMargins(0, 0, 0, 0);
    dayLayout->setSpacing(4);
    for (const QString& code : WEEKDAYS_MAP) {
        auto* letter = label(
            QStringLiteral("day-mini"), translateOrKey(m_translate, QStringLiteral("weekdays.narrow.") + code), days);
        letter->setProperty("day", code);
        letter->setAlignment(Qt::AlignCenter);
        letter->setFixedSize(20, 20);
        Marks::set(letter, "active", AlarmRecord::hasDay(alarm, code));
        dayLayout->addWidget(letter);
    }
    dayLayout->addStretch();
    infoLayout->addWidget(days);

    auto* toggle = new ToggleSwitch(ToggleSwitch::Tone::List, row);
    toggle->setObjectName(QStringLiteral("alarm-toggle"));
    toggle->setProperty(Marks::kKeepsClick, true);
    toggle->setChecked(enabled);
    toggle->setFocusPolicy(Qt::NoFocus); // its row takes the keys for it
    connect(toggle, &ToggleSwitch::clicked, this, [this, id](bool on) { toggleAlarm(id, on); });

    rowLayout->addWidget(info, 1);
    rowLayout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

bool AlarmListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        placeRows();
    auto* row = qobject_cast<QWidget*>(watched);
    // A row reached by the keyboard scrolls into view, which makes its neighbours, so the next Tab
    // finds the next row of a long list.
    if (event->type() == QEvent::FocusIn && row && row->objectName() == QStringLiteral("alarm-item"))
        ensureWidgetVisible(row, 0, 0);
    if (event->type() == QEvent::KeyPress && row && row->objectName() == QStringLiteral("alarm-item")) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (!key->isAutoRepeat())
                emit editRequested(row->property("alarmId").toString());
            return true;
        }
        if (plain && key->key() == Qt::Key_Space) {
            if (auto* toggle = row->findChild<ToggleSwitch*>(QStringLiteral("alarm-toggle"));
                toggle && !key->isAutoRepeat())
                toggle->click();
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}
