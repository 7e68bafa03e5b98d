#pragma once
// The library file of a test's application folder, written before start-up and read after a close.
#include <filesystem>
#include <string>

#include "support/TestApp.h"

namespace testsupport {

inline std::filesystem::path libraryPath(const TestApp& app) { return app.appFolder() / "Tessary Library"; }
inline void writeLibrary(const TestApp& app, const std::string& bytes) { app.temp.write("app/Tessary Library", bytes); }
inline std::string readLibrary(const TestApp& app) { return readFile(libraryPath(app)); }

// The settings line of a start without a library file: the application's font defaults, the
// window 800 wide on the test's screen, both encodings the system default.
inline const std::string kFreshSettings = "LibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\r";

}  // namespace testsupport
