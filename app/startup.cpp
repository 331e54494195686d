#include "app/startup.h"

#include "app/logging.h"
#include "app/settings.h"
#include "app/user_folders.h"

#include <QApplication>
#include <QDir>
#include <QFont>

#include <cstdio>

namespace tronvel {

void start_logging() {
    const QString logs = QDir::toNativeSeparators(QDir(user_root_folder()).filePath(QStringLiteral("logs")));
    if (!QDir().mkpath(logs)) {
        const QByteArray why =
            (QStringLiteral("Не удалось создать папку журнала: ") + logs).toUtf8();
        std::fprintf(stderr, "%s\n", why.constData());
    }
    logging::configure(QDir(logs).filePath(QStringLiteral("tronvel.log")));
    logging::info(logging::MAIN, QStringLiteral("Логи будут сохраняться в: ") + logs);
    logging::info(logging::MODULE_MANAGER, QStringLiteral("ModuleManager инициализирован"));
}

void fix_excel_availability() {
    EXCEL_AVAILABLE = spreadsheet_writer_built_in();
    if (!EXCEL_AVAILABLE)
        logging::warning(logging::MAIN, settings::spreadsheet_library() +
                                            QStringLiteral(" не установлен. Экспорт в Excel будет недоступен."));
}

}  // namespace tronvel

void set_app_font(QApplication& app) { app.setFont(QFont(QStringLiteral("Segoe UI"), 10)); }
