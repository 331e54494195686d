#include "history/number_format.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tronvel {

std::string format_real(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

    // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]xx.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);

    std::string out;
    size_t pos = 0;
    if (sci[0] == '-') {
        out.push_back('-');
        pos = 1;
    }
    const size_t e = sci.find('e');
    std::string digits;
    for (size_t i = pos; i < e; ++i)
        if (sci[i] != '.') digits.push_back(sci[i]);
    const int exponent = std::stoi(sci.substr(e + 1));
    // The point stands after `decpt` digits.
    const int decpt = exponent + 1;
    const int ndigits = static_cast<int>(digits.size());

    if (decpt <= -4 || decpt > 16) {
        out += digits.substr(0, 1);
        if (ndigits > 1) out += "." + digits.substr(1);
        const int shown = decpt - 1;
        out += shown < 0 ? "e-" : "e+";
        const int mag = shown < 0 ? -shown : shown;
        if (mag < 10) out.push_back('0');
        out += std::to_string(mag);
    } else if (decpt <= 0) {
        out += "0." + std::string(static_cast<size_t>(-decpt), '0') + digits;
    } else if (decpt >= ndigits) {
        out += digits + std::string(static_cast<size_t>(decpt - ndigits), '0') + ".0";
    } else {
        out += digits.substr(0, static_cast<size_t>(decpt)) + "." +
               digits.substr(static_cast<size_t>(decpt));
    }
    return out;
}

}  // namespace tronvel
