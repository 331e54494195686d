#include "score_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QSaveFile>
#include <QtGlobal>
#include <climits>
#include <cmath>

namespace kartuna {

namespace {

const char* const kKeys[] = {"wins", "losses", "draws"};

bool read_count(const QJsonObject& object, const char* key, int& out) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble()) return false;
    const double number = value.toDouble();
    if (!(number >= 0) || number > INT_MAX || std::floor(number) != number) return false;
    out = static_cast<int>(number);
    return true;
}

}  // namespace

QString ScoreFile::path_in(const QString& user_root) {
    if (user_root.isEmpty()) return {};
    return QDir(user_root).filePath(QStringLiteral("data/kartuna_score.json"));
}

ScoreFile::ScoreFile(const QString& path) : path_(path) {
    if (path_.isEmpty()) return;
    const QFileInfo info(path_);
    if (!info.isSymLink()) return;
    const QString target = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    if (!target.isEmpty()) path_ = target;
}

Score ScoreFile::load() {
    broken_pending_ = false;
    if (path_.isEmpty()) return {};
    const QFileInfo info(path_);
    if (!info.exists()) return {};

    auto broken = [&](const QString& why) {
        qWarning("Картуна: файл счёта %s не прочитан (%s)", qUtf8Printable(path_),
                 qUtf8Printable(why));
        broken_pending_ = true;
        set_aside();
        return Score();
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
    if (path_.isEmpty()) return false;
    if (broken_pending_ || QFileInfo(path_).isDir()) {
        if (!set_aside()) return false;
    }
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) {
        qWarning("Картуна: не удалось создать папку %s", qUtf8Printable(info.absolutePath()));
        return false;
    }

    QJsonObject object;
    int fields[] = {score.wins, score.losses, score.draws};
    for (int i = 0; i < 3; ++i) object.insert(QLatin1String(kKeys[i]), fields[i]);
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);

    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning("Картуна: счёт не сохранён в %s: %s", qUtf8Printable(path_),
                 qUtf8Printable(file.errorString()));
        file.cancelWriting();
        return false;
    }
    return true;
}

bool ScoreFile::set_aside() {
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
        qWarning("Картуна: не удалось отложить испорченный файл счёта %s", qUtf8Printable(path_));
        return false;
    }
    qWarning("Картуна: испорченный файл счёта отложен как %s", qUtf8Printable(target));
    set_aside_path_ = target;
    broken_pending_ = false;
    return true;
}

}  // namespace kartuna
