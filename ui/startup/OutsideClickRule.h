#pragma once

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

// The rule that closes the settings panel on a click outside it.
//
// A click is a press and a release of a mouse button in `root`'s window whose positions hit the
// same widget. The rule decides on the press's position in the window, not on which widget took
// the press: a press that no control accepts (a wooden side piece, the status strip, the pill) is
// passed from parent to parent as a fresh copy of the event, and it counts once, like any other.
// The widget hit is the topmost one under the press that takes mouse input at all (what a person
// sees there), so a layer lying above the panel, such as the ringing overlay, is not "inside" it.
//
// The rule runs after the clicked control has handled the click (queued), unless the hit widget,
// or a widget it lies in, carries the property `keepsClick` (Marks::kKeepsClick). Then: if the editor is open nothing
// happens; otherwise an open panel closes unless the hit widget lies in the panel or in the
// settings button.
//
// Runs on the interface thread; it watches the application's mouse presses and releases.
class OutsideClickRule final : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        QWidget* root = nullptr;
        QWidget* settingsButton = nullptr;
        std::function<QWidget*()> panel; // may return null (no panel yet)
        std::function<bool()> editorOpen;
        std::function<void()> closePanel;
    };

    explicit OutsideClickRule(Parts parts, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The topmost widget under `at` (root coordinates) that takes mouse input; root when none.
    QWidget* hitAt(QPoint at) const;
    bool keepsClick(QWidget* target) const;
    bool insidePanelOrButton(QWidget* target) const;
    void apply(bool outside);

    Parts m_parts;
    // The press being followed: its first receiver and global position tell its copies apart.
    bool m_pressOpen = false;
    QPointer<QWidget> m_pressReceiver;
    QPointF m_pressGlobal;
    QPointer<QWidget> m_pressHit;
};
