// Reads CSV and JSON Lines exports back with Python's csv and json modules.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace skiffmark::test {

struct TTextExportRead {
    bool ok = false;
    std::string error;
    // csv: an array of records (arrays of strings); jsonl: an array of objects.
    nlohmann::ordered_json records;
};

TTextExportRead ReadCsvWithPython(const std::string &path);
TTextExportRead ReadJsonLinesWithPython(const std::string &path);

}  // namespace skiffmark::test
