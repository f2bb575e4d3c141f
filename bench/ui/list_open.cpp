// Opening the settings panel over a long alarm list: for no alarms (the panel's own cost), 500,
// 2,000 and 10,000 stored alarms, the time from the panel's first opening (built, list drawn) to its
// first paint, a second opening, the list's draw alone, one change from the store's write to the
// paint, and the process's memory (resident now and at its peak).
// Each size runs in a process of its own, so that the memory figures do not add up.
//
// Usage: QT_QPA_PLATFORM=offscreen ui_list_open [alarms]
#include "base/Clock.h"
#include "core/AlarmManager.h"
#include "core/KeyValueStore.h"
#include "core/PreferenceStore.h"
#include "core/Storage.h"
#include "i18n/I18n.h"
#include "ui/settings/AlarmListView.h"
#include "ui/settings/SettingsPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM"); -1 where there is none.
double statusMiB(const QByteArray& field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

QJsonArray alarms(int count)
{
    QJsonArray list;
    const QJsonArray days {u"mo"_s, u"di"_s, u"mi"_s, u"do"_s, u"fr"_s};
    for (int i = 0; i < count; ++i) {
        list.append(QJsonObject {{u"id"_s, u"alarm-%1"_s.arg(i)},
            {u"time"_s, u"%1:%2"_s.arg((i / 60) % 24, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0'))},
            {u"label"_s, u"Alarm number %1"_s.arg(i)}, {u"enabled"_s, i % 3 != 0},
            {u"repeatType"_s, i % 4 == 0 ? u"once"_s : u"recurring"_s}, {u"days"_s, days}, {u"sound"_s, u"harp"_s}});
    }
    return list;
}

// Counts the paints of a widget.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the event loop until the watched widget has painted once more; the milliseconds it took.
double untilPainted(PaintWatch& watch, const QElapsedTimer& since)
{
    const int before = watch.paints;
    while (watch.paints == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return static_cast<double>(since.nsecsElapsed()) / 1e6;
}

int measure(int count, int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    KeyValueStore keyValues(dir.filePath(u"Lerchruf.conf"_s));
    Storage storage(keyValues);
    if (!storage.set(AlarmManager::kStorageKey, alarms(count))) {
        std::fprintf(stderr, "could not store the alarms\n");
        return 1;
    }
    SystemClock clock;
    AlarmManager manager(storage, clock);
    PreferenceStore preferences(keyValues);
    I18n i18n(nullptr, nullptr, {u"en"_s});
    i18n.setLanguage(u"en"_s, false);
    QWidget window;
    window.resize(760, 650);
    window.show();
    QCoreApplication::processEvents();
    const double rssBefore = statusMiB("VmRSS");

    QElapsedTimer timer;
    timer.start();
    // What the gear's first click does: build the panel, open it, draw the list.
    auto* panel = new SettingsPanel(SettingsPanel::Services {manager, preferences, clock, nullptr, i18n.translate(),
                                        [](std::function<void()> done) { done(); }, {}, [](const QString&) {}},
        &window);
    panel->placeOver(QRect(35, 0, 690, 650));
    PaintWatch watch(panel);
    panel->setOpen(true);
    manager.announce();
    const double firstOpenMs = untilPainted(watch, timer);

    panel->setOpen(false);
    QCoreApplication::processEvents();
    timer.restart();
    panel->setOpen(true);
    const double reopenMs = untilPainted(watch, timer);

    timer.restart();
    panel->alarmList().renderAlarms(); // the list's draw alone, as each change of the list runs it
    const double drawMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    manager.addAlarm({}); // one change: stored (the whole list is written), drawn, painted
    const double redrawMs = untilPainted(watch, timer);

    std::printf("%6d alarms: first opening %8.1f ms, second opening %7.1f ms, list draw %7.1f ms, "
                "a change saved and painted %8.1f ms, RSS %6.1f MiB (before the panel %5.1f), peak %6.1f MiB\n",
        count, firstOpenMs, reopenMs, drawMs, redrawMs, statusMiB("VmRSS"), rssBefore, statusMiB("VmHWM"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2)
        return measure(QByteArray(argv[1]).toInt(), argc, argv);
    for (const int count : {0, 500, 2000, 10000}) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedChannels);
        one.start(QString::fromLocal8Bit(argv[0]), {QString::number(count)});
        if (!one.waitForFinished(-1) || one.exitCode() != 0)
            return 1;
    }
    return 0;
}
