#include "core/PreferenceStore.h"

#include "base/JsonText.h"
#include "core/KeyValueStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString switchText(bool on)
{
    return on ? u"true"_s : u"false"_s;
}

} // namespace

PreferenceStore::PreferenceStore(KeyValueStore& store)
    : m_store(store)
{ }

bool PreferenceStore::loadTimeFormat(bool current) const
{
    const std::optional<QString> stored = m_store.value(kTimeFormatKey);
    if (!stored)
        return current;
    return *stored == "true"_L1;
}

bool PreferenceStore::saveTimeFormat(bool use24HourFormat)
{
    return m_store.setValue(kTimeFormatKey, switchText(use24HourFormat));
}

std::optional<SleepModeSettings> PreferenceStore::loadSleepModeSettings() const
{
    const std::optional<QString> stored = m_store.value(kSleepModeKey);
    if (!stored || stored->isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;

    // Members of the expected type replace the defaults; anything else keeps them.
    const QJsonObject object = document.object();
    SleepModeSettings settings;
    if (const QJsonValue v = object.value("enabled"_L1); v.isBool())
        settings.enabled = v.toBool();
    if (const QJsonValue v = object.value("brightness"_L1); v.isDouble() && std::isfinite(v.toDouble()))
        settings.brightness = static_cast<int>(std::lround(std::clamp(v.toDouble(), 0.0, 100.0)));
    if (const QJsonValue v = object.value("autoStartTime"_L1); v.isString())
        settings.autoStartTime = v.toString();
    if (const QJsonValue v = object.value("autoEndTime"_L1); v.isString())
        settings.autoEndTime = v.toString();
    settings.isActive = false; // the dimming starts off; the night-mode check decides afresh
    return settings;
}

QString PreferenceStore::sleepModeSettingsJson(const SleepModeSettings& settings)
{
    return JsonText::compactObject({
        {u"enabled"_s, settings.enabled},
        {u"brightness"_s, settings.brightness},
        {u"autoStartTime"_s, settings.autoStartTime},
        {u"autoEndTime"_s, settings.autoEndTime},
        {u"isActive"_s, settings.isActive},
    });
}

bool PreferenceStore::saveSleepModeSettings(const SleepModeSettings& settings)
{
    return m_store.setValue(kSleepModeKey, sleepModeSettingsJson(settings));
}

std::optional<bool> PreferenceStore::loadPowerSettings() const
{
    const std::optional<QString> stored = m_store.value(kPreventSleepKey);
    if (!stored)
        return std::nullopt;
    return *stored == "true"_L1;
}

bool PreferenceStore::savePowerSettings(bool preventSleepEnabled)
{
    return m_store.setValue(kPreventSleepKey, switchText(preventSleepEnabled));
}

std::optional<QString> PreferenceStore::loadLanguage() const
{
    const std::optional<QString> stored = m_store.value(kLanguageKey);
    if (stored && (*stored == "de"_L1 || *stored == "en"_L1))
        return stored;
    return std::nullopt;
}

bool PreferenceStore::saveLanguage(const QString& language)
{
    return m_store.setValue(kLanguageKey, language);
}
