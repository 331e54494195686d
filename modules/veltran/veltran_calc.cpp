/*
 * Works out the fuel and the allowance for a job and, for each tariff that is on, the revenue, the
 * driver's pay and the profit. calculate() finds the costs once and sets the whole of them against
 * each tariff, because the tariffs are alternatives and are not added up. Amounts are compared to
 * the kopeck, and the winners are kept as indexes into tariffs.
 */
#include "veltran_calc.h"

#include <tronvel/kit/money.h>

namespace veltran {

const char* tariff_name(Tariff tariff) {
    switch (tariff) {
        case Tariff::PerTonne:
            return "За тонну";
        case Tariff::PerTonneKm:
            return "За т/км";
        case Tariff::Hourly:
            return "Почасовая";
    }
    return "";
}

double fuel_distance(const TripInput& in) {
    const double trips = in.trip_count;
    if (!in.with_base) return in.distance_ab * trips;
    // There is one empty return fewer than trips. Three trips of 100 km, with 10 and 15 km from
    // and to the base and 90 km back, make 10 + 300 + 15 + 180 = 505 km.
    const double empty_runs = in.trip_count > 1 ? (trips - 1) * in.b_a : 0.0;
    return in.base_a + in.distance_ab * trips + in.b_base + empty_runs;
}

namespace {

Payout payout(double revenue, double costs, double pay) {
    Payout p;
    p.pay = pay;
    p.profit = revenue - costs - pay;
    p.margin_percent = revenue != 0 ? p.profit / revenue * 100.0 : 0.0;
    return p;
}

}  // namespace

TripResult calculate(const TripInput& in) {
    TripResult r;
    r.tonnes_per_trip = in.in_cubic_metres ? in.volume * in.density : in.volume;
    r.tonnes_total = r.tonnes_per_trip * in.trip_count;
    r.fuel_distance = fuel_distance(in);
    r.fuel_litres = r.fuel_distance * in.fuel_rate / 100.0;
    r.fuel_cost = r.fuel_litres * in.fuel_price;
    r.allowance = in.days * in.daily_rate;

    // The order must match Tariff and tariff_on, as one index serves all three. Hours cover the
    // whole job, so trips do not multiply them.
    const double revenue[TARIFF_COUNT] = {
        r.tonnes_total * in.rate_ton,
        r.tonnes_total * in.distance_ab * in.rate_tkm,
        in.hours * in.rate_hourly,
    };
    const double costs = r.fuel_cost + r.allowance;
    const double fixed_pay = in.driver_per_trip * in.trip_count;
    for (int i = 0; i < TARIFF_COUNT; ++i) {
        TariffResult& t = r.tariffs[i];
        t.tariff = static_cast<Tariff>(i);
        t.enabled = in.tariff_on[i];
        if (!t.enabled) continue;
        t.revenue = revenue[i];
        t.percent = payout(t.revenue, costs, t.revenue * in.driver_percent / 100.0);
        t.fixed = payout(t.revenue, costs, fixed_pay);
        // Money is weighed to the kopeck: sums that read the same are equal.
        using tronvel::kit::compare_money;
        t.loses_money =
            compare_money(t.percent.profit, 0) < 0 || compare_money(t.fixed.profit, 0) < 0;

        if (r.most_expensive < 0 ||
            compare_money(t.revenue, r.tariffs[r.most_expensive].revenue) > 0)
            r.most_expensive = i;
        // With 100% going to the driver, percent.profit comes to minus the costs for each tariff,
        // and the fixed payout decides.
        if (r.best < 0) {
            r.best = i;
        } else {
            const TariffResult& b = r.tariffs[r.best];
            const int by_percent = compare_money(t.percent.profit, b.percent.profit);
            if (by_percent > 0 ||
                (by_percent == 0 && compare_money(t.fixed.profit, b.fixed.profit) > 0))
                r.best = i;
        }
    }
    return r;
}

}  // namespace veltran
