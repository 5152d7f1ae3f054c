/*
 * Builds the message from the model's line text and its encoding.
 */
#include "MailMessage.h"

namespace tekpal {

MailMessage MailMessageOf(const EditModel& document) { return {document.LineText(), document.TextEncoding()}; }

}  // namespace tekpal
