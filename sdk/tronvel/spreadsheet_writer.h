#pragma once
// The spreadsheet writer (libxlsxwriter), loaded at its first use instead of
// with the program: it brings a crypto and a zip library that no start
// needs. `probe()` answers from the library's file alone, where the system
// would load it from, by finding every function we call in its symbol
// table; `load()` maps that same file and resolves those functions.
//
// The shell's export and the kit's report share this one loader. Include it
// where <xlsxwriter.h> is on the include path and TRONVEL_XLSXWRITER_FILE
// names the library's file ("libxlsxwriter.so.4", "libxlsxwriter.dll").
#include <xlsxwriter.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#ifndef TRONVEL_XLSXWRITER_FILE
#error "TRONVEL_XLSXWRITER_FILE must name the spreadsheet writer's library file"
#endif

// Every function of the writer that the shell or the kit calls: the
// workbook, its cells and their styling.
#define TRONVEL_XLSX_FUNCTIONS(X) \
    X(workbook_new_opt)           \
    X(workbook_add_worksheet)     \
    X(workbook_add_format)        \
    X(workbook_close)             \
    X(lxw_workbook_free)          \
    X(lxw_strerror)               \
    X(worksheet_write_string)     \
    X(worksheet_write_number)     \
    X(worksheet_write_boolean)    \
    X(worksheet_set_column)       \
    X(format_set_bold)            \
    X(format_set_font_size)       \
    X(format_set_font_color)      \
    X(format_set_num_format)      \
    X(format_set_pattern)         \
    X(format_set_fg_color)        \
    X(format_set_bg_color)        \
    X(format_set_align)

namespace tronvel::xlsx {

struct Functions {
#define TRONVEL_XLSX_POINTER(name) decltype(&::name) name = nullptr;
    TRONVEL_XLSX_FUNCTIONS(TRONVEL_XLSX_POINTER)
#undef TRONVEL_XLSX_POINTER
};

inline const QStringList& function_names() {
#define TRONVEL_XLSX_NAME(name) QStringLiteral(#name),
    static const QStringList names{TRONVEL_XLSX_FUNCTIONS(TRONVEL_XLSX_NAME)};
#undef TRONVEL_XLSX_NAME
    return names;
}

namespace detail {

struct State {
    bool chosen = false;  // a file given by use_library()
    QString file;         // the library's path; empty: not found
    bool probed = false;
    bool usable = false;
    QString why;  // why not usable
    std::unique_ptr<QLibrary> library;
    Functions functions;
    bool loaded = false;
};

inline State& state() {
    static State s;
    return s;
}

inline std::uint64_t read_le(const QByteArray& b, qint64 at, int size) {
    std::uint64_t v = 0;
    if (at < 0 || at + size > b.size()) return 0;
    for (int i = size - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b.constData()[at + i]);
    return v;
}

// The functions looked for in a library's table, each marked when seen.
struct Wanted {
    QList<QByteArray> names;
    std::vector<bool> seen;
};

// Whether the zero-ended text at `at` (with at most `room` bytes) is `name`.
inline bool is_name(const char* at, qint64 room, const QByteArray& name) {
    return name.size() < room && std::memcmp(at, name.constData(), size_t(name.size())) == 0 &&
           at[name.size()] == '\0';
}

// Marks the wanted name that the text at `at` is.
inline void mark(const char* at, qint64 room, Wanted* wanted) {
    for (int i = 0; i < wanted->names.size(); ++i)
        if (is_name(at, room, wanted->names.at(i))) wanted->seen[size_t(i)] = true;
}

// The open file's bytes, mapped rather than read: only the headers and the
// symbol table are looked at. Valid while `file` stays open.
inline QByteArray mapped(QFile& file) {
    const qint64 size = file.size();
    const uchar* at = size > 0 ? file.map(0, size) : nullptr;
    if (!at) return file.readAll();
    return QByteArray::fromRawData(reinterpret_cast<const char*>(at), static_cast<int>(size));
}

#ifdef Q_OS_WIN

// The names a DLL exports, from its export directory, when it is built for
// this machine.
inline bool exported_names(const QString& path, Wanted* names, QString* why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return false;
    }
    const QByteArray b = mapped(file);
    const qint64 pe = static_cast<qint64>(read_le(b, 0x3C, 4));
    if (b.left(2) != "MZ" || b.mid(pe, 4) != QByteArray("PE\0\0", 4)) {
        *why = QStringLiteral("не библиотека Windows");
        return false;
    }
    const qint64 coff = pe + 4;
#if defined(_M_ARM64) || defined(__aarch64__)
    constexpr std::uint64_t machine = 0xAA64;
#elif defined(_M_X64) || defined(__x86_64__)
    constexpr std::uint64_t machine = 0x8664;
#else
    constexpr std::uint64_t machine = 0x14C;
#endif
    if (read_le(b, coff, 2) != machine) {
        *why = QStringLiteral("библиотека для другого процессора");
        return false;
    }
    const int sections = static_cast<int>(read_le(b, coff + 2, 2));
    const qint64 optional = coff + 20;
    const qint64 section_table = optional + static_cast<qint64>(read_le(b, coff + 16, 2));
    const std::uint64_t magic = read_le(b, optional, 2);
    const qint64 directories = optional + (magic == 0x20B ? 112 : 96);
    const std::uint64_t export_rva = read_le(b, directories, 4);
    auto offset = [&](std::uint64_t rva) -> qint64 {
        for (int s = 0; s < sections; ++s) {
            const qint64 h = section_table + 40 * s;
            const std::uint64_t start = read_le(b, h + 12, 4);
            const std::uint64_t size = std::max(read_le(b, h + 8, 4), read_le(b, h + 16, 4));
            if (rva >= start && rva < start + size)
                return static_cast<qint64>(rva - start + read_le(b, h + 20, 4));
        }
        return -1;
    };
    const qint64 dir = export_rva ? offset(export_rva) : -1;
    if (dir < 0) {
        *why = QStringLiteral("библиотека ничего не экспортирует");
        return false;
    }
    const std::uint64_t count = read_le(b, dir + 24, 4);
    const qint64 table = offset(read_le(b, dir + 32, 4));
    for (std::uint64_t i = 0; table >= 0 && i < count; ++i) {
        const qint64 name = offset(read_le(b, table + 4 * static_cast<qint64>(i), 4));
        if (name < 0) continue;
        mark(b.constData() + name, b.size() - name, names);
    }
    return true;
}

// Where LoadLibrary looks for a DLL named without a folder: the program's
// folder, the system folders, the current one, then PATH.
inline QStringList search_folders() {
    QStringList folders;
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, DWORD(sizeof buffer / sizeof *buffer));
    if (n > 0 && n < sizeof buffer / sizeof *buffer)
        folders << QFileInfo(QString::fromWCharArray(buffer, int(n))).absolutePath();
    UINT m = GetSystemDirectoryW(buffer, UINT(sizeof buffer / sizeof *buffer));
    if (m > 0) folders << QString::fromWCharArray(buffer, int(m));
    m = GetWindowsDirectoryW(buffer, UINT(sizeof buffer / sizeof *buffer));
    if (m > 0) folders << QString::fromWCharArray(buffer, int(m));
    folders << QDir::currentPath();
    folders << qEnvironmentVariable("PATH").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return folders;
}

#else

// The names of the functions an ELF shared library defines, from its
// dynamic symbol table, when it is built for this machine (the running
// program's class, byte order and processor).
inline bool exported_names(const QString& path, Wanted* names, QString* why) {
    QFile self(QStringLiteral("/proc/self/exe"));
    const QByteArray own = self.open(QIODevice::ReadOnly) ? self.read(20) : QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return false;
    }
    const QByteArray b = mapped(file);
    if (b.left(4) !=
            "\x7f"
            "ELF" ||
        b.size() < 64) {
        *why = QStringLiteral("не библиотека ELF");
        return false;
    }
    if (own.size() == 20 && (b.mid(4, 2) != own.mid(4, 2) || b.mid(18, 2) != own.mid(18, 2))) {
        *why = QStringLiteral("библиотека для другого процессора");
        return false;
    }
    if (b[5] != 1) {  // big-endian: not read here
        *why = QStringLiteral("библиотека для другого процессора");
        return false;
    }
    const bool wide = b[4] == 2;
    const qint64 sh_off = static_cast<qint64>(read_le(b, wide ? 0x28 : 0x20, wide ? 8 : 4));
    const int sh_size = static_cast<int>(read_le(b, wide ? 0x3A : 0x2E, 2));
    const int sh_count = static_cast<int>(read_le(b, wide ? 0x3C : 0x30, 2));
    auto section = [&](int i, int field) -> std::uint64_t {
        // sh_type, sh_offset, sh_size, sh_link, sh_entsize
        static constexpr int at64[] = {4, 24, 32, 40, 56}, at32[] = {4, 16, 20, 24, 36};
        static constexpr int size64[] = {4, 8, 8, 4, 8}, size32[] = {4, 4, 4, 4, 4};
        return read_le(b, sh_off + qint64(i) * sh_size + (wide ? at64 : at32)[field],
                       (wide ? size64 : size32)[field]);
    };
    constexpr std::uint64_t kDynSym = 11;
    for (int i = 0; sh_off > 0 && i < sh_count; ++i) {
        if (section(i, 0) != kDynSym) continue;
        const qint64 symbols = static_cast<qint64>(section(i, 1));
        const qint64 entry = static_cast<qint64>(section(i, 4));
        const int strings_section = static_cast<int>(section(i, 3));
        const qint64 strings = static_cast<qint64>(section(strings_section, 1));
        const qint64 strings_end = strings + static_cast<qint64>(section(strings_section, 2));
        if (entry <= 0 || strings_end > b.size()) break;
        // Defined functions (plain or indirect), global or weak.
        const auto defined_function = [&](qint64 s) {
            const auto info = static_cast<unsigned>(read_le(b, s + (wide ? 4 : 12), 1));
            const auto index = read_le(b, s + (wide ? 6 : 14), 2);
            const unsigned bind = info >> 4, type = info & 0xF;
            return index != 0 && (bind == 1 || bind == 2) && (type == 2 || type == 10);
        };
        const auto name_at = [&](qint64 s) {
            return strings + static_cast<qint64>(read_le(b, s, 4));
        };
        // The GNU hash table, as the loader looks names up: a few probes per
        // name instead of a pass over every symbol.
        constexpr std::uint64_t kGnuHash = 0x6ffffff6;
        for (int h = 0; h < sh_count; ++h) {
            if (section(h, 0) != kGnuHash || int(section(h, 3)) != i) continue;
            const qint64 table = static_cast<qint64>(section(h, 1));
            const std::uint64_t buckets = read_le(b, table, 4);
            const std::uint64_t first = read_le(b, table + 4, 4);
            const qint64 bucket_at = table + 16 + qint64(read_le(b, table + 8, 4)) * (wide ? 8 : 4);
            const qint64 chain_at = bucket_at + 4 * qint64(buckets);
            if (buckets == 0 || chain_at > b.size()) break;
            for (int w = 0; w < names->names.size(); ++w) {
                const QByteArray& wanted = names->names.at(w);
                std::uint32_t hash = 5381;
                for (const char c : wanted) hash = hash * 33 + static_cast<unsigned char>(c);
                std::uint64_t index = read_le(b, bucket_at + 4 * qint64(hash % buckets), 4);
                if (index < first) continue;
                for (;; ++index) {
                    const std::uint64_t chain = read_le(b, chain_at + 4 * qint64(index - first), 4);
                    const qint64 sym = symbols + qint64(index) * entry;
                    if (sym + entry > b.size()) break;
                    const qint64 name = name_at(sym);
                    if ((chain | 1) == (hash | 1) && defined_function(sym) && name < strings_end &&
                        is_name(b.constData() + name, strings_end - name, wanted))
                        names->seen[size_t(w)] = true;
                    if (chain & 1) break;
                }
            }
            return true;
        }
        for (qint64 s = symbols; s + entry <= symbols + qint64(section(i, 2)); s += entry) {
            const qint64 name = name_at(s);
            if (defined_function(s) && name < strings_end)
                mark(b.constData() + name, strings_end - name, names);
        }
        return true;
    }
    *why = QStringLiteral("в библиотеке нет таблицы символов");
    return false;
}

// Where the dynamic loader finds a library named without a folder:
// LD_LIBRARY_PATH, its cache of the configured folders, the system folders.
inline QStringList search_folders() {
    QStringList folders;
    for (const QString& part : qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':')))
        folders << part.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QFile cache(QStringLiteral("/etc/ld.so.cache"));
    if (cache.open(QIODevice::ReadOnly)) {
        const QByteArray c = mapped(cache);
        const QByteArray magic("glibc-ld.so.cache1.1");
        const qint64 start = c.indexOf(magic);
        const QByteArray wanted(TRONVEL_XLSXWRITER_FILE);
        if (start >= 0) {
            const std::uint64_t count = read_le(c, start + 20, 4);
            for (std::uint64_t i = 0; i < count; ++i) {
                const qint64 e = start + 48 + 24 * static_cast<qint64>(i);
                if (e + 24 > c.size()) break;
                const qint64 key = static_cast<qint64>(read_le(c, e + 4, 4));
                const qint64 value = static_cast<qint64>(read_le(c, e + 8, 4));
                // Offsets count from the new format's header.
                const qint64 k = start + key;
                if (k < 0 || k + wanted.size() >= c.size() || c.constData()[k + wanted.size()] ||
                    std::memcmp(c.constData() + k, wanted.constData(), size_t(wanted.size())))
                    continue;
                const int value_end = c.indexOf('\0', start + value);
                if (value_end > start + value)
                    folders << QFileInfo(QString::fromLocal8Bit(
                                             c.mid(start + value, value_end - start - value)))
                                   .absolutePath();
            }
        }
    }
#ifdef TRONVEL_MULTIARCH
    folders << QStringLiteral("/lib/" TRONVEL_MULTIARCH)
            << QStringLiteral("/usr/lib/" TRONVEL_MULTIARCH);
#endif
    folders << QStringLiteral("/lib64") << QStringLiteral("/usr/lib64") << QStringLiteral("/lib")
            << QStringLiteral("/usr/lib");
#ifdef TRONVEL_XLSXWRITER_DIR
    // Where the build found it: a build against a library outside the
    // system folders used to run with that folder on its search path.
    folders << QString::fromUtf8(TRONVEL_XLSXWRITER_DIR);
#endif
    return folders;
}

#endif

inline void find_and_probe(State& s) {
    s.probed = true;
    s.usable = false;
    if (!s.chosen) {
        s.file.clear();
        for (const QString& folder : search_folders()) {
            const QString candidate =
                QDir(folder).filePath(QStringLiteral(TRONVEL_XLSXWRITER_FILE));
            if (QFileInfo(candidate).isFile()) {
                s.file = QFileInfo(candidate).absoluteFilePath();
                break;
            }
        }
    }
    if (s.file.isEmpty() || !QFileInfo(s.file).isFile()) {
        s.why = QStringLiteral("файл " TRONVEL_XLSXWRITER_FILE " не найден");
        return;
    }
    Wanted wanted;
    for (const QString& name : function_names()) wanted.names << name.toLatin1();
    wanted.seen.assign(size_t(wanted.names.size()), false);
    if (!exported_names(s.file, &wanted, &s.why)) return;
    for (int i = 0; i < wanted.names.size(); ++i)
        if (!wanted.seen[size_t(i)]) {
            s.why =
                QStringLiteral("в %1 нет функции %2")
                    .arg(QDir::toNativeSeparators(s.file), QString::fromLatin1(wanted.names.at(i)));
            return;
        }
    s.usable = true;
}

}  // namespace detail

// Whether the writer can be used: its library's file is where the system
// would load it from and defines every function in function_names().
// Answered once; `why` says what is missing.
inline bool probe(QString* why = nullptr) {
    detail::State& s = detail::state();
    if (!s.probed) detail::find_and_probe(s);
    if (why) *why = s.why;
    return s.usable;
}

// The library's file that probe() found (or was given); empty when none.
inline QString library_file() {
    probe();
    return detail::state().file;
}

// The writer's functions, its library loaded at the first call; nullptr
// with `why` set when the library cannot be loaded or lacks a function.
inline const Functions* load(QString* why) {
    detail::State& s = detail::state();
    if (s.loaded) return &s.functions;
    if (!probe(why)) return nullptr;
    auto library = std::make_unique<QLibrary>(s.file);
    if (!library->load()) {
        if (why) *why = library->errorString();
        return nullptr;
    }
    Functions f;
    QString missing;
#define TRONVEL_XLSX_RESOLVE(name)                                        \
    f.name = reinterpret_cast<decltype(f.name)>(library->resolve(#name)); \
    if (!f.name && missing.isEmpty()) missing = QStringLiteral(#name);
    TRONVEL_XLSX_FUNCTIONS(TRONVEL_XLSX_RESOLVE)
#undef TRONVEL_XLSX_RESOLVE
    if (!missing.isEmpty()) {
        if (why)
            *why = QStringLiteral("в %1 нет функции %2")
                       .arg(QDir::toNativeSeparators(s.file), missing);
        return nullptr;
    }
    s.functions = f;
    s.library = std::move(library);
    s.loaded = true;
    return &s.functions;
}

// Takes the writer from `file` instead of searching for it (an empty path
// searches again); forgets what was probed and loaded. The library already
// loaded stays mapped.
inline void use_library(const QString& file) {
    detail::State& s = detail::state();
    s.library.reset();
    s.chosen = !file.isEmpty();
    s.file = file;
    s.probed = false;
    s.loaded = false;
    s.functions = Functions{};
}

}  // namespace tronvel::xlsx
