/*
 * Appends a double as decimal text that reads back as the same value. std::to_chars picks the
 * digits and the code then only places the point or exponent, so nothing is rounded here. A finite
 * result has a point or an exponent, which keeps it distinct from an integer.
 */
#include "history/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace tronvel {

void append_real(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "Infinity" : "-Infinity";
        return;
    }

    // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]xx.
    char sci[64];
    const char* end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;

    const char* p = sci;
    if (*p == '-') {
        out.push_back('-');
        ++p;
    }
    // Shortest round-trip form needs at most 17 digits.
    char digits[32];
    int ndigits = 0;
    const char* e = p;
    for (; *e != 'e'; ++e)
        if (*e != '.') digits[ndigits++] = *e;
    int exponent = 0;
    // from_chars accepts a minus but rejects a plus, so "e+05" is read from "05" and "e-05" from
    // "-05".
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);

    // The point stands after `decpt` digits; the exponent form is used
    // below 1e-4 and from 1e16 on, as Python's repr does.
    const int decpt = exponent + 1;
    if (decpt <= -4 || decpt > 16) {
        out.push_back(digits[0]);
        if (ndigits > 1) {
            out.push_back('.');
            out.append(digits + 1, static_cast<size_t>(ndigits - 1));
        }
        const int shown = decpt - 1;
        out += shown < 0 ? "e-" : "e+";
        const int mag = shown < 0 ? -shown : shown;
        // At least two exponent digits: 1e-5 gives "1e-05".
        if (mag < 10) out.push_back('0');
        char mag_text[8];
        out.append(mag_text, std::to_chars(mag_text, mag_text + sizeof mag_text, mag).ptr);
    } else if (decpt <= 0) {
        // 0.00123 has digits 123 and decpt -2, giving "0." "00" "123".
        out += "0.";
        out.append(static_cast<size_t>(-decpt), '0');
        out.append(digits, static_cast<size_t>(ndigits));
    } else if (decpt >= ndigits) {
        // 1500 has digits 15 and decpt 4: "15" "00" ".0". Negative zero becomes "-0.0".
        out.append(digits, static_cast<size_t>(ndigits));
        out.append(static_cast<size_t>(decpt - ndigits), '0');
        out += ".0";
    } else {
        out.append(digits, static_cast<size_t>(decpt));
        out.push_back('.');
        out.append(digits + decpt, static_cast<size_t>(ndigits - decpt));
    }
}

std::string format_real(double value) {
    std::string out;
    append_real(out, value);
    return out;
}

}  // namespace tronvel
