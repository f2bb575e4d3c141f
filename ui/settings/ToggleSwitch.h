#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

// The on/off switch of the alarm rows and the settings sections: a 46 x 26 px pill track with a
// 20 px white knob, 3 px from the track's left and bottom edges. Switched on, the track takes the
// tone's colour and the knob moves right (20 px for list switches, 24 px for the settings ones);
// colour and knob glide over 0.3 s when the user flips it. It is a checkable button: `toggled` and
// `clicked` carry the new state.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Tone
    {
        List, // green when on: the switches in the alarm rows
        Settings, // blue when on: sleep mode and power
    };

    explicit ToggleSwitch(Tone tone, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    Tone tone() const { return m_tone; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void moveKnob(bool animated);

    Tone m_tone;
    double m_position = 0; // 0 = off, 1 = on
    QVariantAnimation m_glide;
};
