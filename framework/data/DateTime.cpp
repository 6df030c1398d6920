/*
 * Turns calendar fields and date text into tick counts and back. Parse trims the text and tries
 * two readers, ParseIso and ParseGeneral, which walk it with a Reader cursor and hand the fields
 * to Build. Build goes through FromUtc or FromLocal, and both run ValidCalendar before any
 * arithmetic, so impossible dates end as an empty optional. In the other direction, both text
 * writers first pass the instant through SplitSeconds. Only FromLocal and ToGeneralLocal consult
 * the time zone of the process.
 */
#include "framework/data/DateTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <ostream>

namespace chr = std::chrono;

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;

bool ValidCalendar(int year, int month, int day, int hour, int minute, int second, std::int64_t fraction) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59 || fraction < 0 || fraction >= kTicksPerSecond)
    return false;
  chr::year_month_day ymd{chr::year(year), chr::month(static_cast<unsigned>(month)),
                          chr::day(static_cast<unsigned>(day))};
  // ok() knows month lengths and leap years: 2023-02-29 fails here, 2024-02-29 passes.
  return day >= 1 && ymd.ok();
}

// Checks nothing itself, so the fields must already be valid. Ticks in 64 bits span roughly 29,000
// years either side of 1970, so years 1 to 9999 fit.
DateTime::TimePoint UtcPoint(int year, int month, int day, int hour, int minute, int second, std::int64_t fraction) {
  chr::sys_days days{chr::year_month_day{chr::year(year), chr::month(static_cast<unsigned>(month)),
                                         chr::day(static_cast<unsigned>(day))}};
  auto secs = days + chr::hours(hour) + chr::minutes(minute) + chr::seconds(second);
  return chr::time_point_cast<DateTime::Ticks>(secs) + DateTime::Ticks(fraction);
}

/// Splits an instant into whole Unix seconds (rounded down) and the ticks after them.
void SplitSeconds(DateTime::TimePoint p, std::int64_t& seconds, std::int64_t& fraction) {
  std::int64_t t = p.time_since_epoch().count();
  seconds = t / kTicksPerSecond;
  fraction = t % kTicksPerSecond;
  // Division truncates toward zero, so instants before 1970 need this step to round down. One tick
  // before the epoch gives 0 and -1, which becomes second -1 with fraction 9,999,999.
  if (fraction < 0) {
    fraction += kTicksPerSecond;
    --seconds;
  }
}

/// A small cursor over date text.
struct Reader {
  std::string_view s;
  size_t i = 0;
  bool Done() const { return i >= s.size(); }
  char Peek() const { return i < s.size() ? s[i] : '\0'; }
  bool Eat(char c) {
    if (Peek() != c) return false;
    ++i;
    return true;
  }
  /// Reads exactly `count` digits (or `min`..`count` when min is given).
  bool Digits(int count, int& out, int min = -1) {
    // Digits beyond `count` stay unread, so a number that is too long fails at the caller's next
    // Eat or Done. On failure `out` is untouched but the cursor may have moved; the parsers then
    // give up instead of trying another form from there.
    if (min < 0) min = count;
    int n = 0, v = 0;
    while (n < count && i < s.size() && s[i] >= '0' && s[i] <= '9') {
      v = v * 10 + (s[i] - '0');
      ++i;
      ++n;
    }
    if (n < min) return false;
    out = v;
    return true;
  }
  void SkipSpaces() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  }
};

enum class Zone { Local, Utc, Offset };

std::optional<DateTime> Build(int y, int mo, int d, int h, int mi, int sec, std::int64_t frac, Zone zone,
                              int offsetMinutes) {
  if (zone == Zone::Local) return DateTime::FromLocal(y, mo, d, h, mi, sec, frac);
  auto utc = DateTime::FromUtc(y, mo, d, h, mi, sec, frac);
  if (!utc) return std::nullopt;
  // The text's clock runs ahead of UTC by the offset, so it is subtracted: 14:30+01:00 has offset
  // 60 and becomes 13:30Z.
  if (zone == Zone::Offset) return DateTime(utc->instant() - chr::minutes(offsetMinutes));
  return utc;
}

/// yyyy-MM-dd[(T| )HH:mm[:ss[.f+]]][Z|±HH[:?mm]]
std::optional<DateTime> ParseIso(std::string_view text) {
  Reader r{text};
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  std::int64_t frac = 0;
  if (!r.Digits(4, y) || !r.Eat('-') || !r.Digits(2, mo) || !r.Eat('-') || !r.Digits(2, d)) return std::nullopt;
  Zone zone = Zone::Local;
  int offset = 0;
  // A date without a time skips this block and means local midnight; a zone suffix is accepted
  // only after a time.
  if (r.Eat('T') || r.Eat(' ')) {
    if (!r.Digits(2, h) || !r.Eat(':') || !r.Digits(2, mi)) return std::nullopt;
    if (r.Eat(':')) {
      if (!r.Digits(2, sec)) return std::nullopt;
      if (r.Eat('.') || r.Eat(',')) {
        // Any number of fraction digits; the first seven are kept (100 ns ticks).
        int n = 0;
        if (r.Done() || r.Peek() < '0' || r.Peek() > '9') return std::nullopt;
        while (!r.Done() && r.Peek() >= '0' && r.Peek() <= '9') {
          if (n < 7) frac = frac * 10 + (r.Peek() - '0');
          ++n;
          ++r.i;
        }
        // Scales a short fraction up to ticks: ".5" leaves frac 5 and n 1, and six multiplications
        // make 5,000,000, half a second. Digits past the seventh are cut off, not rounded.
        for (; n < 7; ++n) frac *= 10;
      }
    }
    if (r.Eat('Z') || r.Eat('z')) {
      zone = Zone::Utc;
    } else if (r.Peek() == '+' || r.Peek() == '-') {
      int sign = r.Peek() == '-' ? -1 : 1;
      ++r.i;
      int oh = 0, om = 0;
      if (!r.Digits(2, oh)) return std::nullopt;
      r.Eat(':');
      if (!r.Done() && !r.Digits(2, om)) return std::nullopt;
      if (oh > 14 || om > 59) return std::nullopt;
      zone = Zone::Offset;
      // The sign covers hours and minutes together: -03:30 gives -210. Minutes may be missing, so
      // +05 gives 300.
      offset = sign * (oh * 60 + om);
    }
  }
  if (!r.Done()) return std::nullopt;
  return Build(y, mo, d, h, mi, sec, frac, zone, offset);
}

/// MM/dd/yyyy[ HH:mm[:ss]], local time.
std::optional<DateTime> ParseGeneral(std::string_view text) {
  Reader r{text};
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  // Month and day may have one digit, the year needs all four: 3/5/2024 is March 5.
  if (!r.Digits(2, mo, 1) || !r.Eat('/') || !r.Digits(2, d, 1) || !r.Eat('/') || !r.Digits(4, y)) return std::nullopt;
  if (r.Eat(' ')) {
    if (!r.Digits(2, h, 1) || !r.Eat(':') || !r.Digits(2, mi)) return std::nullopt;
    if (r.Eat(':') && !r.Digits(2, sec)) return std::nullopt;
  }
  if (!r.Done()) return std::nullopt;
  return Build(y, mo, d, h, mi, sec, 0, Zone::Local, 0);
}

}  // namespace

DateTime::TimePoint DateTime::MinInstant() { return UtcPoint(1, 1, 1, 0, 0, 0, 0); }

DateTime DateTime::Now() { return DateTime(chr::time_point_cast<Ticks>(chr::system_clock::now())); }

DateTime DateTime::MinValue() { return DateTime(); }

DateTime DateTime::MaxValue() { return DateTime(UtcPoint(9999, 12, 31, 23, 59, 59, kTicksPerSecond - 1)); }

std::optional<DateTime> DateTime::FromUtc(int year, int month, int day, int hour, int minute, int second,
                                          std::int64_t fractionTicks) {
  if (!ValidCalendar(year, month, day, hour, minute, second, fractionTicks)) return std::nullopt;
  return DateTime(UtcPoint(year, month, day, hour, minute, second, fractionTicks));
}

std::optional<DateTime> DateTime::FromLocal(int year, int month, int day, int hour, int minute, int second,
                                            std::int64_t fractionTicks) {
  // This must come before mktime, which would otherwise quietly turn February 31 into a day in
  // March.
  if (!ValidCalendar(year, month, day, hour, minute, second, fractionTicks)) return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;  // let the zone rules decide
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) {
    // -1 is also 1969-12-31T23:59:59Z; tell it from an error by the fields mktime filled in.
    if (tm.tm_year != year - 1900 || tm.tm_mday == 0) return std::nullopt;
  }
  // std::tm holds whole seconds only, so the fraction is added after the conversion.
  return DateTime(TimePoint(Ticks(static_cast<std::int64_t>(t) * kTicksPerSecond + fractionTicks)));
}

DateTime DateTime::FromUnixSeconds(double seconds) {
  return DateTime(TimePoint(Ticks(static_cast<std::int64_t>(std::llround(seconds * kTicksPerSecond)))));
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  // The order of the two attempts does not affect the result: one form needs a dash after four
  // digits, the other a slash after one or two.
  if (auto d = ParseIso(text)) return d;
  return ParseGeneral(text);
}

std::int64_t DateTime::ticks() const { return (instant_ - MinInstant()).count(); }

// For present-day dates a double moves in steps of about 0.24 microseconds, more than two ticks,
// so a trip through FromUnixSeconds may not return the same instant. ToIsoUtc keeps every tick.
double DateTime::ToUnixSeconds() const {
  return static_cast<double>(instant_.time_since_epoch().count()) / static_cast<double>(kTicksPerSecond);
}

std::string DateTime::ToIsoUtc() const {
  std::int64_t secs = 0, frac = 0;
  SplitSeconds(instant_, secs, frac);
  chr::sys_seconds s{chr::seconds(secs)};
  // floor, unlike a truncating cast, keeps the time of day from going negative for dates before
  // 1970.
  chr::sys_days days = chr::floor<chr::days>(s);
  chr::year_month_day ymd{days};
  chr::hh_mm_ss<chr::seconds> hms{s - days};
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  std::string out(buf);
  char f[16];
  std::snprintf(f, sizeof f, ".%07lld", static_cast<long long>(frac));
  // Puts the fraction in front of the closing Z: "13:30:00Z" becomes "13:30:00.0000000Z".
  out.insert(out.size() - 1, f);
  return out;
}

std::string DateTime::ToGeneralLocal() const {
  std::int64_t secs = 0, frac = 0;
  SplitSeconds(instant_, secs, frac);
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  // If the system cannot convert the time, the result is the UTC form instead. Otherwise the
  // fraction is dropped, so parsing this text again yields a whole second.
  if (!localtime_r(&t, &tm)) return ToIsoUtc();
  char buf[96];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// Rounds to the nearest tick, and a negative amount moves back. The result is not clamped to
// MinValue or MaxValue.
DateTime DateTime::AddSeconds(double seconds) const {
  return DateTime(instant_ + Ticks(static_cast<std::int64_t>(std::llround(seconds * kTicksPerSecond))));
}

double DateTime::SecondsSince(const DateTime& earlier) const {
  // Subtracting whole ticks before converting to double keeps short durations exact to the tick,
  // which subtracting two ToUnixSeconds values would not.
  return static_cast<double>((instant_ - earlier.instant_).count()) / static_cast<double>(kTicksPerSecond);
}

std::ostream& operator<<(std::ostream& os, const DateTime& d) { return os << d.ToIsoUtc(); }
