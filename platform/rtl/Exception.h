#pragma once
#include <stdexcept>
#include <string>

namespace qor {

// Base of every exception the system raises; Message() is the English text
// shown to the user as it stands.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    void SetMessage(std::string message) { message_ = std::move(message); }
    const char* what() const noexcept override { return message_.c_str(); }
    // What the log gets beside the message (the words of a library the user
    // is not shown); empty when the message says it all.
    const std::string& Detail() const noexcept { return detail_; }
    void SetDetail(std::string detail) { detail_ = std::move(detail); }

private:
    std::string message_;
    std::string detail_;
};

#define QOR_DECLARE_EXCEPTION(Name, Base) \
    class Name : public Base {            \
    public:                               \
        using Base::Base;                 \
    }

QOR_DECLARE_EXCEPTION(EConvertError, Exception);
QOR_DECLARE_EXCEPTION(EListError, Exception);
QOR_DECLARE_EXCEPTION(EStringListError, Exception);
QOR_DECLARE_EXCEPTION(EResNotFound, Exception);
QOR_DECLARE_EXCEPTION(EStreamError, Exception);
QOR_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
QOR_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
QOR_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
QOR_DECLARE_EXCEPTION(EReadError, EStreamError);
QOR_DECLARE_EXCEPTION(EWriteError, EStreamError);
QOR_DECLARE_EXCEPTION(EInvalidOperation, Exception);
QOR_DECLARE_EXCEPTION(EInvalidArgument, Exception);
QOR_DECLARE_EXCEPTION(EConvertRangeError, EConvertError);
QOR_DECLARE_EXCEPTION(EVariantError, Exception);
QOR_DECLARE_EXCEPTION(EInvalidCast, Exception);
QOR_DECLARE_EXCEPTION(EOutOfResources, Exception);
QOR_DECLARE_EXCEPTION(EIniFileException, Exception);
QOR_DECLARE_EXCEPTION(EAbort, Exception);
QOR_DECLARE_EXCEPTION(EInvalidOp, Exception);

}  // namespace qor
