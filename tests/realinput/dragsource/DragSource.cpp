// Another program of the desktop, as the real-input tests need one: a small window titled "Drag
// source" that, on a press of the mouse in it, drags the address of the file named as its argument,
// as a file manager does; or, given "--text" before the file's name, the file's contents as text,
// as an editor does. It offers the drop a copy, a move or a link: a copy first for an address, a
// move first for text, as an editor moves what is dragged out of it. It prints "dragging" once its
// drag holds the pointer, "over" the first time a target says it would take the drop, and once the
// drag is over what the target took ("copy", "move", "link" or "none"); for a move it deletes the file, as a file
// manager does once a move is done. It keeps running, so that the target can read what it dropped,
// until its standard input ends; then it ends, with 0 after a copy or a link, 1 after a move, 2 when
// no one took the drop and 3 when there was no drag.
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

class Source : public QWidget {
public:
  Source(QString file, bool asText) : file_(std::move(file)), asText_(asText) {}

protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || dragging_) return;
    dragging_ = true;
    auto* mime = new QMimeData;
    if (asText_) {
      QFile file(file_);
      mime->setText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
    } else {
      mime->setUrls({QUrl::fromLocalFile(file_)});
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // Told on standard output, for a test that moves the pointer only once the drag holds it and
    // lets the button go only once the target has said it takes the drop: a loaded machine may
    // take a while for either.
    QTimer::singleShot(0, this, [] { say("dragging"); });
    connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction action) {
      if (action != Qt::IgnoreAction && !overTarget_) {
        overTarget_ = true;
        say("over");
      }
    });
    const Qt::DropAction taken =
        drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, asText_ ? Qt::MoveAction : Qt::CopyAction);
    const char* name = taken == Qt::CopyAction ? "copy" : taken == Qt::MoveAction ? "move" : taken == Qt::LinkAction ? "link" : "none";
    say(name);
    status = 0;
    if (taken == Qt::MoveAction) {
      QFile::remove(file_);
      status = 1;
    }
    if (taken == Qt::IgnoreAction) status = 2;
  }

public:
  int status = 3;

private:
  QString file_;
  bool asText_;
  bool dragging_ = false;
  bool overTarget_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool asText = argc == 3 && std::strcmp(argv[1], "--text") == 0;
  if (argc != 2 && !asText) {
    std::fprintf(stderr, "usage: %s [--text] FILE\n", argv[0]);
    return 3;
  }
  Source source(QString::fromLocal8Bit(argv[argc - 1]), asText);
  source.setWindowTitle(QStringLiteral("Drag source"));
  source.resize(200, 120);
  source.show();
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[64];
    if (read(0, buffer, sizeof buffer) <= 0) QCoreApplication::exit(source.status);
  });
  return app.exec();
}
