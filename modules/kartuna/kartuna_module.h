// The plug-in's module class: what the shell constructs, lists and runs.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace kartuna {

class KartunaWindow;

class KartunaModule : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString display_name READ display_name CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString menu_category READ menu_category CONSTANT)
    Q_PROPERTY(QWidget* window READ window)

public:
    Q_INVOKABLE explicit KartunaModule(QObject* host);
    ~KartunaModule() override;

    QString display_name() const;
    QString description() const;
    QString menu_category() const;
    QWidget* window() const;

    // Opens the table, dealing a round when none is in play.
    Q_INVOKABLE void run();

private:
    QObject* host_;
    QPointer<KartunaWindow> window_;
};

}  // namespace kartuna
