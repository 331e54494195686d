/*
 * Keeps the player's past fleets in a small JSON file: an object whose "fleets" is a list of
 * fleets, each a list of four-element ships. load accepts the file as a whole or not at all, and
 * sends a bad one to set_aside. save writes the full set anew each time. The two share
 * broken_pending_, which stays true while a bad file still stands at the path, so that save tries
 * to move it before writing.
 */
#include "ui/fleet_memory.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <vector>

namespace {

// A ship as [row, column, length, across], or nothing when it is not one.
bool read_ship(const QJsonValue& value, flotisa::Ship& ship) {
    const QJsonArray a = value.toArray();
    if (!value.isArray() || a.size() != 4 || !a[3].isBool()) return false;
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        if (!a[i].isDouble()) return false;
        const double d = a[i].toDouble();
        // The range is checked before the cast, since casting a double that doesn't fit an int is
        // undefined; written with a negation, it turns away NaN too. The cast then catches
        // fractions: 2.5 becomes 2 and differs. A length of 0 still passes here, as whether the
        // ships make a fleet is left to Habits::add.
        if (!(d >= 0 && d < flotisa::kSize) || static_cast<int>(d) != d) return false;
        numbers[i] = static_cast<int>(d);
    }
    ship = flotisa::Ship{numbers[0], numbers[1], numbers[2], a[3].toBool()};
    return true;
}

}  // namespace

QString FleetMemory::path_in(const QString& user_root) {
    if (user_root.isEmpty()) return {};
    return QDir(user_root).filePath(QStringLiteral("data/flotisa_fleets.json"));
}

// With an empty path file_ stays unset: load then gives no fleets and save returns false without a
// warning.
FleetMemory::FleetMemory(const QString& path) {
    if (!path.isEmpty()) file_.emplace(path);
}

QString FleetMemory::path() const {
    return file_ ? file_->path() : QString();
}

flotisa::Habits FleetMemory::load() {
    broken_pending_ = false;
    if (!file_) return {};

    auto broken = [&](const QString& why) {
        qWarning("Флотиса: файл партий %s не прочитан (%s)", qUtf8Printable(file_->path()),
                 qUtf8Printable(why));
        // Set before the attempt, because set_aside clears it only when it succeeds.
        broken_pending_ = true;
        set_aside();
        return flotisa::Habits();
    };
    // Only a regular file is read (a pipe would block, a device never end),
    // and only up to the limit.
    QByteArray bytes;
    QString why;
    const tronvel::SafeFile::Read read = file_->read(kMaxBytes, &bytes, &why);
    if (read == tronvel::SafeFile::Read::Missing) return {};
    if (read == tronvel::SafeFile::Read::Failed) return broken(why);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) return broken(error.errorString());
    const QJsonValue fleets = document.object().value(QLatin1String("fleets"));
    if (!document.isObject() || !fleets.isArray()) return broken(QStringLiteral("нет партий"));
    flotisa::Habits habits;
    for (const QJsonValue& f : fleets.toArray()) {
        std::vector<flotisa::Ship> fleet;
        for (const QJsonValue& s : f.toArray()) {
            flotisa::Ship ship;
            // One bad ship gives up the whole file, including the fleets already read from it.
            if (!read_ship(s, ship)) return broken(QStringLiteral("не корабль"));
            fleet.push_back(ship);
        }
        if (!habits.add(fleet)) return broken(QStringLiteral("не флот по правилам"));
    }
    return habits;
}

bool FleetMemory::save(const flotisa::Habits& habits) {
    if (!file_) return false;
    // A broken file goes aside before anything replaces it; a folder at the
    // name itself is debris. What the helper refuses to rename (a pipe, a
    // folder reached through a link) blocks the save, and is left alone.
    if (broken_pending_ || file_->folder_in_place()) {
        // Either a second try after load failed to move the file, or the first for a folder found
        // at its name.
        if (!set_aside()) return false;
    }
    const QString folder = QFileInfo(file_->path()).absolutePath();
    if (!QDir().mkpath(folder)) {
        qWarning("Флотиса: не удалось создать папку %s", qUtf8Printable(folder));
        return false;
    }
    QJsonArray fleets;
    for (const std::vector<flotisa::Ship>& fleet : habits.fleets()) {
        QJsonArray ships;
        // The order of the four values must match what read_ship takes apart.
        for (const flotisa::Ship& s : fleet)
            ships.append(QJsonArray{s.row, s.col, s.length, s.horizontal});
        fleets.append(ships);
    }
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("fleets"), fleets}})
                                 .toJson(QJsonDocument::Compact);
    QString why;
    if (!file_->write(bytes, &why)) {
        qWarning("Флотиса: партии не сохранены: %s", qUtf8Printable(why));
        return false;
    }
    return true;
}

bool FleetMemory::set_aside() {
    QString where;
    QString why;
    if (!file_->set_aside(QDateTime::currentDateTime(), &where, &why)) {
        qWarning("Флотиса: не удалось отложить испорченный файл партий: %s", qUtf8Printable(why));
        return false;
    }
    if (!where.isEmpty()) {
        qWarning("Флотиса: испорченный файл партий отложен как %s", qUtf8Printable(where));
        set_aside_path_ = where;
    }
    broken_pending_ = false;
    return true;
}
