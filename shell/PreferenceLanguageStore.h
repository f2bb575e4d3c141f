#pragma once

#include "LanguageStore.h"
#include "PreferenceStore.h"

// The catalogue's language choice, kept among the user's preferences.
class PreferenceLanguageStore final : public LanguageStore
{
public:
    explicit PreferenceLanguageStore(KeyValueStore& store)
        : m_store(store)
    { }
    std::optional<QString> load() const override { return m_store.value(key.toString()); }
    void save(const QString& language) override { PreferenceStore(m_store).saveLanguage(language); }

private:
    KeyValueStore& m_store;
};
