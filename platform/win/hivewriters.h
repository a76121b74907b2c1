#pragma once
// Who writes a hive, and what a writer that died midway left beside it.
//
// Each write's temporary file ("<hive>.tmp<pid>.<tag>") has a record beside
// it ("<temporary>.writer": "writer <pid>" and its process's mark, see
// processmark.h), made before a byte of the image is written and removed
// once the write ends. A look at the hive removes a temporary file only
// where its record proves its writer gone: a writer of another computer, of
// another or an unknown process-number space (a container's), or of no
// record at all is judged alive, since the folder's lock may keep out no
// writer that shares the folder from there.
#include <string>

namespace HiveWriters {

// The record of this process's write through one temporary file; it goes
// with the object.
class THiveWriterRecord {
public:
    THiveWriterRecord() = default;
    ~THiveWriterRecord();
    THiveWriterRecord(const THiveWriterRecord&) = delete;
    THiveWriterRecord& operator=(const THiveWriterRecord&) = delete;
    // Records this process as the writer of temporary (a path); raises
    // Exception naming the record where it cannot be written.
    void Make(const std::string& temporary);

private:
    std::string Path;
};

// The record's name beside temporary (a file name or path).
std::string RecordNameOf(const std::string& temporary);

// Under the folder's lock, each record of a write of hiveName (a file name)
// in dir whose writer is proven gone goes, with its temporary file where
// that is a regular file of this user holding nothing or the start of a
// hive. Anything else of such a name stays.
void RemoveAbandonedWrites(const std::string& dir, const std::string& hiveName);

} // namespace HiveWriters
