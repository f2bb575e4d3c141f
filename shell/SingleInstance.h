#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/types.h>

class QSocketNotifier;

// One running Lerchruf per settings file: a second one would ring every alarm twice and overwrite
// the first one's saves. Two parts keep it so:
// - The guard: an exclusive lock (flock) on "<settings file>.instance" beside the settings file
//   made canonical (links resolved, "." and ".." and a trailing slash gone), held for the life of
//   the instance. Whatever runtime and temporary folders the system gives a start, two starts on
//   one settings file meet at this lock, and the later one does not run.
// - The rendezvous: a Unix domain socket on which the running instance listens, so that a later
//   start can ask it to come to the front ("activate [token]\n") and hear whether it came
//   ("front\n", or "behind <reason>\n"). It lives where only this user can make entries:
//   $XDG_RUNTIME_DIR when that is this user's folder with mode 0700, else the settings
//   folder itself; its name comes from the canonical settings path.
//
// The socket file is the user's only (mode 0700, created inside a private folder and linked into
// place, so it is never reachable by others and never replaces a file already there). A socket
// file of this user that nobody answers on was left by an instance that died; it is taken over.
// Starts check and claim one at a time, under a lock on "<socket path>.lock" (a file that stays),
// so that a later start finds the earlier one listening, not just holding the settings lock.
// Anything else at the socket path (another user's file, a plain file, a link, a folder) is left
// alone: this instance then runs without the rendezvous (the settings lock still keeps a second
// one out). Where the settings lock cannot be had (a read-only settings folder, a lock file of
// someone else's), the socket alone keeps a second start out; where neither can be had, this
// instance runs unguarded with a warning: a stranger's file must not keep the alarm clock from
// starting. An instance made with a socket path only (no lock path) relies on the socket alone.
//
// Threads: everything runs on the thread that owns the object (the interface thread). claim()
// does not use the event loop; it waits only for the claim lock while another start claims
// (moments). Later starts' connections are accepted and read from the event loop.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    // Where the instances of one settings file meet.
    struct Rendezvous
    {
        QString socketPath;
        QString lockPath;
    };
    // For the settings file as the store names it (it need not exist yet; its folder is made, so
    // that the lock can live in it), in this process's environment ($XDG_RUNTIME_DIR).
    static Rendezvous forSettingsFile(const QString& settingsFile);

    explicit SingleInstance(const Rendezvous& rendezvous, QObject* parent = nullptr);
    // lockPath empty: the socket alone keeps a second start out.
    explicit SingleInstance(QString socketPath, QString lockPath = {}, QObject* parent = nullptr);
    // Stops listening, removes the socket file if it is still the one this instance made, and
    // lets go of the settings lock.
    ~SingleInstance() override;

    enum class Claim
    {
        Running, // this process goes on: it holds the settings lock or listens (see below), or neither can be had
        HandedOver, // another instance answered and has been asked to come to the front
        Refused // another instance holds the settings lock but could not be reached
    };
    // activationToken: passed on to the running instance (see onActivationRequest).
    Claim claim(const QByteArray& activationToken = {});
    bool isListening() const { return m_listener >= 0; }
    bool holdsSettingsLock() const { return m_lockFd >= 0; }

    // Whether the running instance's window came to the front when a later start asked, or why not.
    struct Activation
    {
        bool front = false;
        QString reason;
    };
    using Answer = std::function<void(const Activation&)>;
    // Runs when a later start asks this instance to come to the front, with the activation token
    // that start was given by the desktop (XDG_ACTIVATION_TOKEN; empty when none). The later start
    // waits for the answer (up to 8 s), so it must be given within a few seconds, once.
    void onActivationRequest(std::function<void(const QByteArray& token, Answer answer)> activate)
    {
        m_activate = std::move(activate);
    }
    // After Claim::HandedOver: what the running instance answered; none when it did not answer
    // in time or is of a version that does not answer.
    const std::optional<Activation>& answer() const { return m_answer; }

private:
    enum class Probe
    {
        Answered,
        Nobody,
        NotOurs
    };
    Probe probe(dev_t* staleDevice, ino_t* staleInode);
    enum class Listen
    {
        Listening,
        Taken,
        Failed
    };
    Listen listenAtPath();
    enum class Lock
    {
        Held,
        Busy,
        Unusable
    };
    Lock lockSettings();
    void warnUnguarded(const QString& why) const;
    void acceptPending();
    void readFrom(int client);
    void closeClient(int client);

    struct Client
    {
        std::unique_ptr<QSocketNotifier> notifier;
        QByteArray received;
        quint64 serial = 0;
        bool asked = false;
    };

    QString m_path;
    QString m_lockPath;
    int m_lockFd = -1;
    int m_listener = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::unique_ptr<QSocketNotifier> m_listenNotifier;
    std::map<int, Client> m_clients;
    std::function<void(const QByteArray&, Answer)> m_activate;
    quint64 m_clientSerial = 0;
    QByteArray m_token;
    std::optional<Activation> m_answer;
};
