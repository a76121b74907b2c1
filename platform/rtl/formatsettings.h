#pragma once
// The run-time library's locale variables. Korvex does not read the user's
// locale: these are fixed defaults in the C locale's month-day-year order,
// with four-digit years. Programs and tests may change them.
#include <string>

inline char DecimalSeparator = '.';
inline char ThousandSeparator = ',';
inline char DateSeparator = '/';
inline char TimeSeparator = ':';
inline std::string ShortDateFormat = "MM/dd/yyyy";
inline std::string LongDateFormat = "dddd, MMMM dd, yyyy";
inline std::string ShortTimeFormat = "hh:nn";
inline std::string LongTimeFormat = "hh:nn:ss";
inline std::string TimeAMString = "AM";
inline std::string TimePMString = "PM";
inline std::string ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
inline std::string LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
inline std::string ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
inline std::string LongDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// Far-East locales read dates with era and trailing text rules.
inline bool SysLocaleFarEast = false;
