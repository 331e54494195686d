// A stand-in for the shell, to test a module without it: a host handle with
// the members a module probes, an in-memory history store that keeps the
// shell store's rules, and a loader that loads a module file as the shell
// does. Link Tronvel::fake_host (CMake) and create a QApplication first.
//
//   tronvel::testing::FakeHost host;
//   QString why;
//   QObject* module = tronvel::testing::load_module(path, &host, &why);
//   QMetaObject::invokeMethod(module, "run");
//   ... click the module's buttons ...
//   QCOMPARE(host.store.get_all_history().size(), size_t(1));
#pragma once

#include <tronvel/module_sdk.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QWidget;

namespace tronvel::testing {

// The history and the favourites in memory, by the shell store's rules: a
// record whose `params` equal the newest entry's is dropped; `id` and `date`
// are stamped from `clock`; the history keeps the newest 50; a favourite
// whose `id` is there already is refused. With `fail_saves` every save
// "fails" as a full disk would: the lists change, the save errors say why.
class FakeStore : public QObject, public HistoryStore {
    Q_OBJECT
    Q_INTERFACES(tronvel::HistoryStore)
    Q_PROPERTY(QString history_save_error MEMBER history_save_error)
    Q_PROPERTY(QString favorites_save_error MEMBER favorites_save_error)

public:
    void add_to_history(const Record& calculation) override;
    bool add_to_favorites(const Record& calculation) override;
    const RecordList& get_all_history() const override { return history; }
    const RecordList& get_favorites() const override { return favorites; }
    Q_INVOKABLE void save_history();
    Q_INVOKABLE void save_favorites();

    RecordList history;
    RecordList favorites;
    bool fail_saves = false;
    QString history_save_error;
    QString favorites_save_error;
    // Each call a second later than the last, from 14.03.2026 15:30:05.
    std::function<QDateTime()> clock;

private:
    QDateTime next_time();
    int ticks_ = 0;
};

// The host handle: the shell's members for modules as properties
// (history_manager, favorites_widget, calc_menu, toolbar, status_bar,
// modules_label, script_dir, version; module_manager stays null), and
// customer_message.
class FakeHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* history_manager READ history_manager_object)
    Q_PROPERTY(QObject* favorites_widget READ favorites_widget_object)
    Q_PROPERTY(QObject* module_manager READ module_manager_object)
    Q_PROPERTY(QObject* calc_menu READ calc_menu_object)
    Q_PROPERTY(QObject* toolbar READ toolbar_object)
    Q_PROPERTY(QObject* status_bar READ status_bar_object)
    Q_PROPERTY(QObject* modules_label READ modules_label_object)
    Q_PROPERTY(QString script_dir MEMBER script_dir)
    Q_PROPERTY(QString version MEMBER version)

public:
    FakeHost();
    ~FakeHost() override;

    FakeStore store;
    // How often a module asked the favourites panel to redraw itself.
    int favorites_refreshes = 0;
    // The user root folder a module may write under; empty by default.
    QString script_dir;
    QString version = QStringLiteral("0.3.0");
    // What customer_message answers; by default the record's module,
    // description and result on three lines (not the shell's wording).
    std::function<QString(const Record&)> message_builder;

    Q_INVOKABLE QString customer_message(const tronvel::Record& record) const;

    QMenu* calc_menu() const { return calc_menu_; }
    QStatusBar* status_bar() const { return status_bar_; }

private:
    QObject* history_manager_object() { return &store; }
    QObject* favorites_widget_object() { return panel_; }
    QObject* module_manager_object() { return nullptr; }
    QObject* calc_menu_object() const;
    QObject* toolbar_object() const;
    QObject* status_bar_object() const;
    QObject* modules_label_object() const;

    QObject* panel_;
    QWidget* window_;  // owns the menu, the toolbar and the status bar
    QMenu* calc_menu_;
    QToolBar* toolbar_;
    QStatusBar* status_bar_;
    QLabel* modules_label_;
};

// Loads the module file `path` as the shell does (its metadata checked
// first, the module class picked from the plug-in's list and constructed
// with `host`) and returns the new instance, which the caller owns; null with
// the reason in `why` when it cannot be loaded.
QObject* load_module(const QString& path, QObject* host, QString* why = nullptr);

}  // namespace tronvel::testing
