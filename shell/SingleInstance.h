#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

// One running Lerchruf per user and settings store: a second one would ring every alarm twice and
// overwrite the first one's saves. The first instance listens on a local socket named for the user
// and the settings location; a later start finds it there, asks it to come to the front and gives up.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    // The socket name for the current user and the settings folder in use.
    static QString defaultKey();

    explicit SingleInstance(QString key, QObject* parent = nullptr);

    // True when this process is the only instance and now listens; false when another answered
    // (it has been asked to come to the front).
    bool claim();

    // Runs when a later start asks this instance to come to the front.
    void onActivationRequest(std::function<void()> activate) { m_activate = std::move(activate); }

private:
    QString m_key;
    QLocalServer m_server;
    std::function<void()> m_activate;
};
