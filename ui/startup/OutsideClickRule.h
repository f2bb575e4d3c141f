#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// The rule that closes the settings panel on a click outside it. Every click (press and release on
// the same widget) inside `root` reaches the rule after the clicked control has handled it, unless
// the control, or a widget it lies in, carries the property `keepsClick`. Then: if the editor is
// open nothing happens; otherwise an open panel closes unless the click was inside it or on or
// inside the settings button.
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

    // Applies the rule to a click on `target` at once (the event filter queues it after the control).
    void apply(QWidget* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keepsClick(QWidget* target) const;
    static bool inside(QWidget* target, QWidget* container);

    Parts m_parts;
    QPointer<QWidget> m_pressed;
    const QEvent* m_lastEvent = nullptr;
    QEvent::Type m_lastType = QEvent::None;
};
