// The peer of the start-up benchmark: a one-window Qt Widgets program, a QMainWindow with a label, of the size
// given as WxH (the measured program's window), and nothing else.
//   startpeer [WxH]
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QString>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("A one-window Qt program")));
    if (argc > 1) {
        const QStringList size = QString::fromLocal8Bit(argv[1]).split(QLatin1Char('x'));
        if (size.size() == 2)
            window.resize(size[0].toInt(), size[1].toInt());
    }
    window.show();
    return app.exec();
}
