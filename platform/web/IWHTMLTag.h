#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/container/small_vector.hpp>

namespace qor {

namespace detail {
// Small blocks of tag trees come from per-thread free lists: a page builds
// and drops hundreds of tags, and the general allocator is the bottleneck
// of rendering otherwise.
void* TagAlloc(std::size_t bytes);
void TagFree(void* p, std::size_t bytes) noexcept;

template <class T>
struct TagAllocator {
    using value_type = T;
    TagAllocator() noexcept = default;
    template <class U>
    TagAllocator(const TagAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(TagAlloc(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { TagFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const TagAllocator<U>&) const noexcept {
        return true;
    }
};
using TagString = std::basic_string<char, std::char_traits<char>, TagAllocator<char>>;
}  // namespace detail

class TIWMarkupLanguageTag;
class TIWHTMLTag;
class TIWXMLTag;

// The contents of a tag: raw text pieces and child tags, in order.
class TIWMarkupLanguageTagCollection {
public:
    // Raw text, written as it stands (the page author's HTML or script).
    void AddText(std::string_view text);
    // The same, keeping the string itself: a control's whole markup (a grid
    // table of 100 KB) is not copied once more.
    void TakeText(std::string&& text);
    // The same for a text other pages hold too (a menu's markup shared by
    // every session): written from where it lies.
    void AddSharedText(std::shared_ptr<const std::string> text);
    // Text escaped for the tag's language (HTML text or XML character data).
    void AddEscapedText(std::string_view text);
    TIWMarkupLanguageTag* AddTagAsObject(std::unique_ptr<TIWMarkupLanguageTag> tag);
    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    void Clear() { items_.clear(); }

protected:
    explicit TIWMarkupLanguageTagCollection(TIWMarkupLanguageTag& owner) : owner_(owner) {}
    TIWMarkupLanguageTagCollection(const TIWMarkupLanguageTagCollection&) = delete;
    TIWMarkupLanguageTagCollection& operator=(const TIWMarkupLanguageTagCollection&) = delete;

private:
    friend class TIWMarkupLanguageTag;
    struct Item {
        detail::TagString text;
        // A text handed over whole or shared; behind a pointer, so that a tag
        // stays small enough for the tag allocator's blocks.
        std::shared_ptr<const std::string> taken;
        std::unique_ptr<TIWMarkupLanguageTag> tag;
    };
    TIWMarkupLanguageTag& owner_;
    // Most tags hold a text or a few children: kept inside the tag.
    boost::container::small_vector<Item, 3, detail::TagAllocator<Item>> items_;
};

class TIWHTMLTagCollection : public TIWMarkupLanguageTagCollection {
public:
    explicit TIWHTMLTagCollection(TIWMarkupLanguageTag& owner) : TIWMarkupLanguageTagCollection(owner) {}
    // A new child tag, owned by this collection.
    TIWHTMLTag* AddTag(std::string_view name);
};

class TIWXMLTagCollection : public TIWMarkupLanguageTagCollection {
public:
    explicit TIWXMLTagCollection(TIWMarkupLanguageTag& owner) : TIWMarkupLanguageTagCollection(owner) {}
    TIWXMLTag* AddTag(std::string_view name);
};

// A tag with attributes and contents. Attribute names are stored in lower
// case; setting one again replaces its value in place; an attribute whose
// value is empty is not written (but an ALT given by AddAltText); values are
// escaped when rendered.
class TIWMarkupLanguageTag {
public:
    virtual ~TIWMarkupLanguageTag() = default;
    TIWMarkupLanguageTag(const TIWMarkupLanguageTag&) = delete;
    TIWMarkupLanguageTag& operator=(const TIWMarkupLanguageTag&) = delete;

    std::string_view Tag() const { return tag_; }
    void SetTag(std::string_view name) { tag_ = name; }

    void AddStringParam(std::string_view name, std::string_view value);
    void AddIntegerParam(std::string_view name, std::int64_t value);
    // A bare attribute ("disabled"); false removes it.
    void AddBoolParam(std::string_view name, bool value);
    // The ALT of a picture, written even when empty: an empty one marks the
    // picture as decoration.
    void AddAltText(std::string_view text);
    void RemoveParam(std::string_view name);
    bool HasParam(std::string_view name) const;
    // The stored value ("" when absent or bare).
    std::string Param(std::string_view name) const;
    // The same without a copy; valid until the attribute changes.
    std::string_view ParamView(std::string_view name) const;
    std::size_t ParamCount() const { return params_.size(); }

    // Appends the markup to out.
    void Render(std::string& out) const;
    std::string Render() const;

protected:
    enum class Language { HTML, XML };
    TIWMarkupLanguageTag(std::string_view name, Language language, TIWMarkupLanguageTagCollection& contents);

private:
    friend class TIWMarkupLanguageTagCollection;
    // Names (lower case) and values live back to back in one buffer per
    // tag, inside the tag while they are short. A name is stored as it is
    // written, ` name="`, so that rendering copies it in one piece.
    struct Param_ {
        std::uint32_t nameOff, valueOff, valueLen;
        std::uint16_t nameLen;
        bool bare;
        bool kept;  // written even when empty
    };
    std::string_view NameOf(const Param_& p) const { return {store_.data() + p.nameOff, p.nameLen}; }
    // ` name="`
    std::string_view NameWritten(const Param_& p) const { return {store_.data() + p.nameOff - 1, p.nameLen + 3u}; }
    std::string_view ValueOf(const Param_& p) const { return {store_.data() + p.valueOff, p.valueLen}; }
    Param_* Find(std::string_view name);
    const Param_* Find(std::string_view name) const;
    void Set(std::string_view name, std::string_view value, bool bare, bool kept = false);

    detail::TagString tag_;
    Language language_;
    TIWMarkupLanguageTagCollection& contents_;
    boost::container::small_vector<char, 128, detail::TagAllocator<char>> store_;
    boost::container::small_vector<Param_, 4, detail::TagAllocator<Param_>> params_;

public:
    static void* operator new(std::size_t bytes) { return detail::TagAlloc(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { detail::TagFree(p, bytes); }
};

// HTML element. Void elements (INPUT, IMG, BR, ...) get no end tag.
class TIWHTMLTag : public TIWMarkupLanguageTag {
public:
    explicit TIWHTMLTag(std::string_view name)
        : TIWMarkupLanguageTag(name, Language::HTML, contents_), contents_(*this) {}
    static std::unique_ptr<TIWHTMLTag> CreateTag(std::string_view name) { return std::make_unique<TIWHTMLTag>(name); }
    TIWHTMLTagCollection& Contents() { return contents_; }
    const TIWHTMLTagCollection& Contents() const { return contents_; }

private:
    TIWHTMLTagCollection contents_;
};

// XML element of an asynchronous reply. An element without contents is
// written as an empty-element tag.
class TIWXMLTag : public TIWMarkupLanguageTag {
public:
    explicit TIWXMLTag(std::string_view name)
        : TIWMarkupLanguageTag(name, Language::XML, contents_), contents_(*this) {}
    static std::unique_ptr<TIWXMLTag> CreateTag(std::string_view name) { return std::make_unique<TIWXMLTag>(name); }
    TIWXMLTagCollection& Contents() { return contents_; }
    const TIWXMLTagCollection& Contents() const { return contents_; }

private:
    TIWXMLTagCollection contents_;
};

}  // namespace qor
