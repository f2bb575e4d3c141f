#pragma once

#include <QAudioDevice>
#include <QMediaDevices>

#include <cstdio>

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

// testSinkMonitor for a benchmark's main: says on the console why nothing can be measured when there
// is no such sink.
inline QAudioDevice requireTestSinkMonitor()
{
    const QAudioDevice monitor = testSinkMonitor();
    if (monitor.isNull())
        std::printf("No test audio server (sink \"test\" as default output and its monitor): nothing measured.\n");
    return monitor;
}
