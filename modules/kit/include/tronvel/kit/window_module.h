#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace tronvel::kit {

struct ModuleInfo {
    QString display_name;
    QString description;
    QString menu_category = QStringLiteral("calculators");
};

// The plug-in class of any module that opens one window, all but its
// constructor: the members the shell probes (display_name, description,
// menu_category, window, run). A module derives from it, declares Q_OBJECT
// and a Q_INVOKABLE constructor taking the host, and makes its window:
//
//   class MyGame : public tronvel::kit::WindowModule {
//       Q_OBJECT
//   public:
//       Q_INVOKABLE explicit MyGame(QObject* host)
//           : WindowModule(host, {"🧪 Игра", "Описание", "games"}) {}
//   protected:
//       QWidget* create_window() override { return new MyGameWindow; }
//   };
class WindowModule : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString display_name READ display_name CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString menu_category READ menu_category CONSTANT)
    Q_PROPERTY(QWidget* window READ window)

public:
    WindowModule(QObject* host, ModuleInfo info);
    ~WindowModule() override;

    QString display_name() const { return info_.display_name; }
    QString description() const { return info_.description; }
    QString menu_category() const { return info_.menu_category; }
    // The window once run() has made it, else null.
    QWidget* window() const { return window_.data(); }

    // Makes the window on first use and brings it forward. Never throws.
    Q_INVOKABLE void run();

protected:
    // Called by the first run(); the module owns what it returns.
    virtual QWidget* create_window() = 0;
    QObject* host() const { return host_; }

private:
    QPointer<QObject> host_;
    ModuleInfo info_;
    QPointer<QWidget> window_;
};

}  // namespace tronvel::kit
