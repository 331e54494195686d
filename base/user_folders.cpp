/*
 * Works out where the program keeps its user data and looks for modules, and creates the data
 * folders. Paths under the home folder go through home_folder, so one override moves them
 * together. The path functions only compute native-style paths; ensure_directories is the one that
 * touches the disk.
 */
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

QString home_folder() {
    return home_override().isEmpty() ? QDir::homePath() : home_override();
}

}  // namespace

namespace testing {
// An empty string removes the override and brings back the real home folder.
void set_home_folder(const QString& home) {
    home_override() = home;
}
}  // namespace testing

QString user_root_folder() {
    const QString home = home_folder();
    return QDir::toNativeSeparators(QDir(home).filePath(QStringLiteral("Documents/Тронвел")));
}

// Needs the application object, from which Qt takes the executable's folder.
QString default_modules_folder() {
    return QDir::toNativeSeparators(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("modules")));
}

QString user_modules_folder() {
    QString data;
#if defined(Q_OS_WIN)
    // With an overridden home APPDATA is ignored, as it would lead back to the real user's folder.
    data = home_override().isEmpty() ? qEnvironmentVariable("APPDATA") : QString();
    if (data.isEmpty()) data = QDir(home_folder()).filePath(QStringLiteral("AppData/Roaming"));
#else
    data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value such as `share` is dropped like an empty one, which gives `.local/share`
    // under the home folder.
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir(home_folder()).filePath(QStringLiteral(".local/share"));
#endif
    return QDir::toNativeSeparators(QDir(data).filePath(QStringLiteral("Тронвел/modules")));
}

QStringList environment_module_folders() {
    QStringList out;
    const QString value = qEnvironmentVariable("TRONVEL_MODULE_PATH");
    // Empty entries are skipped: with `:` as separator, `/a::/b` gives two folders. Relative
    // entries are resolved against the current directory.
    for (const QString& folder : value.split(QDir::listSeparator(), Qt::SkipEmptyParts))
        out << QDir::toNativeSeparators(QDir(folder).absolutePath());
    return out;
}

}  // namespace tronvel

QString ensure_directories() {
    const QString root = tronvel::user_root_folder();
    for (const char* name : {"logs", "exports", "data", "temp"}) {
        const QString path =
            QDir::toNativeSeparators(QDir(root).filePath(QString::fromLatin1(name)));
        // mkpath also succeeds when the folder already exists, so the "created" line appears on
        // every run. A failure does not stop the loop, and the root is returned either way.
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
