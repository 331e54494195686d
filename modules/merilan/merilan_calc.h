#pragma once

// Volume ↔ mass of a bulk material by its density. No widgets.

#include <QString>

namespace merilan {

enum class Direction { VolumeToMass, MassToVolume };

// The direction as records keep it ("кубы → тонны", "тонны → кубы").
QString direction_text(Direction direction);

struct Input {
    Direction direction = Direction::VolumeToMass;
    double amount = 0.0;   // m³ for VolumeToMass, t for MassToVolume
    double density = 0.0;  // t/m³
};

struct Result {
    bool ok = false;
    QString error;        // why nothing was computed
    double volume = 0.0;  // m³
    double mass = 0.0;    // t
};

// A density of 0 or below, or an amount below 0, is refused.
Result convert(const Input& input);

}  // namespace merilan
