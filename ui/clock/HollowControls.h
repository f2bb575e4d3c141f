#pragma once

#include <QLabel>
#include <QPushButton>

// Controls that hold a text, a name and marks, and take their clicks, but draw nothing themselves:
// the clock that contains them draws their look, so glows may spill past their rectangles and the
// clock can move (shake) as one piece.

class HollowLabel final : public QLabel
{
    Q_OBJECT
public:
    explicit HollowLabel(const QString& objectName, QWidget* parent);

signals:
    // The text changed since the clock last drew it (e.g. the catalogue filled it in).
    void textChangedForDrawing();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_drawnText;
};

class HollowButton final : public QPushButton
{
    Q_OBJECT
public:
    explicit HollowButton(const QString& objectName, QWidget* parent);

signals:
    // Hover or press state changed: the clock redraws the button.
    void lookChanged();
    void textChangedForDrawing();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString m_drawnText;
};
