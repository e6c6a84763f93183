/*
 * Builds the technician's text for an unconfirmed write, and recognises the session's no-reply
 * wording inside failure texts.
 */
#include "app/tools/write_texts.h"

#include "settings/sentence.h"

namespace app {

std::string notConfirmedText(const std::string& what, const WriteReport& report) {
    std::string text = settings::endSentence(what + " was not confirmed: " + report.text());
    // Only a NoReply result adds the time-out line, placed before the reason.
    if (report.outcome.result == modbus::TransactionResult::NoReply) {
        text = std::string(kTimeOutText) + "\n" + text;
    }
    return text;
}

bool failedForSilence(const std::string& failureText) {
    // The session's words for a request that got no answer.
    return failureText.find("failed: no reply") != std::string::npos ||
           failureText.find("was no reply") != std::string::npos;
}

}  // namespace app
