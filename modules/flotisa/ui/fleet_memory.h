// The file that keeps where the player's ships stood in finished games,
// beside the other games' files under the user root folder. Nothing else
// about the player goes into it.
#pragma once

#include <tronvel/safe_file.h>

#include <QString>
#include <optional>

#include "engine/habits.h"

class FleetMemory {
public:
    // Larger than a file of Habits::kKept fleets could honestly be.
    static constexpr qint64 kMaxBytes = 256 * 1024;

    // The file under the user root folder; empty when there is none, and
    // then the games are remembered for this run only.
    static QString path_in(const QString& user_root);

    // The path is resolved here once (a link is followed), so that reading,
    // setting aside and saving all act on the same file.
    explicit FleetMemory(const QString& path);

    // A missing file is no games. A file that is too large, cannot be read
    // or holds anything but legal fleets is renamed with a ".broken-<time>"
    // suffix, and the games start again. What is no regular file (a pipe, a
    // folder reached through a link) is neither read nor renamed nor
    // replaced: the games are then remembered for this run only.
    flotisa::Habits load();
    // Through the safe-file helper (the folder made when missing). A broken
    // file that could not be set aside is never overwritten.
    bool save(const flotisa::Habits& habits);

    QString path() const;
    QString set_aside_path() const { return set_aside_path_; }

private:
    bool set_aside();

    std::optional<tronvel::SafeFile> file_;
    QString set_aside_path_;
    bool broken_pending_ = false;
};
