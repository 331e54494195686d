#include "base/user_folders.h"

#include <QCoreApplication>
#include <QDir>

#include "base/logging.h"

namespace tronvel {

namespace {

// A function-local static: set_home_folder may run before main.
QString& home_override() {
    static QString home;
    return home;
}

}  // namespace

namespace testing {
void set_home_folder(const QString& home) {
    home_override() = home;
}
}  // namespace testing

QString user_root_folder() {
    const QString home = home_override().isEmpty() ? QDir::homePath() : home_override();
    return QDir::toNativeSeparators(QDir(home).filePath(QStringLiteral("Documents/Тронвел")));
}

QString default_modules_folder() {
    return QDir::toNativeSeparators(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("modules")));
}

}  // namespace tronvel

QString ensure_directories() {
    const QString root = tronvel::user_root_folder();
    for (const char* name : {"logs", "exports", "data", "temp"}) {
        const QString path =
            QDir::toNativeSeparators(QDir(root).filePath(QString::fromLatin1(name)));
        if (QDir().mkpath(path))
            tronvel::logging::info(tronvel::logging::MAIN,
                                   QStringLiteral("Папка пользователя создана: ") + path);
        else
            tronvel::logging::error(tronvel::logging::MAIN,
                                    QStringLiteral("Не удалось создать папку: ") + path);
    }
    tronvel::logging::info(tronvel::logging::MAIN,
                           QStringLiteral("Поиск модулей будет в: ") +
                               tronvel::default_modules_folder() +
                               QStringLiteral(" (папка должна существовать)"));
    return root;
}
