#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/rtl/DateUtils.h"

namespace qor {

enum class TVarType { Empty, Null, Integer, Double, Boolean, String, Date };

// A value of one of a few kinds, as cells and fields hold them. Conversions
// follow the platform: empty is 0, "" or false; null converts to nothing
// (EVariantError); booleans are -1 and 0 as numbers; text converts by the
// current format settings.
class Variant {
public:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    struct DateTag {
        TDateTime value;
        bool operator==(const DateTag&) const = default;
    };

    Variant() = default;
    Variant(int v) : value_(static_cast<int64_t>(v)) {}
    Variant(long v) : value_(static_cast<int64_t>(v)) {}
    Variant(long long v) : value_(static_cast<int64_t>(v)) {}
    Variant(unsigned v) : value_(static_cast<int64_t>(v)) {}
    // Unsigned values beyond the signed range are kept as doubles.
    Variant(unsigned long v) { SetUnsigned(v); }
    Variant(unsigned long long v) { SetUnsigned(v); }
    Variant(double v) : value_(v) {}
    Variant(bool v) : value_(v) {}
    Variant(const char* v) : value_(std::string(v ? v : "")) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(std::string_view v) : value_(std::string(v)) {}
    Variant(NullTag) : value_(NullTag{}) {}
    static Variant FromDate(TDateTime value) {
        Variant v;
        v.value_ = DateTag{value};
        return v;
    }

    TVarType VarType() const { return static_cast<TVarType>(value_.index()); }
    bool IsEmpty() const { return VarType() == TVarType::Empty; }
    bool IsNull() const { return VarType() == TVarType::Null; }
    bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }
    bool IsNumeric() const { return VarType() == TVarType::Integer || VarType() == TVarType::Double; }
    bool IsString() const { return VarType() == TVarType::String; }
    bool IsBoolean() const { return VarType() == TVarType::Boolean; }
    bool IsDate() const { return VarType() == TVarType::Date; }

    // Raise EVariantError "Could not convert variant of type (X) into type (Y)".
    int64_t AsInteger() const;
    double AsDouble() const;
    std::string AsString() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    // The text of a string value without a copy; nullptr for other kinds.
    const std::string* StringPtr() const { return std::get_if<std::string>(&value_); }

    // Same kinds compare by value; numbers, booleans and dates compare as
    // numbers; text against a number compares as a number when it is one.
    bool operator==(const Variant& other) const;

    static const char* TypeName(TVarType type);

private:
    void SetUnsigned(unsigned long long v) {
        if (v > static_cast<unsigned long long>(INT64_MAX))
            value_ = static_cast<double>(v);
        else
            value_ = static_cast<int64_t>(v);
    }
    [[noreturn]] void CannotConvert(const char* target) const;

    std::variant<std::monostate, NullTag, int64_t, double, bool, std::string, DateTag> value_;
};

inline Variant Null() { return Variant(Variant::NullTag{}); }
inline Variant Unassigned() { return Variant(); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline TVarType VarType(const Variant& v) { return v.VarType(); }
// Text of a value; empty and null give "".
std::string VarToStr(const Variant& v);
std::string VarToStrDef(const Variant& v, std::string_view def);

}  // namespace qor
