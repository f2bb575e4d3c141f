#pragma once

#include <QAudioDevice>
#include <QMediaDevices>

// The monitor of the test audio server's null sink "test" (scripts/test-audio-server.sh), when that
// sink is the default output; a null device otherwise, and the measurement has nothing to record.
inline QAudioDevice testSinkMonitor()
{
    if (QMediaDevices::defaultAudioOutput().id() != "test")
        return {};
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
        if (device.id() == "test_monitor")
            return device;
    }
    return {};
}
