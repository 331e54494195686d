/*
 * Prices one haul under four tariffs and says which is best to offer. compare works out the
 * amounts, sorts them from low to high and fills in how far each lies below the top one; the
 * Comparison methods and recommendation then rely on that order. Amounts are compared through the
 * kit's money functions, so that fractions too small to be shown do not decide the ranking.
 */
#include "tarisvel_calc.h"

#include <tronvel/kit/money.h>
#include <tronvel/kit/number_text.h>

#include <algorithm>

namespace tarisvel {

QString tariff_label(Tariff tariff) {
    switch (tariff) {
        case Tariff::Ton:
            return QStringLiteral("За тонну");
        case Tariff::TonKm:
            return QStringLiteral("За тонно-км");
        case Tariff::Hourly:
            return QStringLiteral("Почасовая");
        case Tariff::Km:
            return QStringLiteral("За километр");
    }
    return {};
}

const char* amount_key(Tariff tariff) {
    switch (tariff) {
        case Tariff::Ton:
            return "amount_ton";
        case Tariff::TonKm:
            return "amount_tkm";
        case Tariff::Hourly:
            return "amount_hourly";
        case Tariff::Km:
            return "amount_km";
    }
    return "";
}

bool Comparison::has_spread() const {
    // Because the list is sorted, comparing its two ends is enough. A single tariff has no spread.
    return sorted.size() >= 2 &&
           tronvel::kit::compare_money(sorted.back().amount, sorted.front().amount) > 0;
}

// Returns a pointer into sorted, as most_expensive and find do; it is valid only while the
// Comparison lives and its list is unchanged.
const Priced* Comparison::cheapest() const {
    return sorted.empty() ? nullptr : &sorted.front();
}

const Priced* Comparison::most_expensive() const {
    return sorted.empty() ? nullptr : &sorted.back();
}

const Priced* Comparison::find(Tariff tariff) const {
    for (const Priced& p : sorted)
        if (p.tariff == tariff) return &p;
    return nullptr;
}

Comparison compare(const Input& in) {
    Comparison c;
    auto add = [&c](Tariff t, double rate, double amount) {
        // The rate decides, not the amount: a tariff with a rate but zero hours stays in with an
        // amount of 0.
        if (rate > 0.0) c.sorted.push_back({t, amount, 0.0});
    };
    add(Tariff::Ton, in.rate_ton, in.weight * in.rate_ton);
    // 20 t over 500 km at 2 ₽ per t·km come to 20000 ₽.
    add(Tariff::TonKm, in.rate_tkm, in.weight * in.distance * in.rate_tkm);
    add(Tariff::Hourly, in.rate_hourly, in.hours * in.rate_hourly);
    add(Tariff::Km, in.rate_km, in.distance * in.rate_km);
    // Ascending to the kopeck; among equal amounts the earlier tariff goes
    // last, so that the last entry is the one the customer message quotes.
    std::stable_sort(c.sorted.begin(), c.sorted.end(), [](const Priced& a, const Priced& b) {
        if (const int order = tronvel::kit::compare_money(a.amount, b.amount)) return order < 0;
        // If the per-tonne and per-kilometre amounts are equal, the kilometre entry sorts first
        // and the tonne entry last, so most_expensive returns the tonne tariff.
        return static_cast<int>(a.tariff) > static_cast<int>(b.tariff);
    });
    if (!c.sorted.empty()) {
        // What the table shows: the difference of the sums it shows.
        const double best = tronvel::kit::to_kopeck(c.sorted.back().amount);
        for (Priced& p : c.sorted)
            p.below_best = tronvel::kit::to_kopeck(best - tronvel::kit::to_kopeck(p.amount));
    }
    return c;
}

QString recommendation(const Comparison& c) {
    using tronvel::kit::format_money;
    const Priced* best = c.most_expensive();
    // The early returns go from no tariff to one to several equal ones. Past them there are at
    // least two entries with different amounts, which the wording and the indexing below depend
    // on.
    if (!best) return QStringLiteral("Введите хотя бы одну ставку больше нуля.");
    const QString best_text = QStringLiteral("«%1» — %2 ₽")
                                  .arg(tariff_label(best->tariff), format_money(best->amount));
    if (c.sorted.size() == 1)
        return QStringLiteral("Задан один тариф: %1. Добавьте другие ставки, чтобы сравнить.")
            .arg(best_text);
    if (!c.has_spread())
        return QStringLiteral(
                   "Все тарифы дают одну сумму: %1 ₽. Выбирайте "
                   "любой, "
                   "удобный "
                   "заказчику.")
            .arg(format_money(best->amount));
    // Its below_best is the full gap between the lowest and the highest amount, the figure quoted
    // in the sentence.
    const Priced* worst = c.cheapest();
    QString text =
        QStringLiteral(
            "Выгоднее всего предложить тариф %1: на %2 ₽ "
            "больше, "
            "чем "
            "«%3».")
            .arg(best_text, format_money(worst->below_best), tariff_label(worst->tariff));
    // A close second is worth offering when the customer prefers that way of billing.
    const Priced& second = c.sorted[c.sorted.size() - 2];
    // Compares addresses, not amounts: with just two entries the second best is also the cheapest
    // and has been named already. For a best of 20000 ₽ the margin is 1000 ₽, so 19200 is
    // mentioned and 18900 is not.
    if (&second != worst && second.below_best <= best->amount * 0.05)
        text +=
            QStringLiteral(
                " Тариф «%1» отстаёт всего на %2 ₽ — его можно "
                "предложить, "
                "если заказчику он привычнее.")
                .arg(tariff_label(second.tariff), format_money(second.below_best));
    return text;
}

}  // namespace tarisvel
