#pragma once

#include "ui/startup/WindowOperations.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

struct AppContext;
class QMenuBar;
class QWindow;

// The one window: frameless, without shadow, see-through, fixed at its configured size, centred on
// its screen when created; minimizable, not resizable. Closing it ends the application. It holds the
// interface's content and offers the interface its two window operations.
//
// Moving: the window manager moves the window (a system move) while the primary button is held.
// Where it refuses, the window follows the pointer itself (fallback) until the button is released
// or the pointer shows up with no button held. Neither starts once the button is already up.
// Everything runs on the interface thread.
class HostWindow final : public QWidget, public WindowOperations
{
    Q_OBJECT
public:
    // Asks the window manager to move the window with the pointer; false when it cannot.
    using SystemMove = std::function<bool(QWindow& window)>;

    // systemMove empty: QWindow::startSystemMove.
    explicit HostWindow(const AppContext& context, SystemMove systemMove = {}, QWidget* parent = nullptr);
    ~HostWindow() override;

    // Shows the interface's content in the window, as its child, without owning it: the content's
    // owner deletes it, and a window that goes first hands it back unparented.
    void setContent(QWidget* content);
    // Asks the window system to bring the window to the front (a later start asked for it, with
    // the activation token the desktop gave that start, or none) and tells, once the window is
    // active or after kActivationWaitMs, whether it came to the front or why not. On Wayland only
    // the compositor's activation is asked for, no X11 call.
    using Activated = std::function<void(bool front, const QString& reason)>;
    static constexpr int kActivationWaitMs = 3000;
    void activate(const QByteArray& activationToken, Activated done);
    // Where the platform shows no menu bar (Linux): a right click on the content that no control
    // takes opens the menu bar's menus as a context menu (`context-menu`): the first menu's items
    // (About, Hide, Quit), then the other menus as submenus, all in the clock's look (MenuLook). The
    // bar is asked for when the click comes, so the menu is in the language of the moment. Empty, or
    // a null bar: no menu.
    using MenuBarSource = std::function<const QMenuBar*()>;
    void setContextMenu(MenuBarSource source) { m_menuBar = std::move(source); }
    // Shows a message of the host (About) as the content's own message (WindowMessage) under
    // `title`, the window brought back first if it was hidden.
    void showMessage(const QString& title, const QString& text);

    void close(Done done) override;
    void startMove(Done done) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void centreOnScreen();
    void endPointerMove();

    SystemMove m_systemMove;
    // Fallback move where the window manager refuses a system move: follow the pointer until the
    // primary button is released. The offset is taken from the first motion after the start.
    bool m_followingPointer = false;
    std::optional<QPoint> m_pointerOffset;
    bool m_painted = false;
    QPointer<QWidget> m_content;
    MenuBarSource m_menuBar;
};
