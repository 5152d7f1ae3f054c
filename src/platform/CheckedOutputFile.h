#pragma once
// A file written for Qt's writers (QPdfWriter) with every system call's result
// checked: the writers themselves report no failed write, and a full disk
// would leave a cut file that looks like a success.
//
// The file is created or truncated at construction; writes are gathered in a
// 64 KiB buffer and written out when it fills and at Finish(). The first
// failure (write, flush, close) is kept as its errno, and the writes after it
// are refused. Memory: the buffer. Costs: O(bytes written).
#include <QIODevice>
#include <string>

#include "FileDescriptor.h"
#include "NativePath.h"

namespace tekpal {

class CheckedOutputFile : public QIODevice {
 public:
  // Opens `path` for writing; throws the create error when it cannot.
  explicit CheckedOutputFile(NativePath path);
  ~CheckedOutputFile() override;

  bool isSequential() const override { return true; }
  // Writes the rest, flushes the file to disk and closes it: 0, or the errno
  // of the first failure of all the writing. A file that failed is removed
  // when it is a regular file (a device or FIFO is left as it is).
  int Finish();

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 size) override;

 private:
  bool Flush();

  NativePath path_;
  FileDescriptor file_;
  bool regular_ = false;
  int error_ = 0;
  std::string buffer_;
};

}  // namespace tekpal
