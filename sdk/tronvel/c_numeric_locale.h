// Numbers written through the C library (printf's %g, strtod) follow the
// process locale: under ru_RU they come out as "3,5". Hold a CNumericLocale
// while a library writes a file format, so that this thread uses the C
// numeric conventions and every other thread keeps its own.
#pragma once

#include <locale.h>

#include <clocale>

#if defined(_WIN32)
#include <string>
#endif

namespace tronvel {

class CNumericLocale {
public:
    CNumericLocale() {
#if defined(_WIN32)
        previous_mode_ = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
        if (const char* current = std::setlocale(LC_NUMERIC, nullptr)) previous_ = current;
        std::setlocale(LC_NUMERIC, "C");
#else
        locale_t base = duplocale(uselocale(static_cast<locale_t>(0)));
        if (base) {
            c_locale_ = newlocale(LC_NUMERIC_MASK, "C", base);
            if (!c_locale_) freelocale(base);
        }
        if (c_locale_) previous_ = uselocale(c_locale_);
#endif
    }

    ~CNumericLocale() {
#if defined(_WIN32)
        if (!previous_.empty()) std::setlocale(LC_NUMERIC, previous_.c_str());
        if (previous_mode_ != -1) _configthreadlocale(previous_mode_);
#else
        if (c_locale_) {
            uselocale(previous_);
            freelocale(c_locale_);
        }
#endif
    }

    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
#if defined(_WIN32)
    int previous_mode_ = -1;
    std::string previous_;
#else
    locale_t c_locale_ = static_cast<locale_t>(0);
    locale_t previous_ = static_cast<locale_t>(0);
#endif
};

}  // namespace tronvel
