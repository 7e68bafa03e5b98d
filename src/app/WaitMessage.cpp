/*
 * Fills the shared WaitMessage sheet for one file read, then arms a LongStep that shows the sheet
 * only once the step turns slow. The object's destructor closes the sheet again if it is still
 * open. The file also holds the test hook that is called between fill pieces.
 */
#include "app/WaitMessage.h"

#include "library/NameCheck.h"

namespace tessary {

ReadingWait::ReadingWait(const std::string& name, int64_t limitMs) {
  WaitMessage& notice = WaitMessage::get();
  notice.StaticText1.SetText("Reading “" + shownOnOneLine(name) + "”...");
  // Whole seconds by integer division: 5000 gives "5" and 60000 gives "60", while 1500 would say
  // "1".
  notice.StaticText2.SetText("Press Cancel to stop. Tessary gives up on a file it cannot read in " +
                             std::to_string(limitMs / 1000) + " seconds.");
  notice.OKButton.SetVisible(false);
  notice.CancelButton.Default = true;
  step.limitMs = limitMs;
  step.stop = &notice.CancelButton;
  // Captures the shared sheet by reference, and Show runs only when the step reports it is slow.
  step.slow = [&notice] { notice.Show(); };
}

ReadingWait::~ReadingWait() {
  // Looks the sheet up instead of calling get(), and closes it only when it exists and is not
  // already closed.
  if (WaitMessage* notice = fw::liveWindow<WaitMessage>(); notice && !notice->isClosed()) notice->Close();
}

std::string readTookTooLong(int64_t limitMs) {
  return "Tessary could not read it in time: reading it took longer than " + std::to_string(limitMs / 1000) +
         " seconds and was stopped.";
}

namespace {
std::function<void()> beforeFillPiece;
}  // namespace

void setBeforeEachFillPiece(std::function<void()> before) { beforeFillPiece = std::move(before); }
const std::function<void()>& beforeEachFillPiece() { return beforeFillPiece; }

}  // namespace tessary
