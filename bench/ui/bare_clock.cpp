// The yardstick for the start-up and rest figures of `lerchruf`: the least a Qt Widgets window that
// shows the time can cost. One QLabel, set to the time once a second by a precise timer, in a
// frameless fixed-size window. Nothing else: no fonts of its own, no styling, no threads.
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

    const auto showTime = [&label] { label.setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); };
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1000);
    QObject::connect(&tick, &QTimer::timeout, &label, showTime);
    showTime();
    tick.start();

    label.show();
    return app.exec();
}
