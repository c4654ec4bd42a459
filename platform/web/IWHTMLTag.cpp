#include "platform/web/IWHTMLTag.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/web/IWEscape.h"

namespace qor {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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

void TIWMarkupLanguageTagCollection::AddText(std::string_view text) {
    if (text.empty()) return;
    // Consecutive texts share one item.
    if (!items_.empty() && !items_.back().tag) {
        items_.back().text += text;
        return;
    }
    items_.push_back(Item{std::string(text), nullptr});
}

void TIWMarkupLanguageTagCollection::AddEscapedText(std::string_view text) {
    std::string escaped;
    AppendHTMLText(escaped, text);
    AddText(escaped);
}

TIWMarkupLanguageTag* TIWMarkupLanguageTagCollection::AddTagAsObject(std::unique_ptr<TIWMarkupLanguageTag> tag) {
    TIWMarkupLanguageTag* raw = tag.get();
    if (raw) items_.push_back(Item{std::string(), std::move(tag)});
    return raw;
}

TIWHTMLTag* TIWHTMLTagCollection::AddTag(std::string_view name) {
    return static_cast<TIWHTMLTag*>(AddTagAsObject(std::make_unique<TIWHTMLTag>(name)));
}

TIWXMLTag* TIWXMLTagCollection::AddTag(std::string_view name) {
    return static_cast<TIWXMLTag*>(AddTagAsObject(std::make_unique<TIWXMLTag>(name)));
}

TIWMarkupLanguageTag::TIWMarkupLanguageTag(std::string_view name, Language language,
                                           TIWMarkupLanguageTagCollection& contents)
    : tag_(name), language_(language), contents_(contents) {}

TIWMarkupLanguageTag::Param_* TIWMarkupLanguageTag::Find(std::string_view name) {
    for (Param_& p : params_)
        if (EqualsLower(p.name, name)) return &p;
    return nullptr;
}

const TIWMarkupLanguageTag::Param_* TIWMarkupLanguageTag::Find(std::string_view name) const {
    for (const Param_& p : params_)
        if (EqualsLower(p.name, name)) return &p;
    return nullptr;
}

TIWMarkupLanguageTag::Param_& TIWMarkupLanguageTag::Slot(std::string_view name) {
    if (Param_* p = Find(name)) return *p;
    Param_& p = params_.emplace_back();
    p.name.resize(name.size());
    std::transform(name.begin(), name.end(), p.name.begin(), Lower);
    return p;
}

void TIWMarkupLanguageTag::AddStringParam(std::string_view name, std::string_view value) {
    Param_& p = Slot(name);
    p.value.assign(value);
    p.bare = false;
}

void TIWMarkupLanguageTag::AddIntegerParam(std::string_view name, std::int64_t value) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    AddStringParam(name, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

void TIWMarkupLanguageTag::AddBoolParam(std::string_view name, bool value) {
    if (!value) {
        RemoveParam(name);
        return;
    }
    Param_& p = Slot(name);
    p.value.clear();
    p.bare = true;
}

void TIWMarkupLanguageTag::RemoveParam(std::string_view name) {
    params_.erase(std::remove_if(params_.begin(), params_.end(),
                                 [&](const Param_& p) { return EqualsLower(p.name, name); }),
                  params_.end());
}

bool TIWMarkupLanguageTag::HasParam(std::string_view name) const {
    const Param_* p = Find(name);
    return p && (p->bare || !p->value.empty());
}

std::string TIWMarkupLanguageTag::Param(std::string_view name) const {
    const Param_* p = Find(name);
    return p ? p->value : std::string();
}

void TIWMarkupLanguageTag::Render(std::string& out) const {
    out += '<';
    out += tag_;
    for (const Param_& p : params_) {
        if (p.bare) {
            out += ' ';
            out += p.name;
            // XML has no bare attributes.
            if (language_ == Language::XML) {
                out += "=\"";
                out += p.name;
                out += '"';
            }
            continue;
        }
        if (p.value.empty()) continue;
        out += ' ';
        out += p.name;
        out += "=\"";
        AppendHTMLAttr(out, p.value);
        out += '"';
    }
    const auto& items = contents_.items_;
    if (items.empty()) {
        if (language_ == Language::XML) {
            out += "/>";
            return;
        }
        out += '>';
        if (IsVoidElement(tag_)) return;
    } else {
        out += '>';
        for (const auto& item : items) {
            if (item.tag) item.tag->Render(out);
            else out += item.text;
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
