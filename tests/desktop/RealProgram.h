#pragma once
// The real program started as a process of its own, and the Qt loop run while it works.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "desktop/OneCopy.h"
#include "platform/FolderItem.h"

namespace desktoptest {

// A sanitized program starting on a busy machine: generous, and only ever waited out by a failure.
inline constexpr int kDeadlineMs = 120000;

// Runs the Qt loop until `done` holds or the deadline passes; whether it held.
inline bool runUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(20);
  QTimer::singleShot(kDeadlineMs, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

// `executable` on a data folder, started from `folder` with these arguments, in the test's
// environment or `environment`. Its output is shown with the test's; its errors too, unless
// `keepErrors`, which keeps them for checkedEnd.
inline void startProgram(QProcess& program, const std::filesystem::path& executable,
                         const std::filesystem::path& dataFolder, const std::filesystem::path& folder,
                         const QStringList& arguments, bool keepErrors = false,
                         QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
  environment.insert(QString::fromLatin1(fw::kDataFolderVariable), QString::fromStdString(dataFolder.string()));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  program.setProcessEnvironment(environment);
  program.setWorkingDirectory(QString::fromStdString(folder.string()));
  program.setProcessChannelMode(keepErrors ? QProcess::ForwardedOutputChannel : QProcess::ForwardedChannels);
  program.start(QString::fromStdString(executable.string()), arguments);
  ASSERT_TRUE(program.waitForStarted(kDeadlineMs));
}

inline bool finished(const QProcess& program) { return program.state() == QProcess::NotRunning; }

// A copy runs on the data folder and listens for later starts: once it does, it has started. (It
// takes the connection for a start that named no files.)
inline bool copyListens(const std::filesystem::path& dataFolder) {
  QLocalSocket socket;
  socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
  socket.connectToServer(desktop::OneCopy::serverName(dataFolder));
  return socket.waitForConnected(0);
}

// A program started with keepErrors has ended without an error of its own: a sanitizer's report
// ends a sanitized build with a status of 1, and a report that let it go on is in its errors. What it
// wrote there is shown with the test's output.
inline void expectCleanEnd(QProcess& program) {
  const std::string errors = program.readAllStandardError().toStdString();
  if (!errors.empty()) std::cerr << "--- the program's errors:\n" << errors << "--- end\n";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  for (const char* report : {"Sanitizer", "runtime error:"}) EXPECT_EQ(errors.find(report), std::string::npos) << report;
}

}  // namespace desktoptest
