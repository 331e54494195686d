#pragma once

// The trip-cost calculation of "🚛 Вельтран": plain numbers in, plain
// numbers out, no Qt.

#include <array>

namespace veltran {

enum class Tariff { PerTonne, PerTonneKm, Hourly };
constexpr int TARIFF_COUNT = 3;

struct TripInput {
    // Route: A→B always; with a base, base→A before the first trip, B→base
    // after the last, and B→A between trips.
    double distance_ab = 0;
    bool with_base = false;
    double base_a = 0;
    double b_base = 0;
    double b_a = 0;
    int trip_count = 1;

    // Cargo per trip, in tonnes or in cubic metres at `density` t/m³.
    bool in_cubic_metres = false;
    double volume = 0;
    double density = 1;

    double fuel_rate = 0;   // l/100 km
    double fuel_price = 0;  // ₽/l

    // A tariff counts when it is on and its rate is above 0.
    bool tariff_on[TARIFF_COUNT] = {false, false, false};
    double rate_ton = 0;     // ₽/t
    double rate_tkm = 0;     // ₽/(t·km), no division by 1000
    double hours = 0;        // billed by the hourly tariff, for the whole job
    double rate_hourly = 0;  // ₽/h

    // Prices are quoted without VAT; with `vat_on` each tariff also shows its
    // price with VAT at `vat_percent`. The VAT is the customer's to pay and
    // the state's to get: profits are counted without it.
    bool vat_on = false;
    double vat_percent = 20;

    // The road toll of heavy lorries: km on toll roads for the whole job, at
    // `toll_rate` ₽/km; a cost like the fuel.
    double toll_km = 0;
    double toll_rate = 0;

    double driver_percent = 0;   // of the revenue
    double driver_per_trip = 0;  // ₽ a trip
    double days = 0;             // daily allowance: days × rate, whatever the trips
    double daily_rate = 0;
};

// One way of paying the driver and what is left.
struct Payout {
    double pay = 0;
    double profit = 0;
    double margin_percent = 0;  // profit ÷ revenue × 100; 0 without revenue
};

struct TariffResult {
    Tariff tariff = Tariff::PerTonne;
    bool enabled = false;
    double revenue = 0;           // without VAT
    double revenue_with_vat = 0;  // equal to revenue while VAT is off
    double per_km = 0;            // revenue ÷ the km driven; 0 without km
    double per_trip = 0;          // revenue ÷ the trips
    Payout percent;               // the driver gets a share of the revenue
    Payout fixed;                 // the driver gets a sum per trip
    bool loses_money = false;     // either payout ends below zero
};

struct TripResult {
    double tonnes_per_trip = 0;
    double tonnes_total = 0;
    double fuel_distance = 0;  // km
    double fuel_litres = 0;
    double fuel_cost = 0;
    double allowance = 0;
    double toll_cost = 0;
    // Of the km driven (fuel_distance), those without cargo: base→A, B→base
    // and B→A between trips. Without a base only the loaded runs count.
    double empty_distance = 0;
    double empty_share_percent = 0;  // 0 without km
    std::array<TariffResult, TARIFF_COUNT> tariffs{};
    // Index into tariffs, or -1 when no tariff is on. The most expensive is
    // the customer message's pick (largest revenue, the earliest on a tie);
    // the best is the largest profit with the percentage pay, then the fixed.
    int most_expensive = -1;
    int best = -1;
};

// The names the customer message gives the tariffs (UTF-8).
const char* tariff_name(Tariff tariff);

double fuel_distance(const TripInput& in);
TripResult calculate(const TripInput& in);

}  // namespace veltran
