#include "mainwindow/MainWindow.h"

#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "parts/PartsDrawer.h"

namespace tessary {

MainWindow::MainWindow() {
  setMenuBar(&Menu());
  Kind = fw::WindowKind::Document;
  setDesignSize(640, 441);
  MinWidth = 640;
  MinHeight = 441;
  MaxWidth = 1024;
  MaxHeight = 650;
  setDesignTitle("Tessary");
  VisibleAtBuild = true;
  Resizable = true;
}

void MainWindow::Event_Open() { SetWidth(fw::driver().screenWidth() > 800 ? 800 : 640); }

bool MainWindow::Event_CancelClose(bool appQuitting) {
  if (App().checkToSaveDocument()) return true;
  PartsDrawer::get().Hide();
  menuItem("WindowParts").Enabled = false;
  menuItem("EditShowBrowser").Enabled = false;
  return false;
}

}  // namespace tessary
