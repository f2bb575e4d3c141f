/*
 * Reduces the system's language preferences to the code that picks the menu labels. Tool output is
 * parsed as printed, while Qt's list is first written out in the same form, so one parser and one
 * normalization decide for both. Failures on the way end in "en".
 */
#include "shell/menu/MenuLanguage.h"

#include "host/ProcessLauncher.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// The characters with the Unicode White_Space property (all of them lie in the BMP).
bool isUnicodeWhiteSpace(char16_t c)
{
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

QStringView trimUnicodeWhiteSpace(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Text made only of white space moves begin up to end, which leaves an empty view.
    while (begin < end && isUnicodeWhiteSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isUnicodeWhiteSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

QString normalizeLanguage(const QString& tag)
{
    const QStringView trimmed = trimUnicodeWhiteSpace(tag);
    if (trimmed.isEmpty())
        return u"en"_s;
    QByteArray bytes = trimmed.toUtf8();
    for (char& c : bytes) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    // For example " DE-at " is trimmed and lowered to "de-at" and gives "de"; a longer code such
    // as "deu" matches too.
    return bytes.startsWith("de") ? u"de"_s : u"en"_s;
}

std::optional<QString> firstQuotedEntry(const QString& output)
{
    const QList<QStringView> lines = QStringView(output).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        // Only the last piece of the split has no LF behind it, so a CR there stays.
        const bool endedByLineFeed = i + 1 < lines.size();
        if (endedByLineFeed && line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype open = line.indexOf(u'"');
        if (open < 0)
            continue;
        const qsizetype close = line.indexOf(u'"', open + 1);
        if (close < 0)
            continue;
        // For a line of four spaces and "de-DE", open is 4 and close is 10, so five characters
        // from index 5 are taken.
        return line.sliced(open + 1, close - open - 1).toString();
    }
    return std::nullopt;
}

QString languageFromAppleLanguages(const QString& output)
{
    const std::optional<QString> entry = firstQuotedEntry(output);
    return entry ? normalizeLanguage(*entry) : u"en"_s;
}

QString renderAsAppleLanguages(const QStringList& tags)
{
    QString output = u"(\n"_s;
    // The last tag gets no comma; an empty list leaves just the parentheses, which reads back as
    // "en".
    for (qsizetype i = 0; i < tags.size(); ++i)
        output += u"    \""_s + tags[i] + (i + 1 < tags.size() ? u"\",\n"_s : u"\"\n"_s);
    output += u")\n"_s;
    return output;
}

QString systemLanguageFromDefaults(const ProcessLauncher& launcher)
{
    const CapturedRun run = launcher.runCaptured(u"defaults"_s, {u"read"_s, u"-g"_s, u"AppleLanguages"_s});
    // Whatever a failed run printed is ignored, even a quoted entry.
    if (!run.succeeded())
        return u"en"_s;
    return languageFromAppleLanguages(run.standardOutput);
}

QString systemLanguageFromLocale()
{
    return languageFromAppleLanguages(renderAsAppleLanguages(QLocale::system().uiLanguages()));
}

QString systemMenuLanguage([[maybe_unused]] const ProcessLauncher& launcher)
{
#ifdef Q_OS_MACOS
    return systemLanguageFromDefaults(launcher);
#else
    return systemLanguageFromLocale();
#endif
}
