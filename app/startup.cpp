/*
 * Start-up helpers that main calls one by one: logging and the check for Excel export before the
 * application object exists, translations and font after it. A missing log folder, translation or
 * spreadsheet writer is reported and start-up goes on.
 */
#include "app/startup.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

#include "base/logging.h"
#include "base/settings.h"
#include "base/user_folders.h"

#ifdef TRONVEL_XLSXWRITER_FILE
#include <tronvel/spreadsheet_writer.h>
#endif

namespace tronvel {

void start_logging() {
    const QString logs =
        QDir::toNativeSeparators(QDir(user_root_folder()).filePath(QStringLiteral("logs")));
    // The log is not configured yet, so this failure goes straight to standard error. The run
    // continues, and the records still appear there.
    if (!QDir().mkpath(logs)) {
        const QByteArray why =
            (QStringLiteral("Не удалось создать папку журнала: ") + logs).toUtf8();
        std::fprintf(stderr, "%s\n", why.constData());
    }
    // Configured before the first records are written, so that they reach the file too.
    logging::configure(QDir(logs).filePath(QStringLiteral("tronvel.log")));
    logging::route_qt_messages();
    logging::log_uncaught_exceptions();
    logging::info(logging::MAIN, QStringLiteral("Логи будут сохраняться в: ") + logs);
    logging::info(logging::MODULE_MANAGER, QStringLiteral("ModuleManager инициализирован"));
}

bool load_qt_translations(QApplication& app) {
    // Tried in this order: the folder shipped beside the executable wins over Qt's own, and the
    // search stops at the first file that loads.
    const QStringList folders = {
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
        QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders) {
        // installTranslator takes no ownership; the application as parent keeps the translator
        // alive and deletes it at the end.
        auto* translator = new QTranslator(&app);
        if (translator->load(QStringLiteral("qtbase_ru"), folder)) {
            app.installTranslator(translator);
            return true;
        }
        delete translator;
    }
    logging::warning(logging::MAIN,
                     QStringLiteral("Переводы Qt (qtbase_ru.qm) не найдены в: ") +
                         QDir::toNativeSeparators(folders.join(QStringLiteral(", "))));
    return false;
}

// The writer is not loaded here (that waits for the first export): its
// library file must be where the system loads it from and define every
// function the export uses, the cell styling among them.
void fix_excel_availability() {
#ifdef TRONVEL_XLSXWRITER_FILE
    // The probe runs only when the build has the writer, because && stops at the first false.
    fix_excel_availability(spreadsheet_writer_built_in() && xlsx::probe());
#else
    fix_excel_availability(false);
#endif
}

void fix_excel_availability(bool writer_available) {
    EXCEL_AVAILABLE = writer_available;
    if (!EXCEL_AVAILABLE)
        logging::warning(logging::MAIN,
                         settings::spreadsheet_library() +
                             QStringLiteral(" не установлен. Экспорт в Excel будет недоступен."));
}

}  // namespace tronvel

void set_app_font(QApplication& app) {
    app.setFont(QFont(QStringLiteral("Segoe UI"), 10));
}
