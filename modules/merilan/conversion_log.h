#pragma once

// The last ten conversions, kept between runs in a file of the module's own.
// Saved through the safe-file helper; a file that cannot be read, or is
// nested deeper than any log, is set aside (".broken-<time>") rather than
// overwritten.

#include <QString>
#include <QStringList>
#include <optional>
#include <tronvel/safe_file.h>
#include <vector>

struct LoggedConversion {
    QString material;
    QString direction;  // "кубы → тонны" or "тонны → кубы"
    double volume = 0.0;
    double mass = 0.0;
    double density = 0.0;
    QString date;  // dd.MM.yyyy hh:mm
};

class ConversionLog {
public:
    static constexpr int kLimit = 10;

    // An empty path keeps the log in memory only.
    explicit ConversionLog(QString path);

    const std::vector<LoggedConversion>& entries() const { return entries_; }
    // Newest first; the oldest beyond the limit drops off. Saves at once.
    void add(const LoggedConversion& entry);
    void clear();

    // What went wrong with the file last, for the window to show; empty when
    // all is well.
    QString problem() const { return problem_; }

private:
    void load();
    void save();

    std::optional<tronvel::SafeFile> file_;
    std::vector<LoggedConversion> entries_;
    QString problem_;
};

// "10.00 м³ → 14.70 т", grouped by thousands.
QString conversion_text(const QString& direction, double volume, double mass);
