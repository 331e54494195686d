// Saves what the user sees of the main page as PNGs, to compare looks
// before and after a change: the whole window, the first module card, the
// favourites panel (with 50 history records and 200 favourites) and the
// help window. Uses the
// bundled emoji font as the program does, unless --system-emoji comes last.
//
//   snap_shell OUT_DIR MODULES_DIR [--system-emoji]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/emoji_font.h"
#include "app/startup.h"
#include "base/user_folders.h"
#include "bench/bench_data.h"
#include "history/favorites_widget.h"
#include "shell/help_window.h"
#include "shell/main_window.h"

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: snap_shell OUT_DIR MODULES_DIR\n");
        return 2;
    }
    QTemporaryDir home;
    if (!home.isValid() || !bench_data::write_home(home.path(), 50, 200)) return 1;
    tronvel::testing::set_home_folder(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    if (argc < 4 || qstrcmp(argv[3], "--system-emoji") != 0) tronvel::use_bundled_emoji_font();
    QApplication app(argc, argv);
    set_app_font(app);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    MainWindow window(QString::fromLocal8Bit(argv[2]));
    window.resize(1600, 1000);
    window.timer->stop();  // the clock would differ from shot to shot
    window.time_label->setText(QStringLiteral("12:00:00"));
    window.show();
    // Let the event loop finish what it lays out in passes (long lists).
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500) QApplication::processEvents(QEventLoop::AllEvents, 50);

    QFrame* card = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text().startsWith(QStringLiteral("▶ Запустить 🚛")))
            card = qobject_cast<QFrame*>(button->parentWidget());
    const bool ok = window.grab().save(out + QStringLiteral("/main.png")) && card &&
                    card->grab().save(out + QStringLiteral("/card.png")) &&
                    window.favorites_widget->grab().save(out + QStringLiteral("/favorites.png"));
    // Where the keyboard is: the list, then a button, with focus.
    QApplication::setActiveWindow(&window);
    auto focused = [&](QWidget* widget, const QString& name) {
        widget->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        return window.favorites_widget->grab().save(out + name);
    };
    const bool focus_ok =
        focused(window.favorites_widget->favorites_list,
                QStringLiteral("/favorites_focus_list.png")) &&
        focused(window.favorites_widget->copy_btn, QStringLiteral("/favorites_focus_button.png"));
    HelpWindow help(&window);
    help.show();
    settle.restart();
    while (settle.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 50);
    const bool help_ok = help.grab().save(out + QStringLiteral("/help.png"));
    return ok && focus_ok && help_ok ? 0 : 1;
}
