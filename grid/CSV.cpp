#include "grid/CSV.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "platform/rtl/Classes.h"
#include "platform/rtl/TextCodec.h"

namespace qor {

namespace {

constexpr char kQuote = '"';

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// How often each candidate stands outside quotes in a record. Quote parity
// is enough: the savers enclose a whole field and double its quotes.
std::array<int64_t, kCSVFileCandidates> OutsideCounts(std::string_view record, int candidates) {
    std::array<int64_t, kCSVFileCandidates> counts{};
    bool quoted = false;
    for (const char ch : record) {
        if (ch == kQuote) {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        for (int k = 0; k < candidates; ++k)
            if (ch == kCSVDelimiterCandidates[k]) ++counts[static_cast<size_t>(k)];
    }
    return counts;
}

// The first two records, split at line ends outside quotes (quote parity is
// enough here: the delimiter is not known yet).
void LeadingRecords(std::string_view text, std::string_view& first, std::string_view& second) {
    std::string_view* out[2] = {&first, &second};
    first = second = {};
    size_t pos = 0;
    for (int k = 0; k < 2 && pos < text.size(); ++k) {
        bool quoted = false;
        size_t e = pos;
        while (e < text.size() && (quoted || !IsLineEnd(text[e]))) {
            if (text[e] == kQuote) quoted = !quoted;
            ++e;
        }
        *out[k] = text.substr(pos, e - pos);
        if (e < text.size() && text[e] == '\r') ++e;
        if (e < text.size() && text[e] == '\n') ++e;
        pos = e;
    }
}

// A run of quotes becomes one quote.
std::string Undouble(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == kQuote && i > 0 && text[i - 1] == kQuote)) out.push_back(text[i]);
    return out;
}

// The file as an error message names it: its name only, since the message
// may reach a browser and the folder is the server's business.
std::string ShownName(const std::string& fileName) { return std::filesystem::path(fileName).filename().string(); }

template <class E>
[[noreturn]] void RethrowWithShownName(const E& e, const std::string& fileName) {
    std::string message = e.Message();
    const std::string shown = ShownName(fileName);
    for (size_t at = message.find(fileName); !fileName.empty() && at != std::string::npos;
         at = message.find(fileName, at + shown.size()))
        message.replace(at, fileName.size(), shown);
    throw E(message);
}

TFileStream OpenFile(const std::string& fileName, uint32_t mode) {
    try {
        return TFileStream(fileName, mode);
    } catch (const EFOpenError& e) {
        RethrowWithShownName(e, fileName);
    } catch (const EFCreateError& e) {
        RethrowWithShownName(e, fileName);
    }
}

std::string ReadWholeFile(const std::string& fileName) {
    TFileStream file = OpenFile(fileName, fmOpenRead | fmShareDenyWrite);
    const int64_t size = file.Size();
    if (size > kMaxCSVBytes) throw EGridCSVError("The CSV file \"" + ShownName(fileName) + "\" is too large");
    return file.ReadBytes(size);
}

void WriteWholeFile(const std::string& fileName, std::string_view bytes) {
    TFileStream file = OpenFile(fileName, fmCreate);
    file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// File bytes as UTF-8: a byte-order mark decides; otherwise code page 437
// with OemConvert, else UTF-8 when valid and Windows-1252 when not.
std::string DecodeCSV(std::string_view bytes, bool oem) {
    const bool bom =
        bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    if (oem && !bom) return Cp437ToUtf8(bytes);
    return TStringList::DecodeText(bytes, TEncoding::Default);
}

std::string EncodeCSV(std::string_view text, bool unicode, bool oem) {
    if (unicode) return TStringList::EncodeText(text, TEncoding::UTF16LE);
    if (oem) return Utf8ToCp437(text);
    return std::string(text);
}

// Reads the text into the grid from row r0 on; everything is parsed and
// checked first, so a refused text changes nothing.
void ReadIntoGrid(TQorCustomAdvWebGrid& grid, std::string_view text, int candidates, int64_t r0) {
    char delimiter = grid.Delimiter();
    if (delimiter == '\0') delimiter = DetectCSVDelimiter(text, candidates);
    std::vector<TCSVRecord> records = ParseCSV(text, delimiter);

    const int64_t end = r0 + static_cast<int64_t>(records.size());
    if (end > TQorCustomAdvWebGrid::kMaxTotalRows)
        throw EGridCSVError("The CSV text has more rows than the grid can hold");
    size_t fields = 0;
    for (const TCSVRecord& rec : records) fields = std::max(fields, rec.size());
    if (fields > static_cast<size_t>(kMaxCSVColumns))
        throw EGridCSVError("The CSV text has more than " + std::to_string(kMaxCSVColumns) + " columns");

    const int rows = static_cast<int>(end);
    if (rows > grid.TotalRows()) grid.SetTotalRows(rows);
    while (static_cast<size_t>(grid.Columns().Count()) < fields) grid.Columns().Add();
    for (size_t i = 0; i < records.size(); ++i) {
        const int r = static_cast<int>(r0 + static_cast<int64_t>(i));
        for (size_t c = 0; c < records[i].size(); ++c) grid.SetCellsAsText(static_cast<int>(c), r, records[i][c]);
    }
    grid.SetTotalRows(rows);
    grid.Invalidate();
}

void LoadFile(TQorCustomAdvWebGrid& grid, const std::string& fileName, bool insert) {
    const std::string text = DecodeCSV(ReadWholeFile(fileName), grid.OemConvert());
    ReadIntoGrid(grid, text, kCSVFileCandidates, insert ? grid.TotalRows() : 0);
}

}  // namespace

char DetectCSVDelimiter(std::string_view Text, int CandidateCount) {
    std::string_view line1, line2;
    LeadingRecords(Text, line1, line2);
    const int n = std::clamp(CandidateCount, 0, kCSVFileCandidates);
    const auto counts1 = OutsideCounts(line1, n), counts2 = OutsideCounts(line2, n);
    // A candidate that splits both records alike wins in candidate order, so
    // hyphens or plus signs in the text never outvote the real delimiter.
    for (int k = 0; k < n; ++k) {
        const size_t i = static_cast<size_t>(k);
        if (counts1[i] == counts2[i] && counts1[i] > 0) return kCSVDelimiterCandidates[k];
    }
    // Otherwise the most frequent on either record, the earlier on a tie.
    char delimiter = '\0';
    int64_t best = 0;
    for (int k = 0; k < n; ++k) {
        const size_t i = static_cast<size_t>(k);
        const int64_t most = std::max(counts1[i], counts2[i]);
        if (most > best) delimiter = kCSVDelimiterCandidates[k], best = most;
    }
    return delimiter;
}

std::vector<TCSVRecord> ParseCSV(std::string_view t, char d) {
    std::vector<TCSVRecord> records;
    const size_t n = t.size();
    size_t pos = 0;
    auto isDelim = [&](size_t p) { return d != '\0' && t[p] == d; };
    // End of the unquoted text from p: the next delimiter, line end or the end.
    auto fieldEnd = [&](size_t p) {
        while (p < n && !IsLineEnd(t[p]) && !isDelim(p)) ++p;
        return p;
    };
    while (pos < n) {
        TCSVRecord rec;
        bool lastQuoted = false;
        for (;;) {
            std::string field;
            lastQuoted = pos < n && t[pos] == kQuote;
            if (lastQuoted) {
                // The closing quote is one that no second quote follows; line
                // breaks up to it belong to the field.
                size_t q = pos + 1;
                bool closed = false;
                while (q < n) {
                    if (t[q] == kQuote) {
                        if (q + 1 < n && t[q + 1] == kQuote) {
                            field.push_back(kQuote);
                            q += 2;
                            continue;
                        }
                        closed = true;
                        ++q;
                        break;
                    }
                    field.push_back(t[q++]);
                }
                if (closed) {
                    // Text between the closing quote and the delimiter is kept.
                    const size_t e = fieldEnd(q);
                    field += Undouble(t.substr(q, e - q));
                    pos = e;
                } else {
                    // A quote never closed keeps the rest of its line as text;
                    // the following lines are records of their own.
                    size_t e = pos + 1;
                    while (e < n && !IsLineEnd(t[e])) ++e;
                    field = Undouble(t.substr(pos + 1, e - pos - 1));
                    pos = e;
                }
            } else {
                const size_t e = fieldEnd(pos);
                field = Undouble(t.substr(pos, e - pos));
                pos = e;
            }
            rec.push_back(std::move(field));
            if (pos < n && isDelim(pos)) {
                ++pos;
                continue;
            }
            break;
        }
        // A record ends at CR LF, CR or LF; a lone CR takes nothing after it.
        if (pos < n && t[pos] == '\r') {
            ++pos;
            if (pos < n && t[pos] == '\n') ++pos;
        } else if (pos < n && t[pos] == '\n') {
            ++pos;
        }
        if (!lastQuoted && rec.back().empty()) rec.pop_back();
        records.push_back(std::move(rec));
    }
    return records;
}

std::string CSVField(std::string_view Text, char Delimiter, bool QuoteEmpty, bool QuoteCandidates) {
    if (Text.empty()) return QuoteEmpty ? "\"\"" : "";
    std::string special{Delimiter, kQuote, '\r', '\n'};
    if (QuoteCandidates) special.append(kCSVDelimiterCandidates, kCSVFileCandidates);
    if (Text.find_first_of(special) == std::string_view::npos) return std::string(Text);
    std::string out;
    out.reserve(Text.size() + 2);
    out.push_back(kQuote);
    for (char c : Text) {
        if (c == kQuote) out.push_back(kQuote);
        out.push_back(c);
    }
    out.push_back(kQuote);
    return out;
}

namespace {

char SaveDelimiter(TQorCustomAdvWebGrid& grid) { return grid.Delimiter() != '\0' ? grid.Delimiter() : ','; }

std::string RowsText(TQorCustomAdvWebGrid& grid, bool quoteCandidates, int rows) {
    const char d = SaveDelimiter(grid);
    const int cols = grid.Columns().Count();
    std::string out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c > 0) out.push_back(d);
            out += CSVField(grid.Cells(c, r), d, grid.QuoteEmptyCells(), quoteCandidates);
        }
        out += "\r\n";
    }
    return out;
}

// The rows as they follow `before` (an appended file's existing text). When
// a loader that detects the delimiter would take another candidate than the
// one written (a column of dates taken for hyphen-separated fields, a phone
// number's plus sign), every field holding a candidate is quoted as well, so
// that only the real delimiter stands outside quotes.
std::string GridText(TQorCustomAdvWebGrid& grid, std::string_view before) {
    const char d = SaveDelimiter(grid);
    const char* candidates = kCSVDelimiterCandidates;
    bool quoteCandidates = false;
    if (std::find(candidates, candidates + kCSVFileCandidates, d) != candidates + kCSVFileCandidates) {
        std::string head(before);
        head += RowsText(grid, false, std::min(grid.TotalRows(), 2));
        const char found = DetectCSVDelimiter(head, kCSVFileCandidates);
        quoteCandidates = !(found == d || (found == '\0' && grid.Columns().Count() <= 1));
    }
    return RowsText(grid, quoteCandidates, grid.TotalRows());
}

}  // namespace

std::string GridToCSVText(TQorCustomAdvWebGrid& Grid) { return GridText(Grid, {}); }

void LoadFromCSV(TQorCustomAdvWebGrid& Grid, const std::string& FileName) { LoadFile(Grid, FileName, false); }

void InsertFromCSV(TQorCustomAdvWebGrid& Grid, const std::string& FileName) { LoadFile(Grid, FileName, true); }

void SaveToCSV(TQorCustomAdvWebGrid& Grid, const std::string& FileName, bool Unicode) {
    WriteWholeFile(FileName, EncodeCSV(GridToCSVText(Grid), Unicode, Grid.OemConvert()));
}

void AppendToCSV(TQorCustomAdvWebGrid& Grid, const std::string& FileName, bool Unicode) {
    std::string text;
    std::error_code ec;
    if (std::filesystem::exists(FileName, ec)) text = DecodeCSV(ReadWholeFile(FileName), Grid.OemConvert());
    // The existing text stays as it is; only a missing last line end is added.
    if (!text.empty() && !IsLineEnd(text.back())) text += "\r\n";
    text += GridText(Grid, text);
    WriteWholeFile(FileName, EncodeCSV(text, Unicode, Grid.OemConvert()));
}

void LoadFromStream(TQorCustomAdvWebGrid& Grid, TStream& AStream) {
    const int64_t size = AStream.Size();
    if (size > kMaxCSVBytes) throw EGridCSVError("The CSV stream is too large");
    AStream.SetPosition(0);
    const std::string text = DecodeCSV(AStream.ReadBytes(size), Grid.OemConvert());
    ReadIntoGrid(Grid, text, kCSVStreamCandidates, 0);
}

void SaveToStream(TQorCustomAdvWebGrid& Grid, TStream& AStream) {
    const std::string bytes = EncodeCSV(GridToCSVText(Grid), false, Grid.OemConvert());
    AStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace qor
