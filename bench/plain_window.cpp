// The floor for start-up: the program's window built with Qt directly, without the class library
// and without a stored description. The same title, icon, font, controls, places, texts and focus;
// nothing connects. The grid is an empty table view, as the program's is while its table is closed.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QIcon icon;
    for (const QFileInfo& image : QDir(QStringLiteral(":/MAINICON")).entryInfoList(QDir::Files))
        icon.addFile(image.filePath());
    QApplication::setWindowIcon(icon);

    QWidget window;
    window.setWindowTitle(QStringLiteral("postgreSQL connection test"));
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // No "MS Sans Serif" on this system: the family the program falls back to, at 11 pixels.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    window.setFont(font);
    window.resize(990, 415);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->geometry().center() - window.rect().center());

    const char* captions[] = {"Server", "Port", "Database", "Table", "User", "Password"};
    const char* texts[] = {"", "5432", "brindax", "users", "postgres", ""};
    QLineEdit* first = nullptr;
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(QString::fromUtf8(captions[i]), &window);
        label->move(24, 16 + 32 * i);
        auto* edit = new QLineEdit(QString::fromUtf8(texts[i]), &window);
        edit->setGeometry(96, 8 + 32 * i, 121, 21);
        if (i == 5)
            edit->setEchoMode(QLineEdit::Password);
        if (!first)
            first = edit;
    }
    auto* grid = new QTableView(&window);
    grid->setGeometry(248, 8, 577, 177);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* open = new QPushButton(QStringLiteral("open"), &window);
    open->setGeometry(840, 16, 75, 25);
    auto* close = new QPushButton(QStringLiteral("close"), &window);
    close->setGeometry(840, 56, 75, 25);
    auto* log = new QPlainTextEdit(&window);
    log->setGeometry(248, 192, 577, 161);
    log->setReadOnly(true);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* ssl = new QCheckBox(QStringLiteral("useSSL"), &window);
    ssl->setGeometry(96, 216, 97, 17);

    first->setFocus();
    window.show();
    // Without a window manager nothing activates the window; do what one would.
    window.activateWindow();
    return app.exec();
}
