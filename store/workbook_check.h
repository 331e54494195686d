#pragma once

#include <QString>
#include <cstddef>
#include <vector>

namespace tronvel {

// What a sheet of an exported workbook must hold.
struct ExpectedSheet {
    QString name;
    std::size_t rows;  // the header row included
};

// Reads a workbook file back as a reader would: the zip directory, every
// part inflated and matched against its size and checksum, the main parts
// present, the sheets by name and order, each sheet's row count and the
// string table's size. Returns what is wrong, or an empty text when the
// file holds exactly the sheets expected.
QString check_workbook(const QString& path, const std::vector<ExpectedSheet>& sheets);

}  // namespace tronvel
