/*
 * Reads a workbook file back from disk and compares it with the sheets and row counts the caller
 * expects. Archive unpacks the zip entries into a map from part name to content, checking sizes
 * and checksums on the way; check_workbook() then looks into the XML by plain text search, without
 * parsing it. Each step returns a message for the first problem it meets, and an empty string
 * means that none was found. The order matters: the later lookups rely on the required parts
 * having been found first.
 */
#include "store/workbook_check.h"

#include <zlib.h>

#include <QFile>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace tronvel {
namespace {

// Reads little-endian whatever the host's byte order or alignment: bytes 0x34 0x12 give 0x1234.
// The bytes go through unsigned char because a signed char from 0x80 up would spread its sign into
// the higher bits. Neither reader checks bounds; callers do that beforehand.
std::uint32_t u16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8;
}
std::uint32_t u32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

// Counts matches that do not overlap: "aa" occurs once in "aaa". `what` must not be empty, since
// the search moves on by its length.
std::size_t count_of(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + what.size()))
        ++n;
    return n;
}

bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The escaped form of a sheet name as workbook.xml holds it.
std::string xml_attribute(const QString& text) {
    std::string out;
    // A single pass over the source text, so the ampersands it inserts are not escaped again.
    for (char c : text.toStdString()) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

class Archive {
public:
    // Keeps a pointer into `bytes` without copying, so the array must outlive the Archive and stay
    // unchanged.
    explicit Archive(const QByteArray& bytes)
        : data_(bytes.constData()), size_(std::size_t(bytes.size())) {}

    // Fills `parts` with every entry's content; returns what is wrong.
    QString read(std::map<std::string, std::string>& parts) const {
        constexpr std::size_t kEnd = 22;
        if (size_ < kEnd) return QStringLiteral("файл слишком короткий для zip-архива");
        std::size_t eocd = std::string::npos;
        const std::size_t lowest = size_ > kEnd + 0xFFFF ? size_ - kEnd - 0xFFFF : 0;
        // The end record may be followed by a comment of up to 0xFFFF bytes, so the search runs
        // backwards from the last place it can start. The decrement inside the condition lets `at`
        // reach 0 without wrapping below it.
        for (std::size_t at = size_ - kEnd + 1; at-- > lowest;)
            if (u32(data_ + at) == 0x06054b50) {
                eocd = at;
                break;
            }
        if (eocd == std::string::npos) return QStringLiteral("нет каталога zip-архива");
        const std::uint32_t entries = u16(data_ + eocd + 10);
        const std::uint32_t dir_size = u32(data_ + eocd + 12);
        const std::uint32_t dir_at = u32(data_ + eocd + 16);
        if (std::size_t(dir_at) + dir_size > eocd)
            return QStringLiteral("каталог zip-архива за пределами файла");
        if (entries == 0) return QStringLiteral("zip-архив пуст");

        std::size_t at = dir_at;
        for (std::uint32_t i = 0; i < entries; ++i) {
            // The fixed 46 bytes must fit before the fields are read; the variable tail is checked
            // again below, once its lengths are known.
            if (at + 46 > eocd || u32(data_ + at) != 0x02014b50)
                return QStringLiteral("повреждён каталог zip-архива (запись %1)").arg(i + 1);
            const std::uint32_t method = u16(data_ + at + 10);
            const std::uint32_t crc = u32(data_ + at + 16);
            const std::uint32_t packed = u32(data_ + at + 20);
            const std::uint32_t plain = u32(data_ + at + 24);
            const std::size_t name_len = u16(data_ + at + 28);
            const std::size_t skip = name_len + u16(data_ + at + 30) + u16(data_ + at + 32);
            const std::uint32_t local = u32(data_ + at + 42);
            if (at + 46 + skip > eocd)
                return QStringLiteral("повреждён каталог zip-архива (запись %1)").arg(i + 1);
            const std::string name(data_ + at + 46, name_len);
            at += 46 + skip;

            std::string content;
            const QString error = entry(local, method, crc, packed, plain, content);
            if (!error.isEmpty())
                return QString::fromStdString(name) + QStringLiteral(": ") + error;
            // If two entries share a name, the later one replaces the earlier.
            parts[name] = std::move(content);
        }
        return {};
    }

private:
    QString entry(std::size_t local, std::uint32_t method, std::uint32_t crc, std::uint32_t packed,
                  std::uint32_t plain, std::string& out) const {
        if (local + 30 > size_ || u32(data_ + local) != 0x04034b50)
            return QStringLiteral("нет заголовка части");
        // The name and extra lengths are taken from the local header, because its extra field may
        // differ in length from the one in the directory.
        const std::size_t from = local + 30 + u16(data_ + local + 26) + u16(data_ + local + 28);
        if (from + packed > size_) return QStringLiteral("часть обрезана");
        out.resize(plain);
        if (method == 0) {
            if (packed != plain) return QStringLiteral("неверный размер части");
            if (plain) std::memcpy(&out[0], data_ + from, plain);
        } else if (method == 8) {
            z_stream zs{};
            // Negative window bits select raw deflate data, which is how zip stores it, without a
            // zlib header.
            if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return QStringLiteral("zlib не запустился");
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data_ + from));
            zs.avail_in = packed;
            zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
            zs.avail_out = plain;
            // The output buffer has exactly the declared size, so one Z_FINISH call must reach the
            // end of the stream. Data that unpacks to more fails on the return code, data that
            // unpacks to less on `produced`.
            const int rc = inflate(&zs, Z_FINISH);
            const uLong produced = zs.total_out;
            inflateEnd(&zs);
            if (rc != Z_STREAM_END || produced != plain)
                return QStringLiteral("часть не распаковывается");
        } else {
            return QStringLiteral("неизвестный способ сжатия %1").arg(method);
        }
        // The checksum covers the unpacked content, so it is verified for stored and deflated
        // parts alike.
        const uLong sum = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(out.data()),
                                static_cast<uInt>(out.size()));
        if (sum != crc) return QStringLiteral("неверная контрольная сумма");
        return {};
    }

    const char* data_;
    std::size_t size_;
};

}  // namespace

QString check_workbook(const QString& path, const std::vector<ExpectedSheet>& sheets) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("не удалось открыть: ") + file.errorString();
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got and reports no failure itself, so the error state is
    // checked separately.
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("не удалось прочитать: ") + file.errorString();

    std::map<std::string, std::string> parts;
    const QString error = Archive(bytes).read(parts);
    if (!error.isEmpty()) return error;

    for (const char* name :
         {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
          "xl/styles.xml", "xl/sharedStrings.xml"}) {
        // Ending in ">" is a cheap sign that a part was written to its end; even a line break
        // after the last tag would fail it.
        auto it = parts.find(name);
        if (it == parts.end() || it->second.empty() || !ends_with(it->second, ">"))
            return QStringLiteral("нет части %1").arg(QString::fromLatin1(name));
    }

    const std::string& book = parts["xl/workbook.xml"];
    // The space after the tag name keeps the enclosing sheets element out of the count.
    if (count_of(book, "<sheet ") != sheets.size())
        return QStringLiteral("листов %1 вместо %2")
            .arg(count_of(book, "<sheet "))
            .arg(sheets.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string tag = "<sheet name=\"" + xml_attribute(sheets[i].name) + "\"";
        // Each search starts where the previous sheet was found, so a sheet standing before its
        // predecessor is reported as missing.
        at = book.find(tag, at);
        if (at == std::string::npos)
            return QStringLiteral("нет листа «%1» на месте %2").arg(sheets[i].name).arg(i + 1);
        const std::string part = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
        auto it = parts.find(part);
        if (it == parts.end() || !ends_with(it->second, "</worksheet>"))
            return QStringLiteral("лист «%1» не записан целиком").arg(sheets[i].name);
        // Every row element counts, so the expected number has to include any heading rows.
        const std::size_t rows = count_of(it->second, "<row ");
        if (rows != sheets[i].rows)
            return QStringLiteral("на листе «%1» строк %2 вместо %3")
                .arg(sheets[i].name)
                .arg(rows)
                .arg(sheets[i].rows);
    }

    const std::string& strings = parts["xl/sharedStrings.xml"];
    const std::size_t unique_at = strings.find("uniqueCount=\"");
    if (unique_at == std::string::npos || !ends_with(strings, "</sst>"))
        return QStringLiteral("таблица строк не записана целиком");
    // 13 is the length of the searched text including its opening quote; strtoull stops at the
    // closing one.
    const std::size_t unique = std::strtoull(strings.c_str() + unique_at + 13, nullptr, 10);
    if (count_of(strings, "<si>") != unique)
        return QStringLiteral("в таблице строк %1 строк вместо %2")
            .arg(count_of(strings, "<si>"))
            .arg(unique);
    return {};
}

}  // namespace tronvel
