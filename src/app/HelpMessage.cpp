/*
 * Fills both lines of the shared notice sheet, hides Cancel and shows the sheet modally. It closes
 * the sheet once the modal wait returns.
 */
#include "app/HelpMessage.h"

namespace tessary {

void showRefusal(const std::string& headline, const std::string& explanation) {
  HelpMessage& notice = HelpMessage::get();
  notice.StaticText1.SetText(headline);
  notice.StaticText2.SetText(explanation);
  notice.CancelButton.SetVisible(false);
  notice.ShowModal();
  notice.Close();
}

}  // namespace tessary
