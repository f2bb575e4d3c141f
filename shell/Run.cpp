#include "shell/Run.h"

#include "core/AlarmEngine.h"
#include "core/AlarmManager.h"
#include "core/KeptSnoozes.h"
#include "core/KeyValueStore.h"
#include "core/NextAlarm.h"
#include "core/PreferenceStore.h"
#include "core/Storage.h"
#include "host/AsyncCommandCaller.h"
#include "host/CommandBridge.h"
#include "host/ProcessLauncher.h"
#include "i18n/I18n.h"
#include "i18n/LanguageChoice.h"
#include "i18n/widgets/I18nWidgets.h"
#include "shell/AppContext.h"
#include "shell/HostWindow.h"
#include "shell/ResourceLocation.h"
#include "shell/ShellLog.h"
#include "shell/SingleInstance.h"
#include "shell/SoundOutputCheck.h"
#include "shell/menu/MenuBarHolder.h"
#include "shell/menu/MenuLanguage.h"
#include "sound/AudioPlayer.h"
#include "ui/startup/Interface.h"
#include "ui/startup/SettingsBinding.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <memory>

#ifdef Q_OS_LINUX
#ifdef __GLIBC__
#include <malloc.h>
#endif
#endif

using namespace Qt::StringLiterals;

namespace {
// Hands the heap that the start-up freed back to the system: glibc's allocator keeps freed pages at
// the top of its heaps for the process otherwise, and the program then sits at rest with them.
void releaseFreedHeap()
{
#ifdef Q_OS_LINUX
#ifdef __GLIBC__
    malloc_trim(0);
#endif
#endif
}
} // namespace

int run()
{
    // 1. The fixed configuration, built on its own thread with an 8 MiB stack.
    const AppContext context = buildAppContext();
    useMessageOnlyConsole();

    static int argc = 1;
    static char programName[] = "lerchruf";
    static char* argv[] = {programName, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName(context.productName);
    QApplication::setApplicationVersion(context.version);
    QApplication::setDesktopFileName(context.identifier);

    // The token the desktop gave this start to bring a window of it to the front (xdg-activation).
    const QByteArray activationToken = qgetenv("XDG_ACTIVATION_TOKEN");
    SingleInstance instance(SingleInstance::forSettingsFile(KeyValueStore::defaultFileName()));
    switch (instance.claim(activationToken)) {
    case SingleInstance::Claim::HandedOver:
        if (const auto& answer = instance.answer(); answer && answer->front) {
            qCWarning(lcShell).noquote() << "Lerchruf is already running; brought it to the front";
        } else if (answer) {
            qCWarning(lcShell).noquote() << "Lerchruf is already running; asked it to come to the front, but"
                                         << answer->reason;
        } else {
            qCWarning(lcShell).noquote()
                << "Lerchruf is already running; asked it to come to the front, without hearing whether it came";
        }
        return 0;
    case SingleInstance::Claim::Refused:
        qCWarning(lcShell).noquote() << "Lerchruf is already running on the same settings; could not reach it";
        return 0;
    case SingleInstance::Claim::Running:
        break;
    }

    SystemClock clock;
    HostWindow window(context);
    instance.onActivationRequest([&window](const QByteArray& token, SingleInstance::Answer answer) {
        window.activate(token, [answer = std::move(answer)](bool front, const QString& reason) {
            answer({front, reason});
        });
    });

    // 2. The menu bar in the system language, before any window shows. Failing here is fatal.
    const ProcessLauncher launcher;
    // About shows in the window's own message, in the clock's look.
    MenuBarHolder menu([&window](const QString& language) {
        return buildMacosMenu(
            language, [&window](const QString& title, const QString& text) { window.showMessage(title, text); });
    });
    if (const Result<> set = menu.setMenuLanguage(systemMenuLanguage(launcher)); !set)
        qFatal("error while running the application: %s", qPrintable(set.error()));
    menu.setShortcutWindow(&window);
    // No global menu bar outside macOS: its menus open with a right click on the clock.
    if (nativeHostPlatform() != HostPlatform::MacOS)
        window.setContextMenu([&menu] { return menu.menuBar(); });

    // 3. The host: its command table, reached by the interface through an asynchronous caller.
    // Quitting does not wait for a command still running (an open approval dialog, a hung tool):
    // such a command keeps the bridge alive on its own thread, so the bridge borrows nothing from
    // this function but the menu hook (see AsyncCommandCaller), and keeps its own clock.
    HostSetup setup;
    setup.resourceDir = &locateResources;
    setup.menuContext = &app;
    setup.setMenuLanguage = menu.languageHook();
    // The X11 tools that wake a screen are only of use on an X11 display, never on Wayland.
    setup.power.x11Display = QGuiApplication::platformName() == u"xcb"_s;
    const auto bridge = std::make_shared<const CommandBridge>(std::move(setup));
    AsyncCommandCaller caller(bridge);

    // 4. The interface's modules in their fixed order.
    const std::unique_ptr<KeyValueStore> keyValueStore = KeyValueStore::openDefault();
    Storage storage(*keyValueStore);
    const QString soundOutput = locateSoundOutputModule();
    AudioPlayer audio(clock, soundOutput);
    AlarmManager alarms(storage, clock);
    PreferenceStore preferences(*keyValueStore);
    I18n i18n(&preferences, &caller, systemPreferredLanguages());
    KeptSnoozes keptSnoozes(storage);
    AlarmEngine engine(alarms, audio, clock, &keptSnoozes);
    // The one hand-over of the next alarm to the wake helper: it follows the alarm list, and the
    // wake-helper section runs it when the helper is found or installed.
    WakeScheduleSync wakeSync(alarms, clock, &caller, i18n.translate());
    Interface interface({engine, alarms, preferences, wakeSync, clock, i18n.translate(), &caller, &window});
    // The settings half: what the start-up runs now, the panel, alarm list and editor on the first
    // opening (owned by the interface's root). Built after the catalogue has filled the window, the
    // panel gets its texts and the language selector from it then.
    new SettingsHalf(SettingsPanel::Services {alarms, preferences, clock, &caller, i18n.translate(),
                         [&wakeSync](std::function<void()> done) { wakeSync.syncWakeSchedule(std::move(done)); },
                         [&audio](const QString& soundId) { audio.preview(soundId); }, {}},
        interface, SettingsHalf::followCatalogue(i18n));
    window.setContent(interface.root());
    // Only the clock takes the pointer; the see-through strips let clicks through to what is behind.
    const auto followShape = [&window, &interface] { window.setMask(interface.visibleShape()); };
    followShape();
    QObject::connect(&interface, &Interface::visibleShapeChanged, &window, followShape);
    I18nWidgets::bindWindow(i18n, &window);
    i18n.init();
    QObject::connect(&i18n, &I18n::languageChanged, &interface, [&interface] { interface.onLanguageChanged(); });

    // 5. The window, then the interface's start-up once the event loop runs.
    window.show();
    QTimer::singleShot(0, &interface, [&interface] { interface.init(); });
    // The sound output is loaded only when a sound is needed, so whether it can be is found out
    // now, on a thread of its own (loading it takes a while), and said at once: never first at a
    // ring. Without it alarms ring on screen only. The check runs in a process of its own
    // (SoundOutputCheck.h), so that the module's libraries stay out of this one until then.
    const std::unique_ptr<QThread> soundCheck(
        QThread::create([&interface, module = soundOutput, checkProgram = locateSoundCheck()] {
            const Result<> loadable = checkSoundOutput(checkProgram, module);
            if (QThread::currentThread()->isInterruptionRequested())
                return; // quitting: no verdict
            if (loadable) {
                qCInfo(lcStartupSound).noquote() << "Sound output loads:" << module;
            } else {
                qCWarning(lcShell).noquote()
                    << "Sound output unavailable:" << loadable.error() << "- alarms ring on screen only, without sound";
                QMetaObject::invokeMethod(
                    &interface, [&interface] { interface.showSoundUnavailable(); }, Qt::QueuedConnection);
            }
        }));
    soundCheck->setObjectName(u"Sound output check"_s);
    // The check is the start-up's last work (the interface's init() was queued before it started, so
    // it has run when the check's end is taken up): what the start-up freed, on this thread and on
    // the check's, is handed back once then, and the program rests without it.
    QObject::connect(soundCheck.get(), &QThread::finished, &interface, &releaseFreedHeap, Qt::QueuedConnection);
    soundCheck->start();
    const int status = app.exec();
    // A check still running (a hung check program) is stopped rather than waited for.
    soundCheck->requestInterruption();
    soundCheck->wait();
    // A quit through the program itself: pending snoozes go with it. A kill, a crash or a power
    // cut never gets here, and the next start finds them in the store.
    engine.dropPendingSnoozes();
    return status;
}
