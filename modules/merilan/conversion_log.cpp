#include "conversion_log.h"

#include <tronvel/json_map.h>
#include <tronvel/kit/number_text.h>
#include <tronvel/module_sdk.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <cmath>

namespace {

// Ten entries fit in a few kilobytes; anything much larger is not ours.
constexpr qint64 kMaxFileSize = 1 << 20;

using tronvel::Json;

QString text_of(const Json& entry, const char* key) {
    return tronvel::json_map::text(entry, key).value_or(QString());
}

double number_of(const Json& entry, const char* key) {
    return tronvel::json_map::number(entry, key).value_or(0.0);
}

}  // namespace

QString conversion_text(const QString& direction, double volume, double mass) {
    using tronvel::kit::format_money;
    if (direction.contains(QStringLiteral("кубы → тонны")))
        return QStringLiteral("%1 м³ → %2 т").arg(format_money(volume), format_money(mass));
    return QStringLiteral("%1 т → %2 м³").arg(format_money(mass), format_money(volume));
}

ConversionLog::ConversionLog(QString path) : path_(std::move(path)) {
    load();
}

void ConversionLog::add(const LoggedConversion& entry) {
    entries_.insert(entries_.begin(), entry);
    if (entries_.size() > static_cast<size_t>(kLimit)) entries_.resize(kLimit);
    save();
}

void ConversionLog::clear() {
    entries_.clear();
    save();
}

void ConversionLog::load() {
    if (path_.isEmpty()) return;
    // Resolve links once, so that the set-aside and later saves act on the
    // same real file.
    const QFileInfo info(path_);
    if (info.isSymLink()) path_ = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    if (!QFileInfo::exists(path_)) return;
    const QFileInfo real(path_);
    bool broken = false;
    if (!real.isFile()) {
        problem_ = QStringLiteral("Файл истории не является обычным файлом: ") + path_;
        path_.clear();  // never write over a pipe or a device
        return;
    }
    if (real.size() > kMaxFileSize) {
        broken = true;
    } else {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) {
            problem_ = QStringLiteral("Не удалось прочитать историю: ") + file.errorString();
            path_.clear();  // unreadable is not broken: leave it as it is
            return;
        }
        const Json doc = Json::parse(file.readAll().toStdString(), nullptr, false);
        if (!doc.is_array()) broken = true;
        for (const Json& item : doc.is_array() ? doc : Json::array()) {
            if (!item.is_object()) continue;
            LoggedConversion e;
            e.material = text_of(item, "material");
            e.direction = text_of(item, "direction");
            e.volume = number_of(item, "volume");
            e.mass = number_of(item, "mass");
            e.density = number_of(item, "density");
            e.date = text_of(item, "date");
            entries_.push_back(e);
            if (entries_.size() == static_cast<size_t>(kLimit)) break;
        }
    }
    if (broken) {
        const QString aside =
            path_ + QStringLiteral(".broken-") +
            QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMdd-hhmmss"));
        if (QFile::rename(path_, aside)) {
            problem_ = QStringLiteral("Файл истории повреждён и отложен: ") + aside;
        } else {
            problem_ = QStringLiteral("Файл истории повреждён: ") + path_;
            path_.clear();
        }
    }
}

void ConversionLog::save() {
    if (path_.isEmpty()) return;
    Json doc = Json::array();
    for (const LoggedConversion& e : entries_) {
        doc.push_back({{"material", e.material.toStdString()},
                       {"direction", e.direction.toStdString()},
                       {"volume", e.volume},
                       {"mass", e.mass},
                       {"density", e.density},
                       {"date", e.date.toStdString()}});
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    const QByteArray bytes = QByteArray::fromStdString(doc.dump(2));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        problem_ = QStringLiteral("Не удалось сохранить историю: ") + file.errorString();
        return;
    }
    problem_.clear();
}
