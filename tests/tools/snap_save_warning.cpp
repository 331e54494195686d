// Opens the main window, makes a favourite's save fail (a file where the
// data folder was) and stays up, for a screenshot of the status bar.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "base/user_folders.h"
#include "shell/main_window.h"
#include "store/history_manager.h"

int main(int argc, char* argv[]) {
    QTemporaryDir home;
    tronvel::testing::set_home_folder(home.path());
    QApplication app(argc, argv);
    QTemporaryDir modules;
    MainWindow w(modules.path());
    w.show();
    QTimer::singleShot(1000, [&] {
        const QString data = QDir(home.path()).filePath(QStringLiteral("Documents/Тронвел/data"));
        QDir(data).removeRecursively();
        QFile blocker(data);
        blocker.open(QIODevice::WriteOnly);
        blocker.close();
        w.history_manager->add_to_favorites(
            tronvel::make_record(tronvel::Json::object({{"id", "1"}})));
    });
    QTimer::singleShot(20000, &app, &QApplication::quit);
    return app.exec();
}
