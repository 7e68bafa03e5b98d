// Pictures of the real program, for a person to compare with the designs: the main window at 640 and
// 800 pixels wide in the list view and in both editor views, both views of a 1 MB page of one line,
// the parts drawer beside it with each of its kinds, the preferences sheet, the prompt sheet, the
// element sheets of the Format, Content and Forms menus at their design sizes, the upload sheet and
// the two refusal notices with the longest texts (a character the save encoding cannot write, a
// part name the page file cannot keep), the "not found" notice, the image viewer of a small and of
// a tall picture, and the About window. Run by scripts/screenshots.sh under Xvfb; the program
// starts in an application folder of its own, so no library file of anyone's is read or written.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QTimer>
#include <QScreen>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/AboutBox.h"
#include "app/AskDialog.h"
#include "app/HelpMessage.h"
#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "desktop/QtDriver.h"
#include "desktop/QtWindowPeer.h"
#include "library/LibraryFile.h"
#include "mainwindow/FontSizeDialog.h"
#include "mainwindow/MainWindow.h"
#include "markup/FormDialogs.h"
#include "markup/ImageDialog.h"
#include "markup/StyleDialog.h"
#include "markup/TableDialog.h"
#include "page/FindDialog.h"
#include "page/ImageView.h"
#include "platform/PictureDecoding.h"
#include "parts/PartsDrawer.h"
#include "publish/UploadDialog.h"

#include "SamplePages.h"

namespace {

// A grey picture as PNG, whatever the name: the program takes PNG, JPEG and GIF by their bytes.
void writeGreyPicture(const std::string& path, int width, int height, int grey) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(qRgb(grey, grey, grey));
  image.save(QString::fromStdString(path), "PNG");
}

const char* kHead =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r"
    "<html>\r<head>\r<title>The Corner Shop</title>\r"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r"
    "<style type=\"text/css\">\r"
    "body { font-family: Helvetica, sans-serif; background: #ffffff; }\r"
    ".intro { color: #336699; }\r"
    "</style>\r"
    "<script type=\"text/javascript\">\r"
    "function opening() { return \"9 - 17\"; }\r"
    "</script>\r</head>\r";

const char* kBody =
    "<body>\r<h1>The Corner Shop</h1>\r"
    "<p class=\"intro\">Fresh bread &amp; coffee every morning.</p>\r"
    "<img src=\"images/logo.gif\" width=\"120\" height=\"60\" alt=\"Logo\" border=\"0\">\r"
    "<!-- opening hours, kept by hand -->\r"
    "<table width=\"100%\">\r<tr><td>Monday to Friday</td><td>9 &ndash; 17</td></tr>\r"
    "<tr><td>Saturday</td><td>9 &ndash; 13</td></tr>\r</table>\r"
    "<p><a href=\"contact.html\">Contact</a> | <a href=\"products/index.html\">Products</a></p>\r"
    "</body>\r</html>\r";

// A small library, so that the lists show rows as a person's would.
void writeLibrary(const std::string& appFolder) {
  tessary::LibrarySettings settings;
  settings.browserFontSize = 13;
  settings.editorFontSize = 13;
  std::string text = tessary::projectLine("Corner Shop") + "\r" + tessary::projectLine("Club") + "\r" +
                     tessary::settingsLine(settings) + "\r";
  const char* records[][5] = {
      {"index.html", "Corner Shop", "text/html", "/home/ann/sites/shop/index.html", "home page"},
      {"contact.html", "Corner Shop", "text/html", "/home/ann/sites/shop/contact.html", ""},
      {"logo.gif", "Corner Shop", "image/gif", "/home/ann/sites/shop/images/logo.gif", "from the printer"},
      {"shop.css", "Corner Shop", "text/css", "/home/ann/sites/shop/shop.css", ""},
      {"index.html", "Club", "text/html", "/home/ann/sites/club/index.html", "needs the new dates"},
      {"members.php", "Club", "text/php", "/home/ann/sites/club/members.php", ""},
  };
  for (const auto& r : records) text += tessary::recordLine({r[0], r[1], r[2], r[3], r[4]}) + "\r";
  std::ofstream(appFolder + "/" + tessary::kLibraryFileName, std::ios::binary) << text;
}

// A few clips, as a person keeps them.
void writeClips(const std::string& appFolder) {
  const std::string clips = appFolder + "/Tessary Clips";
  QDir().mkpath(QString::fromStdString(clips));
  const char* files[][2] = {{"copyright", "<p>&copy; The Corner Shop</p>"},
                            {"hours table", "<table>\r<tr><td></td><td></td></tr>\r</table>"},
                            {"nav bar", "<div id=\"nav\">\r</div>"},
                            {"signature", "-- Ann"}};
  for (const auto& f : files) std::ofstream(clips + "/" + f[0], std::ios::binary) << f[1];
}

// Window-system events of a screen with no one at it take a moment to arrive.
void settle(int ms = 300) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

QString folder;

void shoot(fw::Window& w, const QString& name) {
  settle();
  auto* peer = dynamic_cast<desktop::QtWindowPeer*>(w.peer());
  if (!peer) return;
  const QString file = folder + "/" + name + ".png";
  peer->frame()->grab().save(file);
  std::printf("%s\n", file.toLocal8Bit().constData());
}

void shootScreen(const QString& name) {
  settle();
  const QString file = folder + "/" + name + ".png";
  QGuiApplication::primaryScreen()->grabWindow(0).save(file);
  std::printf("%s\n", file.toLocal8Bit().constData());
}

// A top-level window as it stands on the screen, with the title bar and frame the window manager
// gave it.
void shootFramed(QWidget* frame, const QString& name) {
  settle();
  const QRect r = frame->frameGeometry();
  const QString file = folder + "/" + name + ".png";
  QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(file);
  std::printf("%s\n", file.toLocal8Bit().constData());
}

void shootFramed(fw::Window& w, const QString& name) {
  if (auto* peer = dynamic_cast<desktop::QtWindowPeer*>(w.peer())) shootFramed(peer->frame(), name);
}

void writeFile(const QString& path, const std::string& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

// The upload sheet while a project goes to the tests' FTP server on this machine, slowed down so
// that the sheet can be seen at work; the upload is then cancelled with Escape.
void shootUpload(tessary::TessaryApplication& app, tessary::MainWindow& main) {
  QTemporaryDir work;
  const QString shop = work.path() + "/Shop";
  writeFile(shop + "/index.html", std::string(kHead) + kBody);
  writeFile(shop + "/images/logo.gif", "GIF89a");
  writeFile(shop + "/products.html", std::string(kHead) + std::string(800000, ' ') + kBody);
  QDir().mkpath(work.path() + "/server/home/ann/www");

  QProcess server;
  server.start("/usr/bin/python3", {TESSARY_FTP_SERVER_SCRIPT, "--root", work.path() + "/server", "--throttle", "100000"});
  if (!server.waitForReadyRead(20000)) {
    std::fprintf(stderr, "the FTP server did not start\n");
    return;
  }
  const QString port = QString::fromLatin1(server.readLine()).section(' ', 1).trimmed();

  app.boundary([&] {
    main.Library.AddRow("Shop");
    for (const char* name : {"index.html", "products.html", "images/logo.gif"}) {
      const QString path = shop + "/" + name;
      main.LibraryItems.AddRow(QFileInfo(path).fileName().toStdString());
      const int row = main.LibraryItems.LastIndex();
      main.LibraryItems.SetCell(row, 1, "Shop");
      main.LibraryItems.SetCell(row, 2, QString(name).endsWith(".gif") ? "image/gif" : "text/html");
      main.LibraryItems.SetCell(row, 3, path.toStdString());
    }
    main.Library.SetListIndex(main.Library.ListCount() - 1);
  });
  settle();

  tessary::UploadDialog& sheet = tessary::UploadDialog::get();
  QTimer::singleShot(300, [&] {
    app.boundary([&] {
      sheet.Username.SetText("ann");
      sheet.Password.SetText("secret");
      sheet.Domain.SetText(("localhost:" + port).toStdString());
      sheet.InitialPath.SetText("www");
    });
    sheet.UploadButton.userPush();
  });
  // Once the large page is on its way: the pictures, then Escape, which the sheet takes as Cancel.
  QTimer watch;
  bool shot = false;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (shot || sheet.Feedback.Text().find("(3 of 3)") == std::string::npos) return;
    shot = true;
    shoot(sheet, "upload-sheet");
    shootScreen("upload-on-screen");
    if (auto* peer = dynamic_cast<desktop::QtWindowPeer*>(sheet.peer()))
      QCoreApplication::postEvent(peer->frame(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  watch.start(200);
  app.boundary([&] { sheet.ShowModal(); });
  watch.stop();
  server.kill();
  server.waitForFinished();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessary"));
  folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(folder);
  QTemporaryDir appFolder;
  fw::setApplicationFolder(appFolder.path().toStdString());
  // Pictures of files are decoded by the helper of this build.
  fw::setPictureProgram(TESSARY_PICTURE_PROGRAM);
  writeLibrary(appFolder.path().toStdString());
  writeClips(appFolder.path().toStdString());

  desktop::QtDriver driver;
  driver.setQuitWhenLastDocumentCloses(false);
  auto app = tessary::startUp(driver);
  if (!app) return 1;
  app->runOpenSteps();
  settle(800);

  tessary::MainWindow& main = tessary::MainWindow::get();
  for (int width : {640, 800}) {
    const QString w = QString::number(width);
    app->boundary([&] { main.SetWidth(width); });
    shoot(main, "main-" + w + "-list");
    // No page is open, so the view buttons are off: the views are switched from code.
    app->boundary([&] {
      main.Head.SetText(kHead);
      main.colorCode("Head");
      main.displayHead();
    });
    shoot(main, "main-" + w + "-head");
    app->boundary([&] {
      main.Body.SetText(kBody);
      main.colorCode("Body");
      main.displayBody();
    });
    shoot(main, "main-" + w + "-body");
    // The sample text is no page of anyone's: nothing to ask about on the way back to the list.
    app->boundary([&] {
      main.DataHasChanged = false;
      main.displayLibraryList();
    });
  }

  // The parts drawer beside the main window, each kind, with the project's images and a page's names.
  tessary::PartsDrawer& drawer = tessary::PartsDrawer::get();
  for (int width : {640, 800}) {
    const QString w = QString::number(width);
    app->boundary([&] {
      main.SetWidth(width);
      main.Library.SetListIndex(1);  // "Corner Shop": its images go to the drawer
      main.Body.SetText(kBody);
      main.colorCode("Body");
      main.displayBody();
      main.styles = {"", "intro", "nav", "footer"};
      main.javascript = {"", "opening", "showMenu"};
      main.elements = {"", "menu", "hours"};
      drawer.Show();
    });
    const char* kinds[] = {"clips", "images", "styles", "functions", "elements"};
    for (int kind = 0; kind < 5; ++kind) {
      app->boundary([&] {
        drawer.PartsSelect.SetListIndex(kind);
        // A selected row shows what the two buttons do for that kind.
        fw::ListBox& shown = kind == 0 ? drawer.Clips : kind == 1 ? drawer.Images : drawer.Tags;
        if (shown.ListCount() > 1) shown.SetListIndex(1);
      });
      shootScreen("drawer-" + w + "-" + kinds[kind]);
    }
    shoot(drawer, "drawer-" + w + "-alone");
    shootFramed(drawer, "drawer-" + w + "-framed");
    app->boundary([&] {
      drawer.Hide();
      main.DataHasChanged = false;
      main.Library.SetListIndex(0);
    });
  }
  // With no room on the right of the main window, the drawer opens on its left.
  if (auto* peer = dynamic_cast<desktop::QtWindowPeer*>(main.peer())) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    peer->frame()->move(screen.right() - peer->frame()->frameGeometry().width() + 1, peer->frame()->y());
    settle();
    app->boundary([&] { drawer.Show(); });
    shootScreen("drawer-on-the-left");
    app->boundary([&] { drawer.Hide(); });
  }
  // A minified page: 1 MB of markup on one line, in both editor views at 640 pixels wide.
  app->boundary([&] { main.SetWidth(640); });
  for (const bool head : {true, false})
    app->boundary([&] {
      fw::TextArea& editor = head ? main.Head : main.Body;
      editor.SetText(bench::pageText(1, true));
      main.colorCode(head ? "Head" : "Body");
      if (head)
        main.displayHead();
      else
        main.displayBody();
    });
  shoot(main, "main-640-one-line-body");
  app->boundary([&] { main.displayHead(); });
  shoot(main, "main-640-one-line-head");
  app->boundary([&] {
    main.DataHasChanged = false;
    main.displayLibraryList();
  });

  app->boundary([] { tessary::FontSizeDialog::get().Show(); });
  shoot(tessary::FontSizeDialog::get(), "preferences");
  shootScreen("preferences-on-screen");
  tessary::FontSizeDialog::get().cancelBtn.userPush();

  app->boundary([] {
    tessary::AskDialog& ask = tessary::AskDialog::get();
    ask.StaticText1.SetText("Which project does this page belong to?");
    ask.EditField1.SetText("Corner Shop");
    ask.Show();
  });
  shoot(tessary::AskDialog::get(), "prompt");
  shootScreen("prompt-on-screen");
  app->boundary([] { tessary::AskDialog::get().Close(); });

  // The element sheets over a page, each as it opens; the image sheet for a picture 120 by 60.
  QTemporaryDir pictures;
  const std::string logo = (pictures.path() + "/logo.gif").toStdString();
  writeGreyPicture(logo, 120, 60, 0x40);
  app->boundary([&] { main.displayBody(); });
  const auto shootSheet = [&](auto& sheet, const QString& name) {
    app->boundary([&] { sheet.Show(); });
    shoot(sheet, name);
    app->boundary([&] { sheet.Close(); });
  };
  app->boundary([&] { drawer.theclip = logo; });
  shootSheet(tessary::ImageDialog::get(), "image-sheet");
  shootSheet(tessary::TableDialog::get(), "table-sheet");
  shootSheet(tessary::FieldDialog::get(), "field-sheet");
  shootSheet(tessary::ButtonDialog::get(), "button-sheet");
  shootSheet(tessary::StyleDialog::get(), "style-sheet");
  app->boundary([&] {
    main.DataHasChanged = false;
    main.displayLibraryList();
  });

  shootUpload(*app, main);

  // The two refusal notices whose texts outgrow the design's sheet, each shot while it waits for
  // its OK, then answered: the sheet must have grown to show the whole text.
  auto shootNotice = [](const QString& name) {
    QMetaObject::invokeMethod(
        qApp,
        [name] {
          shoot(tessary::HelpMessage::get(), name);
          shootScreen(name + "-on-screen");
          tessary::HelpMessage::get().OKButton.userPush();
        },
        Qt::QueuedConnection);
  };
  shootNotice("refusal-encoding");
  app->boundary([&] {
    main.Body.SetText("<body>\r<p>Ā la carte</p>\r</body>\r");
    main.saveTextEncoding = &fw::Encodings::MacRoman();
    main.currentFile = fw::Ref<fw::FolderItem>::make(std::filesystem::path(appFolder.path().toStdString()) / "index.html");
    main.saveFile();
    main.DataHasChanged = false;
    main.makeCurrentFileNil();
  });
  shootNotice("refusal-part-name");
  app->boundary([&] { main.addFunction("openMenu(<body>)"); });

  // The notice Find gives when the text is not in the page, shot while it waits for its OK.
  app->boundary([&] {
    main.Body.SetText(kBody);
    main.displayBody();
  });
  tessary::FindDialog& find = tessary::FindDialog::get();
  app->boundary([&] { find.EditField1.SetText("opening hours of the bakery"); });
  QMetaObject::invokeMethod(
      qApp,
      [] {
        settle();
        if (QWidget* notice = QApplication::activeModalWidget()) {
          shootFramed(notice, "notice-not-found");
          shootScreen("notice-not-found-on-screen");
          notice->close();
        }
      },
      Qt::QueuedConnection);
  find.OKButton.userPush();
  app->boundary([&] {
    find.Close();
    main.DataHasChanged = false;
    main.displayLibraryList();
  });

  // The image viewer of a small picture (its menu bar is the way back to the main window) and of
  // one taller than the screen, then the About window, each on the screen.
  const auto shootViewer = [&](int w, int h, const QString& name) {
    const std::string path = (pictures.path() + "/" + name + ".gif").toStdString();
    writeGreyPicture(path, w, h, 0x60);
    app->boundary([&] { tessary::ImageView::openViewer(fw::Ref<fw::FolderItem>::make(std::filesystem::path(path))); });
    tessary::ImageView* viewer = fw::liveWindow<tessary::ImageView>();
    if (!viewer) return;
    shootFramed(*viewer, name);
    shootScreen(name + "-on-screen");
    app->boundary([&] { viewer->Close(); });
  };
  shootViewer(16, 16, "viewer-small");
  shootViewer(300, 1400, "viewer-tall");
  app->boundary([] { tessary::AboutBox::get().Show(); });
  shootFramed(tessary::AboutBox::get(), "about");
  shootScreen("about-on-screen");
  app->boundary([] { tessary::AboutBox::get().Close(); });

  app.reset();
  tessary::shutDown();
  return 0;
}
