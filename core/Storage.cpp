#include "core/Storage.h"

#include "base/JsonText.h"
#include "core/CoreLogging.h"
#include "core/KeyValueStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <array>

using namespace Qt::StringLiterals;

namespace {

void warnUnavailable()
{
    qCWarning(lcStore).noquote() << "Storage not available";
}

// The fixed budget getUsage() measures against. The store itself sets no limit; the figure only
// lets the usage read as a share of something.
constexpr qint64 kNominalCapacity = 5 * 1024 * 1024;

} // namespace

Storage::Storage(KeyValueStore& store)
    : m_store(store)
{ }

bool Storage::isAvailable() const
{
    return m_store.isWritable();
}

bool Storage::wrote(bool ok, SaveObstacle seen)
{
    m_lastObstacle = ok ? SaveObstacle::None : seen;
    return ok;
}

bool Storage::set(const QString& key, const QJsonValue& value)
{
    if (const SaveObstacle seen = saveObstacle(); seen != SaveObstacle::None) {
        warnUnavailable();
        return wrote(false, seen);
    }
    if (!m_store.setValue(kPrefix + key, JsonText::compact(value))) {
        qCCritical(lcStore).noquote() << "Save error:" << m_store.lastError();
        return wrote(false, m_store.lastObstacle());
    }
    return wrote(true, SaveObstacle::None);
}

std::optional<QJsonValue> Storage::get(const QString& key) const
{
    const std::optional<QString> text = m_store.value(kPrefix + key);
    if (!text || text->isEmpty())
        return std::nullopt;
    // QJsonDocument reads only arrays and objects; wrapping the text lets any JSON value through,
    // and exactly one element must come out.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson((u'[' + *text + u']').toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCCritical(lcStore).noquote() << "Load error:" << error.errorString();
        return std::nullopt;
    }
    if (document.array().size() != 1) {
        qCCritical(lcStore).noquote() << "Load error:" << u"trailing data after the JSON value"_s;
        return std::nullopt;
    }
    return document.array().at(0);
}

bool Storage::remove(const QString& key)
{
    if (const SaveObstacle seen = saveObstacle(); seen != SaveObstacle::None)
        return wrote(false, seen);
    if (!m_store.remove(kPrefix + key)) {
        qCCritical(lcStore).noquote() << "Delete error:" << m_store.lastError();
        return wrote(false, m_store.lastObstacle());
    }
    return wrote(true, SaveObstacle::None);
}

bool Storage::clear()
{
    if (const SaveObstacle seen = saveObstacle(); seen != SaveObstacle::None)
        return wrote(false, seen);
    bool ok = true;
    SaveObstacle failed = SaveObstacle::None;
    for (const QString& key : m_store.keys()) {
        if (key.startsWith(kPrefix) && !m_store.remove(key)) {
            qCCritical(lcStore).noquote() << "Delete error:" << m_store.lastError();
            ok = false;
            failed = m_store.lastObstacle();
        }
    }
    return wrote(ok, failed);
}

QStringList Storage::keys() const
{
    QStringList result;
    for (const QString& key : m_store.keys()) {
        if (key.startsWith(kPrefix))
            result.append(key.mid(kPrefix.size()));
    }
    return result;
}

StorageUsage Storage::getUsage() const
{
    StorageUsage usage;
    for (const QString& key : m_store.keys()) {
        if (key.startsWith(kPrefix))
            usage.used += 2 * m_store.value(key).value_or(QString()).size();
    }
    usage.usedFormatted = formatSize(usage.used);
    usage.available = kNominalCapacity;
    usage.availableFormatted = u"5 MB"_s;
    return usage;
}

QString Storage::formatSize(qint64 bytes)
{
    if (bytes <= 0)
        return u"0 Bytes"_s;
    static const std::array<QString, 3> units = {u"Bytes"_s, u"KB"_s, u"MB"_s};
    int unit = 0;
    double value = static_cast<double>(bytes);
    // Beyond MB the largest unit there is stays in use.
    while (value >= 1024 && unit + 1 < static_cast<int>(units.size())) {
        value /= 1024;
        ++unit;
    }
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text + u' ' + units[static_cast<size_t>(unit)];
}
