#pragma once
// TObject/TPersistent of the class library: a class name, Assign, and the
// registry of persistent class names that stream loaders consult.
#include <string>

class TObject {
public:
    virtual ~TObject() = default;
    virtual std::string ClassName() const { return "TObject"; }
};

class TPersistent : public TObject {
public:
    std::string ClassName() const override { return "TPersistent"; }
    // The base answer to an Assign nobody handles: EConvertError
    // "Cannot assign a <source> to a <target>".
    virtual void Assign(const TPersistent* source);

protected:
    virtual void AssignTo(TPersistent* dest) const;
};

void RegisterClass(const std::string& className);
void UnRegisterClass(const std::string& className);
bool IsClassRegistered(const std::string& className);
