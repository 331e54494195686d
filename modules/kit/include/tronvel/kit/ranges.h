#pragma once

// The plausible values of what a haulier types, one range per kind of
// quantity, so that a figure refused in one calculator is refused in every
// one. A field takes its rule from here; none makes up its own limits.

#include <tronvel/kit/number_parse.h>

namespace tronvel::kit::range {

// A route or a distance driven: more than 0, up to 20 000 km.
NumberRule distance();
// A leg that may be left out (to and from the base): 0 to 20 000 km.
NumberRule extra_distance();
// A load or a consignment: more than 0, up to 10 000 t.
NumberRule mass();
// A volume: more than 0, up to 10 000 m³.
NumberRule volume();
// A bulk density: 0,1 to 10 t/m³.
NumberRule density();
// A fuel price: 0 to 1 000 ₽/л (0: not known, or no fuel to pay).
NumberRule fuel_price();
// Fuel use: 0 to 200 l/100 km.
NumberRule consumption();
// Fuel bought: 0 to 100 000 l.
NumberRule litres();
// A rate per tonne, tonne-kilometre, hour or kilometre: 0 to 1 000 000 ₽.
NumberRule rate();
// A sum of money (a fixed pay, a daily allowance): 0 to 100 000 000 ₽.
NumberRule money();
// Hours billed: 0 to 10 000 h.
NumberRule hours();
// Days on the road: 0 to 366.
NumberRule days();
// Trips: a whole number from 1 to 1 000.
NumberRule trips();
// Orders a month: a whole number from 1 to 100 000.
NumberRule orders();
// A share: 0 to 100 %.
NumberRule percentage();

}  // namespace tronvel::kit::range
