#pragma once

// Test doubles shared by the alarm core's tests.
#include "tests/support/FailingKeyValueStore.h"
#include "tests/support/RecordingBridge.h"
#include "tests/support/RecordingSound.h"
#include "tests/support/TimeZoneScope.h"
