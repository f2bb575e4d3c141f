#include "helper/PmsetWaker.h"

#include "base/Clock.h"
#include "helper/HelperLogging.h"
#include "helper/RunTool.h"

using namespace Qt::StringLiterals;

PmsetWaker::PmsetWaker(QString owner, const Clock& clock)
    : m_owner(std::move(owner))
    , m_clock(clock)
{ }

QString PmsetWaker::pmsetDate(const QDateTime& at)
{
    return at.toString(u"MM/dd/yy HH:mm:ss"_s);
}

QString PmsetWaker::mechanism() const
{
    return u"pmset, owner "_s + m_owner;
}

bool PmsetWaker::arm(const QDateTime& at)
{
    if (m_scheduled && pmsetDate(*m_scheduled) == pmsetDate(at))
        return true;
    // A failed cancel leaves an extra wake behind, which is harmless; a missed one is not.
    if (!clear())
        qCWarning(lcHelper).noquote() << "Cancelling the earlier wake failed:" << error();
    const ToolResult result = runTool(u"pmset"_s, {u"schedule"_s, u"wake"_s, pmsetDate(at), m_owner});
    if (!result.succeeded()) {
        setError(result.error);
        return false;
    }
    m_scheduled = at;
    return true;
}

bool PmsetWaker::clear()
{
    if (!m_scheduled)
        return true;
    const QDateTime scheduled = *std::exchange(m_scheduled, std::nullopt);
    if (scheduled <= m_clock.now())
        return true;
    const ToolResult result
        = runTool(u"pmset"_s, {u"schedule"_s, u"cancel"_s, u"wake"_s, pmsetDate(scheduled), m_owner});
    if (!result.succeeded()) {
        setError(result.error);
        return false;
    }
    return true;
}
