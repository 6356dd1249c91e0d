// BIFF8 records (MS-XLS) inside a compound file (MS-CFB, version 3, 512-byte
// sectors). Cells are LABEL records, which carry their own string, so that
// nothing has to be held for the whole workbook; only a text too long for one
// record goes to the shared string table (SST), whose strings may go on in
// CONTINUE records, and is held from the measuring to the writing.
#include "core/export/XlsWriter.h"

#include "core/platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace skiffmark {

namespace {

constexpr std::size_t kSectorSize = 512;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::size_t kMiniStreamCutoff = 4096;
constexpr std::size_t kMaxRecordData = 8224;
// What a LABEL record holds after its row, column, format and string header.
constexpr std::size_t kMaxLabelBody = kMaxRecordData - 9;
constexpr std::uint16_t kCellXf = 15;      // General
constexpr std::uint16_t kTextCellXf = 16;  // "@"

// Little-endian appends.
void Put8(std::string &out, std::uint8_t value)
{
    out.push_back(static_cast<char>(value));
}
void Put16(std::string &out, std::uint16_t value)
{
    Put8(out, static_cast<std::uint8_t>(value));
    Put8(out, static_cast<std::uint8_t>(value >> 8));
}
void Put32(std::string &out, std::uint32_t value)
{
    Put16(out, static_cast<std::uint16_t>(value));
    Put16(out, static_cast<std::uint16_t>(value >> 16));
}

void Record(std::string &out, std::uint16_t type, const std::string &data)
{
    Put16(out, type);
    Put16(out, static_cast<std::uint16_t>(data.size()));
    out += data;
}

bool Latin1Only(const std::u16string &text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

// The characters of a string in its shortest form: one byte each when they
// all fit, else UTF-16; at most maxBytes of characters.
std::string StringBody(const std::u16string &text, std::size_t maxBytes, std::uint8_t &flags, std::size_t &chars)
{
    std::string body;
    if (Latin1Only(text)) {
        flags = 0;
        chars = std::min(text.size(), maxBytes);
        for (std::size_t i = 0; i < chars; ++i)
            Put8(body, static_cast<std::uint8_t>(text[i]));
    } else {
        flags = 1;
        chars = std::min(text.size(), maxBytes / 2);
        // A surrogate pair is never cut in half.
        if (chars > 0 && chars < text.size() && text[chars - 1] >= 0xD800 && text[chars - 1] <= 0xDBFF)
            --chars;
        for (std::size_t i = 0; i < chars; ++i)
            Put16(body, static_cast<std::uint16_t>(text[i]));
    }
    return body;
}

// The text of a cell in UTF-16, cut at the most a cell holds (a surrogate pair
// is never cut in half); cut tells whether anything was left out.
std::u16string CellText(const std::string &utf8, bool &cut)
{
    std::u16string text = Utf16(utf8);
    cut = text.size() > kXlsMaxCellCharacters;
    if (cut) {
        std::size_t keep = kXlsMaxCellCharacters;
        if (text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF)
            --keep;
        text.resize(keep);
    }
    return text;
}

// Whether a text fits in the record of its cell, in its shortest form.
bool FitsInLabel(const std::u16string &text)
{
    return (Latin1Only(text) ? text.size() : 2 * text.size()) <= kMaxLabelBody;
}

// LABEL: a cell with its own string (one that fits, see FitsInLabel).
std::string LabelRecord(std::uint16_t row, std::uint16_t column, std::uint16_t xf, const std::u16string &text)
{
    std::string data;
    Put16(data, row);
    Put16(data, column);
    Put16(data, xf);
    std::uint8_t flags = 0;
    std::size_t chars = 0;
    const std::string body = StringBody(text, kMaxLabelBody, flags, chars);
    Put16(data, static_cast<std::uint16_t>(chars));
    Put8(data, flags);
    data += body;
    std::string record;
    Record(record, 0x0204, data);
    return record;
}

// LABELSST: a cell whose string is entry index of the shared string table.
std::string LabelSstRecord(std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::uint32_t index)
{
    std::string data;
    Put16(data, row);
    Put16(data, column);
    Put16(data, xf);
    Put32(data, index);
    std::string record;
    Record(record, 0x00FD, data);
    return record;
}

// The shared string table: the texts too long for a LABEL record, in the order
// their cells are written, each stored once per cell.
class TSharedStrings {
public:
    void Add(std::u16string text) { m_texts.push_back(std::move(text)); }
    std::size_t Count() const { return m_texts.size(); }

    // SST then CONTINUE records: a string's header never straddles two records,
    // its characters may (the next record then starts with the string's flags),
    // but a surrogate pair never does. Then EXTSST, which points into them;
    // streamOffset is where these records begin in the workbook stream.
    std::string Records(std::size_t streamOffset) const
    {
        std::vector<std::string> records;  // record data, without headers
        std::string data;
        Put32(data, static_cast<std::uint32_t>(m_texts.size()));
        Put32(data, static_cast<std::uint32_t>(m_texts.size()));
        const std::size_t perBucket = std::max<std::size_t>(8, (m_texts.size() + 127) / 128);
        std::vector<std::pair<std::uint32_t, std::uint16_t>> buckets;
        auto headersBefore = [&] { return 4 * (records.size() + 1); };
        auto streamPosition = [&] {
            std::size_t bytes = streamOffset + headersBefore();
            for (const auto &record : records)
                bytes += record.size();
            return bytes + data.size();
        };
        auto next = [&] {
            records.push_back(std::move(data));
            data.clear();
        };
        for (std::size_t i = 0; i < m_texts.size(); ++i) {
            const std::u16string &text = m_texts[i];
            const bool wide = !Latin1Only(text);
            const std::size_t unit = wide ? 2 : 1;
            if (data.size() + 3 + unit > kMaxRecordData)
                next();
            if (i % perBucket == 0)
                buckets.emplace_back(static_cast<std::uint32_t>(streamPosition()),
                                     static_cast<std::uint16_t>(4 + data.size()));
            Put16(data, static_cast<std::uint16_t>(text.size()));
            Put8(data, wide ? 1 : 0);
            for (std::size_t done = 0; done < text.size();) {
                std::size_t room = (kMaxRecordData - data.size()) / unit;
                std::size_t count = std::min(room, text.size() - done);
                if (wide && count > 0 && done + count < text.size() && text[done + count - 1] >= 0xD800 &&
                    text[done + count - 1] <= 0xDBFF)
                    --count;
                if (count == 0) {
                    next();
                    Put8(data, wide ? 1 : 0);
                    continue;
                }
                for (std::size_t k = done; k < done + count; ++k) {
                    if (wide)
                        Put16(data, static_cast<std::uint16_t>(text[k]));
                    else
                        Put8(data, static_cast<std::uint8_t>(text[k]));
                }
                done += count;
            }
        }
        next();
        std::string out;
        for (std::size_t r = 0; r < records.size(); ++r)
            Record(out, r == 0 ? 0x00FC : 0x003C, records[r]);
        std::string extended;
        Put16(extended, static_cast<std::uint16_t>(perBucket));
        for (const auto &[position, offset] : buckets) {
            Put32(extended, position);
            Put16(extended, offset);
            Put16(extended, 0);
        }
        Record(out, 0x00FF, extended);
        return out;
    }

private:
    std::vector<std::u16string> m_texts;
};

std::string BofRecord(std::uint16_t kind)
{
    std::string data;
    Put16(data, 0x0600);  // BIFF8
    Put16(data, kind);
    Put16(data, 0x0DBB);
    Put16(data, 0x07CC);
    Put32(data, 0);
    Put32(data, 6);
    std::string record;
    Record(record, 0x0809, data);
    return record;
}

std::string XfRecord(std::uint16_t format, bool style)
{
    std::string data;
    Put16(data, 0);  // font
    Put16(data, format);
    Put16(data, style ? 0xFFF5 : 0x0001);  // style: locked, no parent; cell: locked, parent 0
    Put8(data, 0x20);                      // bottom aligned
    Put8(data, 0);
    Put8(data, 0);
    Put8(data, style ? 0 : (format ? 0x04 : 0));  // a cell says when its format differs from its style
    Put32(data, 0);
    Put32(data, 0);
    Put16(data, 0x20C0);
    std::string record;
    Record(record, 0x00E0, data);
    return record;
}

std::string CleanSheetName(const std::string &name)
{
    std::u16string text = Utf16(name);
    for (char16_t &c : text) {
        if (c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\')
            c = '_';
    }
    if (text.size() > 31)
        text.resize(31);
    if (text.empty())
        text = u"Sheet";
    std::string utf8;
    for (char16_t c : text) {
        if (c < 0x80) {
            utf8.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return utf8;
}

std::string GlobalsSubstream(const std::vector<TXlsSheet> &sheets, const std::vector<std::uint32_t> &sheetOffsets,
                             const TSharedStrings &strings)
{
    std::string out = BofRecord(0x0005);
    std::string data;
    Put16(data, 1200);  // strings are UTF-16
    Record(out, 0x0042, data);
    data.clear();
    for (std::uint16_t value : {0, 0, 0x25BC, 0x1572, 0x0038, 0, 0, 1, 0x0258})
        Put16(data, value);
    Record(out, 0x003D, data);  // WINDOW1
    for (int font = 0; font < 5; ++font) {
        data.clear();
        Put16(data, 200);  // 10 points
        Put16(data, 0);
        Put16(data, 0x7FFF);  // automatic colour
        Put16(data, 400);     // normal weight
        Put16(data, 0);
        Put8(data, 0);
        Put8(data, 0);
        Put8(data, 0);
        Put8(data, 0);
        Put8(data, 5);  // "Arial"
        Put8(data, 0);
        data += "Arial";
        Record(out, 0x0031, data);
    }
    for (int style = 0; style < 15; ++style)
        out += XfRecord(0, true);
    out += XfRecord(0, false);   // 15: General
    out += XfRecord(49, false);  // 16: "@", text
    data.clear();
    Put16(data, 0x8000);  // the built-in Normal style, on XF 0
    Put8(data, 0);
    Put8(data, 0xFF);
    Record(out, 0x0293, data);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        data.clear();
        Put32(data, sheetOffsets.empty() ? 0 : sheetOffsets[i]);
        Put8(data, 0);  // visible
        Put8(data, 0);  // worksheet
        std::uint8_t flags = 0;
        std::size_t chars = 0;
        const std::string body = StringBody(Utf16(CleanSheetName(sheets[i].name)), 62, flags, chars);
        Put8(data, static_cast<std::uint8_t>(chars));
        Put8(data, flags);
        data += body;
        Record(out, 0x0085, data);
    }
    if (strings.Count() > 0)
        out += strings.Records(out.size());
    Record(out, 0x000A, std::string());  // EOF
    return out;
}

struct TSheetExtent {
    std::uint32_t lastRow = 0;  // one past
    std::uint16_t lastColumn = 0;
};

// Makes the record of one cell: (row, column, format, text).
using TCellRecord = std::function<std::string(std::uint16_t, std::uint16_t, std::uint16_t, const std::string &)>;

// Emits every record of a sheet to sink; the cells are asked for in order.
template <typename TSink>
void SheetSubstream(const TXlsSheet &sheet, const TSheetExtent &extent, const TCellRecord &cellRecord, TSink &&sink)
{
    sink(BofRecord(0x0010));
    std::string data;
    Put32(data, 0);
    Put32(data, extent.lastRow);
    Put16(data, 0);
    Put16(data, extent.lastColumn);
    Put16(data, 0);
    std::string record;
    Record(record, 0x0200, data);  // DIMENSIONS
    sink(record);
    data.clear();
    for (std::uint16_t value : {0x06B6, 0, 0, 0x40, 0, 0, 0, 0, 0})
        Put16(data, value);
    record.clear();
    Record(record, 0x023E, data);  // WINDOW2
    sink(record);
    auto cells = [&](int row, const std::vector<std::string> &values) {
        for (std::size_t column = 0; column < values.size(); ++column) {
            const int sheetColumn = sheet.firstColumn + static_cast<int>(column);
            if (values[column].empty() || sheetColumn >= static_cast<int>(kXlsMaxColumns))
                continue;
            const std::uint16_t xf = sheetColumn == sheet.textColumn ? kTextCellXf : kCellXf;
            sink(cellRecord(static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(sheetColumn), xf,
                            values[column]));
        }
    };
    if (!sheet.header.empty())
        cells(sheet.headerRow, sheet.header);
    std::vector<std::string> values;
    for (std::size_t i = 0; i < sheet.dataRows; ++i) {
        values.clear();
        sheet.dataRow(i, values);
        cells(sheet.firstDataRow + static_cast<int>(i), values);
    }
    record.clear();
    Record(record, 0x000A, std::string());
    sink(record);
}

// One reading of every row: the sheet's size in bytes and its extent (the
// DIMENSIONS record that holds the extent has the same size whatever it says).
TSheetExtent Measure(const TXlsSheet &sheet, const TCellRecord &cellRecord, std::size_t &bytes)
{
    std::size_t widest = sheet.header.size();
    TXlsSheet measured = sheet;
    measured.dataRow = [&](std::size_t index, std::vector<std::string> &cells) {
        sheet.dataRow(index, cells);
        widest = std::max(widest, cells.size());
    };
    bytes = 0;
    SheetSubstream(measured, TSheetExtent(), cellRecord, [&](const std::string &record) { bytes += record.size(); });
    TSheetExtent extent;
    extent.lastRow = static_cast<std::uint32_t>(sheet.dataRows ? sheet.firstDataRow + sheet.dataRows
                                                               : (sheet.header.empty() ? 0 : sheet.headerRow + 1));
    extent.lastColumn = static_cast<std::uint16_t>(std::min<std::size_t>(sheet.firstColumn + widest, kXlsMaxColumns));
    return extent;
}

class TFileSink {
public:
    explicit TFileSink(TAtomicFileWriter &file) : m_file(file) {}
    void Write(const std::string &bytes) { m_file.Write(bytes); }
    void PadTo(std::size_t size)
    {
        if (m_file.Written() < size)
            Write(std::string(size - m_file.Written(), '\0'));
    }

private:
    TAtomicFileWriter &m_file;
};

std::string DirectoryEntry(const std::u16string &name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                           std::uint32_t size)
{
    std::string entry;
    for (std::size_t i = 0; i < 32; ++i)
        Put16(entry, i < name.size() ? static_cast<std::uint16_t>(name[i]) : 0);
    Put16(entry, name.empty() ? 0 : static_cast<std::uint16_t>((name.size() + 1) * 2));
    Put8(entry, type);
    Put8(entry, 1);             // black
    Put32(entry, kFreeSector);  // left sibling: none
    Put32(entry, kFreeSector);  // right sibling: none
    Put32(entry, child);
    entry += std::string(16, '\0');  // class id
    Put32(entry, 0);                 // state bits
    entry += std::string(16, '\0');  // creation and modification times
    Put32(entry, start);
    Put32(entry, size);
    Put32(entry, 0);
    return entry;
}

}  // namespace

std::uint32_t NextCodePoint(std::string_view text, std::size_t &index)
{
    const auto byte = static_cast<unsigned char>(text[index]);
    std::uint32_t code = byte;
    std::size_t length = 1;
    if (byte >= 0xC0 && byte < 0xE0 && index + 1 < text.size())
        length = 2, code = byte & 0x1F;
    else if (byte >= 0xE0 && byte < 0xF0 && index + 2 < text.size())
        length = 3, code = byte & 0x0F;
    else if (byte >= 0xF0 && byte < 0xF8 && index + 3 < text.size())
        length = 4, code = byte & 0x07;
    bool valid = length > 1;
    for (std::size_t k = 1; valid && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[index + k]);
        valid = (next & 0xC0) == 0x80;
        code = (code << 6) | (next & 0x3F);
    }
    if (!valid) {
        length = 1;
        code = byte;  // a stray byte is taken as Latin-1
    }
    index += length;
    return code;
}

std::u16string Utf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = NextCodePoint(text, i);
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

TXlsWriteResult WriteXlsWorkbook(const std::string &path, const std::vector<TXlsSheet> &input,
                                 const std::function<void(int percent)> &progress)
{
    TXlsWriteResult result;
    // Every row is read twice, to measure and to write: each reading moves the progress.
    std::vector<TXlsSheet> sheets = input;
    std::size_t readings = 0;
    for (const auto &sheet : sheets)
        readings += 2 * sheet.dataRows;
    std::size_t read = 0;
    int told = -1;
    auto tell = [&] {
        const int percent = readings ? static_cast<int>(read * 100 / readings) : 100;
        if (progress && percent != told)
            progress(percent);
        told = percent;
    };
    for (auto &sheet : sheets) {
        sheet.dataRow = [source = std::move(sheet.dataRow), &read, &tell](std::size_t index,
                                                                          std::vector<std::string> &cells) {
            source(index, cells);
            ++read;
            tell();
        };
    }
    tell();

    // Pass 1: the size of every part, so that offsets and the file's tables are
    // known; the texts too long for their cell's record are kept for the table.
    TSharedStrings strings;
    const TCellRecord measureCell = [&](std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                                        const std::string &utf8) {
        bool cut = false;
        std::u16string text = CellText(utf8, cut);
        result.cellsCut += cut ? 1 : 0;
        if (FitsInLabel(text))
            return LabelRecord(row, column, xf, text);
        strings.Add(std::move(text));
        return LabelSstRecord(row, column, xf, static_cast<std::uint32_t>(strings.Count() - 1));
    };
    std::vector<TSheetExtent> extents;
    std::vector<std::size_t> sheetBytes;
    for (const auto &sheet : sheets) {
        std::size_t bytes = 0;
        extents.push_back(Measure(sheet, measureCell, bytes));
        sheetBytes.push_back(bytes);
    }
    const std::size_t globalsBytes = GlobalsSubstream(sheets, {}, strings).size();
    std::vector<std::uint32_t> offsets;
    std::size_t streamBytes = globalsBytes;
    for (std::size_t bytes : sheetBytes) {
        offsets.push_back(static_cast<std::uint32_t>(streamBytes));
        streamBytes += bytes;
    }
    // A stream below the cut-off would belong in the mini stream: it is padded instead.
    const std::size_t paddedBytes = std::max(streamBytes, kMiniStreamCutoff);
    const std::size_t streamSectors = (paddedBytes + kSectorSize - 1) / kSectorSize;
    if (paddedBytes > 0xFFFFFFFFull) {
        result.errorNumber = EFBIG;
        return result;
    }

    const std::size_t entriesPerSector = kSectorSize / 4;
    std::size_t fatSectors = 1;
    std::size_t difatSectors = 0;
    while (true) {
        difatSectors = fatSectors > 109 ? (fatSectors - 109 + entriesPerSector - 2) / (entriesPerSector - 1) : 0;
        const std::size_t total = streamSectors + 1 + fatSectors + difatSectors;
        const std::size_t needed = (total + entriesPerSector - 1) / entriesPerSector;
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }
    const auto directorySector = static_cast<std::uint32_t>(streamSectors);
    const auto firstFatSector = directorySector + 1;
    const auto firstDifatSector = static_cast<std::uint32_t>(firstFatSector + fatSectors);

    TAtomicFileWriter file(path);
    if (!file.Opened()) {
        result.errorNumber = file.ErrorNumber();
        return result;
    }
    TFileSink sink(file);

    // Header.
    std::string header = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header += std::string(16, '\0');
    Put16(header, 0x003E);
    Put16(header, 0x0003);
    Put16(header, 0xFFFE);
    Put16(header, 9);  // 512-byte sectors
    Put16(header, 6);
    header += std::string(6, '\0');
    Put32(header, 0);
    Put32(header, static_cast<std::uint32_t>(fatSectors));
    Put32(header, directorySector);
    Put32(header, 0);
    Put32(header, static_cast<std::uint32_t>(kMiniStreamCutoff));
    Put32(header, kEndOfChain);  // no mini FAT
    Put32(header, 0);
    Put32(header, difatSectors ? firstDifatSector : kEndOfChain);
    Put32(header, static_cast<std::uint32_t>(difatSectors));
    for (std::size_t i = 0; i < 109; ++i)
        Put32(header, i < fatSectors ? static_cast<std::uint32_t>(firstFatSector + i) : kFreeSector);
    sink.Write(header);

    // The Workbook stream, written as its records come; the long texts meet
    // their cells again in the same order.
    sink.Write(GlobalsSubstream(sheets, offsets, strings));
    std::uint32_t nextShared = 0;
    const TCellRecord writeCell = [&](std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                                      const std::string &utf8) {
        bool cut = false;
        const std::u16string text = CellText(utf8, cut);
        return FitsInLabel(text) ? LabelRecord(row, column, xf, text) : LabelSstRecord(row, column, xf, nextShared++);
    };
    for (std::size_t i = 0; i < sheets.size(); ++i)
        SheetSubstream(sheets[i], extents[i], writeCell, [&](const std::string &record) { sink.Write(record); });
    sink.PadTo(kSectorSize + streamSectors * kSectorSize);

    // Directory: the root and the Workbook stream.
    std::string directory = DirectoryEntry(u"Root Entry", 5, 1, kEndOfChain, 0);
    directory += DirectoryEntry(u"Workbook", 2, kFreeSector, streamSectors ? 0 : kEndOfChain,
                                static_cast<std::uint32_t>(paddedBytes));
    while (directory.size() < kSectorSize)
        directory += DirectoryEntry(u"", 0, kFreeSector, 0, 0);
    sink.Write(directory);

    // FAT: the stream's chain, the directory, the FAT and DIFAT sectors themselves.
    std::string fat;
    fat.reserve(fatSectors * kSectorSize);
    for (std::size_t sector = 0; sector < streamSectors; ++sector)
        Put32(fat, sector + 1 < streamSectors ? static_cast<std::uint32_t>(sector + 1) : kEndOfChain);
    Put32(fat, kEndOfChain);  // directory
    for (std::size_t i = 0; i < fatSectors; ++i)
        Put32(fat, kFatSector);
    for (std::size_t i = 0; i < difatSectors; ++i)
        Put32(fat, kDifatSector);
    while (fat.size() < fatSectors * kSectorSize)
        Put32(fat, kFreeSector);
    sink.Write(fat);

    // DIFAT sectors: the FAT sectors past the 109 of the header, then the next DIFAT sector.
    for (std::size_t d = 0; d < difatSectors; ++d) {
        std::string sector;
        for (std::size_t k = 0; k < entriesPerSector - 1; ++k) {
            const std::size_t fatIndex = 109 + d * (entriesPerSector - 1) + k;
            Put32(sector, fatIndex < fatSectors ? static_cast<std::uint32_t>(firstFatSector + fatIndex) : kFreeSector);
        }
        Put32(sector, d + 1 < difatSectors ? static_cast<std::uint32_t>(firstDifatSector + d + 1) : kEndOfChain);
        sink.Write(sector);
    }

    result.written = file.Commit() == TFileWriteResult::Ok;
    result.errorNumber = file.ErrorNumber();
    return result;
}

}  // namespace skiffmark
