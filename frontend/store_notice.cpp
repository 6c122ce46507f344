/*
 * Joins the store's pending notices into one message at start and opens the dialog if that gives
 * any text.
 */
#include "frontend/store_notice.h"

#include "engine/prefs/prefs.h"

namespace sp {

void StoreNotice::start() {
  std::string message;
  for (PrefsNotice n : prefs().takeNotices()) {
    const std::string& line = n == PrefsNotice::Damaged ? damagedText
                              : n == PrefsNotice::Newer ? newerText
                                                        : cannotSaveText;
    message += (message.empty() ? "" : "\n\n") + line;
  }
  // A notice whose text was left blank adds nothing, so it does not open the dialog by itself.
  if (message.empty()) return;
  if (noticeText) noticeText->text = message;
  if (noticePanel) noticePanel->setActive(true);
}

void StoreNotice::closeNotice() {
  if (noticePanel) noticePanel->setActive(false);
}

}  // namespace sp
