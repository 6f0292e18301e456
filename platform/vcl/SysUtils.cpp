// Number formatting with the process-wide decimal separator, and case conversion.
#include "platform/vcl/SysUtils.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>

namespace {
// The user's own separator, as the environment's locale gives it.
char UserDecimalSeparator() {
  locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t(nullptr));
  if (!user) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, user);
  const char separator = radix && radix[0] ? radix[0] : '.';
  freelocale(user);
  return separator;
}
}  // namespace

char DecimalSeparator = UserDecimalSeparator();

std::string IntToStr(long long Value) {
  return std::to_string(Value);
}

std::string FloatToStr(double Value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", Value);  // the C locale: always '.'
  std::string result = text;
  for (char& c : result)
    if (c == '.') c = DecimalSeparator;
  return result;
}

std::string LowerCase(std::string S) {
  for (char& c : S)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return S;
}
