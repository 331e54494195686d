#pragma once

#include <QApplication>
#include <QHash>
#include <QString>

// The application object. Whatever an event handler throws (a module's slot,
// timer or event override, reached from the event loop) ends here: it is
// logged as ERROR on `main` with the receiver's class, and the "Ошибка" box
// is shown, and the program goes on.
//
// No storm of boxes: errors are counted per source (the module that owns the
// receiver, else the receiver's class). Each source gets one box per run, and
// none while another box is up; its errors are logged up to
// MAX_LOGGED_PER_SOURCE times, then no more.
class Application : public QApplication {
    Q_OBJECT

public:
    static constexpr int MAX_LOGGED_PER_SOURCE = 10;

    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // QApplication::exec, and what a handler of aboutToQuit throws: that
    // signal comes after the loop, where notify does not reach. Such an
    // error is logged and the exit code is 1.
    static int exec();

private:
    void report(QObject* receiver, const QString& why);

    struct Source {
        int errors = 0;
        bool boxed = false;
    };
    QHash<QString, Source> sources_;
    bool box_up_ = false;
};
