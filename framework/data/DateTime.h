#pragma once
// A point in time, kept as an instant on the UTC time line in ticks of 100 ns (the
// resolution of the stored date format). Local time only appears where a date is turned
// into text for a person or read from a text without a zone; comparisons and differences
// are always between instants, so a daylight-saving change or a move to another time zone
// never shifts a stored date or makes a duration jump.
//
// Text forms:
//   ToIsoUtc        2024-03-05T13:30:00.0000000Z   (the stored form: UTC, seven fraction digits)
//   ToGeneralLocal  03/05/2024 14:30:00            (local time, for logs and getString)
// Parse reads ISO 8601 (optional fraction, "Z", an offset or no zone = local time) and the
// general form.

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

class DateTime {
 public:
  /// One tick: 100 ns.
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  using TimePoint = std::chrono::time_point<std::chrono::system_clock, Ticks>;

  /// The smallest date-time, 0001-01-01T00:00:00Z.
  DateTime() = default;
  explicit DateTime(TimePoint instant) : instant_(instant) {}

  /// The current wall-clock instant.
  static DateTime Now();
  static DateTime MinValue();
  /// 9999-12-31T23:59:59.9999999Z.
  static DateTime MaxValue();
  /// A UTC calendar date and time; none when a field is out of range.
  static std::optional<DateTime> FromUtc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                         std::int64_t fractionTicks = 0);
  /// A calendar date and time on the local clock; none when out of range.
  static std::optional<DateTime> FromLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                           std::int64_t fractionTicks = 0);
  static DateTime FromUnixSeconds(double seconds);

  /// Reads ISO 8601 or the general form; none when the text is not a date.
  static std::optional<DateTime> Parse(std::string_view text);

  TimePoint instant() const { return instant_; }
  /// Ticks since 0001-01-01T00:00:00Z.
  std::int64_t ticks() const;
  /// Seconds since 1970-01-01T00:00:00Z.
  double ToUnixSeconds() const;

  /// The stored form: UTC, "yyyy-MM-ddTHH:mm:ss.fffffffZ".
  std::string ToIsoUtc() const;
  /// Local time as "MM/dd/yyyy HH:mm:ss".
  std::string ToGeneralLocal() const;

  DateTime AddSeconds(double seconds) const;
  /// This instant minus `earlier`, in seconds (negative when `earlier` is later).
  double SecondsSince(const DateTime& earlier) const;

  auto operator<=>(const DateTime&) const = default;
  bool operator==(const DateTime&) const = default;

  /// Writes the stored form.
  friend std::ostream& operator<<(std::ostream& os, const DateTime& d);

 private:
  TimePoint instant_ = MinInstant();
  static TimePoint MinInstant();
};
