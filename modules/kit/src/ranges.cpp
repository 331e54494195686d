/*
 * Gives the limits that number fields check against, one function per quantity, built by make().
 * Both limits are accepted unless above_minimum shuts out the lower one: distance() refuses 0 and
 * takes 20000, while extra_distance() takes 0 too. The unit closes the range text, as in "от 0 до
 * 200 л/100 км".
 */
#include <tronvel/kit/ranges.h>

namespace tronvel::kit::range {

namespace {

NumberRule make(const char* name, double minimum, double maximum, const char* unit,
                bool above_minimum = false, bool integer = false) {
    // Members not set here keep NumberRule's own defaults.
    NumberRule r;
    r.range = name;
    r.minimum = minimum;
    r.maximum = maximum;
    r.unit = QString::fromUtf8(unit);
    r.above_minimum = above_minimum;
    r.integer = integer;
    return r;
}

}  // namespace

NumberRule distance() {
    return make("distance", 0, 20000, "км", true);
}
NumberRule extra_distance() {
    return make("extra_distance", 0, 20000, "км");
}
NumberRule mass() {
    return make("mass", 0, 10000, "т", true);
}
NumberRule volume() {
    return make("volume", 0, 10000, "м³", true);
}
NumberRule density() {
    return make("density", 0.1, 10, "т/м³");
}
NumberRule fuel_price() {
    return make("fuel_price", 0, 1000, "₽/л");
}
NumberRule consumption() {
    return make("consumption", 0, 200, "л/100 км");
}
NumberRule litres() {
    return make("litres", 0, 100000, "л");
}
NumberRule rate() {
    return make("rate", 0, 1000000, "₽");
}
NumberRule money() {
    return make("money", 0, 100000000, "₽");
}
NumberRule hours() {
    return make("hours", 0, 10000, "ч");
}
NumberRule days() {
    return make("days", 0, 366, "дн.");
}
NumberRule trips() {
    // Whole numbers with no unit: 2.5 is refused as not whole, with the range "от 1 до 1 000"
    // named.
    return make("trips", 1, 1000, "", false, true);
}
NumberRule orders() {
    return make("orders", 1, 100000, "", false, true);
}
NumberRule percentage() {
    return make("percentage", 0, 100, "%");
}

}  // namespace tronvel::kit::range
