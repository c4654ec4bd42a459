/*
 * Builds HTML and XML markup as a tree of tags and writes it depth first into one string. Each tag
 * packs its attributes into one character buffer, with small records of offsets into it, and owns
 * its contents, text and child tags in order. Set stores attributes by name; Render walks the
 * records and then the items. Tags and their inner storage take small blocks from per-thread free
 * lists, with malloc behind them for larger sizes and for the time after a thread's lists are
 * gone.
 */
#include "platform/web/IWHTMLTag.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/rtl/Sanitizers.h"
#include "platform/web/IWEscape.h"

namespace qor {

namespace detail {
namespace {

#if QOR_ADDRESS_SANITIZER
// Under AddressSanitizer every block goes straight to malloc, so that
// mistakes with tags are still caught.
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif
constexpr std::size_t kClassBytes = 16;
constexpr std::size_t kClasses = 32;  // blocks up to 512 bytes
// Caps what a thread keeps idle: 4096 blocks of 512 bytes are 2 MB in the largest class, about 33
// MB if all classes were full.
constexpr std::size_t kMaxFreePerClass = 4096;
// Tags themselves are among the blocks pooled.
static_assert(sizeof(TIWHTMLTag) <= kClassBytes * kClasses && sizeof(TIWXMLTag) <= kClassBytes * kClasses);

// Intrusive free lists: a free block holds the pointer to the next one.
struct FreeBlock {
    FreeBlock* next;
};
// Trivial, so that reaching it costs no per-access initialisation check;
// the lists are given back when the thread ends by a second object that is
// made on first use.
struct Pools {
    FreeBlock* head[kClasses];
    std::size_t count[kClasses];
    // Set at thread end; tags made or freed after that, by destructors that run later, go straight
    // to malloc and free.
    bool dead;
    bool cleanupArmed;
};
thread_local Pools tPools;

struct PoolsCleanup {
    ~PoolsCleanup() {
        tPools.dead = true;
        for (FreeBlock*& h : tPools.head)
            while (h) {
                FreeBlock* next = h->next;
                std::free(h);
                h = next;
            }
    }
};

void ArmCleanup() {
    thread_local PoolsCleanup cleanup;
    (void)cleanup;
    tPools.cleanupArmed = true;
}

}  // namespace

void* TagAlloc(std::size_t bytes) {
    // Rounds up to the size class: 40 bytes give (40 + 15) / 16 = 3, a 48-byte block kept in
    // head[2].
    const std::size_t cls = (bytes + kClassBytes - 1) / kClassBytes;
    if (!kPooling || cls == 0 || cls > kClasses || tPools.dead) {
        if (void* p = std::malloc(bytes ? bytes : 1)) return p;
        throw std::bad_alloc();
    }
    if (FreeBlock* b = tPools.head[cls - 1]) {
        tPools.head[cls - 1] = b->next;
        --tPools.count[cls - 1];
        return b;
    }
    if (!tPools.cleanupArmed) ArmCleanup();
    // Allocates the whole class size, since the block may come back for any size of its class: one
    // made for 33 bytes can later serve 48.
    if (void* p = std::malloc(cls * kClassBytes)) return p;
    throw std::bad_alloc();
}

// bytes must be the size given to TagAlloc, as the class is worked out again from it. A thread
// that has not armed its cleanup frees at once, because nothing would empty its lists at its end.
void TagFree(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    const std::size_t cls = (bytes + kClassBytes - 1) / kClassBytes;
    // Blocks freed on another thread simply join that thread's lists.
    if (!kPooling || cls == 0 || cls > kClasses || tPools.dead || !tPools.cleanupArmed ||
        tPools.count[cls - 1] >= kMaxFreePerClass) {
        std::free(p);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = tPools.head[cls - 1];
    tPools.head[cls - 1] = b;
    ++tPools.count[cls - 1];
}

}  // namespace detail

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// stored must already be in lower case; only name is folded, and only its ASCII letters.
bool EqualsLower(std::string_view stored, std::string_view name) {
    if (stored.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (stored[i] != Lower(name[i])) return false;
    return true;
}

bool IsVoidElement(std::string_view tag) {
    static constexpr std::array<std::string_view, 14> kVoid = {
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"};
    for (const std::string_view v : kVoid)
        if (v.size() == tag.size() && EqualsLower(v, tag)) return true;
    return false;
}

}  // namespace

// Keeps two text items from standing side by side, so Count gives joined texts as one.
void TIWMarkupLanguageTagCollection::AddText(std::string_view text) {
    if (text.empty()) return;
    // Consecutive texts share one item.
    if (!items_.empty() && !items_.back().tag) {
        Item& last = items_.back();
        if (last.taken) {
            // A taken text may be shared: the joined text is a new one.
            auto joined = std::make_shared<std::string>();
            joined->reserve(last.taken->size() + text.size());
            *joined += *last.taken;
            *joined += text;
            last.taken = std::move(joined);
        } else {
            last.text += text;
        }
        return;
    }
    items_.push_back(Item{detail::TagString(text), {}, nullptr});
}

// The string is kept whole only at the start or after a tag; behind another text, AddText copies
// it into that item.
void TIWMarkupLanguageTagCollection::TakeText(std::string&& text) {
    if (text.empty()) return;
    if (!items_.empty() && !items_.back().tag) {
        AddText(text);
        return;
    }
    items_.push_back(Item{detail::TagString(), std::make_shared<const std::string>(std::move(text)), nullptr});
}

void TIWMarkupLanguageTagCollection::AddSharedText(std::shared_ptr<const std::string> text) {
    if (!text || text->empty()) return;
    if (!items_.empty() && !items_.back().tag) {
        AddText(*text);
        return;
    }
    items_.push_back(Item{detail::TagString(), std::move(text), nullptr});
}

void TIWMarkupLanguageTagCollection::AddEscapedText(std::string_view text) {
    if (text.empty()) return;
    thread_local std::string scratch;
    scratch.clear();
    AppendHTMLText(scratch, text);
    AddText(scratch);
}

// The returned pointer stays good while the list grows, since only the owning pointer moves; it
// dies with Clear or with the collection. A null tag adds nothing.
TIWMarkupLanguageTag* TIWMarkupLanguageTagCollection::AddTagAsObject(std::unique_ptr<TIWMarkupLanguageTag> tag) {
    TIWMarkupLanguageTag* raw = tag.get();
    if (!raw) return nullptr;
    items_.push_back(Item{detail::TagString(), {}, std::move(tag)});
    return raw;
}

TIWHTMLTag* TIWHTMLTagCollection::AddTag(std::string_view name) {
    return static_cast<TIWHTMLTag*>(AddTagAsObject(std::make_unique<TIWHTMLTag>(name)));
}

TIWXMLTag* TIWXMLTagCollection::AddTag(std::string_view name) {
    return static_cast<TIWXMLTag*>(AddTagAsObject(std::make_unique<TIWXMLTag>(name)));
}

// contents is a member of the derived tag and not constructed yet at this point: only the
// reference may be kept here, nothing called on it.
TIWMarkupLanguageTag::TIWMarkupLanguageTag(std::string_view name, Language language,
                                           TIWMarkupLanguageTagCollection& contents)
    : tag_(name), language_(language), contents_(contents) {}

TIWMarkupLanguageTag::Param_* TIWMarkupLanguageTag::Find(std::string_view name) {
    for (Param_& p : params_)
        if (EqualsLower(NameOf(p), name)) return &p;
    return nullptr;
}

const TIWMarkupLanguageTag::Param_* TIWMarkupLanguageTag::Find(std::string_view name) const {
    for (const Param_& p : params_)
        if (EqualsLower(NameOf(p), name)) return &p;
    return nullptr;
}

// Adds or replaces one attribute. Setting ID to a on an empty tag stores ` id="a`, 6 bytes, with
// nameOff 1 and valueOff 5; the closing quote is left to Render.
void TIWMarkupLanguageTag::Set(std::string_view name, std::string_view value, bool bare, bool kept) {
    // A value taken from this tag's own buffer is copied before the buffer moves.
    std::string copy;
    // ParamView hands out views into store_, and a resize or insert may reallocate it under such a
    // value.
    if (!value.empty() && value.data() >= store_.data() && value.data() < store_.data() + store_.size()) {
        copy.assign(value);
        value = copy;
    }
    Param_* p = Find(name);
    if (!p) {
        // ` name="` and the value go in with one growth of the buffer.
        const auto nameLen = static_cast<std::uint16_t>(std::min<std::size_t>(name.size(), 0xFFFF));
        const std::size_t at = store_.size();
        store_.resize(at + nameLen + 3 + value.size(), boost::container::default_init);
        char* d = store_.data() + at;
        *d++ = ' ';
        for (std::size_t i = 0; i < nameLen; ++i) *d++ = Lower(name[i]);
        *d++ = '=';
        *d++ = '"';
        if (!value.empty()) std::memcpy(d, value.data(), value.size());
        Param_& fresh = params_.emplace_back();
        fresh.nameOff = static_cast<std::uint32_t>(at + 1);
        fresh.nameLen = nameLen;
        fresh.valueOff = static_cast<std::uint32_t>(at + nameLen + 3);
        fresh.valueLen = static_cast<std::uint32_t>(value.size());
        fresh.bare = bare;
        fresh.kept = kept;
        return;
    }
    p->bare = bare;
    p->kept = kept;
    // Compares with the current length, not the room once used: abcd replaced by xy leaves length
    // 2, and a later three-letter value goes to the end of the buffer. Bytes given up stay there
    // unused.
    if (value.size() <= p->valueLen) {
        // Fits where the old value was.
        std::copy(value.begin(), value.end(), store_.begin() + p->valueOff);
    } else {
        p->valueOff = static_cast<std::uint32_t>(store_.size());
        store_.insert(store_.end(), value.begin(), value.end());
    }
    p->valueLen = static_cast<std::uint32_t>(value.size());
}

void TIWMarkupLanguageTag::AddStringParam(std::string_view name, std::string_view value) { Set(name, value, false); }

void TIWMarkupLanguageTag::AddIntegerParam(std::string_view name, std::int64_t value) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    Set(name, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), false);
}

void TIWMarkupLanguageTag::AddAltText(std::string_view text) { Set("alt", text, false, true); }

void TIWMarkupLanguageTag::AddBoolParam(std::string_view name, bool value) {
    if (!value) {
        RemoveParam(name);
        return;
    }
    Set(name, {}, true);
}

// Drops only the record; the name and value bytes stay in store_. Setting the attribute again
// makes a new record, written after the others.
void TIWMarkupLanguageTag::RemoveParam(std::string_view name) {
    params_.erase(
        std::remove_if(params_.begin(), params_.end(), [&](const Param_& p) { return EqualsLower(NameOf(p), name); }),
        params_.end());
}

// True exactly when Render would write the attribute, so one set to an empty string counts as
// absent here though ParamCount includes it.
bool TIWMarkupLanguageTag::HasParam(std::string_view name) const {
    const Param_* p = Find(name);
    return p && (p->bare || p->kept || p->valueLen != 0);
}

std::string TIWMarkupLanguageTag::Param(std::string_view name) const { return std::string(ParamView(name)); }

// The view points into store_, which setting another attribute can also move.
std::string_view TIWMarkupLanguageTag::ParamView(std::string_view name) const {
    const Param_* p = Find(name);
    return p ? ValueOf(*p) : std::string_view();
}

void TIWMarkupLanguageTag::Render(std::string& out) const {
    out += '<';
    out += tag_;
    for (const Param_& p : params_) {
        const std::string_view written = NameWritten(p);
        if (p.bare) {
            // XML has no bare attributes.
            if (language_ == Language::XML) {
                // The stored ` disabled="`, the name again and a quote give `
                // disabled="disabled"`; the HTML branch cuts the last two characters instead.
                out += written;
                out += NameOf(p);
                out += '"';
            } else {
                out += written.substr(0, written.size() - 2);
            }
            continue;
        }
        if (p.valueLen == 0 && !p.kept) continue;
        out += written;
        AppendQuotedAttr(out, ValueOf(p));
        out += '"';
    }
    const auto& items = contents_.items_;
    if (items.empty()) {
        if (language_ == Language::XML) {
            out += "/>";
            return;
        }
        out += '>';
        // An empty element such as div still needs its end tag in HTML, so only void ones stop
        // here.
        if (IsVoidElement(tag_)) return;
    } else {
        out += '>';
        for (const auto& item : items) {
            if (item.tag)
                item.tag->Render(out);
            else
                out += item.taken ? std::string_view(*item.taken) : std::string_view(item.text);
        }
    }
    out += "</";
    out += tag_;
    out += '>';
}

std::string TIWMarkupLanguageTag::Render() const {
    std::string out;
    out.reserve(256);
    Render(out);
    return out;
}

}  // namespace qor
