#pragma once

#include "helper/Waker.h"

#include <optional>

class Clock;

// macOS: a wake event of the power manager, scheduled with
//   pmset schedule wake "MM/dd/yy HH:mm:ss" <owner>
// Before a new one, the waker cancels exactly the event it scheduled last,
//   pmset schedule cancel wake "<that date>" <owner>
// and nothing else: never "cancelall", never another owner's event. An event whose time has
// passed has gone off and left the power manager's list, so it is not cancelled.
class PmsetWaker final : public Waker
{
public:
    PmsetWaker(QString owner, const Clock& clock);

    bool arm(const QDateTime& at) override;
    bool clear() override;
    QString mechanism() const override;

    // pmset's date form, local time.
    static QString pmsetDate(const QDateTime& at);

private:
    QString m_owner;
    const Clock& m_clock;
    std::optional<QDateTime> m_scheduled; // the event this waker holds
};
