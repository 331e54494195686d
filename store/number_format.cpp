/*
 * Writes doubles by taking the shortest round-trip digits from std::to_chars and laying them out
 * anew, either as a plain decimal or with an exponent. write_real() does the work in the caller's
 * buffer; append_real() lends it a stack buffer, and format_real() builds on that.
 */
#include "store/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace tronvel {

char* write_real(char* out, double value) {
    auto put = [&out](const char* text, size_t n) {
        std::memcpy(out, text, n);
        out += n;
    };
    if (std::isnan(value)) {
        put("NaN", 3);
        return out;
    }
    if (std::isinf(value)) {
        if (value > 0)
            put("Infinity", 8);
        else
            put("-Infinity", 9);
        return out;
    }

    // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]xx.
    char sci[64];
    const char* end =
        std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;

    const char* p = sci;
    if (*p == '-') {
        *out++ = '-';
        ++p;
    }
    char digits[32];
    int ndigits = 0;
    const char* e = p;
    for (; *e != 'e'; ++e)
        if (*e != '.') digits[ndigits++] = *e;
    int exponent = 0;
    // from_chars accepts a minus sign but no plus, so a plus is stepped over.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);

    // The point stands after `decpt` digits; the exponent form is used
    // below 1e-4 and from 1e16 on, as Python's repr does.
    const int decpt = exponent + 1;
    // 12.5 arrives as 1.25e+01: digits 125 and decpt 2, so the point goes after 12. 0.0001 has
    // decpt -3 and stays plain, while 0.00001 has -4 and takes the exponent.
    if (decpt <= -4 || decpt > 16) {
        *out++ = digits[0];
        if (ndigits > 1) {
            *out++ = '.';
            put(digits + 1, static_cast<size_t>(ndigits - 1));
        }
        const int shown = decpt - 1;
        put(shown < 0 ? "e-" : "e+", 2);
        const int mag = shown < 0 ? -shown : shown;
        if (mag < 10) *out++ = '0';
        out = std::to_chars(out, out + 8, mag).ptr;
    } else if (decpt <= 0) {
        put("0.", 2);
        std::memset(out, '0', static_cast<size_t>(-decpt));
        out += -decpt;
        put(digits, static_cast<size_t>(ndigits));
    } else if (decpt >= ndigits) {
        // 700 has the single digit 7 and decpt 3: two zeros fill it up, and the added .0 keeps it
        // recognisable as a real.
        put(digits, static_cast<size_t>(ndigits));
        std::memset(out, '0', static_cast<size_t>(decpt - ndigits));
        out += decpt - ndigits;
        put(".0", 2);
    } else {
        put(digits, static_cast<size_t>(decpt));
        *out++ = '.';
        put(digits + decpt, static_cast<size_t>(ndigits - decpt));
    }
    return out;
}

void append_real(std::string& out, double value) {
    char buf[kRealBufferSize];
    out.append(buf, write_real(buf, value));
}

std::string format_real(double value) {
    std::string out;
    append_real(out, value);
    return out;
}

}  // namespace tronvel
