#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/TextCodec.h"

namespace qor {

class TStream;

[[noreturn]] void RaiseListIndexError(int64_t index);  // EListError "List index out of bounds (%d)"

// Horizontal alignment of text.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// ---------------------------------------------------------------------------
// Assignment between objects of compatible kinds.

class TPersistent {
public:
    virtual ~TPersistent() = default;
    virtual std::string ClassName() const { return "TPersistent"; }
    // Copies `source` into this object. The default asks the source to
    // assign itself to this object, and that default raises EConvertError
    // "Cannot assign a <source class> to a <this class>".
    virtual void Assign(const TPersistent& source);

protected:
    virtual void AssignTo(TPersistent& dest) const;
};

// ---------------------------------------------------------------------------
// TStringList

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TPersistent {
public:
    using CompareFunc = std::function<int(const TStringList& list, int index1, int index2)>;

    TStringList() = default;
    TStringList(std::initializer_list<std::string> items);
    // Copies hold the strings and settings, never the events.
    TStringList(const TStringList& other);
    TStringList& operator=(const TStringList& other);

    std::string ClassName() const override { return "TStringList"; }
    void Assign(const TPersistent& source) override;

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    const std::string& Strings(int index) const;
    void SetStrings(int index, const std::string& value);
    const std::string& operator[](int index) const { return Strings(index); }

    int Add(const std::string& s);
    void Append(const std::string& s) { Add(s); }
    void Insert(int index, const std::string& s);
    void Delete(int index);
    void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    void AddStrings(const TStringList& other);
    void AddStrings(const std::vector<std::string>& other);

    int IndexOf(std::string_view s) const;
    int IndexOfName(std::string_view name) const;
    // Binary search of a sorted list (linear otherwise); `index` is where the
    // string is or would be inserted.
    bool Find(std::string_view s, int& index) const;

    // name=value pairs
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, std::string_view value);
    std::string Values(std::string_view name) const;
    // An empty value removes the pair.
    void SetValues(std::string_view name, std::string_view value);
    char NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(char c) { nameValueSeparator_ = c; }

    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates value) { duplicates_ = value; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);
    void Sort();
    void CustomSort(const CompareFunc& compare);
    int CompareStrings(std::string_view a, std::string_view b) const;

    // Every line followed by CR LF; reading splits at CR LF, LF or CR.
    std::string Text() const;
    void SetText(std::string_view text);
    const std::string& LineBreak() const { return lineBreak_; }
    void SetLineBreak(std::string value) { lineBreak_ = std::move(value); }

    // Items joined by the delimiter; items holding blanks (unless strict),
    // the quote or the delimiter are quoted with inner quotes doubled.
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    // DelimitedText with ',' and '"', never strict.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);
    char Delimiter() const { return delimiter_; }
    void SetDelimiter(char c) { delimiter_ = c; }
    char QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char c) { quoteChar_ = c; }
    bool StrictDelimiter() const { return strictDelimiter_; }
    void SetStrictDelimiter(bool value) { strictDelimiter_ = value; }

    // Loading with TEncoding::Default: a byte-order mark decides, else valid
    // UTF-8 is UTF-8 and anything else Windows-1252; saving with it writes
    // UTF-8 without a byte-order mark. Files that cannot be used raise
    // EFOpenError/EFCreateError.
    void LoadFromFile(const std::string& fileName, TEncoding encoding = TEncoding::Default);
    void SaveToFile(const std::string& fileName, TEncoding encoding = TEncoding::Default) const;
    void LoadFromStream(TStream& stream, TEncoding encoding = TEncoding::Default);
    void SaveToStream(TStream& stream, TEncoding encoding = TEncoding::Default) const;
    // Text of file bytes, and file bytes of text, in an encoding.
    static std::string DecodeText(std::string_view bytes, TEncoding encoding);
    static std::string EncodeText(std::string_view text, TEncoding encoding);

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    std::function<void(TStringList&)> OnChange;
    std::function<void(TStringList&)> OnChanging;

    const std::vector<std::string>& Items() const { return items_; }
    std::vector<std::string>::const_iterator begin() const { return items_.begin(); }
    std::vector<std::string>::const_iterator end() const { return items_.end(); }

private:
    void CheckIndex(int index, bool allowEnd = false) const;
    void Changing();
    void Changed();
    void InsertItem(int index, const std::string& s);
    void CopySettings(const TStringList& other);

    std::vector<std::string> items_;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
    bool caseSensitive_ = false;
    char nameValueSeparator_ = '=';
    char delimiter_ = ',';
    char quoteChar_ = '"';
    bool strictDelimiter_ = false;
    std::string lineBreak_ = "\r\n";
    int updateCount_ = 0;
    bool changedWhileUpdating_ = false;
};

// ---------------------------------------------------------------------------
// Collections: an owning list of items that tell their collection when they
// change; the collection passes that on through Update.

class TCollection;

class TCollectionItem : public TPersistent {
public:
    TCollectionItem() = default;
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;
    std::string ClassName() const override { return "TCollectionItem"; }

    TCollection* Collection() const { return collection_; }
    int Index() const;
    void SetIndex(int value);
    int ID() const { return id_; }
    virtual std::string DisplayName() const { return ClassName(); }

protected:
    // Tells the collection: this item (or every item) changed.
    void Changed(bool allItems = false);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

class TCollection : public TPersistent {
public:
    using ItemFactory = std::function<std::unique_ptr<TCollectionItem>()>;

    explicit TCollection(ItemFactory factory = nullptr, TPersistent* owner = nullptr);
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;
    std::string ClassName() const override { return "TCollection"; }
    // Replaces the items with new ones assigned from the source's items.
    void Assign(const TPersistent& source) override;

    TPersistent* Owner() const { return owner_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem& Add();
    TCollectionItem& Insert(int index);
    void Delete(int index);
    void Clear();
    TCollectionItem& Items(int index) const;
    TCollectionItem* FindItemID(int id) const;
    int IndexOf(const TCollectionItem* item) const;
    void Exchange(int index1, int index2);

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // Called with the changed item, or nullptr when the list itself or every
    // item changed; not while an update is open (EndUpdate calls it once).
    std::function<void(TCollectionItem* item)> OnUpdate;

protected:
    virtual std::unique_ptr<TCollectionItem> CreateItem();
    virtual void Update(TCollectionItem* item);
    void Changed(TCollectionItem* item = nullptr);

private:
    friend class TCollectionItem;
    void MoveItem(int from, int to);

    ItemFactory factory_;
    TPersistent* owner_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
    int nextId_ = 0;
    int updateCount_ = 0;
};

// A collection of items of type T (default-constructible, derived from
// TCollectionItem) belonging to an owner.
template <typename T>
class TOwnedCollection : public TCollection {
public:
    explicit TOwnedCollection(TPersistent* owner = nullptr)
        : TCollection([] { return std::unique_ptr<TCollectionItem>(std::make_unique<T>()); }, owner) {}
    T& Add() { return static_cast<T&>(TCollection::Add()); }
    T& Insert(int index) { return static_cast<T&>(TCollection::Insert(index)); }
    T& Items(int index) const { return static_cast<T&>(TCollection::Items(index)); }
    T& operator[](int index) const { return Items(index); }

    class iterator {
    public:
        iterator(const TOwnedCollection* c, int i) : c_(c), i_(i) {}
        T& operator*() const { return c_->Items(i_); }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(const iterator& o) const { return i_ != o.i_; }

    private:
        const TOwnedCollection* c_;
        int i_;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, Count()); }
};

// ---------------------------------------------------------------------------
// Plain lists: TObjectList owns its objects, TList only points at them.

template <typename T>
class TObjectList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    int Add(std::unique_ptr<T> item) {
        items_.push_back(std::move(item));
        return Count() - 1;
    }
    void Insert(int index, std::unique_ptr<T> item) {
        if (index < 0 || index > Count()) RaiseListIndexError(index);
        items_.insert(items_.begin() + index, std::move(item));
    }
    T& Items(int index) const { return *items_[Checked(index)]; }
    T& operator[](int index) const { return Items(index); }
    void Delete(int index) { items_.erase(items_.begin() + Checked(index)); }
    // Takes the object out of the list without destroying it.
    std::unique_ptr<T> Extract(int index) {
        auto item = std::move(items_[Checked(index)]);
        items_.erase(items_.begin() + index);
        return item;
    }
    int IndexOf(const T* item) const {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item) return static_cast<int>(i);
        return -1;
    }
    int Remove(const T* item) {
        int i = IndexOf(item);
        if (i >= 0) Delete(i);
        return i;
    }
    void Exchange(int a, int b) { std::swap(items_[Checked(a)], items_[Checked(b)]); }
    void Move(int from, int to) {
        auto item = Extract(from);
        Insert(to, std::move(item));
    }
    void Clear() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    size_t Checked(int index) const {
        if (index < 0 || index >= Count()) RaiseListIndexError(index);
        return static_cast<size_t>(index);
    }
    std::vector<std::unique_ptr<T>> items_;
};

template <typename T>
class TList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    int Add(T* item) {
        items_.push_back(item);
        return Count() - 1;
    }
    void Insert(int index, T* item) {
        if (index < 0 || index > Count()) RaiseListIndexError(index);
        items_.insert(items_.begin() + index, item);
    }
    T* Items(int index) const { return items_[Checked(index)]; }
    T* operator[](int index) const { return Items(index); }
    void SetItems(int index, T* item) { items_[Checked(index)] = item; }
    // Not inlined: GCC 12 warns falsely on an erase at a constant index it
    // cannot prove in range.
    [[gnu::noinline]] void Delete(int index) { items_.erase(items_.begin() + Checked(index)); }
    int IndexOf(const T* item) const {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == item) return static_cast<int>(i);
        return -1;
    }
    int Remove(const T* item) {
        int i = IndexOf(item);
        if (i >= 0) Delete(i);
        return i;
    }
    void Exchange(int a, int b) { std::swap(items_[Checked(a)], items_[Checked(b)]); }
    void Move(int from, int to) {
        T* item = Items(from);
        Delete(from);
        Insert(to, item);
    }
    void Clear() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    size_t Checked(int index) const {
        if (index < 0 || index >= Count()) RaiseListIndexError(index);
        return static_cast<size_t>(index);
    }
    std::vector<T*> items_;
};

// Code written against the abstract string list type uses this one.
using TStrings = TStringList;

}  // namespace qor
