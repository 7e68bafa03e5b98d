#pragma once
// A shared, nullable reference to a framework object. Using a nil Ref throws NilObjectException
// instead of crashing, so that a missing file or picture ends only the handler that used it.
#include <memory>
#include <utility>

#include "platform/Exception.h"

namespace fw {

template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  explicit Ref(std::shared_ptr<T> p) : p_(std::move(p)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : p_(other.shared()) {}

  template <class... Args>
  static Ref make(Args&&... args) { return Ref(std::make_shared<T>(std::forward<Args>(args)...)); }

  T* operator->() const { return &get(); }
  T& operator*() const { return get(); }
  T& get() const {
    if (!p_) throw NilObjectException();
    return *p_;
  }
  explicit operator bool() const { return p_ != nullptr; }
  bool isNil() const { return p_ == nullptr; }
  const std::shared_ptr<T>& shared() const { return p_; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }

private:
  std::shared_ptr<T> p_;
};

}  // namespace fw
