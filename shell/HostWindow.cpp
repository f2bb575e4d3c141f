#include "shell/HostWindow.h"

#include "shell/AppContext.h"
#include "shell/ShellLog.h"
#include "ui/clock/WindowMessage.h"
#include "ui/style/MenuLook.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <memory>

using namespace Qt::StringLiterals;

HostWindow::HostWindow(const AppContext& context, SystemMove systemMove, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowMinimizeButtonHint)
    , m_systemMove(systemMove ? std::move(systemMove) : [](QWindow& window) { return window.startSystemMove(); })
{
    setObjectName(context.window.label);
    setWindowTitle(context.window.title);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(context.window.width, context.window.height);
    centreOnScreen();
}

HostWindow::~HostWindow()
{
    // The content is its owner's: take it out before Qt would delete the window's children.
    if (m_content)
        m_content->setParent(nullptr);
}

void HostWindow::setContent(QWidget* content)
{
    m_content = content;
    content->setParent(this);
    content->move(0, 0);
    content->show();
}

void HostWindow::centreOnScreen()
{
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Not QRect::center(), which rounds the middle of an even width one pixel to the left and up.
    const QRect available = screen->availableGeometry();
    move(available.x() + (available.width() - width()) / 2, available.y() + (available.height() - height()) / 2);
}

void HostWindow::activate(const QByteArray& activationToken, Activated done)
{
    if (isMinimized())
        showNormal();
    QWindow* window = windowHandle();
    if (!window || !isVisible()) {
        done(false, u"its window is not shown"_s);
        return;
    }
    const bool wayland = QGuiApplication::platformName().startsWith(u"wayland"_s);
    if (wayland) {
        // The compositor decides (xdg-activation). Qt's Wayland plugin takes the token of the
        // start that asks from XDG_ACTIVATION_TOKEN and clears it; without one it asks the
        // compositor for a token of its own. Raising is for X11 only.
        if (!activationToken.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", activationToken);
        window->requestActivate();
        qunsetenv("XDG_ACTIVATION_TOKEN");
    } else {
        raise();
        activateWindow();
    }
    if (window->isActive()) {
        done(true, {});
        return;
    }
    const QString refused = !wayland ? u"the window manager kept it behind"_s
        : activationToken.isEmpty()  ? u"the compositor kept it behind (this start came without an activation token)"_s
                                     : u"the compositor kept it behind"_s;
    // Whichever comes first: the window becomes active, or the wait ends.
    auto* wait = new QTimer(this);
    wait->setSingleShot(true);
    auto watch = std::make_shared<QMetaObject::Connection>();
    const auto finish = [wait, watch, done = std::move(done), refused](bool front) {
        QObject::disconnect(*watch);
        wait->stop();
        wait->deleteLater();
        done(front, front ? QString() : refused);
    };
    *watch = connect(window, &QWindow::activeChanged, wait, [window, finish] {
        if (window->isActive())
            finish(true);
    });
    connect(wait, &QTimer::timeout, this, [finish] { finish(false); });
    wait->start(kActivationWaitMs);
}

void HostWindow::close(Done done)
{
    // Answered later, like every window operation, so the caller never waits inside its click.
    QTimer::singleShot(0, this, [this, done = std::move(done)] {
        const bool closed = QWidget::close();
        if (done)
            done(closed ? std::nullopt : std::optional<QString>(u"the window refused to close"_s));
    });
}

void HostWindow::startMove(Done done)
{
    QWindow* window = windowHandle();
    if (!window) {
        if (done)
            done(u"the window is not shown"_s);
        return;
    }
    // A move never outlives its button: once it is up (a tap), there is nothing to follow. A window
    // manager asked now would take the move over only after the release and keep it until the
    // next click.
    if (QGuiApplication::mouseButtons() == Qt::LeftButton && !m_followingPointer && !m_systemMove(*window)) {
        // No window manager support (e.g. a bare X server): move the window with the pointer.
        m_followingPointer = true;
        m_pointerOffset.reset();
        qApp->installEventFilter(this);
    }
    if (done)
        QTimer::singleShot(0, this, [done = std::move(done)] { done(std::nullopt); });
}

void HostWindow::endPointerMove()
{
    m_followingPointer = false;
    qApp->removeEventFilter(this);
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (m_followingPointer) {
        if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint global = mouse->globalPosition().toPoint();
            if (!(mouse->buttons() & Qt::LeftButton))
                endPointerMove();
            else if (!m_pointerOffset)
                m_pointerOffset = global - pos();
            else
                move(global - *m_pointerOffset);
        } else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress) {
            endPointerMove();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HostWindow::contextMenuEvent(QContextMenuEvent* event)
{
    const QMenuBar* bar = m_menuBar ? m_menuBar() : nullptr;
    if (!bar) {
        event->ignore();
        return;
    }
    auto* menu = new QMenu(this);
    menu->setObjectName(u"context-menu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    MenuLook::apply(menu);
    const QList<QAction*> menus = bar->actions();
    for (qsizetype i = 0; i < menus.size(); ++i) {
        QMenu* submenu = menus.at(i)->menu();
        if (!submenu)
            continue;
        if (i == 0) {
            menu->addActions(submenu->actions());
            menu->addSeparator();
        } else {
            MenuLook::apply(submenu);
            menu->addMenu(submenu);
        }
    }
    menu->popup(event->globalPos());
    event->accept();
}

void HostWindow::showMessage(const QString& title, const QString& text)
{
    auto* message = m_content ? m_content->findChild<WindowMessage*>() : nullptr;
    if (!message) {
        qCWarning(lcShell).noquote() << "No content to show the message in:" << title;
        return;
    }
    if (!isVisible() || isMinimized())
        showNormal(); // hidden with Hide or minimized; About from the global menu bar brings it back
    raise();
    activateWindow();
    message->open(text, title);
}

void HostWindow::paintEvent(QPaintEvent*)
{
    // The window itself draws nothing (it is see-through); the line marks the first frame for the
    // start-up benchmark, which turns its category on.
    if (!m_painted) {
        m_painted = true;
        qCInfo(lcStartupTiming).noquote() << "First frame painted";
    }
}
