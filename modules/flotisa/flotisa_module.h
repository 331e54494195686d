// The plug-in's module class: the shell's entry to the game. The game
// keeps no records, so nothing goes to the history.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class FlotisaWindow;
class QWidget;

class FlotisaModule : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString display_name READ display_name CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString menu_category READ menu_category CONSTANT)
    Q_PROPERTY(QWidget* window READ window)

public:
    Q_INVOKABLE explicit FlotisaModule(QObject* host);
    ~FlotisaModule() override;

    QString display_name() const;
    QString description() const;
    QString menu_category() const;
    QWidget* window() const;

    Q_INVOKABLE void run();

private:
    QPointer<FlotisaWindow> window_;
};
