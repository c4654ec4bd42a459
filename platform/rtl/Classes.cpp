/*
 * Implements a string list and an owning collection of objects that both report their changes,
 * plus the copy protocol they share. An edit of the string list typically checks its arguments,
 * calls Changing, alters items_ and calls Changed. Text, delimited and comma input is split into
 * pieces that go through Add, so the sort and duplicate settings apply to it too. Both containers
 * count open updates in updateCount_ and hold change reports back until the outermost EndUpdate.
 * Collection items point back at their collection, and that pointer is cleared before the
 * collection destroys them.
 */
#include "platform/rtl/Classes.h"

#include <algorithm>

#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextCodec.h"

namespace qor {

namespace {
std::string IndexMessage(int64_t index) { return "List index out of bounds (" + std::to_string(index) + ")"; }
const char* const kSortedListError = "Operation not allowed on sorted list";
const char* const kDuplicateError = "String list does not allow duplicates";

// Holds a list's notifications until the scope ends, also when it ends by
// an exception.
class ListUpdate {
public:
    explicit ListUpdate(TStringList& list) : list_(list) { list_.BeginUpdate(); }
    ~ListUpdate() { list_.EndUpdate(); }
    ListUpdate(const ListUpdate&) = delete;
    ListUpdate& operator=(const ListUpdate&) = delete;

private:
    TStringList& list_;
};
}  // namespace

void RaiseListIndexError(int64_t index) { throw EListError(IndexMessage(index)); }

// ---------------------------------------------------------------------------
// TPersistent

void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

// Reached when neither side knows the other: Assign on the target calls AssignTo on the source,
// and this default ends the exchange by raising. A class that overrides AssignTo can copy itself
// into targets that know nothing about it.
void TPersistent::AssignTo(TPersistent& dest) const {
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + dest.ClassName());
}

// ---------------------------------------------------------------------------
// TStringList

TStringList::TStringList(std::initializer_list<std::string> items) {
    for (const auto& s : items) Add(s);
}

TStringList::TStringList(const TStringList& other) : TPersistent(other), items_(other.items_) { CopySettings(other); }

TStringList& TStringList::operator=(const TStringList& other) {
    if (this != &other) Assign(other);
    return *this;
}

// Leaves out the events, updateCount_ and changedWhileUpdating_, which belong to the list object
// and not to its contents. A new setting has to be added here, or copies and Assign will lose it.
void TStringList::CopySettings(const TStringList& other) {
    sorted_ = other.sorted_;
    duplicates_ = other.duplicates_;
    caseSensitive_ = other.caseSensitive_;
    nameValueSeparator_ = other.nameValueSeparator_;
    delimiter_ = other.delimiter_;
    quoteChar_ = other.quoteChar_;
    strictDelimiter_ = other.strictDelimiter_;
    lineBreak_ = other.lineBreak_;
}

void TStringList::Assign(const TPersistent& source) {
    if (auto* other = dynamic_cast<const TStringList*>(&source)) {
        if (other == this) return;
        // The strings are taken over in the source's order without sorting again, so sorted_ and
        // caseSensitive_ have to come along with them. Events registered on this list stay in
        // place and see one change.
        Changing();
        items_ = other->items_;
        CopySettings(*other);
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// With allowEnd the position just past the last string passes as well, which an insertion needs:
// for three strings, index 3 is then accepted and 4 still raises.
void TStringList::CheckIndex(int index, bool allowEnd) const {
    if (index < 0 || index > Count() || (!allowEnd && index == Count())) throw EStringListError(IndexMessage(index));
}

// While an update is open OnChanging is dropped, not postponed; only the OnChange report is made
// up for later.
void TStringList::Changing() {
    if (updateCount_ == 0 && OnChanging) OnChanging(*this);
}

void TStringList::Changed() {
    if (updateCount_ > 0) {
        changedWhileUpdating_ = true;
        return;
    }
    if (OnChange) OnChange(*this);
}

void TStringList::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0 && changedWhileUpdating_) {
        // The flag is cleared before the handler runs, so an update that the handler opens itself
        // starts with nothing pending. Calls without a matching BeginUpdate do nothing, and an
        // update without changes ends silently.
        changedWhileUpdating_ = false;
        Changed();
    }
}

// The result refers to the string inside the list, so it is only good until the list is changed.
const std::string& TStringList::Strings(int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)];
}

// Refused on a sorted list, since replacing a string in place could break the order that the
// binary search in Find depends on.
void TStringList::SetStrings(int index, const std::string& value) {
    if (sorted_) throw EStringListError(kSortedListError);
    CheckIndex(index);
    Changing();
    items_[static_cast<size_t>(index)] = value;
    Changed();
}

// Does no checks of its own: callers pass an index from 0 to Count() and have already dealt with
// sorting and duplicates.
void TStringList::InsertItem(int index, const std::string& s) {
    Changing();
    items_.insert(items_.begin() + index, s);
    Changed();
}

// An unsorted list appends and never looks at duplicates_. A sorted list inserts where Find
// points; with dupAccept an equal string goes in front of its equals, so adding "b" to "a", "b",
// "b" returns 1. With dupIgnore the result is the index of the string already there, and no event
// fires.
int TStringList::Add(const std::string& s) {
    if (!sorted_) {
        InsertItem(Count(), s);
        return Count() - 1;
    }
    int index;
    if (Find(s, index)) {
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError) throw EStringListError(kDuplicateError);
    }
    InsertItem(index, s);
    return index;
}

void TStringList::Insert(int index, const std::string& s) {
    if (sorted_) throw EStringListError(kSortedListError);
    CheckIndex(index, true);
    InsertItem(index, s);
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

void TStringList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    Changing();
    // The string is taken out before the gap closes, so newIndex is its final position: moving 0
    // to 2 in a, b, c, d gives b, c, a, d.
    std::string s = std::move(items_[static_cast<size_t>(curIndex)]);
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, std::move(s));
    Changed();
}

// Works on a copy of the strings, so a list can be added to itself without the loop running over a
// vector that is growing.
void TStringList::AddStrings(const TStringList& other) { AddStrings(std::vector<std::string>(other.items_)); }

void TStringList::AddStrings(const std::vector<std::string>& other) {
    ListUpdate update(*this);
    for (const auto& s : other) Add(s);
}

// Sorting, searching, name lookup and duplicate detection all compare through here, so they agree
// on which strings are equal.
int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

// In a sorted list, index receives the first position whose string is not less than s, found or
// not, and Add inserts there. Looking for "d" in "a", "c", "e" narrows 0..3 to 2..3 and then to
// 2..2, giving index 2 and false. In an unsorted list a miss gives Count().
bool TStringList::Find(std::string_view s, int& index) const {
    if (!sorted_) {
        index = IndexOf(s);
        if (index >= 0) return true;
        index = Count();
        return false;
    }
    // First position whose string is not less than s.
    int lo = 0, hi = Count();
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (CompareStrings(items_[static_cast<size_t>(mid)], s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    // lo equals Count() when every string is less than s, so the bound has to be tested before the
    // string is read.
    return lo < Count() && CompareStrings(items_[static_cast<size_t>(lo)], s) == 0;
}

int TStringList::IndexOf(std::string_view s) const {
    // Find and IndexOf call each other, but each does so only in the sorted state that the other
    // handles itself, so the calls cannot recurse endlessly.
    if (sorted_) {
        int index;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(items_[static_cast<size_t>(i)], s) == 0) return i;
    return -1;
}

// Scans from the start even in a sorted list, because the order is that of whole strings and not
// of names. A string without the separator never matches, and the first match wins.
int TStringList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = items_[static_cast<size_t>(i)];
        size_t sep = s.find(nameValueSeparator_);
        if (sep != std::string::npos && CompareStrings(std::string_view(s).substr(0, sep), name) == 0) return i;
    }
    return -1;
}

std::string TStringList::Names(int index) const {
    const std::string& s = Strings(index);
    size_t sep = s.find(nameValueSeparator_);
    return sep == std::string::npos ? "" : s.substr(0, sep);
}

// Only the first separator splits, so "a=b=c" has the name "a" and the value "b=c". A string
// without one gives an empty value.
std::string TStringList::ValueFromIndex(int index) const {
    const std::string& s = Strings(index);
    size_t sep = s.find(nameValueSeparator_);
    return sep == std::string::npos ? "" : s.substr(sep + 1);
}

void TStringList::SetValueFromIndex(int index, std::string_view value) {
    std::string name = Names(index);
    SetStrings(index, name + nameValueSeparator_ + std::string(value));
}

// A missing name and a name with an empty value both give an empty string; IndexOfName tells them
// apart.
std::string TStringList::Values(std::string_view name) const {
    int i = IndexOfName(name);
    return i < 0 ? "" : ValueFromIndex(i);
}

void TStringList::SetValues(std::string_view name, std::string_view value) {
    int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    std::string line = std::string(name) + nameValueSeparator_ + std::string(value);
    if (i < 0) {
        Add(line);
    } else if (sorted_) {
        // SetStrings raises on a sorted list, and the new value may sort elsewhere, so the pair is
        // removed and added again.
        Delete(i);
        Add(line);
    } else {
        SetStrings(i, line);
    }
}

// Sort runs before the flag is set, so the order is in place once Add and Find begin to rely on
// it. Equal strings already in the list are kept, as duplicates_ is only consulted by Add. Turning
// sorting off leaves the order as it is.
void TStringList::SetSorted(bool value) {
    if (sorted_ == value) return;
    if (value) Sort();
    sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
    if (caseSensitive_ == value) return;
    // The new setting must be stored first, because Sort compares through CompareStrings, which
    // reads it.
    caseSensitive_ = value;
    if (sorted_) Sort();
}

// Strings that compare equal keep their relative order. The sorted_ flag is not touched, so later
// additions to an unsorted list are still appended.
void TStringList::Sort() {
    Changing();
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const std::string& a, const std::string& b) { return CompareStrings(a, b) < 0; });
    Changed();
}

void TStringList::CustomSort(const CompareFunc& compare) {
    if (sorted_) throw EStringListError(kSortedListError);
    // Sort a permutation so the comparer sees the list's current indexes.
    std::vector<int> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // Only the indexes move here, so a comparer that raises leaves the strings as they were.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<std::string> sorted;
    sorted.reserve(items_.size());
    for (int i : order) sorted.push_back(std::move(items_[static_cast<size_t>(i)]));
    Changing();
    items_ = std::move(sorted);
    Changed();
}

std::string TStringList::Text() const {
    std::string out;
    for (const auto& s : items_) {
        out += s;
        out += lineBreak_;
    }
    return out;
}

// A line break ends a line and does not start another: "a\r\n" gives one string, while "a\n\nb"
// gives "a", an empty string and "b". The list's own lineBreak_ plays no part in reading.
void TStringList::SetText(std::string_view text) {
    ListUpdate update(*this);
    Clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
        Add(std::string(text.substr(i, j - i)));
        if (j < text.size() && text[j] == '\r') {
            ++j;
            if (j < text.size() && text[j] == '\n') ++j;
        } else if (j < text.size()) {
            ++j;
        }
        i = j;
    }
}

std::string TStringList::DelimitedText() const {
    // A single empty string would otherwise be written as nothing, which reads back as an empty
    // list; a pair of quotes keeps the two apart.
    if (items_.size() == 1 && items_[0].empty()) return std::string(2, quoteChar_);
    std::string out;
    for (size_t n = 0; n < items_.size(); ++n) {
        const std::string& s = items_[n];
        bool quote = false;
        for (char c : s) {
            // Quotes whatever SetDelimitedText would split or misread. Unless strict, blanks count
            // too, so the strings "a b" and "c" become "a b",c with the first one quoted.
            if (c == '\0' || c == quoteChar_ || c == delimiter_ ||
                (!strictDelimiter_ && static_cast<unsigned char>(c) <= ' ')) {
                quote = true;
                break;
            }
        }
        if (n > 0) out.push_back(delimiter_);
        out += quote ? AnsiQuotedStr(s, quoteChar_) : s;
    }
    return out;
}

// Unless strict, blanks separate items just as the delimiter does, and blanks around a delimiter
// are skipped. With a comma, the text "a, b c," gives "a", "b", "c" and a final empty item; in
// strict mode it gives "a", " b c" and the empty item.
void TStringList::SetDelimitedText(std::string_view text) {
    // A NUL character is not a blank, so it stays part of an item.
    auto isBlank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
    ListUpdate update(*this);
    Clear();
    size_t p = 0;
    const size_t n = text.size();
    if (!strictDelimiter_)
        while (p < n && isBlank(text[p])) ++p;
    while (p < n) {
        std::string item;
        if (text[p] == quoteChar_) {
            // The quoted item may contain delimiters and blanks; p moves past it, so parsing
            // resumes behind the closing quote.
            item = AnsiExtractQuotedStr(text, p, quoteChar_);
        } else {
            size_t start = p;
            while (p < n && text[p] != delimiter_ && (strictDelimiter_ || !isBlank(text[p]))) ++p;
            item = std::string(text.substr(start, p - start));
        }
        Add(item);
        if (!strictDelimiter_)
            while (p < n && isBlank(text[p])) ++p;
        if (p < n && text[p] == delimiter_) {
            if (p + 1 == n) Add("");  // a trailing delimiter ends with an empty item
            ++p;
            if (!strictDelimiter_)
                while (p < n && isBlank(text[p])) ++p;
        }
    }
}

std::string TStringList::CommaText() const {
    // The settings are changed on a copy, which keeps this method const and, as copies carry no
    // events, silent.
    TStringList copy(*this);
    copy.delimiter_ = ',';
    copy.quoteChar_ = '"';
    copy.strictDelimiter_ = false;
    return copy.DelimitedText();
}

void TStringList::SetCommaText(std::string_view text) {
    // The list's own delimiter settings come back even if an Add raises.
    struct Restore {
        TStringList& list;
        char d, q;
        bool strict;
        ~Restore() { list.delimiter_ = d, list.quoteChar_ = q, list.strictDelimiter_ = strict; }
    } restore{*this, delimiter_, quoteChar_, strictDelimiter_};
    delimiter_ = ',';
    quoteChar_ = '"';
    strictDelimiter_ = false;
    SetDelimitedText(text);
}

namespace {

std::string DecodeUtf16Bytes(std::string_view bytes, bool bigEndian) {
    std::u16string u;
    u.reserve(bytes.size() / 2);
    // Takes two bytes at a time and drops an odd last byte. The little-endian bytes 41 00 give
    // 0x0041, the letter A. Surrogate pairs stay two units until the whole string is converted.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
        u.push_back(static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : b0 | (b1 << 8)));
    }
    return Utf16ToUtf8(u);
}

// The byte-order mark is written even for empty text. In big-endian order the letter A becomes 00
// 41.
std::string EncodeUtf16Bytes(std::string_view text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : Utf8ToUtf16(text)) {
        char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
    return out;
}

}  // namespace

std::string TStringList::DecodeText(std::string_view bytes, TEncoding encoding) {
    // substr stops at the end of the input, so bytes shorter than the mark simply do not match.
    auto hasPrefix = [&](std::string_view p) { return bytes.substr(0, p.size()) == p; };
    // The marks are tested before the UTF-8 check, and ANSI is the fallback for bytes that are not
    // valid UTF-8. An encoding named by the caller skips this detection, though a matching mark is
    // still removed below.
    if (encoding == TEncoding::Default) {
        if (hasPrefix("\xEF\xBB\xBF"))
            encoding = TEncoding::UTF8WithBOM;
        else if (hasPrefix("\xFF\xFE"))
            encoding = TEncoding::UTF16LE;
        else if (hasPrefix("\xFE\xFF"))
            encoding = TEncoding::UTF16BE;
        else
            encoding = IsValidUtf8(bytes) ? TEncoding::UTF8 : TEncoding::ANSI;
    }
    switch (encoding) {
        case TEncoding::ANSI:
            return Cp1252ToUtf8(bytes);
        case TEncoding::OEM:
            return Cp437ToUtf8(bytes);
        case TEncoding::ASCII: {
            // Replaces byte by byte, so a character stored in two bytes turns into two question
            // marks. EncodeText works by code point and writes one.
            std::string out(bytes);
            for (char& c : out)
                if (static_cast<unsigned char>(c) >= 0x80) c = '?';
            return out;
        }
        case TEncoding::UTF16LE:
            if (hasPrefix("\xFF\xFE")) bytes.remove_prefix(2);
            return DecodeUtf16Bytes(bytes, false);
        case TEncoding::UTF16BE:
            if (hasPrefix("\xFE\xFF")) bytes.remove_prefix(2);
            return DecodeUtf16Bytes(bytes, true);
        default:
            if (hasPrefix("\xEF\xBB\xBF")) bytes.remove_prefix(3);
            return Utf16ToUtf8(Utf8ToUtf16(bytes));  // malformed bytes become U+FFFD
    }
}

std::string TStringList::EncodeText(std::string_view text, TEncoding encoding) {
    switch (encoding) {
        case TEncoding::ANSI:
            return Utf8ToCp1252(text);
        case TEncoding::OEM:
            return Utf8ToCp437(text);
        case TEncoding::ASCII: {
            std::string out;
            size_t pos = 0;
            while (pos < text.size()) {
                char32_t cp = DecodeUtf8(text, pos);
                out.push_back(cp < 0x80 ? static_cast<char>(cp) : '?');
            }
            return out;
        }
        case TEncoding::UTF8WithBOM:
            return "\xEF\xBB\xBF" + std::string(text);
        case TEncoding::UTF16LE:
            return EncodeUtf16Bytes(text, false);
        case TEncoding::UTF16BE:
            return EncodeUtf16Bytes(text, true);
        // Default and UTF8 both end here, and the text goes out unchanged without a mark.
        default:
            return std::string(text);
    }
}

void TStringList::LoadFromFile(const std::string& fileName, TEncoding encoding) {
    // The file is opened before the list is touched, so a failure to open leaves the old strings
    // in place.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file, encoding);
}

void TStringList::SaveToFile(const std::string& fileName, TEncoding encoding) const {
    TFileStream file(fileName, fmCreate);
    SaveToStream(file, encoding);
}

// ---------------------------------------------------------------------------
// Collections

int TCollectionItem::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

// A value out of range is clamped by MoveItem: 99 in a collection of three moves the item to index
// 2. Moving shifts the neighbours as well, so the report covers all items.
void TCollectionItem::SetIndex(int value) {
    if (!collection_) return;
    int cur = Index();
    if (cur == value) return;
    collection_->MoveItem(cur, value);
    Changed(true);
}

// Does nothing for an item without a collection. During an update the report can be dropped,
// because EndUpdate sends one for the whole collection.
void TCollectionItem::Changed(bool allItems) {
    if (collection_ && collection_->updateCount_ == 0) collection_->Update(allItems ? nullptr : this);
}

TCollection::TCollection(ItemFactory factory, TPersistent* owner) : factory_(std::move(factory)), owner_(owner) {}

TCollection::~TCollection() {
    // Items must not call back into a collection being destroyed.
    for (auto& item : items_) item->collection_ = nullptr;
}

// A factory has to produce the type its collection hands out: TOwnedCollection casts the items to
// T without checking.
std::unique_ptr<TCollectionItem> TCollection::CreateItem() {
    return factory_ ? factory_() : std::make_unique<TCollectionItem>();
}

void TCollection::Update(TCollectionItem* item) {
    if (OnUpdate) OnUpdate(item);
}

void TCollection::Changed(TCollectionItem* item) {
    if (updateCount_ == 0) Update(item);
}

// Unlike the string list, this reports at the end of the outermost update even if nothing changed.
void TCollection::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) Changed(nullptr);
}

TCollectionItem& TCollection::Add() { return Insert(Count()); }

TCollectionItem& TCollection::Insert(int index) {
    if (index < 0 || index > Count()) RaiseListIndexError(index);
    std::unique_ptr<TCollectionItem> item = CreateItem();
    item->collection_ = this;
    // IDs count upwards and are not given out again after Delete or Clear, so an ID keeps naming
    // one item while its index may shift.
    item->id_ = nextId_++;
    // The object lives on the heap, so this reference outlasts the move into the vector and any
    // later growth of it.
    TCollectionItem& ref = *item;
    items_.insert(items_.begin() + index, std::move(item));
    Changed(nullptr);
    return ref;
}

void TCollection::Delete(int index) {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    std::unique_ptr<TCollectionItem> item = std::move(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    // The item is already off the list and detached when its destructor runs, so a Changed call
    // from there has no effect. The report follows once it is gone.
    item->collection_ = nullptr;
    item.reset();
    Changed(nullptr);
}

void TCollection::Clear() {
    if (items_.empty()) return;
    BeginUpdate();
    for (auto& item : items_) item->collection_ = nullptr;
    items_.clear();
    EndUpdate();
}

TCollectionItem& TCollection::Items(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return *items_[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::FindItemID(int id) const {
    for (const auto& item : items_)
        if (item->id_ == id) return item.get();
    return nullptr;
}

int TCollection::IndexOf(const TCollectionItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
}

void TCollection::Exchange(int index1, int index2) {
    if (index1 < 0 || index1 >= Count()) RaiseListIndexError(index1);
    if (index2 < 0 || index2 >= Count()) RaiseListIndexError(index2);
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
    Changed(nullptr);
}

// Expects a valid from, which SetIndex gets from Index(), and reports nothing itself. The target
// counts positions after the removal: 0 to 2 turns a, b, c, d into b, c, a, d.
void TCollection::MoveItem(int from, int to) {
    if (to < 0) to = 0;
    if (to >= Count()) to = Count() - 1;
    auto item = std::move(items_[static_cast<size_t>(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
}

void TCollection::Assign(const TPersistent& source) {
    if (auto* other = dynamic_cast<const TCollection*>(&source)) {
        if (other == this) return;
        struct UpdateGuard {
            TCollection& c;
            ~UpdateGuard() { c.EndUpdate(); }
        } guard{*this};
        BeginUpdate();
        Clear();
        // Each source item is copied into a new item with a new ID. If an item's Assign raises,
        // the old items are already gone and those copied so far remain; the guard still closes
        // the update.
        for (const auto& item : other->items_) Add().Assign(*item);
        return;
    }
    TPersistent::Assign(source);
}

}  // namespace qor
