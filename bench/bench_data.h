#pragma once

// The user data the start-up benchmarks and the screenshot tool give the
// program: history and favourites files as modules save them.
#include <tronvel/known_names.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace bench_data {

inline QJsonObject record(int i, bool favourite) {
    QJsonObject params{{"distance", 120 + i}, {"tonnage", 20.0 + i % 7}, {"rate_per_ton", 350.5},
                       {"fuel_price", 61.2},  {"consumption", 32.0},     {"trips", 1 + i % 3}};
    QJsonObject r{{"module", i % 2 ? QString::fromUtf8(tronvel::names::merilan)
                                   : QString::fromUtf8(tronvel::names::veltran)},
                  {"description", QStringLiteral("Рейс №%1: Екатеринбург — Челябинск").arg(i)},
                  {"result", QStringLiteral("Итого: %1 ₽").arg(15000 + i * 37)},
                  {"params", params},
                  {"id", QStringLiteral("202603141%1").arg(i, 5, 10, QLatin1Char('0'))},
                  {"date", QStringLiteral("14.03.2026 15:30")}};
    if (favourite) r.insert(QStringLiteral("favorite"), true);
    return r;
}

inline bool write_store(const QString& path, int count, bool favourites) {
    QJsonArray list;
    for (int i = 0; i < count; ++i) list.append(record(i, favourites));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(QJsonDocument(list).toJson(QJsonDocument::Indented)) > 0;
}

// The data folder of the user root under `home`, made with both files.
inline bool write_home(const QString& home, int history, int favourites) {
    const QString data = home + QStringLiteral("/Documents/Тронвел/data");
    return QDir().mkpath(data) &&
           write_store(data + QStringLiteral("/recent_calculations.json"), history, false) &&
           write_store(data + QStringLiteral("/favorites.json"), favourites, true);
}

}  // namespace bench_data
