// The peer of the start-up benchmark: the program's main window as a plain Qt Widgets program would make it, with
// the same controls in the same places, the same menus, texts, tooltips and list items, the same form font (the
// regular and bold faces registered from their files), a window icon painted at the program's sizes, glyphs
// painted for the buttons and menu items, a painted chart panel, the language files listed in a menu, and the
// settings read once the window is shown; of the size given as WxH (the measured program's window).
//   startpeer [WxH]
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QString>
#include <QTimer>
#include <QToolButton>

#include <tuple>

namespace {

// Places a label with its top-left corner at Left, Top and sizes it to its text with adjustSize,
// so callers give only a position. An empty Text still makes a label, sized to nothing.
QLabel *Label(QWidget *Parent, int Left, int Top, const QString &Text)
{
    auto *label = new QLabel(Text, Parent);
    label->move(Left, Top);
    label->adjustSize();
    return label;
}

// A control of kind T in Place with its tooltip.
template <class T>
T *Placed(QWidget *Parent, const QRect &Place, const QString &Tip)
{
    // The control's geometry is absolute within Parent. No layout manages these controls, so the
    // rect given here is where the control stays.
    auto *control = new T(Parent);
    control->setGeometry(Place);
    control->setToolTip(Tip);
    return control;
}

QSpinBox *Spin(QWidget *Parent, const QRect &Place, int Min, int Max, int Step, const QString &Tip)
{
    // The range is set before the step. The spin box keeps its value inside the range, so it
    // starts at Min until the deferred settings load sets the stored value.
    auto *spin = Placed<QSpinBox>(Parent, Place, Tip);
    spin->setRange(Min, Max);
    spin->setSingleStep(Step);
    return spin;
}

QComboBox *List(QWidget *Parent, const QRect &Place, const QStringList &Items, const QString &Tip)
{
    // Items keep the order given, so a stored index picks the same text each time. Index 0 is
    // current until the settings load runs.
    auto *list = Placed<QComboBox>(Parent, Place, Tip);
    list->addItems(Items);
    return list;
}

// A 16 x 16 glyph: a shape of Fill in a frame of Frame, the way the program's glyphs are drawn.
QIcon Glyph(const QColor &Fill, const QColor &Frame, bool Round)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap's contents are undefined, so it is cleared first. The corners outside the
    // shape then stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Frame, 1));
    painter.setBrush(Fill);
    // Half-pixel offsets put the 1-pixel pen on pixel centres. For example, the square's rect
    // 2.5..13.5 frames pixels 2 to 13 sharply even with antialiasing on.
    if (Round)
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    else
        painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1.5, 1.5);
    return QIcon(pixmap);
}

// The window icon at the sizes the program's window has: a rounded dark square with a chip and bars of load.
QIcon WindowIcon()
{
    QIcon icon;
    // Each size gets its own pixmap, drawn from the same shapes. QIcon then serves the pixmap that
    // best fits the size asked for.
    for (const int size : {16, 22, 24, 32, 48, 64, 128}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Everything below is drawn in a 256-unit square scaled to the image. At 16 pixels the
        // scale is 0.0625, so the 240-unit square becomes 15 pixels.
        painter.scale(size / 256.0, size / 256.0);
        painter.setPen(QPen(QColor(0x4b, 0x51, 0x49), 8));
        painter.setBrush(QColor(0x2c, 0x2e, 0x2c));
        painter.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
        painter.setPen(QPen(QColor(0x9a, 0xa3, 0x9a), 6));
        painter.setBrush(QColor(0x3b, 0x40, 0x3b));
        painter.drawRoundedRect(QRectF(64, 64, 128, 128), 14, 14);
        painter.setPen(Qt::NoPen);
        // The bars share a baseline at 174, since each height is 174 - y. The tops at 138, 112 and
        // 84 give heights of 36, 62 and 90, a rising row.
        for (const auto &[x, y, color] : {std::tuple{82, 138, 0x329531}, {116, 112, 0x6cce6c}, {150, 84, 0xff8000}}) {
            painter.setBrush(QColor(QRgb(color)));
            painter.drawRoundedRect(QRectF(x, y, 24, 174 - y), 3, 3);
        }
        // The painter is ended before the image is copied into a pixmap, so every shape is
        // finished in the copy.
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QToolButton *ToolButton(QWidget *Parent, const QRect &Place, const QIcon &Icon, const QString &Tip)
{
    auto *button = Placed<QToolButton>(Parent, Place, Tip);
    button->setAutoRaise(true);
    button->setIcon(Icon);
    return button;
}

// The chart of processor use: a dark plot with a dashed grid and its scale.
class TChart : public QWidget {
public:
    // Width and Height are the widget's size. PlotWidth is the dark plot inside it, and the scale
    // labels sit to its right at x = PlotWidth + 6 = 104.
    static constexpr int Width = 130, Height = 106, PlotWidth = 98;

    explicit TChart(QWidget *Parent) : QWidget(Parent)
    {
        resize(Width, Height);
        setToolTip(QStringLiteral("CPU loading chart"));
        for (const bool top : {true, false}) {
            // One label is made for each end of the scale, the top one at y 1 and the bottom one
            // flush with the lower edge.
            auto *scale = new QLabel(QString::fromLatin1(top ? "100%" : "0%"), this);
            QFont font = scale->font();
            font.setPixelSize(8);
            scale->setFont(font);
            QPalette palette = scale->palette();
            palette.setColor(QPalette::WindowText, QColor(0xD7, 0xFF, 0xD7));
            scale->setPalette(palette);
            // adjustSize must run before move, because the bottom label's top is Height minus its
            // own height minus 1.
            scale->adjustSize();
            scale->move(PlotWidth + 6, top ? 1 : Height - scale->height() - 1);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x2C, 0x2E, 0x2C));
        // The plot is inset 3 pixels on each side. At Height 106 it spans y 3 to 102 and x 3 to
        // 100.
        const QRect plot(3, 3, PlotWidth, height() - 6);
        painter.fillRect(plot, QColor(0x37, 0x3B, 0x37));
        painter.setPen(QColor(0x3E, 0x46, 0x41));
        // The dashed look comes from a line every 3 pixels. It starts 2 below the plot's top and
        // stops before bottom - 2, so with the default size the lines are at y 5, 8, … 98.
        for (int y = plot.top() + 2; y < plot.bottom() - 2; y += 3)
            painter.drawLine(plot.left(), y, plot.right(), y);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The application name becomes part of the default scope that the argument-less QSettings
    // below reads from.
    QApplication::setApplicationName(QStringLiteral("Vorplex"));
    QApplication::setWindowIcon(WindowIcon());
    // The returned font ids are not kept. The family named on the next line then picks the regular
    // or bold face by weight.
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf"));
    QFont font(QStringLiteral("Tahoma"));
    // A pixel size, not a point size, keeps the text the same height whatever the screen's DPI.
    font.setPixelSize(11);
    QApplication::setFont(font);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vorplex - Emulator of CPU load"));
    // The flags leave out the maximize button. Together with the fixed size this leaves the user
    // no way to resize the window.
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint);
    // These glyphs are made once and shared: the start glyph is used by the menu item and by the
    // big button, and the help glyph by two help items.
    const QIcon start = Glyph(QColor(0x2e, 0xa0, 0x3c), QColor(0x1b, 0x60, 0x24), false),
                stop = Glyph(QColor(0xd8, 0x30, 0x30), QColor(0x80, 0x18, 0x18), false),
                helpGlyph = Glyph(QColor(0x2a, 0x62, 0xc8), QColor(0x2a, 0x62, 0xc8), true);

    QMenuBar *bar = window.menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    // The tab puts "Enter" in the menu's shortcut column as text only. No shortcut is set on this
    // action.
    file->addAction(start, QStringLiteral("&Run CPU Stressing!        \tEnter"));
    file->addSeparator();
    file->addAction(Glyph(QColor(0x20, 0x70, 0xc0), QColor(0x20, 0x70, 0xc0), true),
                    QStringLiteral("&Check for updates"));
    file->addSeparator();
    // Exit closes the window. With Qt's default of quitting when the last window closes, this also
    // ends app.exec().
    file->addAction(QStringLiteral("&Exit"), QKeySequence(Qt::ALT | Qt::Key_F4), &window, &QWidget::close);
    QMenu *settings = bar->addMenu(QStringLiteral("&Settings"));
    QMenu *templates = settings->addMenu(QStringLiteral("&Stress templates"));
    templates
        ->addAction(Glyph(QColor(0x50, 0x70, 0xb8), QColor(0x30, 0x40, 0x70), false),
                    QStringLiteral("&Save the stress template ..."))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    templates->addAction(QStringLiteral("&Delete template ..."));
    templates->addSeparator();
    // A disabled item stands where saved templates would be listed.
    templates->addAction(QStringLiteral("(empty list)"))->setEnabled(false);
    settings->addAction(QStringLiteral("&Restore default settings"));
    settings->addSeparator();
    settings->addAction(QStringLiteral("&Compact window during stressing"))->setCheckable(true);
    settings->addAction(QStringLiteral("&Automatically pin the window during stressing"))->setCheckable(true);
    QMenu *languages = bar->addMenu(QStringLiteral("&Language"));
    languages->addAction(QStringLiteral("Default English"))->setCheckable(true);
    // Only plain files matching *.lng are listed, sorted by name. completeBaseName drops the last
    // extension, so "Deutsch.lng" becomes "Deutsch". If the directory is missing, only the default
    // entry remains.
    for (const QString &lang : QDir(QStringLiteral(START_PEER_LANGS)).entryList({QStringLiteral("*.lng")}, QDir::Files))
        languages->addAction(QFileInfo(lang).completeBaseName())->setCheckable(true);
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(helpGlyph, QStringLiteral("&Help Index"))->setShortcut(QKeySequence(Qt::Key_F1));
    help->addAction(helpGlyph, QStringLiteral("Ca&utions!"));
    help->addSeparator();
    help->addAction(QStringLiteral("&License"));
    help->addAction(QStringLiteral("&About"));

    auto *client = new QWidget;
    // The client area has a fixed size. With SetFixedSize on the window's layout, the window's
    // size is the menu bar plus this area.
    client->setFixedSize(493, 275);
    window.setCentralWidget(client);
    window.layout()->setSizeConstraint(QLayout::SetFixedSize);
    auto *settingsPanel = new QWidget(client);
    settingsPanel->setGeometry(0, 0, 489, 270);
    Label(settingsPanel, 8, 23, QStringLiteral("Pause before starting stressing:"));
    Label(settingsPanel, 8, 50, QStringLiteral("Stress time:"));
    Label(settingsPanel, 8, 77, QStringLiteral("Stress threads priorities:"));
    Label(settingsPanel, 8, 104, QStringLiteral("Base program priority:"));
    Label(settingsPanel, 8, 131, QStringLiteral("Stress style:"));
    QSpinBox *pause = Spin(settingsPanel, {186, 20, 97, 21}, 0, 100, 1,
                           QStringLiteral("Delay before starting CPU stressing (seconds)"));
    QSpinBox *time =
        Spin(settingsPanel, {186, 47, 97, 21}, 0, 100, 5, QStringLiteral("Duration of CPU stress in seconds"));
    Label(settingsPanel, 289, 23, QStringLiteral("seconds"));
    Label(settingsPanel, 289, 50, QStringLiteral("seconds"));
    const QStringList priorities{QStringLiteral("1 - Work only when the system idles"),
                                 QStringLiteral("2 - Lowest"),
                                 QStringLiteral("3 - Below normal"),
                                 QStringLiteral("4 - Normal"),
                                 QStringLiteral("5 - Above normal"),
                                 QStringLiteral("6 - HIGH"),
                                 QStringLiteral("7 - TIME CRITICAL !!! Attention! Maybe hard to stop !!!")};
    QComboBox *priority = List(settingsPanel, {186, 74, 296, 21}, priorities,
                               QStringLiteral("Relative priority of the CPU stress threads"));
    // This list reuses entries 0, 2, 3, 4 and 5 of the thread list and adds its own seventh. So
    // index 3 here is "5 - Above normal", while index 5 in the thread list is "6 - HIGH".
    QComboBox *priorityClass =
        List(settingsPanel, {186, 101, 296, 21},
             {priorities[0], priorities[2], priorities[3], priorities[4], priorities[5],
              QStringLiteral("7 - REAL TIME !!! ATTENTION! Very hard to stop !!!")},
             QStringLiteral("Base priority of all stress threads of the program.\nIncreases or lowers CPU loading."));
    QComboBox *rhythm = List(settingsPanel, {186, 128, 296, 21},
                             {QStringLiteral("1 - Monotonous constant CPU loading"),
                              QStringLiteral("2 - Slightly broken rhythm"), QStringLiteral("3 - Quite broken rhythm"),
                              QStringLiteral("4 - Rhythm \"Roller Coaster\""), QStringLiteral("5 - Rhythm \"Comb\""),
                              QStringLiteral("6 - Rhythm \"Long Comb\""), QStringLiteral("7 - Rhythm \"Down-Up\"")},
                             QStringLiteral("Style / rhythm of CPU stressing"));
    Label(settingsPanel, 186, 158, QStringLiteral("Stress threads count:"));
    QSpinBox *threads =
        Spin(settingsPanel, {385, 155, 97, 21}, 1, 100000, 1, QStringLiteral("Parallel stress threads count"));
    Label(settingsPanel, 186, 190, QString());
    Label(settingsPanel, 186, 209, QString());
    auto *go = new QPushButton(start, QStringLiteral("Run CPU Stressing!"), settingsPanel);
    go->setGeometry(344, 220, 138, 49);
    // The style sheet moves the icon and caption to the left with 8 pixels of padding, instead of
    // centring them.
    go->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 8px; }"));
    go->setToolTip(QStringLiteral("Enter - Run Stressing\nEsc - Stop Stressing"));

    auto *progressPanel = new QWidget(client);
    progressPanel->setGeometry(186, 241, 159, 27);
    Label(progressPanel, 0, 0, QString());
    auto *progress = new QProgressBar(progressPanel);
    progress->setGeometry(0, 15, 152, 12);
    progress->setTextVisible(false);
    // A range of 0..1 lets the bar show only empty or full. No value is set here.
    progress->setRange(0, 1);
    progress->setToolTip(QStringLiteral("CPU stressing progress"));

    auto *buttons = new QWidget(client);
    buttons->setGeometry(396, 8, 86, 22);
    ToolButton(buttons, {0, 0, 43, 22}, Glyph(QColor(0xf4, 0xf6, 0xfa), QColor(0x30, 0x40, 0x70), false),
               QStringLiteral("To start one more copy of the program (with the current settings) (F5)"));
    ToolButton(buttons, {43, 0, 43, 22}, Glyph(QColor(0xe0, 0x30, 0x30), QColor(0x80, 0x10, 0x10), true),
               QStringLiteral("To pin the window"))
        ->setCheckable(true);
    // The stop button and the close panel both sit at the client's top-left corner, and both are
    // hidden, so neither covers the controls.
    ToolButton(client, {0, 0, 43, 22}, stop, QStringLiteral("Esc - Stop Stressing"))->hide();
    auto *closePanel = new QWidget(client);
    closePanel->setGeometry(0, 0, 22, 22);
    ToolButton(closePanel, {0, 0, 22, 22}, Glyph(Qt::white, Qt::white, false), QStringLiteral("Emergency closing"));
    closePanel->hide();
    (new TChart(client))->move(8, 162);

    if (argc > 1) {
        // "640x480" splits into two parts. A part that is not a number gives 0 from toInt. A
        // string with any other number of parts is ignored, as is an uppercase "X".
        const QStringList size = QString::fromLocal8Bit(argv[1]).split(QLatin1Char('x'));
        if (size.size() == 2) {
            // The fixed-size constraint is dropped first. Otherwise the layout would keep resizing
            // the window to its size hint over the size given here.
            window.layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
            window.setFixedSize(size[0].toInt(), size[1].toInt());
        }
    }
    window.adjustSize();
    // The window is centred on the primary screen's available area. With no screen it stays where
    // Qt placed it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    // The settings once the window shows, with the program's defaults.
    QTimer::singleShot(0, &window, [=] {
        // This reads the same scope the application name set. Every key below is prefixed by the
        // "Settings" group.
        QSettings stored;
        stored.beginGroup(QStringLiteral("Settings"));
        // Each value falls back to its default when the key is missing. Spin values are kept
        // inside the spin box's range, for example a stored pause of 500 becomes 100.
        pause->setValue(stored.value(QStringLiteral("StPause"), 3).toInt());
        time->setValue(stored.value(QStringLiteral("Time"), 20).toInt());
        // Defaults of 5 and 3 select "6 - HIGH" in the thread list and "5 - Above normal" in the
        // base list.
        priority->setCurrentIndex(stored.value(QStringLiteral("Priority"), 5).toInt());
        priorityClass->setCurrentIndex(stored.value(QStringLiteral("PriorClass"), 3).toInt());
        rhythm->setCurrentIndex(stored.value(QStringLiteral("Style"), 0).toInt());
        threads->setValue(stored.value(QStringLiteral("Threads"), 1).toInt());
    });
    // The zero-delay timer queued above fires on the loop's first turn, after the window has been
    // shown.
    return app.exec();
}
