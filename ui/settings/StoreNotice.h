#pragma once

#include "base/Translate.h"

#include <QLabel>

class AlarmManager;

// The settings panel's notice (`store-notice`) that the alarm list cannot be stored: changes cannot
// be saved (the store can be read but not written), or the last change is not saved, each with the
// reason and the settings file. Hidden while the list is stored. It follows
// AlarmManager::saveStatusChanged, and alarmsChanged for the language of the moment (a language
// change announces the list).
class StoreNotice final : public QLabel
{
public:
    StoreNotice(AlarmManager& alarms, Translate translate, QWidget* parent = nullptr);

    // Shows the notice for the alarm store's status now, in the language of the moment.
    void refresh();

private:
    AlarmManager& m_alarms;
    Translate m_translate;
};
