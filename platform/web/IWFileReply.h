#pragma once
#include <string>
#include <string_view>

namespace qor {

class TIWApplication;
struct TIWReply;

// Cookie set on a reply that is a file (SendFile), for the page lock.
inline constexpr std::string_view kDownloadCookie = "IW_DOWNLOAD";

// A file of a cache folder by its bare name (letters, digits, ".", "_", "-";
// nothing else, so no other folder is reachable), or 404.
void ServeCacheFile(const std::string& dir, std::string_view name, TIWReply& reply);

// The file page code handed to SendFile, as a download or shown inline;
// throws EFOpenError when it cannot be read.
void WritePendingFile(TIWApplication& app, TIWReply& reply);

// A plain 404.
void WriteNotFound(TIWReply& reply);

// Content-Type of a file by its extension, or for ".TMP" (and unknown
// extensions) by the first bytes of the file.
std::string ContentTypeOfFile(const std::string& fileName, std::string_view firstBytes);

}  // namespace qor
