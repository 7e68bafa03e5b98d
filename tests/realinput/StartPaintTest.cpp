// The main window as it comes up on a start that opens a large page: what the X server shows of it.
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "library/LibraryFile.h"
#include "mainwindow/MainWindow.h"
#include "realinput/RealInput.h"

using namespace realinput;
namespace fs = std::filesystem;

namespace {

// The share of a screen rectangle's pixels that are black, as the X server holds them now; -1 when
// it could not be read.
double blackShare(xcb_connection_t* c, xcb_window_t root, const QRect& r) {
  xcb_get_image_reply_t* image =
      xcb_get_image_reply(c,
                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(r.x()),
                                        static_cast<int16_t>(r.y()), static_cast<uint16_t>(r.width()),
                                        static_cast<uint16_t>(r.height()), ~0u),
                          nullptr);
  if (!image) return -1;
  const uint8_t* data = xcb_get_image_data(image);
  const int length = xcb_get_image_data_length(image);
  long black = 0, all = 0;
  for (int i = 0; i + 3 < length; i += 4, ++all)  // 32 bits a pixel at depth 24
    if (data[i] < 8 && data[i + 1] < 8 && data[i + 2] < 8) ++black;
  std::free(image);
  return all > 0 ? static_cast<double>(black) / static_cast<double>(all) : -1;
}

}  // namespace

TEST_F(RealInput, TheMainWindowIsNeverBlackWhileTheStartOpensALargePage) {
  // A page that takes the program a good while to read and show: the window comes up first.
  std::string text = "<html><head><title>Large</title></head>\r<body>\r";
  while (text.size() < 4'000'000) text += "<p class=\"note\">Some text with <a href=\"item.html\">a link</a> in it.</p>\r";
  text += "</body></html>\r";
  const fs::path page = temp.write("site/large.html", text);
  fs::create_directories(dataFolder());
  std::ofstream(dataFolder() / tessary::kLibraryFileName, std::ios::binary)
      << tessary::projectLine("Site") + "\r" + tessary::settingsLine(tessary::LibrarySettings{}) + "\r" +
             tessary::recordLine({"large.html", "Site", "text/html", page.string(), ""}) + "\r";
  std::atomic<bool> opened{false};
  int samples = 0, black = 0;
  double blackest = 0;
  runProgram({page}, [&](Person& person) {
    // Samples of the window's inside through the X server, from the moment it is on the screen until
    // the page shows, on a thread of their own: the program's own thread is busy opening the page.
    std::thread sampler([&] {
      xcb_connection_t* c = xcb_connect(person.display().c_str(), nullptr);
      if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
      }
      const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
      while (!opened) {
        const QRect r = person.windowGeometry("Tessary");
        if (r.width() <= 0 || r.height() <= 0) continue;
        const double share = blackShare(c, root, r);
        if (share < 0) continue;
        ++samples;
        blackest = std::max(blackest, share);
        if (share > 0.5) ++black;
      }
      xcb_disconnect(c);
    });
    const int expected = static_cast<int>(text.size());
    const bool shown = person.waitUntil([expected] {
      tessary::MainWindow& main = tessary::MainWindow::get();
      return main.Head.Visible() && main.Head.Length() + main.Body.Length() > expected / 2;
    });
    person.settle();
    opened = true;
    sampler.join();
    ASSERT_TRUE(shown) << "the page did not open";
  });
  EXPECT_GT(samples, 0) << "the window was never seen";
  EXPECT_EQ(black, 0) << black << " of " << samples << " samples of the window were mostly black (the blackest "
                      << static_cast<int>(100 * blackest) << "% black)";
}
