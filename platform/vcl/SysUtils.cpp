// Number formatting with the process-wide decimal separator.
#include "platform/vcl/SysUtils.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>

namespace {
// The user's own separator, as the environment's locale gives it.
char userDecimalSeparator() {
  locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t(nullptr));
  if (!user) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, user);
  const char separator = radix && radix[0] ? radix[0] : '.';
  freelocale(user);
  return separator;
}
}  // namespace

char DecimalSeparator = userDecimalSeparator();

std::string IntToStr(long long value) {
  return std::to_string(value);
}

std::string FloatToStr(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);  // the C locale: always '.'
  std::string result = text;
  for (char& c : result)
    if (c == '.') c = DecimalSeparator;
  return result;
}
