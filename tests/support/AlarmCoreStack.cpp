#include "tests/support/AlarmCoreStack.h"

AlarmCoreStack::AlarmCoreStack(const QDateTime& start, const Prepare& prepare)
    : clock(start)
{
    keyValues = std::make_unique<KeyValueStore>(dir.filePath(QStringLiteral("Lerchruf.conf")));
    if (prepare)
        prepare(*keyValues);
    storage = std::make_unique<Storage>(*keyValues);
    alarms = std::make_unique<AlarmManager>(*storage, clock);
    preferences = std::make_unique<PreferenceStore>(*keyValues);
    engine = std::make_unique<AlarmEngine>(*alarms, sound, clock);
}
