#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class ProcessLauncher;

// The language of the menu bar: "de" or "en", English being the fallback.

// Maps any language tag to "de" or "en". Unicode white space is trimmed from both ends (white space
// inside stays), ASCII capitals are lowered (nothing else is), and the result is "de" exactly when
// the first two bytes of what is left are "de". Never fails.
QString normalizeLanguage(const QString& tag);

// The output of `defaults read -g AppleLanguages` (a list with one quoted tag per line; the process
// launcher has decoded it as UTF-8 with invalid bytes replaced): the text between the first pair of
// double quotes on the first line that has one (possibly empty), or nothing when no line has a pair.
// Lines end at LF; a CR just before the LF is not part of the line. An unquoted entry is never taken,
// even when it comes first.
std::optional<QString> firstQuotedEntry(const QString& output);

// The menu language that the output of `defaults read -g AppleLanguages` asks for: its first quoted
// entry normalized, or "en" when it has none.
QString languageFromAppleLanguages(const QString& output);

// The system's preferred language tags in the form that `defaults read -g AppleLanguages` prints:
// "(", then each tag quoted on its own line, then ")".
QString renderAsAppleLanguages(const QStringList& tags);

// The system language at start: `defaults read -g AppleLanguages` run to its end through launcher;
// a tool that cannot be started or ends with a non-zero status gives "en". Blocks while it runs.
QString systemLanguageFromDefaults(const ProcessLauncher& launcher);
// The system language at start where there is no `defaults` tool: QLocale's ui languages, rendered in
// the tool's form and read by the same rule.
QString systemLanguageFromLocale();
// The system language at start on this platform: systemLanguageFromDefaults() on macOS,
// systemLanguageFromLocale() elsewhere (where launcher is not used).
QString systemMenuLanguage(const ProcessLauncher& launcher);
