// The score of wins, losses and draws, kept between runs in a small JSON
// file of the game's own.
#pragma once

#include <tronvel/safe_file.h>

#include <QString>
#include <optional>

#include "kartuna_game.h"

namespace kartuna {

class ScoreFile {
public:
    // Larger than any score file could honestly be.
    static constexpr qint64 kMaxBytes = 64 * 1024;

    // The file under the user root folder; empty when there is none, and
    // then the score lives in memory only.
    static QString path_in(const QString& user_root);

    // The path is resolved here once (a link is followed), so that reading,
    // setting aside and saving all act on the same file.
    explicit ScoreFile(const QString& path);

    // A missing file is a zero score. A file that is too large, cannot be
    // read or does not hold a score is renamed with a ".broken-<time>"
    // suffix and the score starts again. What is no regular file (a pipe, a
    // folder reached through a link) is neither read nor renamed nor
    // replaced: the score then lives in memory.
    Score load();
    // Through the safe-file helper (the folder made when missing). A broken
    // file that could not be set aside is never overwritten.
    bool save(const Score& score);

    QString path() const;
    // Where the last broken file went; empty when none was set aside.
    QString set_aside_path() const { return set_aside_path_; }

private:
    bool set_aside();

    std::optional<tronvel::SafeFile> file_;
    QString set_aside_path_;
    bool broken_pending_ = false;
};

}  // namespace kartuna
