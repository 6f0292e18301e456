// The base object, the exception classes and number formatting shared by the framework.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

class TObject {
 public:
  virtual ~TObject() = default;
  // Runs once the most-derived constructor has finished; see Create().
  virtual void AfterConstruction() {}
};

// Builds an object and then runs its AfterConstruction, as every framework object is made:
// work that needs the whole object (a component announcing itself to its owner, a form raising
// OnCreate) happens there, not in a base constructor.
template <class T, class... TArgs>
T* Create(TArgs&&... Args) {
  T* object = new T(std::forward<TArgs>(Args)...);
  try {
    object->AfterConstruction();
  } catch (...) {
    delete object;
    throw;
  }
  return object;
}

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  std::string Message() const { return what(); }
};

class EListError : public Exception {
  using Exception::Exception;
};
class EReadError : public Exception {
  using Exception::Exception;
};
class EInOutError : public Exception {
  using Exception::Exception;
};

// Number-to-text conversions use this decimal separator (the process-wide setting).
extern char DecimalSeparator;
std::string IntToStr(long long Value);
std::string FloatToStr(double Value);
// ASCII letters made lower case, the rest unchanged.
std::string LowerCase(std::string S);
