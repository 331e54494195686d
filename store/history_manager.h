#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "store/record.h"

namespace tronvel {
class SafeFile;
}

// The history store: the newest 50 calculations and the favourites, each
// list mirrored in a JSON file of its own under the user root folder.
class HistoryManager : public QObject, public tronvel::HistoryStore {
    Q_OBJECT
    Q_INTERFACES(tronvel::HistoryStore)
    // Why the last save of each list did not reach its file; empty while the
    // file holds the list. Read by tronvel::save_calculation.
    Q_PROPERTY(QString history_save_error READ history_save_error)
    Q_PROPERTY(QString favorites_save_error READ favorites_save_error)

public:
    using Record = tronvel::Record;
    using RecordList = tronvel::RecordList;
    using Clock = std::function<QDateTime()>;

    static constexpr int HISTORY_LIMIT = 50;

    // Resolves the paths under the home folder, creates the data folder,
    // loads both files and logs three lines. `clock` gives the local time
    // for the stamps (tests inject one).
    explicit HistoryManager(QObject* parent = nullptr, Clock clock = {});

    RecordList load_history();
    RecordList load_favorites();
    // Invokable: tronvel::save_calculation retries a save that failed
    // earlier when the user saves the same calculation again.
    Q_INVOKABLE void save_history();
    Q_INVOKABLE void save_favorites();

    void add_to_history(const Record& calculation) override;
    bool add_to_favorites(const Record& calculation) override;
    void remove_from_favorites(const std::string& calc_id);
    void remove_from_history(const std::string& calc_id);
    // What a module may call: from another thread each is refused with an
    // ERROR line (and the lists read as empty).
    const RecordList& get_all_history() const override;
    const RecordList& get_favorites() const override;
    void clear_history();
    void clear_favorites();

    // Writes both lists into an .xlsx workbook; throws std::runtime_error
    // with the reason on any failure.
    void export_to_excel(const QString& filename);

    // Files larger than this are refused: no list of records comes near it,
    // and reading on would only fill the memory.
    static constexpr qint64 MAX_FILE_SIZE = qint64(512) << 20;

    QString history_save_error() const { return history_save_error_; }
    QString favorites_save_error() const { return favorites_save_error_; }

    void set_clock(Clock clock) { clock_ = std::move(clock); }
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

    QString user_folder;
    QString history_file;
    QString favorites_file;
    RecordList history;
    RecordList favorites;

signals:
    // A save that failed, as a line for the status bar: the change is only
    // in memory now, and the user should know.
    void save_failed(const QString& message);

private:
    // The texts that differ between the two lists.
    struct ListFile {
        const char* load_error;
        const char* save_error;
        const char* set_aside;
        const char* status;
    };
    static const ListFile HISTORY_TEXTS;
    static const ListFile FAVORITES_TEXTS;

    RecordList load_file(const QString& path, const ListFile& texts, bool& unreadable);
    void save_file(RecordList& list, const QString& path, const ListFile& texts, bool& unreadable);
    bool set_aside(const tronvel::SafeFile& file, const ListFile& texts);
    // Whether a record handed in can be written: text that is not UTF-8 is
    // mended with a WARNING, what cannot be mended is refused with an ERROR.
    bool accept(tronvel::Json& calculation, const ListFile& texts);
    bool on_own_thread(const char* call) const;
    void make_list_writable(RecordList& list, const ListFile& texts);
    void report_save_failure(const ListFile& texts, const QString& detail, const QString& reason);

    Clock clock_;
    // Files that could not be read, or held something else than a list: set
    // aside before the first save of their list replaces them.
    bool history_unreadable_ = false;
    bool favorites_unreadable_ = false;
    QString history_save_error_;
    QString favorites_save_error_;
    QString last_save_error_;  // of the save in progress
};
