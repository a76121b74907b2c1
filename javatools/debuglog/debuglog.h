#pragma once
// The diagnostics log that all three deliverables append to, one line per
// entry. Creating it empties the file, unless another log of this process
// already writes to it.
#include <string>

class DebugLog {
public:
    explicit DebugLog(const std::string& baseName);
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    void Log(const std::string& text);
    const std::string& FileName() const { return Name; }

private:
    std::string Name;
    int Handle = -1; // -1 when the file could not be opened: entries are dropped
};

// The deliverable's one log on "c:\DebugLog.log", created on first use; each
// deliverable calls it as it starts so that the file is emptied then.
DebugLog& TheDebugLog();
