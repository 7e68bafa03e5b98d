// Not a benchmark: the bare program the typing benchmark measures the program against. A plain
// QPlainTextEdit holding a page file, of the size and font the program's editor has, alone in its
// window, as a person could use instead.
//
//   bare_editor PAGE WIDTH HEIGHT FONT PIXELS
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <cstdlib>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 6) return 2;
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) return 1;
  QString text = QString::fromUtf8(file.readAll());
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QPlainTextEdit edit;
  edit.setWindowTitle(QStringLiteral("Bare editor"));
  QFont font = QApplication::font();
  font.setFamily(QString::fromLocal8Bit(argv[4]));
  font.setPixelSize(std::atoi(argv[5]));
  edit.setFont(font);
  edit.setPlainText(text);
  edit.resize(std::atoi(argv[2]), std::atoi(argv[3]));
  edit.show();
  return QApplication::exec();
}
