#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <sys/types.h>

class QSocketNotifier;

// One running Lerchruf per user and settings store: a second one would ring every alarm twice and
// overwrite the first one's saves. The first instance listens on a Unix domain socket at a path
// named for the user and the settings location; a later start finds it there, asks it to come to
// the front ("activate\n") and gives up.
//
// The socket file is the user's only (mode 0700, created inside a private folder and linked into
// place, so it is never reachable by others and never replaces a file already there). A socket
// file of this user that nobody answers on was left by an instance that died; it is taken over.
// Starts check and claim the path one at a time, under a lock on "<path>.lock" (a file that stays).
// Anything else at the path (another user's file, a plain file, a link, a folder) is left alone
// and this instance runs without the guard, with a warning: a stranger's file must not keep the
// alarm clock from starting.
//
// Threads: everything runs on the thread that owns the object (the interface thread). claim()
// does not use the event loop; it waits only for the lock while another start claims (moments).
// Later starts' connections are accepted and read from the event loop.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    // The socket path for the current user and the settings folder in use, in the temporary folder.
    static QString defaultPath();

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    // Stops listening and removes the socket file, if it is still the one this instance made.
    ~SingleInstance() override;

    // True when this process goes on running: it now listens, or the path is not usable (see
    // isListening). False when another instance answered; it has been asked to come to the front.
    bool claim();
    bool isListening() const { return m_listener >= 0; }

    // Runs when a later start asks this instance to come to the front.
    void onActivationRequest(std::function<void()> activate) { m_activate = std::move(activate); }

private:
    enum class Probe
    {
        Answered,
        Nobody,
        NotOurs
    };
    Probe probe(dev_t* staleDevice, ino_t* staleInode) const;
    enum class Listen
    {
        Listening,
        Taken,
        Failed
    };
    Listen listenAtPath();
    void acceptPending();
    void readFrom(int client);
    void closeClient(int client);

    struct Client
    {
        std::unique_ptr<QSocketNotifier> notifier;
        QByteArray received;
    };

    QString m_path;
    int m_listener = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::unique_ptr<QSocketNotifier> m_listenNotifier;
    std::map<int, Client> m_clients;
    std::function<void()> m_activate;
};
