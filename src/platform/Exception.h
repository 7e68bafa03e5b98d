#pragma once
// The framework's numbered errors. They are thrown where an object is missing or an index is out of
// range, and caught only where the framework hands an event to a handler (see Application::boundary).
#include <functional>
#include <stdexcept>
#include <string>

namespace fw {

class FrameworkException : public std::runtime_error {
public:
  FrameworkException(int number, std::string message)
      : std::runtime_error(std::to_string(number) + ":" + message), Number(number), Message(std::move(message)) {}
  int Number;
  std::string Message;
};

// Using a nil reference (file, picture, stream, window...).
class NilObjectException : public FrameworkException {
public:
  explicit NilObjectException(std::string message = "NilObjectException") : FrameworkException(1, std::move(message)) {}
};

// A row, column, item or character index outside its range.
class OutOfBoundsException : public FrameworkException {
public:
  explicit OutOfBoundsException(std::string message = "OutOfBoundsException") : FrameworkException(2, std::move(message)) {}
};

// A file could not be read or written.
class IOException : public FrameworkException {
public:
  explicit IOException(std::string message) : FrameworkException(3, std::move(message)) {}
};

// A value the operation cannot take (an unknown encoding, a malformed name...).
class UnsupportedOperationException : public FrameworkException {
public:
  explicit UnsupportedOperationException(std::string message) : FrameworkException(4, std::move(message)) {}
};

// Any other standard exception that escaped a handler: the standard library's or Qt's.
class StandardException : public FrameworkException {
public:
  explicit StandardException(std::string message) : FrameworkException(5, std::move(message)) {}
};

// Memory could not be had (std::bad_alloc).
class OutOfMemoryException : public FrameworkException {
public:
  explicit OutOfMemoryException(std::string message) : FrameworkException(6, std::move(message)) {}
};

// A driver's own failure (a test script gone wrong) derives from this too: it is never the program's
// error, so it passes every boundary untouched and ends the run at once.
class DriverFailure {
public:
  virtual ~DriverFailure() = default;
};

// Runs `work`. An error of the program that escapes it (the framework's own, a standard exception, an
// allocation failure) goes to `report` as a framework error; anything else, a DriverFailure above all,
// passes through.
void catchProgramErrors(const std::function<void()>& work, const std::function<void(const FrameworkException&)>& report);

}  // namespace fw
