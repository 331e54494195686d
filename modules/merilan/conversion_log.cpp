/*
 * Keeps a short list of conversions in memory and mirrors it to a JSON array on disk. The
 * constructor loads the file once; after that add() and clear() rewrite it whole from entries_.
 * file_ decides whether the disk is used: it is empty for an empty path, and load() drops it when
 * the file must not be overwritten, after which the log lives in memory only. problem_ holds the
 * last file trouble until a save succeeds.
 */
#include "conversion_log.h"

#include <tronvel/json_map.h>
#include <tronvel/kit/number_text.h>
#include <tronvel/module_sdk.h>
#include <tronvel/safe_file.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace {

// Ten entries fit in a few kilobytes; anything much larger is not ours.
constexpr qint64 kMaxFileSize = 1 << 20;
constexpr int kMaxDepth = 16;

using tronvel::Json;

// A field that yields no text becomes an empty string, so one missing key does not cost the whole
// entry.
QString text_of(const Json& entry, const char* key) {
    return tronvel::json_map::text(entry, key).value_or(QString());
}

double number_of(const Json& entry, const char* key) {
    return tronvel::json_map::number(entry, key).value_or(0.0);
}

}  // namespace

QString conversion_text(const QString& direction, double volume, double mass) {
    using tronvel::kit::format_money;
    // The match is on the wording of merilan::direction_text(), so changing it there would flip
    // the lines built here. Other text, even empty, reads as mass to volume.
    if (direction.contains(QStringLiteral("кубы → тонны")))
        return QStringLiteral("%1 м³ → %2 т").arg(format_money(volume), format_money(mass));
    return QStringLiteral("%1 т → %2 м³").arg(format_money(mass), format_money(volume));
}

ConversionLog::ConversionLog(QString path) {
    if (!path.isEmpty()) file_.emplace(path);
    load();
}

void ConversionLog::add(const LoggedConversion& entry) {
    entries_.insert(entries_.begin(), entry);
    // With ten entries held, the eleventh goes in at the front and the resize cuts the last one,
    // the oldest.
    if (entries_.size() > static_cast<size_t>(kLimit)) entries_.resize(kLimit);
    save();
}

void ConversionLog::clear() {
    entries_.clear();
    save();
}

void ConversionLog::load() {
    if (!file_) return;
    QByteArray bytes;
    QString why;
    bool broken = false;
    switch (file_->read(kMaxFileSize, &bytes, &why)) {
        // file_ stays set, so the first save creates the file.
        case tronvel::SafeFile::Read::Missing:
            return;
        case tronvel::SafeFile::Read::Failed:
            if (!QFileInfo(file_->path()).isFile()) {
                problem_ = QStringLiteral("Файл истории не является обычным файлом: ") +
                           QDir::toNativeSeparators(file_->path());
                file_.reset();  // never write over a pipe, a device or a folder
                return;
            }
            if (QFileInfo(file_->path()).size() <= kMaxFileSize) {
                problem_ = QStringLiteral("Не удалось прочитать историю: ") + why;
                file_.reset();  // unreadable is not broken: leave it as it is
                return;
            }
            broken = true;
            break;
        case tronvel::SafeFile::Read::Ok:
            // Ten entries are two levels deep; a deeply nested file would
            // only make the parser and the copies recurse.
            if (!tronvel::json_nesting_within(bytes, kMaxDepth)) {
                broken = true;
                break;
            }
            // The final false turns parse exceptions off: bad JSON comes back as a discarded
            // value, which is not an array and so counts as broken below.
            const Json doc =
                Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
            if (!doc.is_array()) {
                broken = true;
                break;
            }
            for (const Json& item : doc) {
                if (!item.is_object()) continue;
                LoggedConversion e;
                e.material = text_of(item, "material");
                e.direction = text_of(item, "direction");
                e.volume = number_of(item, "volume");
                e.mass = number_of(item, "mass");
                e.density = number_of(item, "density");
                e.date = text_of(item, "date");
                entries_.push_back(e);
                // The file is written newest first, so stopping at ten keeps the newest.
                if (entries_.size() == static_cast<size_t>(kLimit)) break;
            }
            break;
    }
    if (broken) {
        QString aside;
        // Once the damaged file is moved away, file_ stays and the next save starts a new one
        // under the old path.
        if (file_->set_aside(QDateTime::currentDateTime(), &aside, &why)) {
            problem_ = QStringLiteral("Файл истории повреждён и отложен: ") +
                       QDir::toNativeSeparators(aside);
        } else {
            problem_ = QStringLiteral("Файл истории повреждён: ") + why;
            file_.reset();
        }
    }
}

void ConversionLog::save() {
    if (!file_) return;
    Json doc = Json::array();
    for (const LoggedConversion& e : entries_) {
        doc.push_back({{"material", e.material.toStdString()},
                       {"direction", e.direction.toStdString()},
                       {"volume", e.volume},
                       {"mass", e.mass},
                       {"density", e.density},
                       {"date", e.date.toStdString()}});
    }
    QDir().mkpath(QFileInfo(file_->path()).absolutePath());
    QString why;
    if (!file_->write(QByteArray::fromStdString(doc.dump(2)), &why)) {
        // entries_ and file_ are kept, so the next add() or clear() tries again with the full
        // list.
        problem_ = QStringLiteral("Не удалось сохранить историю: ") + why;
        return;
    }
    problem_.clear();
}
