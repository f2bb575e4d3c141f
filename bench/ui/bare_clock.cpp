// The yardstick for the start-up and rest figures of `lerchruf`: the least a Qt Widgets window that
// shows the time with a blinking colon can cost. One QLabel in a frameless fixed-size window, set by
// a precise timer twice a second: the time at the turn of each second, the time with its colon
// dimmed (a space) half a second later, as the clock's own colon blinks. Nothing else: no fonts of
// its own, no styling, no threads.
// Usage: bare_qt_clock   (quits when its window is closed or the process is killed)

#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    QLabel label;
    label.setWindowFlag(Qt::FramelessWindowHint);
    label.setFixedSize(700, 650); // the size of the real window, so that both hold the same backing store
    label.setAlignment(Qt::AlignCenter);
    QFont font = label.font();
    font.setPointSize(48);
    label.setFont(font);

    // Aimed at each half second: lit in the first half of a second, dimmed in the second.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setSingleShot(true);
    const auto showTime = [&label, &tick] {
        const QTime now = QTime::currentTime();
        const bool lit = now.msec() < 500;
        label.setText(now.toString(lit ? QStringLiteral("HH:mm") : QStringLiteral("HH mm")));
        tick.start(500 - now.msec() % 500);
    };
    QObject::connect(&tick, &QTimer::timeout, &label, showTime);
    showTime();

    label.show();
    return app.exec();
}
