/*
 * Turns the parameters of a glowing text or shape into a string key and looks that key up in one
 * process-wide store, which renders only when the key is absent. The store pairs a hash map for
 * lookup with a list for recency. Both must always hold the same keys, and the byte total must
 * match the sprites in the map.
 */
#include "ui/style/GlowCache.h"

#include <QHash>

#include <list>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace GlowCache {

namespace {

// The order of the glows counts. One glow of radius 8 in opaque #00bcd4 gives "8@#ff00bcd4;", and
// no glows give an empty string.
QString glowKey(const std::vector<Glow>& glows)
{
    QString key;
    for (const Glow& glow : glows)
        key += QString::number(glow.radius) + QLatin1Char('@') + glow.color.name(QColor::HexArgb) + QLatin1Char(';');
    return key;
}

// The sprites by key, the one used last at the front of the order.
class Store
{
public:
    template<typename Render> Sprite find(const QString& key, Render render)
    {
        if (const auto it = m_entries.find(key); it != m_entries.end()) {
            // Splicing moves the list node without copying it, so the iterator kept in the entry
            // stays valid.
            m_order.splice(m_order.begin(), m_order, it->second.place);
            return it->second.sprite;
        }
        // Rendering comes before any member changes, so an exception thrown there leaves the store
        // as it was.
        Sprite sprite = std::make_shared<const GlowSprite>(render());
        ++m_renders;
        m_order.push_front(key);
        m_entries.emplace(key, Entry {sprite, m_order.begin()});
        m_bytes += sprite->bytes();
        // The newest stays, even alone over the budget: its caller is about to draw it.
        while (m_bytes > kBudgetBytes && m_order.size() > 1) {
            // The entry is found and its bytes subtracted before the list drops the key that leads
            // to it. With 600000 bytes held, adding 500000 exceeds 1048576, so the older sprite
            // goes and 500000 remain.
            const auto oldest = m_entries.find(m_order.back());
            m_bytes -= oldest->second.sprite->bytes();
            m_entries.erase(oldest);
            m_order.pop_back();
        }
        return sprite;
    }

    int size() const { return static_cast<int>(m_entries.size()); }
    qsizetype bytes() const { return m_bytes; }
    int renders() const { return m_renders; }

private:
    struct Entry
    {
        Sprite sprite;
        std::list<QString>::iterator place;
    };
    std::unordered_map<QString, Entry> m_entries;
    std::list<QString> m_order;
    qsizetype m_bytes = 0;
    int m_renders = 0;
};

Store& store()
{
    static Store sprites;
    return sprites;
}

} // namespace

Sprite text(
    const QString& text, const QFont& font, const QColor& color, const std::vector<Glow>& glows, qreal devicePixelRatio)
{
    const QString key = u"text:"_s + text + QChar(0x1f) + font.key() + QChar(0x1f) + color.name(QColor::HexArgb)
        + QChar(0x1f) + QString::number(devicePixelRatio) + QChar(0x1f) + glowKey(glows);
    // Capturing by reference is enough, since find() calls the lambda before it returns, or not at
    // all.
    return store().find(key, [&] {
        return renderGlowingText(text, font, color, glows, devicePixelRatio, glowScaleFor(glows, devicePixelRatio));
    });
}

Sprite shape(const QString& key, const QPainterPath& path, const QColor& color, const std::vector<Glow>& glows,
    qreal devicePixelRatio)
{
    const QString fullKey = u"shape:"_s + key + QChar(0x1f) + color.name(QColor::HexArgb) + QChar(0x1f)
        + QString::number(devicePixelRatio) + QChar(0x1f) + glowKey(glows);
    return store().find(fullKey, [&] {
        return renderGlowingShape(path, color, glows, devicePixelRatio, glowScaleFor(glows, devicePixelRatio));
    });
}

int size()
{
    return store().size();
}

qsizetype bytes()
{
    return store().bytes();
}

int renders()
{
    return store().renders();
}

} // namespace GlowCache
