#pragma once

#include "core/AlarmEngine.h"
#include "core/AlarmManager.h"
#include "core/KeyValueStore.h"
#include "core/PreferenceStore.h"
#include "core/Storage.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingSound.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The alarm core as the application assembles it, over a store in a temporary folder, on a
// simulated clock and a recording sound, for tests that put an interface on top of it.
// `prepare` writes to the store before anything reads it, as an earlier run of the app would have.
struct AlarmCoreStack
{
    using Prepare = std::function<void(KeyValueStore&)>;
    explicit AlarmCoreStack(const QDateTime& start, const Prepare& prepare = {});

    QTemporaryDir dir;
    ManualClock clock;
    RecordingSound sound;
    std::unique_ptr<KeyValueStore> keyValues;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<AlarmManager> alarms;
    std::unique_ptr<PreferenceStore> preferences;
    std::unique_ptr<AlarmEngine> engine;
};
