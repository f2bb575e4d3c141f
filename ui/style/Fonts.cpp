#include "ui/style/Fonts.h"

#include "ui/style/UiLog.h"

#include <QFontDatabase>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kOrbitron = "Orbitron";

bool registerFace(const QString& resource)
{
    const int id = QFontDatabase::addApplicationFont(resource);
    if (id < 0) {
        qCWarning(lcUi).noquote() << "Could not load font:" << resource;
        return false;
    }
    return true;
}

} // namespace

namespace Fonts {

bool loadBundled()
{
    static const bool loaded = [] {
        const bool regular = registerFace(u":/fonts/Orbitron_400Regular.ttf"_s);
        const bool bold = registerFace(u":/fonts/Orbitron_700Bold.ttf"_s);
        return regular && bold;
    }();
    return loaded;
}

QFont digit(qreal pixelSize, int weight)
{
    QFont font;
    QStringList families;
    // Asking the font database costs a fontconfig query; the answer cannot change once loaded.
    static const bool haveOrbitron = (loadBundled(), QFontDatabase::hasFamily(QLatin1String(kOrbitron)));
    if (haveOrbitron)
        families << QLatin1String(kOrbitron);
    if (pixelSize >= 100)
        families << u"SF Mono"_s;
    families << u"DejaVu Sans Mono"_s << u"monospace"_s;
    font.setFamilies(families);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont interface(qreal pixelSize, int weight, qreal letterSpacingPx)
{
    static const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QFont font = general;
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(static_cast<QFont::Weight>(weight));
    if (letterSpacingPx != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacingPx);
    return font;
}

} // namespace Fonts
