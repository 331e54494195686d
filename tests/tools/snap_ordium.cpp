// Opens "📊 Ордиум" in the real shell, works one route out and, after a
// moment on screen, saves the window (or its help) to a PNG, for looking at
// it under Xvfb:
//   snap_ordium OUT.png [window|help|empty] [start end orders weight distance competition]
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "base/user_folders.h"
#include "module_host/module_manager.h"
#include "shell/main_window.h"

// Returns 1 before any event loop starts when the module or its window is not found. Otherwise the
// picture is taken by a timer inside exec(), once the windows have had time to be laid out and
// painted.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 10));
    const QStringList args = QApplication::arguments();
    const QString out = args.value(1, QStringLiteral("ordium.png"));
    const QString mode = args.value(2, QStringLiteral("window"));
    // Fewer than six values after the mode are dropped as a whole and replaced by the built-in
    // example, so a partial route is never mixed with it; values past the sixth are ignored.
    QStringList values = args.mid(3);
    if (values.size() < 6)
        values = QStringList{QStringLiteral("Екатеринбург"), QStringLiteral("Арти"),
                             QStringLiteral("12"),           QStringLiteral("15"),
                             QStringLiteral("200"),          QStringLiteral("Средняя")};

    // A home of its own, so that nothing of the user's is touched.
    QTemporaryDir home;
    // Must come before the main window is built. The folder object is also declared before the
    // window, so it is removed only after the window is destroyed.
    tronvel::testing::set_home_folder(home.path());
    MainWindow main(QStringLiteral(TRONVEL_BINARY_DIR "/modules"));

    QObject* module = nullptr;
    for (QObject* m : main.module_manager->available_modules)
        if (m->property("display_name").toString() == QStringLiteral("📊 Ордиум")) module = m;
    if (!module) return 1;
    // Called by name through Qt's meta-object system; the window property is read straight
    // afterwards, so run has to have set it by the time it returns.
    QMetaObject::invokeMethod(module, "run");
    auto* window = module->property("window").value<QWidget*>();
    if (!window) return 1;

    window->findChild<QComboBox*>(QStringLiteral("start"))->setEditText(values[0]);
    window->findChild<QComboBox*>(QStringLiteral("end"))->setEditText(values[1]);
    window->findChild<QLineEdit*>(QStringLiteral("orders"))->setText(values[2]);
    window->findChild<QLineEdit*>(QStringLiteral("weight"))->setText(values[3]);
    window->findChild<QLineEdit*>(QStringLiteral("distance"))->setText(values[4]);
    auto* competition = window->findChild<QComboBox*>(QStringLiteral("competition"));
    // findText gives -1 for a text that is not in the list, which leaves the box with nothing
    // selected.
    competition->setCurrentIndex(competition->findText(values[5]));
    // In "empty" mode the inputs are still filled; only the calculation is left out.
    if (mode != QLatin1String("empty"))
        window->findChild<QPushButton*>(QStringLiteral("calculate_button"))->click();
    window->raise();
    window->activateWindow();

    if (mode == QLatin1String("help")) {
        QTimer::singleShot(300, [&] {
            // Armed before the click below, because a modal dialog that runs its own loop would
            // keep click() from returning until it is closed. The picture comes about 300 + 1200 =
            // 1500 ms after the start, as in the other modes.
            QTimer::singleShot(1200, [&] {
                if (QWidget* help = QApplication::activeModalWidget()) {
                    help->grab().save(out);
                    help->close();
                }
                app.quit();
            });
            window->findChild<QPushButton*>(QStringLiteral("help_button"))->click();
        });
    } else {
        QTimer::singleShot(1500, [&] {
            window->grab().save(out);
            app.quit();
        });
    }
    return app.exec();
}
