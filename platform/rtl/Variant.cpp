/*
 * Converts a variant to a requested type and compares variants of different kinds. Each conversion
 * switches on the kind held, returns directly where a rule exists, and otherwise breaks out of the
 * switch to CannotConvert, which throws. Null takes that way out in every As method, so the
 * VarToStr helpers test for it first. The kind is the index of the active alternative in value_,
 * so TVarType and the std::variant list must keep the same order.
 */
#include "platform/rtl/Variant.h"

#include <cmath>

namespace qor {

const char* Variant::TypeName(TVarType type) {
    switch (type) {
        case TVarType::Empty:
            return "Empty";
        case TVarType::Null:
            return "Null";
        case TVarType::Integer:
            return "Int64";
        case TVarType::Double:
            return "Double";
        case TVarType::Boolean:
            return "Boolean";
        case TVarType::String:
            return "String";
        case TVarType::Date:
            return "Date";
    }
    return "Unknown";
}

// Never returns, which is why the As methods can end with this call. Reading a null as text gives
// "Could not convert variant of type (Null) into type (String)".
void Variant::CannotConvert(const char* target) const {
    throw EVariantError(std::string("Could not convert variant of type (") + TypeName(VarType()) + ") into type (" +
                        target + ")");
}

namespace {

// Doubles outside the 64-bit range cannot become integers.
bool DoubleToInt(double d, int64_t& out) {
    // The upper bound is excluded because 2^63 is one more than the largest int64_t, while -2^63
    // still fits. NaN and infinities fail the first test, and out stays unset on failure.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return false;
    out = Round(d);
    return true;
}

}  // namespace

int64_t Variant::AsInteger() const {
    switch (VarType()) {
        case TVarType::Empty:
            return 0;
        case TVarType::Integer:
            return std::get<int64_t>(value_);
        case TVarType::Boolean:
            return std::get<bool>(value_) ? -1 : 0;
        case TVarType::Double:
        case TVarType::Date: {
            int64_t out;
            double d = VarType() == TVarType::Double ? std::get<double>(value_) : std::get<DateTag>(value_).value;
            if (DoubleToInt(d, out)) return out;
            break;
        }
        case TVarType::String: {
            const std::string& s = std::get<std::string>(value_);
            int64_t out;
            // Whole numbers are tried first to keep every digit: 9007199254740993 would become
            // ...992 if it went through a double.
            if (TryStrToInt64(s, out)) return out;
            double d;
            if (TryStrToFloat(s, d) && DoubleToInt(d, out)) return out;
            break;
        }
        case TVarType::Null:
            break;
    }
    CannotConvert("Int64");
}

double Variant::AsDouble() const {
    switch (VarType()) {
        case TVarType::Empty:
            return 0;
        case TVarType::Integer:
            // Beyond 2^53 in magnitude the nearest double is returned, so low digits can change.
            return static_cast<double>(std::get<int64_t>(value_));
        case TVarType::Double:
            return std::get<double>(value_);
        case TVarType::Boolean:
            return std::get<bool>(value_) ? -1 : 0;
        case TVarType::Date:
            return std::get<DateTag>(value_).value;
        case TVarType::String: {
            double d;
            if (TryStrToFloat(std::get<std::string>(value_), d)) return d;
            break;
        }
        case TVarType::Null:
            break;
    }
    CannotConvert("Double");
}

std::string Variant::AsString() const {
    switch (VarType()) {
        case TVarType::Empty:
            return "";
        case TVarType::Integer:
            return IntToStr(std::get<int64_t>(value_));
        case TVarType::Double:
            return FloatToStr(std::get<double>(value_));
        case TVarType::Boolean:
            return std::get<bool>(value_) ? "True" : "False";
        case TVarType::Date:
            return DateTimeToStr(std::get<DateTag>(value_).value);
        case TVarType::String:
            return std::get<std::string>(value_);
        case TVarType::Null:
            break;
    }
    CannotConvert("String");
}

bool Variant::AsBoolean() const {
    switch (VarType()) {
        case TVarType::Empty:
            return false;
        case TVarType::Integer:
            return std::get<int64_t>(value_) != 0;
        case TVarType::Double:
            return std::get<double>(value_) != 0;
        case TVarType::Boolean:
            return std::get<bool>(value_);
        case TVarType::Date:
            return std::get<DateTag>(value_).value != 0;
        case TVarType::String: {
            const std::string& s = std::get<std::string>(value_);
            // The two words are tried before numbers; text that is neither ends in the exception.
            if (SameText(s, "True")) return true;
            if (SameText(s, "False")) return false;
            int64_t i;
            if (TryStrToInt64(s, i)) return i != 0;
            double d;
            if (TryStrToFloat(s, d)) return d != 0;
            break;
        }
        case TVarType::Null:
            break;
    }
    CannotConvert("Boolean");
}

TDateTime Variant::AsDateTime() const {
    switch (VarType()) {
        case TVarType::Empty:
            return 0;
        case TVarType::Integer:
            // A number is taken as the TDateTime value itself.
            return static_cast<double>(std::get<int64_t>(value_));
        case TVarType::Double:
            return std::get<double>(value_);
        case TVarType::Date:
            return std::get<DateTag>(value_).value;
        case TVarType::String: {
            TDateTime d;
            if (TryStrToDateTime(std::get<std::string>(value_), d)) return d;
            break;
        }
        // Unlike the other conversions, this one refuses booleans.
        case TVarType::Boolean:
        case TVarType::Null:
            break;
    }
    CannotConvert("Date");
}

bool Variant::operator==(const Variant& other) const {
    // Two empties are equal, as are two nulls, while a NaN double differs even from itself.
    if (VarType() == other.VarType()) return value_ == other.value_;
    auto numeric = [](const Variant& v) { return v.IsNumeric() || v.IsBoolean() || v.IsDate(); };
    // True counts as -1, so it equals the integer -1 and not 1. An integer is compared with a
    // double after rounding to double.
    if (numeric(*this) && numeric(other)) return AsDouble() == other.AsDouble();
    if ((IsString() && numeric(other)) || (numeric(*this) && other.IsString())) {
        const Variant& text = IsString() ? *this : other;
        const Variant& number = IsString() ? other : *this;
        double d;
        // Text that does not parse as a number is simply unequal, with no exception. The text
        // "True" therefore differs from the boolean true, and a date is matched by its number, not
        // its written form.
        return TryStrToFloat(std::get<std::string>(text.value_), d) && d == number.AsDouble();
    }
    // Empty or null against any other kind ends here, so an empty variant does not equal 0 or ""
    // even though it converts to them.
    return false;
}

std::string VarToStr(const Variant& v) { return v.IsNull() ? "" : v.AsString(); }

// The default stands in for null only; an empty variant still gives "".
std::string VarToStrDef(const Variant& v, std::string_view def) { return v.IsNull() ? std::string(def) : v.AsString(); }

}  // namespace qor
