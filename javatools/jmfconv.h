#pragma once
// TJMFConv: builds a blackbox header unit from a class-description file
// (".jmf", written by the Java tool vardane.tools.JMF): a header line
// "[abstract ]class : super", then counted constructor, member and method
// lines. Members become symbols, constructors and methods procedures whose
// parameters are named "arg1", "arg2", ...
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"

class TMosProcedure;
class TMosUnit;

// The description's own type names, without array brackets, of each
// procedure's result (first; empty for none) and parameters: the unit's
// type codes give float and double one code.
using TJavaTypes = std::map<const TMosProcedure*, std::vector<std::string>>;

// A Java type as a symbol's type code and type text.
struct TypeHolder {
    std::uint8_t TypeCode = 0;
    std::string TypeText;
};
TypeHolder MapJavaType(const std::string& javaType);

// A description that cannot be read: names the file and the line.
class EJMFError : public Exception {
public:
    using Exception::Exception;
};

class TJMFConv {
public:
    TJMFConv();
    ~TJMFConv();
    TJMFConv(const TJMFConv&) = delete;
    TJMFConv& operator=(const TJMFConv&) = delete;

    // Frees the unit of the previous read, when it still owns it, and reads
    // the file into a new one. A file that cannot be opened leaves no unit
    // and the names as they were; a malformed one raises EJMFError and
    // leaves no unit.
    void Read(const std::string& path);

    const std::string& GetClassName() const { return ClassName; }
    const std::string& GetSuperClassName() const { return SuperClassName; }
    TMosUnit* GetUnit() const { return Unit.get(); }
    // The source reader takes the unit over.
    std::unique_ptr<TMosUnit> ReleaseUnit();
    // Of the last read's procedures.
    const TJavaTypes& GetJavaTypes() const { return JavaTypes; }

private:
    std::string ClassName;
    std::string SuperClassName;
    std::unique_ptr<TMosUnit> Unit;
    TJavaTypes JavaTypes;
};
