#pragma once
// TFileChanges: what a step of ours did at some names, so that it can be
// taken back when the step is cancelled or refused. Each name is recorded
// before the step (with the missing folders above it) and what the step
// left there is claimed after it. Taking back touches only what was
// claimed: a name that by then holds anything else is left as it is, a
// folder goes only when empty, and nothing is removed for its name alone.
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/rtl/filedescriptor.h"

class TFileChanges {
public:
    TFileChanges() = default;
    TFileChanges(const TFileChanges&) = delete;
    TFileChanges& operator=(const TFileChanges&) = delete;

    // Records what is at path now, and each missing folder above it; a name
    // recorded already keeps its first record. With keepBytes a regular file
    // there is held open, so that a step that replaces it can be taken back.
    void Record(const std::string& path, bool keepBytes = false);
    // What is now at every recorded name is the step's.
    void Claim();
    // Claims what the step left when it goes, also when the step throws.
    class TClaimAtEnd {
    public:
        explicit TClaimAtEnd(TFileChanges& changes) : Changes(changes) {}
        ~TClaimAtEnd() { Changes.Claim(); }
        TClaimAtEnd(const TClaimAtEnd&) = delete;
        TClaimAtEnd& operator=(const TClaimAtEnd&) = delete;

    private:
        TFileChanges& Changes;
    };
    // Puts back what was at every name the step changed, the last recorded
    // first, and forgets them all. Returns each name that could not be put
    // back, with why.
    std::vector<std::string> TakeBack();
    // Forgets every name: what the step did stays.
    void Keep() { Names.clear(); }
    bool Empty() const { return Names.empty(); }

private:
    struct TState {
        bool Exists = false;
        mode_t Type = 0;
        dev_t Device = 0;
        ino_t Inode = 0;
        bool operator==(const TState&) const = default;
    };
    struct TName {
        std::string Path;
        TState Before;
        TState After;
        bool Claimed = false;
        TFileDescriptor Bytes; // the regular file that was there
        std::string LinkText;  // the link that was there
    };
    static TState StateOf(const std::string& path);
    void Add(const std::string& path, bool keepBytes);
    static std::string PutBack(const TName& name);

    std::vector<TName> Names;
};
