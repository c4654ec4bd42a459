#pragma once
#include <string_view>

namespace qor {

class TIWApplication;
class TIWAppForm;
struct TIWReply;

// The XML reply to a callback: "<update>" holds the new markup of every
// invalidated control of form, "<execute>" the scripts the handler queued
// (and a reload when the handler showed another page), "<updateinit>" the
// init code the new markup needs, and "<message>", when message is not
// empty, a text the page shows once the rest is applied (the posted values
// it refused, when no handler ran). Always well-formed, whatever a control wrote.
void WriteCallbackReply(TIWApplication& app, const TIWAppForm& form, TIWReply& reply, std::string_view message = {});

// The reply to a callback the last render did not offer: nothing to do.
void WriteEmptyCallbackReply(TIWReply& reply);

// The reply to a callback of a page the session no longer shows: the page
// says it was out of date, then loads the current one. Nothing was applied.
void WriteStalePageCallbackReply(TIWReply& reply);

// The reply to a failed callback: the page stays and shows message.
void WriteCallbackError(TIWReply& reply, std::string_view message);

}  // namespace qor
