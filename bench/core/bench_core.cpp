// Figures of the alarm core: one engine tick with 10 and with 1,000 alarms (goals: under 20 us and
// under 2 ms), and addAlarm with 100 alarms stored, including the write to disk (goal: under 5 ms).
// The store lives in the current directory, so run it from a folder on the disk to be measured.

#include "base/AlarmSound.h"
#include "core/AlarmEngine.h"
#include "core/AlarmManager.h"
#include "core/KeyValueStore.h"
#include "core/Storage.h"
#include "tests/support/ManualClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class SilentSound final : public AlarmSound
{
public:
    void playAlarm(const QString&, const AlarmPlayOptions&) override { }
    void stop() override { }
    void prepareOutput(qint64) override { }
    void releasePreparedOutput() override { }
};

// n recurring alarms spread over the day, none of them due in the measured minutes.
QJsonArray alarms(int n)
{
    QJsonArray list;
    for (int i = 0; i < n; ++i) {
        const int minuteOfDay = (i * 7919) % (24 * 60);
        const int hour = minuteOfDay / 60 == 3 ? 4 : minuteOfDay / 60; // keep 03:xx free
        list.append(QJsonObject {
            {u"id"_s, u"alarm-1741000000000-%1"_s.arg(i)},
            {u"time"_s, u"%1:%2"_s.arg(hour, 2, 10, QChar(u'0')).arg(minuteOfDay % 60, 2, 10, QChar(u'0'))},
            {u"label"_s, u"Alarm %1"_s.arg(i)},
            {u"enabled"_s, i % 5 != 0},
            {u"repeatType"_s, u"recurring"_s},
            {u"days"_s, QJsonArray {u"mo"_s, u"di"_s, u"mi"_s, u"do"_s, u"fr"_s}},
            {u"sound"_s, u"gentle-rise"_s},
            {u"volume"_s, QJsonObject {{u"start"_s, 0.1}, {u"end"_s, 0.8}, {u"duration"_s, 30}}},
            {u"snooze"_s, QJsonObject {{u"enabled"_s, true}, {u"duration"_s, 9}}},
            {u"fadeEnabled"_s, true},
            {u"createdAt"_s, u"2025-03-03T07:00:00.000Z"_s},
        });
    }
    return list;
}

// CPU time of this thread in microseconds: the part of a figure that waiting for the disk or for a
// busy machine does not inflate.
double threadCpuUs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

double percentile(std::vector<double> samples, double p)
{
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<size_t>(p * static_cast<double>(samples.size() - 1))];
}

void benchTick(const QString& dir, int count, double goalUs)
{
    KeyValueStore store(dir + u"/tick-%1.conf"_s.arg(count));
    Storage storage(store);
    ManualClock clock(QDateTime(QDate(2025, 3, 3), QTime(3, 0, 0, 5)));
    AlarmManager manager(storage, clock);
    storage.set(AlarmManager::kStorageKey, alarms(count));
    manager.getAlarms(); // loads the list
    SilentSound sound;
    AlarmEngine engine(manager, sound, clock);
    engine.attach({[](const QDateTime&) {}, {}, {}, {}, [] {}, {}});

    const int rounds = count >= 1000 ? 2000 : 50000;
    std::vector<double> samples;
    std::vector<double> cpu;
    samples.reserve(static_cast<size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        const double cpuStart = threadCpuUs();
        timer.start();
        engine.updateClock();
        samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
        cpu.push_back(threadCpuUs() - cpuStart);
        clock.advance(1000); // next second, so every tick sees a new instant (and second 30 comes by)
    }
    const double median = percentile(samples, 0.5);
    std::printf("engine tick, %5d alarms: median %9.2f us, p99 %9.2f us; CPU median %9.2f us, p99 %9.2f us "
                "(goal < %.0f us) %s\n",
        count, median, percentile(samples, 0.99), percentile(cpu, 0.5), percentile(cpu, 0.99), goalUs,
        median < goalUs ? "ok" : "MISSED");
}

void benchAddAlarm(const QString& dir)
{
    const QString path = dir + u"/add.conf"_s;
    KeyValueStore store(path);
    Storage storage(store);
    ManualClock clock;
    storage.set(AlarmManager::kStorageKey, alarms(100));
    AlarmManager manager(storage, clock);
    const QJsonObject data {{u"time"_s, u"06:45"_s}, {u"label"_s, u"Gym"_s}, {u"days"_s, QJsonArray {u"sa"_s}}};
    std::vector<double> samples;
    std::vector<double> cpu;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer timer;
        const double cpuStart = threadCpuUs();
        timer.start();
        const QJsonObject added = manager.addAlarm(data);
        samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        cpu.push_back((threadCpuUs() - cpuStart) / 1e3);
        manager.deleteAlarm(added.value("id"_L1).toString()); // back to 100, not measured
        clock.advance(1);
    }
    const double median = percentile(samples, 0.5);
    std::printf("addAlarm, 100 stored (incl. disk write, %lld bytes): median %.3f ms, p90 %.3f ms, max %.3f ms, "
                "CPU median %.3f ms (goal < 5 ms) %s\n",
        static_cast<long long>(QFileInfo(path).size()), median, percentile(samples, 0.9), percentile(samples, 1.0),
        percentile(cpu, 0.5), median < 5 ? "ok" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(u"lerchruf.*=false"_s);
    QTemporaryDir dir(QDir::currentPath() + u"/bench-core-XXXXXX"_s);
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a folder in %s\n", qPrintable(QDir::currentPath()));
        return 1;
    }
    benchTick(dir.path(), 10, 20);
    benchTick(dir.path(), 1000, 2000);
    benchAddAlarm(dir.path());
    return 0;
}
