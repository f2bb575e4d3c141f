#pragma once

#include <QLabel>

// A one-line label that never asks for more width than its place gives it. Its text stays whole
// (text(), the accessible name); only the drawing ends in "…" when the text is too long for the
// width it gets, and the whole text then shows as its tooltip. Line breaks are drawn as blanks.
// Styled like any QLabel (its object name selects its style).
class ElidedLabel final : public QLabel
{
    Q_OBJECT
public:
    ElidedLabel(const QString& objectName, const QString& text, QWidget* parent = nullptr);

    // What is drawn at the present width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
