#pragma once

#include "base/LanguageMemory.h"

#include <QString>

#include <optional>

class KeyValueStore;

// The night-mode record, stored as compact JSON with its members in this order.
struct SleepModeSettings
{
    bool enabled = false;
    int brightness = 20; // percent of full brightness, 5..100 from the slider
    QString autoStartTime = QStringLiteral("22:00");
    QString autoEndTime = QStringLiteral("06:00");
    bool isActive = false; // whether the dimming was on when saved; never restored as the state

    friend bool operator==(const SleepModeSettings&, const SleepModeSettings&) = default;
};

// The user's settings that survive a restart, each under its own unprefixed key of the key-value
// store. The switches are stored as the plain texts "true"/"false". A store that cannot be read gives
// the defaults; a failed write returns false and the setting stays in effect in memory.
class PreferenceStore final : public LanguageMemory
{
public:
    static inline const QString kTimeFormatKey = QStringLiteral("use24HourFormat");
    static inline const QString kSleepModeKey = QStringLiteral("sleepModeSettings");
    static inline const QString kPreventSleepKey = QStringLiteral("preventSleepEnabled");
    static inline const QString kLanguageKey = QStringLiteral("lerchruf-language");

    explicit PreferenceStore(KeyValueStore& store);

    // Stored value exactly "true" -> true, any other stored text -> false; absent -> current.
    bool loadTimeFormat(bool current = true) const;
    bool saveTimeFormat(bool use24HourFormat);

    // None when absent or empty, not JSON or not an object (the caller keeps its defaults and leaves
    // its controls alone). Otherwise the stored members of the right type laid over the defaults;
    // isActive in the result is always false, since the dimming starts off at every start.
    std::optional<SleepModeSettings> loadSleepModeSettings() const;
    bool saveSleepModeSettings(const SleepModeSettings& settings);
    // The compact text that saveSleepModeSettings writes.
    static QString sleepModeSettingsJson(const SleepModeSettings& settings);

    // None when absent; exactly "true" -> true, else false.
    std::optional<bool> loadPowerSettings() const;
    bool savePowerSettings(bool preventSleepEnabled);

    std::optional<QString> loadLanguage() const override;
    bool saveLanguage(const QString& language) override;

private:
    KeyValueStore& m_store;
};
