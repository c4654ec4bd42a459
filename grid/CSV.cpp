#include "grid/CSV.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/rtl/Classes.h"
#include "platform/rtl/TextCodec.h"

namespace qor {

namespace {

constexpr char kQuote = '"';

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Position (1-based) of the last ch of the first odd run of ch that another
// character follows, or of the text's last character when that is ch; 0
// when neither. Doubled quotes inside a quoted field are thereby passed over.
size_t QuoteRulePos(std::string_view text, char ch) {
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ch) {
            ++run;
            continue;
        }
        if (run % 2 == 1) return i;
        run = 0;
    }
    if (!text.empty() && text.back() == ch) return text.size();
    return 0;
}

int64_t RunCount(std::string_view text, char ch) {
    int64_t n = 0;
    for (size_t p; (p = QuoteRulePos(text, ch)) != 0; text.remove_prefix(p)) ++n;
    return n;
}

int64_t PlainCount(std::string_view text, char ch) { return std::count(text.begin(), text.end(), ch); }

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
    char delimiter = '\0';
    int64_t best = 0;
    // Equal counts of unpaired runs on both lines, the larger count winning.
    for (int k = 0; k < n; ++k) {
        const char c = kCSVDelimiterCandidates[k];
        const int64_t c1 = RunCount(line1, c), c2 = RunCount(line2, c);
        if (c1 == c2 && c1 > best) delimiter = c, best = c1;
    }
    // Then equal plain counts.
    if (best == 0)
        for (int k = 0; k < n; ++k) {
            const char c = kCSVDelimiterCandidates[k];
            const int64_t c1 = PlainCount(line1, c), c2 = PlainCount(line2, c);
            if (c1 == c2 && c1 > best) delimiter = c, best = c1;
        }
    // Then the most frequent on either line.
    if (best == 0)
        for (int k = 0; k < n; ++k) {
            const char c = kCSVDelimiterCandidates[k];
            const int64_t c1 = PlainCount(line1, c), c2 = PlainCount(line2, c);
            if (c1 > best || c2 > best) delimiter = c, best = std::max(c1, c2);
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

std::string CSVField(std::string_view Text, char Delimiter, bool QuoteEmpty) {
    if (Text.empty()) return QuoteEmpty ? "\"\"" : "";
    const bool enclose = Text.find_first_of(std::string{Delimiter, kQuote, '\r', '\n'}) != std::string_view::npos;
    if (!enclose) return std::string(Text);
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

std::string GridToCSVText(TQorCustomAdvWebGrid& Grid) {
    const char d = Grid.Delimiter() != '\0' ? Grid.Delimiter() : ',';
    const int cols = Grid.Columns().Count();
    std::string out;
    for (int r = 0; r < Grid.TotalRows(); ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c > 0) out.push_back(d);
            out += CSVField(Grid.Cells(c, r), d, Grid.QuoteEmptyCells());
        }
        out += "\r\n";
    }
    return out;
}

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
    text += GridToCSVText(Grid);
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
