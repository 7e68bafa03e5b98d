#pragma once
// Start-up and shut-down of Tessary, apart from the event loop, so that the tests can start the
// program on their own driver.
#include <memory>

#include "platform/Driver.h"

namespace tessary {

class TessaryApplication;

// Start-up steps: the file types, the application object with its menu bar, its menu handlers, the
// main window. Returns null when an error escaped (it was reported through driver.fatal).
std::unique_ptr<TessaryApplication> startUp(fw::Driver& driver);

// Releases the module-level values (file types, cached pictures, the menu bar) once the loop has
// ended.
void shutDown();

// The whole run: start-up, the open steps, the event loop, shut-down. The exit status.
int run(fw::Driver& driver);

}  // namespace tessary
