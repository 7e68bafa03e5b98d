#pragma once
// The framework's numbered errors. They are thrown where an object is missing or an index is out of
// range, and caught only where the framework hands an event to a handler (see Application::boundary).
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

}  // namespace fw
