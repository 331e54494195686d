/*
 * Keeps the program running when an event handler throws. Events pass through notify, which hands
 * the exception's text to report; report finds the source, counts the error, logs it and queues a
 * message box. The counts and box flags outlive each call, so earlier errors decide whether a new
 * one is logged or shown. What escapes exec itself goes to the log alone.
 */
#include "app/application.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <exception>

#include "base/logging.h"
#include "module_host/module_contract.h"

using namespace tronvel;

namespace {

// The display name of the module that owns `object` (itself or an ancestor
// with a display_name), or empty.
QString owning_module(const QObject* object) {
    for (; object; object = object->parent()) {
        if (contract::has_property(object, "display_name")) return contract::display_name(object);
    }
    return QString();
}

// Without a visible main window this falls back to the active window, which may be null; the box
// then has no parent.
QWidget* box_parent() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible()) return widget;
    }
    return QApplication::activeWindow();
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        report(receiver, QString::fromUtf8(e.what()));
    } catch (...) {
        report(receiver, QStringLiteral("неизвестная ошибка"));
    }
    return false;
}

int Application::exec() {
    QString why;
    try {
        return QApplication::exec();
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    } catch (...) {
        why = QStringLiteral("неизвестная ошибка");
    }
    logging::error(logging::MAIN,
                   QStringLiteral("Ошибка в обработчике завершения программы: ") + why);
    return 1;
}

void Application::report(QObject* receiver, const QString& why) {
    const QString receiver_class =
        receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("?");
    const QString module = owning_module(receiver);
    Source& source = sources_[module.isEmpty() ? receiver_class : module];
    ++source.errors;

    // Errors 1 to 9 are logged plainly, the 10th carries the closing note, and from the 11th on
    // only the count grows.
    if (source.errors <= MAX_LOGGED_PER_SOURCE) {
        QString line =
            module.isEmpty()
                ? QStringLiteral("Ошибка в обработчике события (%1): %2").arg(receiver_class, why)
                : QStringLiteral("Ошибка модуля %1 в обработчике события (%2): %3")
                      .arg(module, receiver_class, why);
        // A timer that throws at every tick would otherwise fill the disk.
        if (source.errors == MAX_LOGGED_PER_SOURCE)
            line += QStringLiteral(" (дальнейшие ошибки этого источника не записываются)");
        logging::error(logging::MAIN, line);
    }

    // An error met while another source's box is up returns before `boxed` is set, so its source
    // can still get a box later.
    if (source.boxed || box_up_) return;
    source.boxed = true;
    box_up_ = true;
    const QString text =
        module.isEmpty()
            ? QStringLiteral("Произошла ошибка:\n%1\n\nПрограмма продолжает работу.").arg(why)
            : QStringLiteral("Модуль %1 завершился с ошибкой:\n%2\n\nПрограмма продолжает работу.")
                  .arg(module, why);
    // Shown from the event loop, not from inside the failed handler (which
    // may be a paint event or a half-done state change).
    QTimer::singleShot(0, this, [this, text] {
        QMessageBox::critical(box_parent(), QStringLiteral("Ошибка"), text);
        // critical() runs its own event loop, so handlers may fail again while the box is open;
        // the flag therefore drops only after it closes.
        box_up_ = false;
    });
}
