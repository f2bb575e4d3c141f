#pragma once

#include <QString>

#include <optional>

// Where the user's language choice survives a restart: the text under "lerchruf-language" in the
// interface's key-value store. The catalogue only reads it at start and writes it when the user picks
// a language; a store that cannot be read answers nothing, and a failed write is the store's concern.
class LanguageStore
{
public:
    // The key under which the choice is kept in the interface's key-value store.
    static constexpr QStringView key = u"lerchruf-language";

    virtual ~LanguageStore() = default;
    // The stored text as written, or nothing when none is stored.
    virtual std::optional<QString> load() const = 0;
    virtual void save(const QString& language) = 0;
};
