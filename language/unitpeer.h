#pragma once
// TMosUnitPeer: a unit's companion for its generated Java: the ".java" and
// ".class" paths, the compile of the ".java" file, and the element of a
// Java line (none here; the unit builder that replaces it at a build knows
// its lines).
#include <cstdint>
#include <string>

#include "model/peers.h"

class TMosUnit;
class TStrings;
class VDFlowElementPeer;

// The message line of a compile when no Java compiler is installed.
extern const char* const SCompilerNotAvailable;

class TMosUnitPeer : public TMosUnitPeerBase {
public:
    explicit TMosUnitPeer(TMosUnit* unit) : Unit(unit) {}

    TMosUnit* GetUnit() const { return Unit; }
    // The folder ends in a path delimiter.
    void SetOutputFolder(const std::string& folder);
    const std::string& GetJavaFileName() const { return JavaFileName; }
    const std::string& GetClassFileName() const { return ClassFileName; }
    // Writes "Executing JavaC: ", the compiler's lines, and "JavaC Completed: "
    // when there were none.
    void Compile(TStrings* log, TStrings* messages);
    virtual VDFlowElementPeer* GetElementAtLine(std::int32_t line);

private:
    std::string JavaFileName;
    std::string ClassFileName;
    TMosUnit* Unit;
};
