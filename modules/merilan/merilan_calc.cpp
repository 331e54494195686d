/*
 * Converts between volume and mass by density and gives each direction its text form. convert()
 * checks the density, then the amount, then the computed values, and the first failure sets the
 * error and leaves ok false.
 */
#include "merilan_calc.h"

#include <cmath>

namespace merilan {

QString direction_text(Direction direction) {
    return direction == Direction::VolumeToMass ? QStringLiteral("кубы → тонны")
                                                : QStringLiteral("тонны → кубы");
}

Result convert(const Input& input) {
    Result result;
    // NaN compares false with everything, so the sign test alone would let it through.
    if (!std::isfinite(input.density) || input.density <= 0.0) {
        result.error = QStringLiteral("Плотность должна быть больше нуля");
        return result;
    }
    if (!std::isfinite(input.amount) || input.amount < 0.0) {
        result.error = input.direction == Direction::VolumeToMass
                           ? QStringLiteral("Объём не может быть отрицательным")
                           : QStringLiteral("Масса не может быть отрицательной");
        return result;
    }
    if (input.direction == Direction::VolumeToMass) {
        result.volume = input.amount;
        result.mass = input.amount * input.density;
    } else {
        result.mass = input.amount;
        result.volume = input.amount / input.density;
    }
    // Finite inputs can still overflow: 1e300 m³ at 1e10 t/m³ gives an infinite mass.
    result.ok = std::isfinite(result.volume) && std::isfinite(result.mass);
    if (!result.ok) result.error = QStringLiteral("Слишком большое число");
    return result;
}

}  // namespace merilan
