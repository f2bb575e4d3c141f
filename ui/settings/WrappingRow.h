#pragma once

#include <QWidget>

class QBoxLayout;

// A row of a main control that takes the rest of the width and a companion at its right end, `spacing`
// px apart. When the companion (a long caption, as in some languages) would leave the main control
// narrower than `mainMinimum` px, the companion moves onto a line of its own under the main control,
// which then takes the whole width. The choice is made again whenever the row's width or the
// companion's size changes.
class WrappingRow final : public QWidget
{
public:
    WrappingRow(QWidget* main, QWidget* companion, int spacing, int mainMinimum, QWidget* parent = nullptr);

    bool isWrapped() const;

protected:
    bool event(QEvent* event) override;

private:
    void arrange();

    QBoxLayout* m_layout;
    QWidget* m_companion;
    int m_spacing;
    int m_mainMinimum;
};
