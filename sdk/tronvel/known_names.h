// The names that the shell and the bundled modules must spell alike, each
// written once: the seven display names the shell knows (its main page
// orders its cards by them, its message builder picks a template by them),
// and the `params` keys and values that the shell's message builder reads.
// A module may store more keys of its own; these keep their meaning.
//
// Plain character arrays, so that this header needs nothing but the compiler:
// QString::fromUtf8(tronvel::names::veltran), Json p[keys::veltran::rate_ton].
#pragma once

namespace tronvel {

namespace names {

inline constexpr char veltran[] = "🚛 Вельтран";
inline constexpr char merilan[] = "📦 Мерилан";
inline constexpr char tarisvel[] = "🛣️ Тарисвел";
inline constexpr char dizorat[] = "⛽ Дизорат";
inline constexpr char ordium[] = "📊 Ордиум";
inline constexpr char flotisa[] = "🎯 Флотиса";
inline constexpr char kartuna[] = "🎲 Картуна";

// In display order: the five calculators, then the two games.
inline constexpr const char* calculators[] = {veltran, merilan, tarisvel, dizorat, ordium};
inline constexpr const char* games[] = {flotisa, kartuna};

}  // namespace names

namespace keys {

namespace veltran {
inline constexpr char trip_count[] = "trip_count";
inline constexpr char unit[] = "unit";
inline constexpr char volume[] = "volume";
inline constexpr char density[] = "density";
inline constexpr char tariff_ton[] = "tariff_ton";
inline constexpr char rate_ton[] = "rate_ton";
inline constexpr char tariff_tkm[] = "tariff_tkm";
inline constexpr char distance_ab[] = "distance_ab";
inline constexpr char rate_tkm[] = "rate_tkm";
inline constexpr char tariff_hourly[] = "tariff_hourly";
inline constexpr char hours[] = "hours";
inline constexpr char rate_hourly[] = "rate_hourly";
inline constexpr char fuel_cost[] = "fuel_cost";
inline constexpr char fuel_rate[] = "fuel_rate";
inline constexpr char fuel_price[] = "fuel_price";
inline constexpr char point_a[] = "point_a";
inline constexpr char point_b[] = "point_b";
inline constexpr char cargo[] = "cargo";
// The value of `unit` that means `volume` is in cubic metres.
inline constexpr char unit_cubic[] = "кубы";
}  // namespace veltran

namespace tarisvel {
inline constexpr char weight[] = "weight";
inline constexpr char distance[] = "distance";
inline constexpr char hours[] = "hours";
inline constexpr char rate_ton[] = "rate_ton";
inline constexpr char rate_tkm[] = "rate_tkm";
inline constexpr char rate_hourly[] = "rate_hourly";
inline constexpr char rate_km[] = "rate_km";
inline constexpr char point_a[] = "point_a";
inline constexpr char point_b[] = "point_b";
}  // namespace tarisvel

namespace merilan {
inline constexpr char material[] = "material";
inline constexpr char direction[] = "direction";
inline constexpr char volume[] = "volume";
inline constexpr char mass[] = "mass";
inline constexpr char density[] = "density";
// A `direction` that contains this converted volume to mass.
inline constexpr char volume_to_mass[] = "кубы → тонны";
}  // namespace merilan

namespace dizorat {
inline constexpr char forecast[] = "forecast";
inline constexpr char fact[] = "fact";
// Inside `forecast`.
inline constexpr char distance[] = "distance";
inline constexpr char consumption[] = "consumption";
inline constexpr char liters[] = "liters";
inline constexpr char cost[] = "cost";
// Inside `fact`, beside `liters`, `distance` and `cost`.
inline constexpr char actual_consumption[] = "actual_consumption";
inline constexpr char price[] = "price";
}  // namespace dizorat

namespace ordium {
inline constexpr char start[] = "start";
inline constexpr char end[] = "end";
inline constexpr char orders[] = "orders";
inline constexpr char weight[] = "weight";
inline constexpr char distance[] = "distance";
inline constexpr char density[] = "density";
inline constexpr char level[] = "level";
inline constexpr char competition[] = "competition";
inline constexpr char recommendation[] = "recommendation";
}  // namespace ordium

}  // namespace keys

}  // namespace tronvel
