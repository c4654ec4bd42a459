/*
 * Holds a data set's rows in memory and lets callers walk, search and change them through a
 * cursor. Opening takes column definitions and rows from the InternalOpen call, binds fields to
 * columns by position and enters browse state. A field reads its cell from the current record,
 * which during an edit is a separate buffer, and converts between the cell's stored form and the
 * type asked for. Writes land in that buffer, and Post passes it to storage before it replaces the
 * row. Changes travel as events from the data set through its sources to their links, and handlers
 * run in the middle of these calls, so state is brought up to date before an event goes out.
 */
#include "platform/data/DB.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextCodec.h"

namespace qor {

namespace {

// Index 0 of the cell variant means null wherever cells are handled here. Inside the members of
// TRecordValues the same name is a slot kind instead.
const TCellValue kNull{};

bool IsIntegerType(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}
bool IsFloatType(TFieldType t) { return t == ftFloat || t == ftCurrency; }
bool IsDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }
bool IsBlobType(TFieldType t) { return t == ftMemo || t == ftFmtMemo || t == ftBlob || t == ftGraphic; }

// Conversions of entered values have to fail with this exception type, because StoreConverted
// catches it and no other to mark the field as refused.
[[noreturn]] void ConvertFail(std::string_view text, const char* kind) {
    throw EConvertError("'" + std::string(text) + "' is not a valid " + kind);
}

std::string DateText(TFieldType type, TDateTime v) {
    if (type == ftDate) return DateToStr(v);
    if (type == ftTime) return TimeToStr(v);
    return DateTimeToStr(v);
}

// The case numbers here and in the functions below are the variant's alternatives: 0 null, 1
// integer, 2 double, 3 text, 4 BLOB. Null reads as zero, an empty string or false rather than as
// an error, so callers that care must ask IsNull first.
TDateTime CellDate(const TCellView& c) {
    switch (c.index()) {
        case 1:
            return static_cast<double>(std::get<std::int64_t>(c));
        case 2:
            return std::get<double>(c);
        case 3: {
            const std::string_view s = std::get<std::string_view>(c);
            TDateTime v = 0;
            // The fixed storage form is tried first; the general parser gets only text that does
            // not fit it.
            if (TryStorageToDateTime(s, v) || TryStrToDateTime(s, v)) return v;
            ConvertFail(s, "date and time");
        }
        case 4:
            throw EConvertError("A BLOB value cannot be read as a date.");
        default:
            return 0;
    }
}

std::string CellString(TFieldType type, const TCellView& c) {
    switch (c.index()) {
        case 1: {
            const std::int64_t v = std::get<std::int64_t>(c);
            if (type == ftBoolean) return v ? "True" : "False";
            if (IsDateType(type)) return DateText(type, static_cast<double>(v));
            return IntToStr(v);
        }
        case 2: {
            const double v = std::get<double>(c);
            if (type == ftBoolean) return v != 0 ? "True" : "False";
            if (IsDateType(type)) return DateText(type, v);
            // An integer column may still hold a double, which is shown rounded: 2.7 comes out as
            // 3.
            if (IsIntegerType(type)) return IntToStr(Round(v));
            return FloatToStr(v);
        }
        case 3: {
            const std::string_view s = std::get<std::string_view>(c);
            if (IsDateType(type)) {
                TDateTime v = 0;
                // Date text that does not parse falls through and is returned as stored, so it can
                // still be displayed, while CellDate would raise for it unless the general parser
                // takes it.
                if (TryStorageToDateTime(s, v)) return DateText(type, v);
            }
            return std::string(s);
        }
        case 4:
            return std::get<const TBlobData*>(c)->Bytes();
        default:
            return {};
    }
}

std::int64_t CellInt(TFieldType type, const TCellView& c) {
    switch (c.index()) {
        case 1:
            return std::get<std::int64_t>(c);
        case 2:
            return Round(std::get<double>(c));
        case 3: {
            const std::string_view s = std::get<std::string_view>(c);
            std::int64_t v = 0;
            if (TryStrToInt64(Trim(s), v)) return v;
            double d = 0;
            // Text such as 12.6 is no integer but reads as 13 through the float parse. The bound
            // lies just under 2 to the power 63, about 9.223e18, so the rounded result fits; a NaN
            // fails the comparison and goes on to the lines below.
            if (TryStrToFloat(Trim(s), d, DefaultFormatSettings()) && std::fabs(d) < 9.2e18) return Round(d);
            // CellDate raises its own error for text that is no date, so the integer message below
            // is for columns of other types.
            if (IsDateType(type)) return Round(CellDate(c));
            ConvertFail(s, "integer value");
        }
        case 4:
            throw EConvertError("A BLOB value cannot be read as a number.");
        default:
            return 0;
    }
}

double CellFloat(TFieldType type, const TCellView& c) {
    switch (c.index()) {
        case 1:
            return static_cast<double>(std::get<std::int64_t>(c));
        case 2:
            return std::get<double>(c);
        case 3: {
            const std::string_view s = std::get<std::string_view>(c);
            // Settled before the number parse, so text in a date column goes through the date
            // parsers alone.
            if (IsDateType(type)) return CellDate(c);
            double d = 0;
            if (TryStrToFloat(Trim(s), d, DefaultFormatSettings())) return d;
            ConvertFail(s, "floating point value");
        }
        case 4:
            throw EConvertError("A BLOB value cannot be read as a number.");
        default:
            return 0;
    }
}

bool CellBool(const TCellView& c) {
    switch (c.index()) {
        case 1:
            return std::get<std::int64_t>(c) != 0;
        case 2:
            return std::get<double>(c) != 0;
        case 3: {
            const std::string_view s = std::get<std::string_view>(c);
            bool b = false;
            if (TryStrToBool(Trim(s), b)) return b;
            ConvertFail(s, "boolean value");
        }
        case 4:
            throw EConvertError("A BLOB value cannot be read as a boolean.");
        default:
            return false;
    }
}

// The column type picks the kind of the Variant, and the cell's own kind decides just where the
// type has no say, as for strings, memos and unknown columns. An integer column holding the text 5
// thus still gives an integer, which keeps the comparison in MatchRecord between like kinds.
Variant CellVariant(TFieldType type, const TCellView& c) {
    if (c.index() == 0) return Null();
    if (IsIntegerType(type)) return Variant(static_cast<long long>(CellInt(type, c)));
    if (IsFloatType(type)) return Variant(CellFloat(type, c));
    if (type == ftBoolean) return Variant(CellBool(c));
    if (IsDateType(type)) return Variant::FromDate(CellDate(c));
    switch (c.index()) {
        case 1:
            return Variant(static_cast<long long>(std::get<std::int64_t>(c)));
        case 2:
            return Variant(std::get<double>(c));
        case 3:
            return Variant(std::string(std::get<std::string_view>(c)));
        // Null returned at the top, so this is the BLOB alternative.
        default:
            return Variant(std::get<const TBlobData*>(c)->Bytes());
    }
}

// Stored form of a value for a column of the given type.
TCellValue FromInt(TFieldType type, std::int64_t v) {
    if (IsFloatType(type)) return static_cast<double>(v);
    // Dates are kept as text in the storage form, whichever kind of value they are set from.
    if (IsDateType(type)) return DateTimeToStorage(static_cast<double>(v), type);
    // Reduced to 0 or 1, so that two true values compare equal in SameCell.
    if (type == ftBoolean) return std::int64_t{v != 0};
    if (IsIntegerType(type) || type == ftUnknown) return v;
    if (IsBlobType(type) && type != ftMemo && type != ftFmtMemo) return TBlobData{IntToStr(v)};
    return IntToStr(v);
}

TCellValue FromFloat(TFieldType type, double v) {
    if (IsIntegerType(type)) {
        // Checked before rounding because a NaN, an infinity or a number beyond the 64-bit range
        // has no integer result.
        if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) throw EConvertError("The value is out of range.");
        return Round(v);
    }
    if (IsDateType(type)) return DateTimeToStorage(v, type);
    if (type == ftBoolean) return std::int64_t{v != 0};
    if (IsFloatType(type) || type == ftUnknown) return v;
    return FloatToStr(v);
}

TCellValue FromText(TFieldType type, std::string_view s) {
    // Any byte sequence is legal in a binary column, so the bytes are taken as they are, without
    // the UTF-8 repair that text columns get.
    if (type == ftBlob || type == ftGraphic) return TBlobData{std::string(s)};
    // Malformed UTF-8 (a forged post, bytes of another code page) is kept
    // with U+FFFD in place of the bad bytes, in the record as in the file.
    if (type == ftString || type == ftMemo || type == ftFmtMemo || type == ftUnknown) return ValidUtf8(s);
    // From here on blank text means null: two spaces clear a number, boolean or date column,
    // whereas a string column above keeps them as text.
    const std::string t = Trim(s);
    if (t.empty()) return kNull;
    if (IsIntegerType(type)) {
        std::int64_t v = 0;
        if (!TryStrToInt64(t, v)) ConvertFail(s, "integer value");
        return v;
    }
    if (IsFloatType(type)) {
        double v = 0;
        if (!TryStrToFloat(t, v)) ConvertFail(s, "floating point value");
        return v;
    }
    if (type == ftBoolean) {
        bool b = false;
        if (!TryStrToBool(t, b)) ConvertFail(s, "boolean value");
        return std::int64_t{b};
    }
    TDateTime v = 0;
    bool ok = TryStorageToDateTime(t, v);
    // The column type selects the parser, so a time column takes a bare time and a date column a
    // bare date in the general format.
    if (!ok) ok = type == ftDate ? TryStrToDate(t, v) : type == ftTime ? TryStrToTime(t, v) : TryStrToDateTime(t, v);
    if (!ok) ConvertFail(s, "date and time");
    // Written back in the storage form, so the same moment typed in another format gives the same
    // cell and SameCell sees no change. A date column loses the time of day here.
    return DateTimeToStorage(v, type);
}

TCellValue FromVariant(TFieldType type, const Variant& v) {
    switch (v.VarType()) {
        case TVarType::Empty:
        case TVarType::Null:
            return kNull;
        case TVarType::Integer:
            return FromInt(type, v.AsInteger());
        case TVarType::Double:
            return FromFloat(type, v.AsDouble());
        case TVarType::Boolean:
            return FromInt(type, v.AsBoolean() ? 1 : 0);
        case TVarType::Date:
            // A date passes as a number only into date and float columns. Elsewhere it becomes
            // display text, which a string column keeps and an integer column refuses.
            if (IsDateType(type) || IsFloatType(type)) return FromFloat(type, v.AsDateTime());
            return FromText(type, DateTimeToStr(v.AsDateTime()));
        case TVarType::String:
            return FromText(type, v.AsString());
    }
    return kNull;
}

// BLOBs of at least this size are looked up among those already held
// before a new copy is kept; smaller ones are not worth the lookup.
constexpr std::size_t kSharedBlobMinBytes = 256;

// BLOB bytes the process holds, by hash; an entry lives while a value uses it.
struct TSharedBlobs {
    // Guards both members below; Shared holds it from the lookup through the insertion.
    std::mutex lock;
    // The pointers are weak, so the table does not keep bytes alive. It is a multimap because
    // different contents can have the same hash.
    std::unordered_multimap<std::size_t, std::weak_ptr<const std::string>> byHash;
    // Entry count at which the next sweep of expired entries runs.
    std::size_t pruneAt = 64;
};

TSharedBlobs& SharedBlobs() {
    static TSharedBlobs blobs;
    return blobs;
}

// Bytes returns a reference, so the answer for a value without bytes needs an object that outlives
// the call.
const std::string kNoBytes;

}  // namespace

// The buffer is shared and const, so several holders can use one copy without one of them changing
// it for the rest.
TBlobData::TBlobData(std::string bytes) : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}

const std::string& TBlobData::Bytes() const { return bytes_ ? *bytes_ : kNoBytes; }

// Gives a value over bytes already held when the same content is in the table, otherwise over a
// new copy that later calls can find.
TBlobData TBlobData::Shared(std::string_view bytes) {
    if (bytes.size() < kSharedBlobMinBytes) return TBlobData(std::string(bytes));
    const std::size_t hash = std::hash<std::string_view>{}(bytes);
    TSharedBlobs& shared = SharedBlobs();
    // Taken before the lookup: otherwise two threads with the same new bytes could both miss and
    // both add an entry.
    const std::lock_guard<std::mutex> hold(shared.lock);
    const auto [from, to] = shared.byHash.equal_range(hash);
    // An equal hash is just a hint, so the contents are compared too. Locking the weak pointer
    // first keeps the bytes alive during the comparison; an expired entry is passed over.
    for (auto it = from; it != to; ++it)
        if (std::shared_ptr<const std::string> held = it->second.lock(); held && *held == bytes) {
            TBlobData blob;
            blob.bytes_ = std::move(held);
            return blob;
        }
    TBlobData blob{std::string(bytes)};
    // Entries of bytes no value holds any more go when the table has
    // doubled since the last sweep.
    if (shared.byHash.size() >= shared.pruneAt) {
        std::erase_if(shared.byHash, [](const auto& entry) { return entry.second.expired(); });
        // With 100 entries left after a sweep the next one comes at 200, so the cost of sweeping
        // stays in proportion to the insertions. Small tables wait for 64.
        shared.pruneAt = std::max<std::size_t>(64, shared.byHash.size() * 2);
    }
    shared.byHash.emplace(hash, blob.bytes_);
    return blob;
}

// ---------------------------------------------------------------------------
// Values of a record

TCellView CellView(const TCellValue& value) {
    // The view borrows: text and BLOB alternatives point into the value, which must stay alive and
    // unchanged while the view is in use.
    switch (value.index()) {
        case 1:
            return TCellView(std::in_place_index<1>, std::get<1>(value));
        case 2:
            return TCellView(std::in_place_index<2>, std::get<2>(value));
        case 3:
            return TCellView(std::in_place_index<3>, std::get<3>(value));
        case 4:
            return TCellView(std::in_place_index<4>, &std::get<4>(value));
        default:
            return {};
    }
}

// Turns a borrowed view back into a value that owns its text, which may then outlive the record it
// was read from.
TCellValue CellValue(const TCellView& view) {
    switch (view.index()) {
        case 1:
            return TCellValue(std::in_place_index<1>, std::get<1>(view));
        case 2:
            return TCellValue(std::in_place_index<2>, std::get<2>(view));
        case 3:
            return TCellValue(std::in_place_index<3>, std::get<3>(view));
        case 4:
            return TCellValue(std::in_place_index<4>, *std::get<4>(view));
        default:
            return {};
    }
}

// Kinds must agree before contents count, so integer 1 and double 1.0 differ.
bool SameCell(const TCellView& a, const TCellView& b) {
    if (a.index() != b.index()) return false;
    // The view holds a pointer to the BLOB; comparing the variants directly would compare
    // addresses instead of bytes.
    if (a.index() == 4) return std::get<4>(a)->Bytes() == std::get<4>(b)->Bytes();
    return a == b;
}

TRecordValues& TRecordValues::operator=(const TRecordValues& other) {
    if (this == &other) return *this;
    // Everything that can fail is built in locals first, so a failed allocation leaves the target
    // as it was.
    std::vector<TBlobData> blobs = other.blobs_;
    std::unique_ptr<TSlot[]> block;
    if (other.units_) {
        block = std::make_unique_for_overwrite<TSlot[]>(other.units_);
        // Slots refer to their text by offset and to BLOBs by index, not by pointer, so a plain
        // byte copy of the block is valid at its new address.
        std::memcpy(block.get(), other.block_.get(), other.units_ * sizeof(TSlot));
    }
    block_ = std::move(block);
    blobs_ = std::move(blobs);
    count_ = other.count_;
    units_ = other.units_;
    return *this;
}

// The index is not checked and must be below the count. The view points into this record and ends
// with the next assignment to it.
TCellView TRecordValues::operator[](std::size_t index) const {
    const TSlot& slot = block_[index];
    switch (slot.Kind) {
        case kInt:
            return TCellView(std::in_place_index<1>, slot.Int);
        case kReal:
            return TCellView(std::in_place_index<2>, slot.Real);
        case kText:
            return TCellView(std::in_place_index<3>, std::string_view(Texts() + slot.At, slot.Size));
        case kBlob:
            return TCellView(std::in_place_index<4>, &blobs_[slot.At]);
        default:
            return {};
    }
}

// Texts lie packed one behind another, so a value of another length cannot be put in place, and
// the whole record is rebuilt. An index past the end changes nothing.
void TRecordValues::Set(std::size_t index, const TCellView& value) {
    std::vector<TCellView> values(count_);
    for (std::size_t i = 0; i < count_; ++i) values[i] = i == index ? value : (*this)[i];
    Assign(values);
}

void TRecordValues::Resize(std::size_t count) {
    if (count == count_) return;
    // Views start out null, so added columns are null; surplus ones are left behind.
    std::vector<TCellView> values(count);
    for (std::size_t i = 0; i < count && i < count_; ++i) values[i] = (*this)[i];
    Assign(values);
}

// Packs a record into one block: a slot for each value, then the bytes of its texts. BLOBs go into
// a vector of their own, since their shared pointers cannot be copied as raw bytes.
void TRecordValues::Assign(const std::vector<TCellView>& values) {
    std::size_t bytes = 0, blobCount = 0;
    for (const TCellView& v : values) {
        if (const auto* text = std::get_if<3>(&v)) {
            // The slot keeps the length in 32 bits.
            if (text->size() > UINT32_MAX) throw EDatabaseError("A text of more than 4 GB cannot be kept");
            bytes += text->size();
        } else if (v.index() == 4) {
            ++blobCount;
        }
    }
    const std::size_t count = values.size();
    // The text area is rounded up to whole slots. If a slot took 16 bytes, three values with 10
    // bytes of text would need 3 + (10 + 15) / 16 = 4 units.
    const std::size_t units = count + (bytes + sizeof(TSlot) - 1) / sizeof(TSlot);
    std::unique_ptr<TSlot[]> block;
    if (units) block = std::make_unique_for_overwrite<TSlot[]>(units);
    std::vector<TBlobData> blobs;
    blobs.reserve(blobCount);
    char* texts = reinterpret_cast<char*>(block.get() + count);
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        TSlot& slot = block[i];
        // The block comes uninitialised, so these fields are set for every kind, including null.
        slot.Size = 0;
        slot.At = 0;
        const TCellView& v = values[i];
        switch (v.index()) {
            case 1:
                slot.Kind = kInt;
                slot.Int = std::get<1>(v);
                break;
            case 2:
                slot.Kind = kReal;
                slot.Real = std::get<2>(v);
                break;
            case 3: {
                const std::string_view text = std::get<3>(v);
                slot.Kind = kText;
                slot.Size = static_cast<std::uint32_t>(text.size());
                slot.At = at;
                // An empty view may carry a null pointer, which memcpy must not be given even for
                // zero bytes.
                if (!text.empty()) std::memcpy(texts + at, text.data(), text.size());
                at += text.size();
                break;
            }
            case 4:
                slot.Kind = kBlob;
                // The index the BLOB is about to get in the vector.
                slot.At = blobs.size();
                blobs.push_back(*std::get<4>(v));
                break;
            default:
                slot.Kind = kNull;
        }
    }
    // The old block is let go only now. Set and Resize pass views into this very record, and these
    // have to stay readable until the copy is complete.
    block_ = std::move(block);
    blobs_ = std::move(blobs);
    count_ = count;
    units_ = units;
}

// ---------------------------------------------------------------------------
// Helpers

std::string QuoteIdentifier(std::string_view name) {
    std::string s = "\"";
    for (const char c : name) {
        // A quote inside the name is doubled, so that it does not end the identifier: a"b gives
        // "a""b".
        if (c == '"') s += '"';
        s += c;
    }
    s += '"';
    return s;
}

// Maps a declared column type to a field type by looking for words inside it. The first test that
// hits wins, so the order of the tests is part of the result. VARCHAR(40) gives ftString with size
// 40.
TFieldType FieldTypeFromDeclared(std::string_view declared, int& size) {
    size = 0;
    std::string d = UpperCase(Trim(declared));
    const std::size_t paren = d.find('(');
    if (paren != std::string::npos) {
        // A list such as DECIMAL(10,2) is not a single number, so its size becomes 0. With no
        // closing bracket the rest of the text is taken.
        size = static_cast<int>(
            std::clamp<std::int64_t>(StrToInt64Def(Trim(d.substr(paren + 1, d.find(')') - paren - 1)), 0), 0, 1 << 30));
        // What follows the bracket is dropped as well: INT(11) UNSIGNED is matched as INT.
        d = Trim(d.substr(0, paren));
    }
    auto has = [&](const char* w) { return d.find(w) != std::string::npos; };
    if (d.empty()) return ftUnknown;
    if (has("GRAPHIC") || has("PICTURE") || has("IMAGE")) return ftGraphic;
    if (has("BLOB") || has("BINARY") || has("OLEOBJECT")) return ftBlob;
    // Bare TEXT is a memo of open length, while TEXT(50) goes on to the string test below and
    // keeps its size.
    if (has("MEMO") || has("CLOB") || (d == "TEXT" && size == 0)) {
        size = 0;
        return ftMemo;
    }
    if (has("CHAR") || has("TEXT") || has("STRING")) return ftString;
    if (has("BOOL") || d == "BIT" || d == "YESNO") return ftBoolean;
    // The small and big integers, and the counters, are tested ahead of the plain INT test,
    // because SMALLINT and BIGINT contain INT too.
    if (has("SMALLINT") || has("TINYINT")) return ftSmallint;
    if (has("BIGINT")) return ftLargeint;
    if (has("COUNTER") || has("AUTOINC")) return ftAutoInc;
    if (has("INT")) return ftInteger;
    if (has("CURRENCY") || has("MONEY")) return ftCurrency;
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL")) return ftFloat;
    // Has to precede the next two tests: DATETIME contains both DATE and TIME, and TIMESTAMP
    // contains TIME.
    if (has("DATETIME") || has("TIMESTAMP")) return ftDateTime;
    if (has("DATE")) return ftDate;
    if (has("TIME")) return ftTime;
    return ftString;
}

// Writes the fixed, zero-padded form that TryStorageToDateTime reads back. Types other than ftDate
// and ftTime get date and time together, and milliseconds are dropped: 18:05:09.750 in a time
// column becomes 18:05:09.
std::string DateTimeToStorage(TDateTime value, TFieldType type) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    char buf[40];
    if (type == ftDate)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, d);
    else if (type == ftTime)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, mi, s);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

// Reads the storage form strictly, with fixed digit counts and nothing left over. The output is
// assigned only on success, so callers can go on to try another parser with it.
bool TryStorageToDateTime(std::string_view text, TDateTime& value) {
    // yyyy-mm-dd[( |T)hh:nn[:ss[.fff]]] or hh:nn[:ss]
    auto num = [&](std::size_t pos, std::size_t len, int& out) {
        // The bounds test lives here, so the code below may ask for digits past the end and simply
        // get false.
        if (pos + len > text.size()) return false;
        out = 0;
        for (std::size_t i = pos; i < pos + len; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    std::size_t p = 0;
    TDateTime date = 0;
    // Without dashes at these two places the text can only be a time, and the date part stays 0.
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !TryEncodeDate(y, mo, d, date)) return false;
        p = 10;
        if (p == text.size()) {
            value = date;
            return true;
        }
        if (text[p] != ' ' && text[p] != 'T') return false;
        ++p;
    }
    // For 2024-03-05T07:08, p is 11: the hour is at 11, the colon at 13 and the minutes at 14.
    // After the step of 5, p is 16, the length, so seconds stay 0.
    if (!num(p, 2, h) || p + 2 >= text.size() || text[p + 2] != ':' || !num(p + 3, 2, mi)) return false;
    p += 5;
    if (p < text.size()) {
        if (text[p] != ':' || !num(p + 1, 2, s)) return false;
        p += 3;
        if (p < text.size()) {
            if (text[p] != '.') return false;
            std::size_t q = p + 1;
            int digits = 0;
            while (q < text.size() && text[q] >= '0' && text[q] <= '9') {
                // Digits after the third are counted but not used, so .123456 gives 123 ms.
                if (digits < 3) ms = ms * 10 + (text[q] - '0');
                ++digits, ++q;
            }
            // Anything behind the fraction, such as a zone letter, makes the whole text invalid.
            if (digits == 0 || q != text.size()) return false;
            // A short fraction is scaled up: .5 is read as 5 and becomes 500 ms.
            for (; digits < 3; ++digits) ms *= 10;
        }
    }
    TDateTime time = 0;
    if (!TryEncodeTime(h, mi, s, ms, time)) return false;
    value = ComposeDateTime(date, time);
    return true;
}

// ---------------------------------------------------------------------------
// TField

TField::TField(std::string fieldName, TFieldType dataType, int size)
    : fieldName_(std::move(fieldName)), dataType_(dataType), size_(size) {}

bool TField::IsBlob() const { return IsBlobType(dataType_); }
bool TField::IsNumeric() const { return IsIntegerType(dataType_) || IsFloatType(dataType_); }

// Views the cell in the current record, which is the edit buffer while that is current. An unbound
// field or a set without a current record reads as null, not as an error.
TCellView TField::Stored() const {
    if (!dataSet_ || column_ < 0) return {};
    const TDataRecord* rec = dataSet_->CurrentRecord();
    if (!rec || column_ >= static_cast<int>(rec->Values.size())) return {};
    return rec->Values[column_];
}

TCellValue TField::LookedUp() const {
    if (!dataSet_ || !lookupDataSet_ || !lookupDataSet_->Active() || !dataSet_->CurrentRecord()) return kNull;
    const TField* key = dataSet_->FindField(keyFields_);
    if (!key) return kNull;
    // Runs on each read and scans the other set's rows. The result is converted to this field's
    // own type, so the two fields may be declared differently.
    return FromVariant(dataType_, lookupDataSet_->Lookup(lookupKeyFields_, key->AsVariant(), lookupResultField_));
}

// Calls read with the value where it lies; a lookup field's value is looked
// up first and lives for the call.
template <class Read>
auto TField::ReadValue(const Read& read) const {
    if (kind_ != fkLookup) return read(Stored());
    const TCellValue v = LookedUp();
    return read(CellView(v));
}

TCellValue TField::Value() const {
    if (kind_ != fkLookup) return CellValue(Stored());
    return LookedUp();
}

bool TField::IsNull() const {
    return ReadValue([](const TCellView& v) { return v.index() == 0; });
}
std::string TField::AsString() const {
    return ReadValue([this](const TCellView& v) { return CellString(dataType_, v); });
}
int TField::AsInteger() const {
    const std::int64_t v = AsLargeInt();
    // Fails rather than cutting off high bits: 3000000000 fits AsLargeInt but not here.
    if (v < INT32_MIN || v > INT32_MAX) throw EConvertError("The value of field '" + fieldName_ + "' is out of range.");
    return static_cast<int>(v);
}
std::int64_t TField::AsLargeInt() const {
    return ReadValue([this](const TCellView& v) { return CellInt(dataType_, v); });
}
double TField::AsFloat() const {
    return ReadValue([this](const TCellView& v) { return CellFloat(dataType_, v); });
}
TDateTime TField::AsDateTime() const {
    return ReadValue([](const TCellView& v) { return CellDate(v); });
}
bool TField::AsBoolean() const {
    return ReadValue([](const TCellView& v) { return CellBool(v); });
}
Variant TField::AsVariant() const {
    return ReadValue([this](const TCellView& v) { return CellVariant(dataType_, v); });
}
std::string TField::BlobBytes() const {
    // Passing ftBlob instead of the field's own type keeps CellString from reformatting dates or
    // booleans, so text comes back as stored.
    return ReadValue([](const TCellView& v) { return CellString(ftBlob, v); });
}

std::string TField::DisplayText() const {
    return ReadValue([this](const TCellView& v) -> std::string {
        // For memo and BLOB columns the letter case of the placeholder tells whether there is
        // content: capitals for a value, mixed case for null. Currency is shown with two decimals,
        // 1234.5 as 1234.50, and null currency as nothing.
        switch (dataType_) {
            case ftMemo:
                return v.index() ? "(MEMO)" : "(Memo)";
            case ftFmtMemo:
                return v.index() ? "(FMTMEMO)" : "(FmtMemo)";
            case ftGraphic:
                return v.index() ? "(GRAPHIC)" : "(Graphic)";
            case ftBlob:
                return v.index() ? "(BLOB)" : "(Blob)";
            case ftCurrency:
                return v.index() ? FloatToStrF(CellFloat(dataType_, v), ffFixed, 15, 2) : std::string();
            default:
                return CellString(dataType_, v);
        }
    });
}

// The one way into the edit buffer for the setters, so the checks on state, read-only and binding
// are made here for them all.
void TField::Store(const TCellValue& v) {
    if (!dataSet_) throw EDatabaseError("Field '" + fieldName_ + "' has no dataset");
    if (dataSet_->state_ != dsEdit && dataSet_->state_ != dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    if (ReadOnly() || column_ < 0) throw EDatabaseError("Field '" + fieldName_ + "' cannot be modified");
    // An accepted value lifts an earlier refusal. This precedes the comparison below because going
    // back to the value already held must lift it too.
    std::erase(dataSet_->refused_, this);
    TRecordValues& values = dataSet_->editBuf_.Values;
    // Storing an equal value does not mark the record modified, so CheckBrowseMode will cancel
    // such an edit instead of posting it.
    if (SameCell(values[column_], CellView(v))) return;
    values.Set(column_, v);
    dataSet_->FieldChanged(*this);
}

template <class Make>
void TField::StoreConverted(const Make& make) {
    // Only the conversion is inside the try block. A failure in Store, such as a wrong state or a
    // read-only field, says nothing about the typed value and must not mark the field refused.
    TCellValue v;
    try {
        v = make();
    } catch (const EConvertError&) {
        // Post then declines the record until the field takes a value, so a rejected entry is not
        // passed over while the old value is saved.
        if (dataSet_) dataSet_->RefuseField(*this);
        throw;
    }
    Store(v);
}

void TField::SetAsString(std::string_view v) {
    StoreConverted([&] { return FromText(dataType_, v); });
}
void TField::SetAsLargeInt(std::int64_t v) { Store(FromInt(dataType_, v)); }
void TField::SetAsFloat(double v) {
    StoreConverted([&] { return FromFloat(dataType_, v); });
}
void TField::SetAsDateTime(TDateTime v) {
    StoreConverted([&] { return FromFloat(dataType_, v); });
}
void TField::SetAsBoolean(bool v) {
    // Text columns get the word that CellString shows for a boolean column, not the 1 or 0 that
    // FromInt would write.
    if (dataType_ == ftString || dataType_ == ftMemo)
        Store(std::string(v ? "True" : "False"));
    else
        Store(FromInt(dataType_, v ? 1 : 0));
}
void TField::SetAsVariant(const Variant& v) {
    StoreConverted([&] { return FromVariant(dataType_, v); });
}
// In columns that are not binary the bytes count as text and go through FromText, with its UTF-8
// repair, parsing and refusal.
void TField::SetBlobBytes(std::string bytes) {
    if (dataType_ == ftBlob || dataType_ == ftGraphic)
        Store(TBlobData{std::move(bytes)});
    else
        StoreConverted([&] { return FromText(dataType_, bytes); });
}
void TField::Clear() { Store(kNull); }

// ---------------------------------------------------------------------------
// TEditWatch

void TEditWatch::Note(TDataSet* dataSet) {
    // Watches nest, linked from the innermost outwards. Each of them records the set, once, so an
    // outer watch still knows it after the inner one has gone.
    for (TEditWatch* w = current_; w; w = w->outer_)
        if (std::find(w->opened_.begin(), w->opened_.end(), dataSet) == w->opened_.end()) w->opened_.push_back(dataSet);
}

// The data set destructor calls this, which keeps freed sets out of the lists that CancelOpened
// walks.
void TEditWatch::Forget(const TDataSet* dataSet) noexcept {
    for (TEditWatch* w = current_; w; w = w->outer_) std::erase(w->opened_, dataSet);
}

// Cancels the edits begun under this watch, the latest first, and returns how many were still
// open, counting those whose cancel raised an error.
std::size_t TEditWatch::CancelOpened() noexcept {
    std::size_t cancelled = 0;
    // A cancel's events may free or open data sets; each is taken from the
    // list before it is cancelled.
    while (!opened_.empty()) {
        TDataSet* const ds = opened_.back();
        opened_.pop_back();
        // The edit may have been posted or cancelled already since it was noted.
        if (ds->State() != dsEdit && ds->State() != dsInsert) continue;
        try {
            // Handlers of the cancel may throw, and an exception leaving a noexcept function would
            // end the process, so it is swallowed and the remaining sets still get their turn.
            ds->Cancel();
        } catch (...) {
        }
        ++cancelled;
    }
    return cancelled;
}

// ---------------------------------------------------------------------------
// TDataSet

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
    TEditWatch::Forget(this);
    // Derived classes close first; here the sources only forget this set.
    const TDataTeardown teardown;
    // Walks a copy, because SetDataSet removes the source from the list being walked.
    for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->SetDataSet(nullptr);
}

void TDataSet::CheckActive() const {
    if (state_ == dsInactive) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckEditing() const {
    if (state_ != dsEdit && state_ != dsInsert) throw EDatabaseError("Dataset not in edit or insert mode");
}

void TDataSet::CheckCanModify() const {
    if (!CanModify()) throw EDatabaseError("Cannot modify a read-only dataset");
}

void TDataSet::SetActive(bool v) {
    if (v == Active()) return;
    if (v)
        DoOpen();
    else
        DoClose();
}

void TDataSet::DoOpen() {
    std::vector<TFieldDef> defs;
    std::vector<TDataRecord> rows;
    // Filled into locals, so an open that fails here leaves the set closed and unchanged.
    InternalOpen(defs, rows);
    defs_ = std::move(defs);
    rows_ = std::move(rows);
    for (TDataRecord& r : rows_) {
        r.Values.Resize(defs_.size());
        // Ids go on counting over reopens and refreshes, so a bookmark from an earlier load does
        // not match a row of a later one.
        r.Id = nextId_++;
    }
    try {
        BindFields();
    } catch (...) {
        // The storage is open at this point, so a field that cannot be bound has to undo it; the
        // state never left inactive.
        rows_.clear();
        defs_.clear();
        InternalClose();
        throw;
    }
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    modified_ = false;
    // Goes out after rows, fields and cursor are in place, since listeners read them at once.
    SetState(dsBrowse);
    if (AfterOpen) AfterOpen(*this);
}

void TDataSet::DoClose() {
    if (BeforeClose) BeforeClose(*this);
    // Needs the state, the rows and the cursor as they were to name the record, so it runs before
    // anything is cleared.
    NoteEditDropped();
    editBuf_ = {};
    modified_ = false;
    refused_.clear();
    typed_.clear();
    InternalClose();
    rows_.clear();
    defs_.clear();
    // Lookup fields stay; data fields stay only when they were added.
    if (!persistentFields_) std::erase_if(fields_, [](const auto& f) { return f->kind_ == fkData; });
    // A field that stays is unbound and reads as null until the next open.
    for (auto& f : fields_) f->column_ = -1;
    cur_ = -1;
    bof_ = eof_ = true;
    SetState(dsInactive);
}

void TDataSet::BindFields() {
    // Fields added by hand are matched to columns by name. A missing column fails the open, while
    // a column without a field is simply not offered.
    if (persistentFields_) {
        for (auto& f : fields_) {
            if (f->kind_ != fkData) continue;
            f->column_ = ColumnIndex(f->fieldName_);
            if (f->column_ < 0) throw EDatabaseError(name_ + ": Field '" + f->fieldName_ + "' not found");
            f->primaryKey_ = defs_[static_cast<std::size_t>(f->column_)].PrimaryKey;
        }
        return;
    }
    // Otherwise the data fields are made anew from the columns, so a pointer to one does not
    // survive a close. Lookup fields are moved over and keep their address.
    std::vector<std::unique_ptr<TField>> lookups;
    for (auto& f : fields_)
        if (f->kind_ != fkData) lookups.push_back(std::move(f));
    fields_.clear();
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        auto f = std::make_unique<TField>(defs_[i].Name, defs_[i].DataType, defs_[i].Size);
        f->dataSet_ = this;
        f->index_ = static_cast<int>(i);
        f->column_ = static_cast<int>(i);
        f->required_ = defs_[i].Required;
        f->readOnly_ = defs_[i].ReadOnly;
        f->primaryKey_ = defs_[i].PrimaryKey;
        fields_.push_back(std::move(f));
    }
    // Lookup fields follow the data fields.
    for (auto& f : lookups) {
        f->index_ = FieldCount();
        fields_.push_back(std::move(f));
    }
}

int TDataSet::ColumnIndex(std::string_view name) const {
    for (std::size_t i = 0; i < defs_.size(); ++i)
        if (SameText(defs_[i].Name, name)) return static_cast<int>(i);
    return -1;
}

TField& TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount()) RaiseListIndexError(index);
    return *fields_[index];
}

TField* TDataSet::FindField(std::string_view name) const {
    for (const auto& f : fields_)
        if (SameText(f->fieldName_, name)) return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(std::string_view name) const {
    if (TField* f = FindField(name)) return *f;
    throw EDatabaseError((name_.empty() ? std::string() : name_ + ": ") + "Field '" + std::string(name) +
                         "' not found");
}

TField& TDataSet::AddField(std::string name, TFieldType dataType, int size) {
    // Columns are bound during the open, so a data field added later would have none.
    if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
    if (FindField(name)) throw EDatabaseError("Duplicate field name '" + name + "'");
    auto f = std::make_unique<TField>(std::move(name), dataType, size);
    f->dataSet_ = this;
    f->index_ = FieldCount();
    fields_.push_back(std::move(f));
    // From now on opening no longer creates fields for the columns by itself.
    persistentFields_ = true;
    return *fields_.back();
}

TField& TDataSet::AddLookupField(std::string name, TFieldType dataType, int size, std::string keyFields,
                                 TDataSet* lookupDataSet, std::string lookupKeyFields, std::string lookupResultField) {
    if (FindField(name)) throw EDatabaseError("Duplicate field name '" + name + "'");
    // Lookup fields come beside the data fields, open or closed, and do not
    // make the data fields persistent.
    auto f = std::make_unique<TField>(std::move(name), dataType, size);
    f->dataSet_ = this;
    f->index_ = FieldCount();
    f->kind_ = fkLookup;
    f->keyFields_ = std::move(keyFields);
    f->lookupDataSet_ = lookupDataSet;
    f->lookupKeyFields_ = std::move(lookupKeyFields);
    f->lookupResultField_ = std::move(lookupResultField);
    fields_.push_back(std::move(f));
    return *fields_.back();
}

const TDataRecord* TDataSet::CurrentRecord() const {
    // A view row lets a reader look at another row without moving the cursor.
    if (viewRow_ >= 0 && state_ != dsInactive) {
        int row = viewRow_;
        // During an insert the visible list is one longer than the stored rows. With the insert
        // position at 2, view row 2 is the buffer and view row 3 reads stored row 2.
        if (state_ == dsInsert) {
            if (row == static_cast<int>(insertPos_)) return &editBuf_;
            if (row > static_cast<int>(insertPos_)) --row;
        } else if (state_ == dsEdit && row == cur_) {
            return &editBuf_;
        }
        return row < static_cast<int>(rows_.size()) ? &rows_[row] : nullptr;
    }
    if (state_ == dsEdit || state_ == dsInsert) return &editBuf_;
    if (state_ == dsInactive || cur_ < 0 || cur_ >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[cur_];
}

void TDataSet::SetState(TDataSetState s) {
    if (state_ == s) return;
    // Only the step from browsing into an edit is noted, not a change between the two edit states.
    if ((s == dsEdit || s == dsInsert) && state_ != dsEdit && state_ != dsInsert) TEditWatch::Note(this);
    // Cleared before the event, so that listeners read the record under the cursor.
    viewRow_ = -1;
    state_ = s;
    DataEvent(deUpdateState);
}

void TDataSet::DataEvent(TDataEvent event, std::intptr_t info) {
    // While controls are disabled, state changes still go through and other events are withheld.
    if (disableCount_ > 0 && event != deUpdateState) {
        // These two events are requests to the controls and report no change, so they do not call
        // for a redraw later.
        if (event != deCheckBrowseMode && event != deUpdateRecord) eventWhileDisabled_ = true;
        return;
    }
    // A handler may attach or detach sources, so a copy of the list is walked.
    for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->Notify(event, info);
}

void TDataSet::EnableControls() {
    if (disableCount_ == 0) return;
    // Disabling nests. The last enable sends one full change event in place of those withheld, and
    // a surplus enable is ignored.
    if (--disableCount_ == 0 && eventWhileDisabled_) {
        eventWhileDisabled_ = false;
        DataEvent(deDataSetChange);
    }
}

void TDataSet::FieldChanged(TField& field) {
    modified_ = true;
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(&field));
}

void TDataSet::Scrolled(int oldCur) {
    if (oldCur == cur_) return;
    // The distance goes along: a move from row 3 to row 7 sends 4.
    DataEvent(deDataSetScroll, cur_ - oldCur);
    if (AfterScroll) AfterScroll(*this);
}

// Settles an open edit before the cursor moves or the rows are read again: a changed record is
// posted, an unchanged one cancelled. If the post fails, the exception also stops the caller's
// move.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    viewRow_ = -1;
    DataEvent(deCheckBrowseMode);
    if (state_ == dsEdit || state_ == dsInsert) {
        // While objects are being torn down nothing is written to storage.
        if (TDataTeardown::Active()) return Cancel();
        // Lets controls write pending text into their fields. This can set the modified flag, so
        // it has to come before the test.
        DataEvent(deUpdateRecord);
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TDataSet::First() {
    CheckBrowseMode();
    // Read after CheckBrowseMode, since posting an edit can itself move the cursor.
    const int old = cur_;
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    Scrolled(old);
}

void TDataSet::Last() {
    CheckBrowseMode();
    const int old = cur_;
    cur_ = static_cast<int>(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.empty();
    Scrolled(old);
}

int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return 0;
    }
    if (distance == 0) return 0;
    const std::int64_t last = static_cast<std::int64_t>(rows_.size()) - 1;
    // Computed in 64 bits, so a very large distance cannot overflow.
    std::int64_t target = static_cast<std::int64_t>(cur_) + distance;
    if (distance > 0) {
        bof_ = false;
        // Landing on the last row does not yet set the flag; only a step past it does, so a loop
        // running until end of data still handles that row. With 5 rows and the cursor at 3, a
        // move by 4 aims at 7, stops at 4, sets the flag and returns 1.
        eof_ = target > last;
        target = std::min(target, last);
    } else {
        eof_ = false;
        bof_ = target < 0;
        target = std::max<std::int64_t>(target, 0);
    }
    const int old = cur_;
    cur_ = static_cast<int>(target);
    Scrolled(old);
    return cur_ - old;
}

// Counts from 1; 0 means an empty set or a new record that has no place yet.
int TDataSet::RecNo() const {
    if (state_ == dsInsert || cur_ < 0) return 0;
    return cur_ + 1;
}

void TDataSet::SetRecNo(int value) {
    CheckActive();
    if (rows_.empty()) return;
    value = std::clamp(value, 1, RecordCount());
    MoveBy(value - RecNo());
    bof_ = eof_ = false;
}

TBookmark TDataSet::GetBookmark() const {
    if (state_ == dsInactive || state_ == dsInsert || cur_ < 0) return {};
    // Eight bytes of row Id, then eight of the position at that time. The Id decides, and the
    // position just saves a search.
    TBookmark b(16);
    const std::uint64_t id = rows_[cur_].Id;
    const std::uint64_t hint = static_cast<std::uint64_t>(cur_);
    std::memcpy(b.data(), &id, 8);
    std::memcpy(b.data() + 8, &hint, 8);
    return b;
}

// Tries the remembered position first and scans the rows only if they have shifted. Refresh hands
// out new Ids, so bookmarks taken before it find nothing.
int TDataSet::IndexOfId(std::uint64_t id, std::int64_t hint) const {
    if (hint >= 0 && hint < static_cast<std::int64_t>(rows_.size()) && rows_[hint].Id == id)
        return static_cast<int>(hint);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Id == id) return static_cast<int>(i);
    return -1;
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
    if (bookmark.size() != 16 || !Active()) return false;
    std::uint64_t id = 0, hint = 0;
    std::memcpy(&id, bookmark.data(), 8);
    std::memcpy(&hint, bookmark.data() + 8, 8);
    return IndexOfId(id, static_cast<std::int64_t>(hint)) >= 0;
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    // Bookmarks of another length are ordered by size, so an empty one comes before a full one.
    if (a.size() != 16 || b.size() != 16) return static_cast<int>(a.size() > b.size()) - (a.size() < b.size());
    std::uint64_t idA = 0, idB = 0, hintA = 0, hintB = 0;
    std::memcpy(&idA, a.data(), 8);
    std::memcpy(&idB, b.data(), 8);
    if (idA == idB) return 0;
    std::memcpy(&hintA, a.data() + 8, 8);
    std::memcpy(&hintB, b.data() + 8, 8);
    const int at = IndexOfId(idA, static_cast<std::int64_t>(hintA));
    const int bt = IndexOfId(idB, static_cast<std::int64_t>(hintB));
    // A bookmark whose row is gone has index -1 and sorts before one still present.
    return at < bt ? -1 : 1;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    CheckBrowseMode();
    if (bookmark.size() != 16) throw EDatabaseError("Record not found");
    std::uint64_t id = 0, hint = 0;
    std::memcpy(&id, bookmark.data(), 8);
    std::memcpy(&hint, bookmark.data() + 8, 8);
    // Looked up after CheckBrowseMode, because a post can insert a row and shift the others.
    const int idx = IndexOfId(id, static_cast<std::int64_t>(hint));
    if (idx < 0) throw EDatabaseError("Record not found");
    const int old = cur_;
    cur_ = idx;
    bof_ = eof_ = false;
    Scrolled(old);
}

std::vector<TField*> TDataSet::KeyList(std::string_view keyFields) const {
    std::vector<TField*> keys;
    std::size_t start = 0;
    while (start <= keyFields.size()) {
        std::size_t end = keyFields.find(';', start);
        if (end == std::string_view::npos) end = keyFields.size();
        const std::string name = Trim(keyFields.substr(start, end - start));
        // Blank parts are skipped, so a trailing semicolon does no harm; an unknown name raises in
        // FieldByName.
        if (!name.empty()) keys.push_back(&FieldByName(name));
        start = end + 1;
    }
    if (keys.size() != 1) throw EDatabaseError("Exactly one key field is supported: '" + std::string(keyFields) + "'");
    return keys;
}

bool TDataSet::MatchRecord(const TDataRecord& rec, const std::vector<TField*>& keys, const Variant& value,
                           bool caseInsensitive) const {
    const TField& k = *keys[0];
    // Lookup fields have no column and so match no record.
    if (k.column_ < 0) return false;
    const TCellView c = rec.Values[k.column_];
    // Null matches null and nothing else, not even an empty string.
    if (c.index() == 0 || value.IsEmptyOrNull()) return c.index() == 0 && value.IsEmptyOrNull();
    try {
        if (caseInsensitive) return AnsiSameText(CellString(k.dataType_, c), VarToStr(value));
        return CellVariant(k.dataType_, c) == value;
    } catch (const EConvertError&) {
        // A cell that cannot be converted or compared counts as no match, so one odd row does not
        // end the search.
        return false;
    } catch (const EVariantError&) {
        return false;
    }
}

bool TDataSet::Locate(std::string_view keyFields, const Variant& keyValue, bool caseInsensitive) {
    CheckBrowseMode();
    const auto keys = KeyList(keyFields);
    // The first matching row wins. With no match the cursor stays where it is, though a pending
    // edit has been settled by then.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!MatchRecord(rows_[i], keys, keyValue, caseInsensitive)) continue;
        const int old = cur_;
        cur_ = static_cast<int>(i);
        bof_ = eof_ = false;
        Scrolled(old);
        return true;
    }
    return false;
}

Variant TDataSet::Lookup(std::string_view keyFields, const Variant& keyValue, std::string_view resultField) const {
    if (!Active()) return Null();
    const auto keys = KeyList(keyFields);
    const TField& result = FieldByName(resultField);
    if (result.column_ < 0) return Null();
    // Reads the stored rows directly, so neither cursor nor state changes and values typed but not
    // posted are not seen.
    for (const TDataRecord& rec : rows_)
        if (MatchRecord(rec, keys, keyValue, false)) return CellVariant(result.dataType_, rec.Values[result.column_]);
    return Null();
}

void TDataSet::Edit() { BeginEdit(true); }

void TDataSet::BeginEdit(bool reread) {
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert) return;
    // With no record to edit, the call starts a new one instead.
    if (rows_.empty()) return Insert();
    CheckCanModify();
    // Brings the row up to date before it is copied. Without it, the row as shown remains the old
    // record that Post hands to InternalPost.
    if (reread) Refetch();
    // Edits go to this copy. The row keeps its values, so cancelling needs no more than dropping
    // the buffer.
    editBuf_ = rows_[cur_];
    modified_ = false;
    refused_.clear();
    typed_.clear();
    SetState(dsEdit);
    DataEvent(deRecordChange);
}

bool TDataSet::Refetch() {
    // A record the storage no longer holds stays as read: its post says so.
    TDataRecord current = rows_[cur_];
    if (!InternalRefetch(current)) return false;
    // Only the values are replaced; the Id stays, so bookmarks to the row still hold.
    rows_[cur_].Values = std::move(current.Values);
    return true;
}

void TDataSet::DropCurrent() {
    rows_.erase(rows_.begin() + cur_);
    // The row after the erased one moves under the cursor. If the last row went, the cursor steps
    // back: from 2 in three rows to 1, and from a single row to -1.
    if (cur_ >= static_cast<int>(rows_.size())) cur_ = static_cast<int>(rows_.size()) - 1;
    bof_ = cur_ <= 0;
    eof_ = rows_.empty();
}

void TDataSet::RefuseField(const TField& field) {
    if (field.dataSet_ != this || (state_ != dsEdit && state_ != dsInsert)) return;
    if (std::find(refused_.begin(), refused_.end(), &field) == refused_.end()) refused_.push_back(&field);
}

std::string TypedTwiceRefusal(std::string_view typed, std::string_view other) {
    return std::string(typed) + " and " + std::string(other) + " were typed for it in two places; nothing was saved";
}

std::string UnsavedEditMessage(std::string_view record) {
    return "The typed values of " +
           (record.empty() ? std::string("the new record") : "the record " + std::string(record)) +
           " were not saved: its edit ended before they were posted.";
}

// Remembers that one control, given by its address, typed into the field during a round of
// writing. It has to run before the value is stored, as it takes the value to go back to from the
// buffer. Round 0 means no tracking.
void TDataSet::NoteTyped(const TField& field, const void* by, std::uint64_t round) {
    if (round == 0 || field.dataSet_ != this || field.column_ < 0 || (state_ != dsEdit && state_ != dsInsert)) return;
    // Notes of earlier rounds are over and no longer count as conflicts.
    std::erase_if(typed_, [&](const TTypedNote& n) { return n.round != round; });
    TCellValue before = CellValue(editBuf_.Values[field.column_]);
    for (const TTypedNote& n : typed_)
        if (n.field == &field) before = n.before;
    typed_.push_back({&field, by, round, std::move(before)});
}

// Gives the field's current text when another control has typed a different value into it in the
// same round, and nothing when there is no conflict.
std::optional<std::string> TDataSet::TypedElsewhere(const TField& field, const void* by, std::string_view value,
                                                    std::uint64_t round) const {
    if (round == 0 || field.column_ < 0 || (state_ != dsEdit && state_ != dsInsert)) return std::nullopt;
    const bool other = std::any_of(typed_.begin(), typed_.end(), [&](const TTypedNote& n) {
        return n.field == &field && n.round == round && n.by != by;
    });
    if (!other) return std::nullopt;
    TCellValue wanted;
    try {
        wanted = FromText(field.dataType_, value);
    } catch (const EConvertError&) {
        // Text the field cannot take is refused for what it is.
        return std::nullopt;
    }
    // Compares converted cells, so 5 and 5 with a leading space agree in an integer column.
    if (SameCell(editBuf_.Values[field.column_], CellView(wanted))) return std::nullopt;
    return field.AsString();
}

void TDataSet::UndoTyped(TField& field, std::uint64_t round) {
    const auto first = std::find_if(typed_.begin(), typed_.end(),
                                    [&](const TTypedNote& n) { return n.field == &field && n.round == round; });
    if (first == typed_.end()) return;
    // Copied out, since the note it belongs to is erased on the next line.
    const TCellValue before = first->before;
    std::erase_if(typed_, [&](const TTypedNote& n) { return n.field == &field; });
    // Goes through the normal store, so controls hear of it; the record remains marked as
    // modified.
    field.Store(before);
}

void TDataSet::BeginInsert(std::size_t position) {
    editBuf_.Values = TRecordValues(defs_.size());
    editBuf_.Id = 0;
    insertPos_ = position;
    modified_ = false;
    refused_.clear();
    typed_.clear();
    // The state comes before OnNewRecord because fields accept values only in an edit state.
    // Defaults set by that handler mark the record modified, so leaving it posts it even if
    // nothing was typed.
    SetState(dsInsert);
    if (OnNewRecord) OnNewRecord(*this);
    DataEvent(deDataSetChange);
}

void TDataSet::Insert() {
    CheckActive();
    CheckCanModify();
    CheckBrowseMode();
    // The new record goes in front of the current one; the cursor is read after a pending edit has
    // been settled.
    BeginInsert(cur_ < 0 ? 0 : static_cast<std::size_t>(cur_));
}

void TDataSet::Append() {
    CheckActive();
    CheckCanModify();
    CheckBrowseMode();
    BeginInsert(rows_.size());
}

void TDataSet::Post() {
    CheckActive();
    CheckEditing();
    // Controls hand over pending text first, since this can add refusals, fill required fields and
    // change what is saved.
    DataEvent(deUpdateRecord);
    // The buffer still holds the old value of a refused field, and saving it would hide that the
    // typed one was lost.
    if (!refused_.empty()) {
        std::string names;
        for (const TField* f : refused_) names += (names.empty() ? "" : ", ") + f->DisplayLabel();
        throw EDatabaseError("The record is not saved until " + names + " holds a value " +
                             (refused_.size() == 1 ? "it accepts." : "they accept."));
    }
    for (const auto& f : fields_)
        if (f->required_ && f->kind_ == fkData && f->IsNull())
            throw EDatabaseError("Field '" + f->DisplayLabel() + "' must have a value");
    if (BeforePost) BeforePost(*this);
    // Copied after BeforePost, so that handler's changes are included. If storage then raises an
    // error, the edit buffer is untouched and the edit stays open.
    TDataRecord rec = editBuf_;
    if (state_ == dsInsert) {
        // A null old record marks an insert. The Id and the place among the rows follow once
        // storage has accepted it.
        InternalPost(nullptr, rec);
        rec.Id = nextId_++;
        const std::size_t pos = std::min(insertPos_, rows_.size());
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(rec));
        cur_ = static_cast<int>(pos);
    } else {
        // An unchanged record is not sent to storage, yet it still leaves the edit and raises
        // AfterPost.
        if (modified_) {
            try {
                InternalPost(&rows_[cur_], rec);
            } catch (const EUpdateConflict&) {
                // Nothing was written: the record shows what is stored now,
                // or, gone from the storage, leaves the cursor for the
                // nearest record that remains.
                if (!Refetch()) DropCurrent();
                // Ends the edit after the row is up to date, so controls redraw with the stored
                // values before the error reaches the caller.
                Cancel();
                throw;
            }
        }
        // The row keeps its Id, so bookmarks to it survive the post.
        rec.Id = rows_[cur_].Id;
        rows_[cur_] = std::move(rec);
    }
    editBuf_ = {};
    modified_ = false;
    bof_ = eof_ = false;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    if (AfterPost) AfterPost(*this);
}

void TDataSet::Cancel() {
    // Outside an edit this does nothing, so callers such as Delete need not test first.
    if (state_ != dsEdit && state_ != dsInsert) return;
    editBuf_ = {};
    modified_ = false;
    refused_.clear();
    typed_.clear();
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    if (AfterCancel) AfterCancel(*this);
}

void TDataSet::DropRecords() {
    if (!Active()) return;
    // Read now, because SetState below overwrites it and AfterCancel depends on it.
    const bool editing = state_ == dsEdit || state_ == dsInsert;
    NoteEditDropped();
    editBuf_ = {};
    modified_ = false;
    refused_.clear();
    typed_.clear();
    // Rows go but columns and field bindings stay, so the set is open and empty.
    rows_.clear();
    cur_ = -1;
    bof_ = eof_ = true;
    viewRow_ = -1;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    if (editing && AfterCancel) AfterCancel(*this);
}

void TDataSet::Delete() {
    CheckActive();
    viewRow_ = -1;
    // Typed values of the record going are not saved; the user is told.
    NoteEditDropped();
    // A new record is not in storage yet, so cancelling it is all there is to delete.
    if (state_ == dsInsert) return Cancel();
    if (rows_.empty()) throw EDatabaseError("Cannot perform this operation on an empty dataset");
    CheckCanModify();
    Cancel();
    // Storage first: if it refuses, the row stays in memory too.
    InternalDelete(rows_[cur_]);
    DropCurrent();
    DataEvent(deDataSetChange);
    if (AfterDelete) AfterDelete(*this);
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    std::vector<TFieldDef> defs;
    std::vector<TDataRecord> rows;
    InternalOpen(defs, rows);
    // Fields are bound by column position, so another number of columns would leave them
    // misplaced. This is thrown before the rows are touched.
    if (defs.size() != defs_.size()) throw EDatabaseError("The columns changed; close and open the dataset again");
    for (TDataRecord& r : rows) {
        r.Values.Resize(defs_.size());
        r.Id = nextId_++;
    }
    // The record the cursor was on, by its key; gone, the next one that is
    // still there, else the last one before it; none of them, the same
    // position.
    int found = -1;
    if (cur_ >= 0 && cur_ < static_cast<int>(rows_.size())) {
        const auto at = [&](int old) {
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (SameKey(rows_[static_cast<std::size_t>(old)], rows[i])) return static_cast<int>(i);
            return -1;
        };
        // With old rows A, B, C, D, the cursor on B and only A and D left, B and C are not found
        // and the cursor goes to D. Just when nothing from the cursor onwards remains does the
        // second loop walk back.
        for (int old = cur_; found < 0 && old < static_cast<int>(rows_.size()); ++old) found = at(old);
        for (int old = cur_ - 1; found < 0 && old >= 0; --old) found = at(old);
    }
    rows_ = std::move(rows);
    // No old row was found, so the cursor keeps its number, cut to the new row count on the next
    // line.
    if (found < 0) found = std::max(cur_, 0);
    cur_ = rows_.empty() ? -1 : std::min(found, static_cast<int>(rows_.size()) - 1);
    bof_ = cur_ <= 0;
    eof_ = rows_.empty();
    DataEvent(deDataSetChange);
}

bool TDataSet::SameKey(const TDataRecord& a, const TDataRecord& b) const {
    const auto plain = [&](std::size_t c) {
        const TFieldType t = defs_[c].DataType;
        return !defs_[c].ReadOnly && t != ftBlob && t != ftGraphic && t != ftMemo && t != ftFmtMemo;
    };
    const bool keyed = std::any_of(defs_.begin(), defs_.end(), [](const TFieldDef& d) { return d.PrimaryKey; });
    bool compared = false;
    for (std::size_t c = 0; c < defs_.size() && c < a.Values.size() && c < b.Values.size(); ++c) {
        // With a primary key its columns alone decide. Without one, the writable columns that are
        // not memos or BLOBs must all agree.
        if (keyed ? !defs_[c].PrimaryKey : !plain(c)) continue;
        if (!SameCell(a.Values[c], b.Values[c])) return false;
        compared = true;
    }
    // If there was nothing to compare the answer is no; otherwise such rows would all pass for the
    // same record.
    return compared;
}

std::string TDataSet::RecordName() const {
    if (state_ == dsInsert) return {};
    if (state_ == dsInactive || cur_ < 0 || cur_ >= static_cast<int>(rows_.size())) return {};
    // As stored: a key typed over in the edit is not the record's name yet.
    const TDataRecord& rec = rows_[static_cast<std::size_t>(cur_)];
    std::string name;
    for (const auto& f : fields_) {
        if (f->kind_ != fkData || !f->primaryKey_ || f->column_ < 0 ||
            f->column_ >= static_cast<int>(rec.Values.size()))
            continue;
        if (!name.empty()) name += ", ";
        name += f->DisplayLabel() + " " + CellString(f->dataType_, rec.Values[static_cast<std::size_t>(f->column_)]);
    }
    // Without key columns the record is named by its position, counted from 1.
    return name.empty() ? "number " + IntToStr(cur_ + 1) : name;
}

void TDataSet::NoteEditDropped() {
    // Speaks up only when changed values are about to be lost. The state must still be the editing
    // one, so callers run this before they reset anything.
    if ((state_ != dsEdit && state_ != dsInsert) || !modified_ || TDataTeardown::Active()) return;
    // Receivers get a pointer to this local and must copy the text if they keep it beyond the
    // call.
    const std::string name = RecordName();
    // Heard even while controls are disabled: it is said once, now or never.
    for (TDataSource* s : std::vector<TDataSource*>(sources_))
        s->Notify(deEditDropped, reinterpret_cast<std::intptr_t>(&name));
}

// ---------------------------------------------------------------------------
// TDataSource and TDataLink

TDataSource::TDataSource() = default;

TDataSource::~TDataSource() {
    const TDataTeardown teardown;
    // Done while the links are still attached, so they hear that the data is gone. The loop then
    // clears their pointers, so that their own destructors do not reach back here.
    SetDataSet(nullptr);
    for (TDataLink* l : links_) {
        l->dataSource_ = nullptr;
        l->active_ = l->editing_ = false;
    }
}

void TDataSource::SetDataSet(TDataSet* v) {
    if (dataSet_ == v) return;
    if (dataSet_) std::erase(dataSet_->sources_, this);
    dataSet_ = v;
    if (dataSet_) dataSet_->sources_.push_back(this);
    // The state event makes links active, and inactive links ignore the data event that follows,
    // so the order matters.
    Notify(deUpdateState, 0);
    if (State() != dsInactive) Notify(deDataSetChange, 0);
}

void TDataSource::SetEnabled(bool v) {
    if (enabled_ == v) return;
    enabled_ = v;
    Notify(deUpdateState, 0);
}

void TDataSource::Edit() {
    // A control writes what the user typed over the record as it was shown;
    // the update checks against those values.
    if (autoEdit_ && dataSet_ && dataSet_->State() == dsBrowse) dataSet_->BeginEdit(false);
}

void TDataSource::Notify(TDataEvent event, std::intptr_t info) {
    if (event == deUpdateState) {
        // The handler fires only when the state differs from the one last reported; links are told
        // either way.
        if (State() != lastState_) {
            lastState_ = State();
            if (OnStateChange) OnStateChange(*this);
        }
    } else if (!enabled_) {
        return;
    } else if ((event == deFieldChange || event == deRecordChange || event == deDataSetChange ||
                event == deDataSetScroll) &&
               OnDataChange) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): a field event carries its field
        OnDataChange(*this, event == deFieldChange ? reinterpret_cast<TField*>(info) : nullptr);
    }
    for (TDataLink* l : std::vector<TDataLink*>(links_)) l->Event(event, info);
}

TDataLink::~TDataLink() {
    const TDataTeardown teardown;
    // Detaches by hand instead of through SetDataSource, so that no change callback runs on an
    // object already being destroyed.
    if (dataSource_) std::erase(dataSource_->links_, this);
}

void TDataLink::SetDataSource(TDataSource* v) {
    if (dataSource_ == v) return;
    if (dataSource_) std::erase(dataSource_->links_, this);
    dataSource_ = v;
    if (dataSource_) dataSource_->links_.push_back(this);
    // Attaching sends no event, so the link takes over the current state itself.
    UpdateState();
}

bool TDataLink::Edit() {
    if (dataSource_ && active_ && !readOnly_) dataSource_->Edit();
    // Starting the edit sends the state event before returning, so this flag is already current.
    // It stays false if the source does not start edits by itself.
    return editing_;
}

void TDataLink::UpdateState() {
    const bool active =
        dataSource_ && dataSource_->Enabled() && dataSource_->DataSet() && dataSource_->DataSet()->Active();
    if (active != active_) {
        // The flag is set before the callback, so code called from it sees the new value. Closing
        // an edited set reports the loss of activity first and the end of editing after it.
        active_ = active;
        ActiveChanged();
    }
    const TDataSetState s = active ? dataSource_->DataSet()->State() : dsInactive;
    const bool editing = (s == dsEdit || s == dsInsert) && !readOnly_;
    if (editing != editing_) {
        editing_ = editing;
        EditingChanged();
    }
}

void TDataLink::Event(TDataEvent event, std::intptr_t info) {
    if (event == deUpdateState) return UpdateState();
    if (!active_) return;
    // The meaning of info depends on the event: a field pointer, a row distance or a pointer to a
    // string. Sender and case here must agree on it.
    switch (event) {
        case deFieldChange:
            RecordChanged(reinterpret_cast<TField*>(info));  // NOLINT(performance-no-int-to-ptr)
            break;
        case deRecordChange:
            RecordChanged(nullptr);
            break;
        case deDataSetChange:
            DataSetChanged();
            break;
        case deDataSetScroll:
            DataSetScrolled(static_cast<int>(info));
            break;
        case deLayoutChange:
            LayoutChanged();
            break;
        case deCheckBrowseMode:
            CheckBrowseMode();
            break;
        case deUpdateRecord:
            UpdateData();
            break;
        case deEditDropped:
            EditDropped(*reinterpret_cast<const std::string*>(info));  // NOLINT(performance-no-int-to-ptr)
            break;
        default:
            break;
    }
}

}  // namespace qor
