#include "ui/fleet_memory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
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

FleetMemory::FleetMemory(const QString& path) : path_(path) {
    if (path_.isEmpty()) return;
    const QFileInfo info(path_);
    if (!info.isSymLink()) return;
    const QString target = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    if (!target.isEmpty()) path_ = target;
}

flotisa::Habits FleetMemory::load() {
    broken_pending_ = false;
    if (path_.isEmpty()) return {};
    const QFileInfo info(path_);
    if (!info.exists()) return {};

    auto broken = [&](const QString& why) {
        qWarning("Флотиса: файл партий %s не прочитан (%s)", qUtf8Printable(path_),
                 qUtf8Printable(why));
        broken_pending_ = true;
        set_aside();
        return flotisa::Habits();
    };
    // Checked before opening: a pipe or a device at the path would block or
    // never end.
    if (!info.isFile()) return broken(QStringLiteral("не обычный файл"));
    if (info.size() > kMaxBytes) return broken(QStringLiteral("слишком большой"));
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return broken(file.errorString());
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) return broken(QStringLiteral("слишком большой"));
    if (file.error() != QFileDevice::NoError) return broken(file.errorString());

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
            if (!read_ship(s, ship)) return broken(QStringLiteral("не корабль"));
            fleet.push_back(ship);
        }
        if (!habits.add(fleet)) return broken(QStringLiteral("не флот по правилам"));
    }
    return habits;
}

bool FleetMemory::save(const flotisa::Habits& habits) {
    if (path_.isEmpty()) return false;
    if (broken_pending_ || QFileInfo(path_).isDir()) {
        if (!set_aside()) return false;
    }
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) {
        qWarning("Флотиса: не удалось создать папку %s", qUtf8Printable(info.absolutePath()));
        return false;
    }
    QJsonArray fleets;
    for (const std::vector<flotisa::Ship>& fleet : habits.fleets()) {
        QJsonArray ships;
        for (const flotisa::Ship& s : fleet)
            ships.append(QJsonArray{s.row, s.col, s.length, s.horizontal});
        fleets.append(ships);
    }
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("fleets"), fleets}})
                                 .toJson(QJsonDocument::Compact);

    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit()) {
        qWarning("Флотиса: партии не сохранены в %s: %s", qUtf8Printable(path_),
                 qUtf8Printable(file.errorString()));
        file.cancelWriting();
        return false;
    }
    return true;
}

bool FleetMemory::set_aside() {
    const QFileInfo info(path_);
    if (!info.exists() && !info.isSymLink()) {
        broken_pending_ = false;
        return true;
    }
    const QString base =
        path_ + QStringLiteral(".broken-") +
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QStringLiteral("-%1").arg(n);
    if (!QDir().rename(path_, target)) {
        qWarning("Флотиса: не удалось отложить испорченный файл партий %s", qUtf8Printable(path_));
        return false;
    }
    qWarning("Флотиса: испорченный файл партий отложен как %s", qUtf8Printable(target));
    set_aside_path_ = target;
    broken_pending_ = false;
    return true;
}
