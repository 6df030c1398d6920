#pragma once
// Reads a text file from outside one line at a time, holding no more than one line and a
// small buffer. Both the length of a line and the size of the whole file are limited: reading
// stops at the first line past its limit, or once the file has given more bytes than its
// limit, so an endless device or a huge file costs no more than the limits.
//
//   LineReader reader(file, ParseLimits::maxLineBytes, ParseLimits::maxDocumentBytes);
//   for (std::string line; reader.Next(line);) Use(line, reader.lineNumber());
//   if (reader.status() != ReadStatus::Ok) ...  // Failed, TooLarge or LineTooLong
//
// Lines end at "\n"; a "\r" before it stays in the line. A last line without a break counts.

#include "platform/files/Files.h"

#include <cstddef>
#include <filesystem>
#include <string>

class LineReader {
 public:
  /// Opens `file`; `maxLineBytes` limits one line (without its break), `maxBytes` the file.
  LineReader(const std::filesystem::path& file, std::size_t maxLineBytes, std::size_t maxBytes);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// The next line into `line`; false at the end of the file or when reading stopped.
  bool Next(std::string& line);
  /// Ok while reading and after a clean end; otherwise why reading stopped (a file that
  /// cannot be opened is Failed from the start). Lines already returned stay valid.
  ReadStatus status() const { return status_; }
  /// The number of the line last returned or refused, from 1.
  std::size_t lineNumber() const { return lineNumber_; }

 private:
  /// Reads the next piece of the file into the buffer; false at its end or on a fault.
  bool Fill();

  int fd_ = -1;
  std::size_t maxLineBytes_;
  std::size_t maxBytes_;
  std::size_t bytesRead_ = 0;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool atEnd_ = false;
  ReadStatus status_ = ReadStatus::Ok;
  std::size_t lineNumber_ = 0;
};
