/*
 * Turns three counts into a small JSON object and back, through an optional file handle: without
 * one, loading gives a default Score and saving returns false. A load that finds unusable content
 * raises broken_pending_ and at once tries to move the file away; a successful move or the next
 * load clears the flag. Saving checks that flag and retries the move before writing, so load has
 * to run first for bad content to be noticed.
 */
#include "score_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QtGlobal>
#include <climits>
#include <cmath>

namespace kartuna {

namespace {

// The order must match the field arrays in load() and save(), which pair with these keys by index.
const char* const kKeys[] = {"wins", "losses", "draws"};

bool read_count(const QJsonObject& object, const char* key, int& out) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble()) return false;
    const double number = value.toDouble();
    // The negated comparison also refuses NaN. The range has to be checked before the cast, since
    // converting a double that does not fit an int is undefined.
    if (!(number >= 0) || number > INT_MAX || std::floor(number) != number) return false;
    out = static_cast<int>(number);
    return true;
}

}  // namespace

QString ScoreFile::path_in(const QString& user_root) {
    if (user_root.isEmpty()) return {};
    return QDir(user_root).filePath(QStringLiteral("data/kartuna_score.json"));
}

ScoreFile::ScoreFile(const QString& path) {
    if (!path.isEmpty()) file_.emplace(path);
}

QString ScoreFile::path() const {
    return file_ ? file_->path() : QString();
}

Score ScoreFile::load() {
    broken_pending_ = false;
    if (!file_) return {};

    auto broken = [&](const QString& why) {
        qWarning("Картуна: файл счёта %s не прочитан (%s)", qUtf8Printable(file_->path()),
                 qUtf8Printable(why));
        // Raised before the attempt because set_aside() lowers it on success; after a failure it
        // stays up for save() to see.
        broken_pending_ = true;
        set_aside();
        // A fresh Score, so counts read before the bad key are dropped: good wins with bad losses
        // still give no wins.
        return Score();
    };

    // Only a regular file is read (a pipe would block, a device never end),
    // and only up to the limit.
    QByteArray bytes;
    QString why;
    switch (file_->read(kMaxBytes, &bytes, &why)) {
        case tronvel::SafeFile::Read::Missing:
            return {};
        case tronvel::SafeFile::Read::Failed:
            return broken(why);
        case tronvel::SafeFile::Read::Ok:
            break;
    }

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) return broken(error.errorString());
    if (!document.isObject()) return broken(QStringLiteral("нет объекта счёта"));
    const QJsonObject object = document.object();
    Score score;
    int* fields[] = {&score.wins, &score.losses, &score.draws};
    for (int i = 0; i < 3; ++i)
        if (!read_count(object, kKeys[i], *fields[i]))
            return broken(QStringLiteral("нет числа %1").arg(QLatin1String(kKeys[i])));
    return score;
}

bool ScoreFile::save(const Score& score) {
    if (!file_) return false;
    // A broken file goes aside before anything replaces it; a folder at the
    // name itself is debris. What the helper refuses to rename (a pipe, a
    // folder reached through a link) blocks the save, and is left alone.
    if (broken_pending_ || file_->folder_in_place()) {
        if (!set_aside()) return false;
    }
    const QString folder = QFileInfo(file_->path()).absolutePath();
    if (!QDir().mkpath(folder)) {
        qWarning("Картуна: не удалось создать папку %s", qUtf8Printable(folder));
        return false;
    }

    QJsonObject object;
    int fields[] = {score.wins, score.losses, score.draws};
    for (int i = 0; i < 3; ++i) object.insert(QLatin1String(kKeys[i]), fields[i]);
    QString why;
    if (!file_->write(QJsonDocument(object).toJson(QJsonDocument::Indented), &why)) {
        qWarning("Картуна: счёт не сохранён: %s", qUtf8Printable(why));
        return false;
    }
    return true;
}

bool ScoreFile::set_aside() {
    QString where;
    QString why;
    if (!file_->set_aside(QDateTime::currentDateTime(), &where, &why)) {
        qWarning("Картуна: не удалось отложить испорченный файл счёта: %s", qUtf8Printable(why));
        return false;
    }
    // The move can succeed without reporting a name; the previously remembered path then stays.
    if (!where.isEmpty()) {
        qWarning("Картуна: испорченный файл счёта отложен как %s", qUtf8Printable(where));
        set_aside_path_ = where;
    }
    broken_pending_ = false;
    return true;
}

}  // namespace kartuna
