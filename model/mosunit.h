#pragma once
// TMosUnit: one unit of a project, one Java class: its member table, its
// procedures in creation order and by id, pictures, imports, inline-code
// records and their store, flags, peer and listeners; and its file (magic
// "MosUnit", version 5.07, older versions read).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/flag.h"
#include "model/listenerset.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exception.h"

class TClassInfo;
class TInlineCodeStore;
class TMosApplication;
class TMosProcedure;
class TMosUnit;
class TMosUnitPeerBase;
class TStream;
class TStringList;
class TStrings;
class VDInlineCode;

// Unit events.
enum : int {
    ueNotifyOff = 0,
    ueNotifyOn = 1,
    ueProcedureAdded = 2,
    ueProcedureRemoved = 3,
    ueProcedureUseChanged = 4,
    ueCaptionChanged = 5,
    ueParametersChanged = 6,
    ueParameterUseChanged = 7,
    ueUnitRenamed = 8,
    ueDestroyed = 9,
    ueNameChanged = 20,
};

// Unit kinds.
enum : std::uint8_t { ukFlowchart = 0, ukExternal = 1 };

// LoadFromFile results.
enum : int {
    ulReadWithCalls = 0,
    ulNotUnitFile = 2,
    ulRead = 3,
};

constexpr float UnitFileVersion = 5.07f;
constexpr float UnitFileVersion506 = 5.06f;
constexpr int UnitReservedSize = 252;
constexpr int UnitHeaderReservedSize = 64;

struct TMosUnitListener {
    using TCallback = std::function<void(void* userData, TMosUnit* unit, int event, TMosProcedure* procedure)>;
    void* UserData = nullptr;
    TCallback Callback;
};

struct TMosUnitHeader {
    TMosUnitHeader() { Reserved.fill(0xDD); }
    float Version = UnitFileVersion;
    TDateTime CreationTime = 0;
    std::array<std::uint8_t, UnitHeaderReservedSize> Reserved;
};

// A unit file that cannot be read: names the file, says why.
class EUnitFileError : public Exception {
public:
    EUnitFileError(const std::string& fileName, const std::string& reason);
    std::string FileName;
};

using TProcList = std::vector<TMosProcedure*>;
using TProcMap = std::map<std::int32_t, TMosProcedure*>;
// Pictures as Windows BMP file images, keys 1..n.
using TBmpList = std::map<int, std::string>;

class TMosUnit {
public:
    // Loads the file when the path is not empty; a file that cannot be read
    // raises (EFOpenError, EUnitFileError) and no unit is made. Marked
    // modified afterwards.
    TMosUnit(const std::string& path, TStringList* filesRead, float version);
    // The path constructor in two halves, for units read side by side:
    // ReadAside may run on any thread (it shows nothing and counts no chart
    // node's uses); FinishReading, on the project's thread, does the rest.
    // The unit and the errors are the path constructor's.
    static std::unique_ptr<TMosUnit> ReadAside(const std::string& path, TStringList* filesRead, float version);
    void FinishReading();
    TMosUnit(const std::string& name, const std::string& className, bool mainUnit, std::uint8_t kind,
             const std::string& parentClassName);
    ~TMosUnit();
    TMosUnit(const TMosUnit&) = delete;
    TMosUnit& operator=(const TMosUnit&) = delete;

    const std::string& GetName() const { return Name; }
    void SetName(const std::string& name) { Name = name; }
    const std::string& GetClassName() const { return ClassName; }
    void SetClassName(const std::string& name) { ClassName = name; }
    const std::string& GetParentClassName() const { return ParentClassName; }
    void SetParentClassName(const std::string& name) { ParentClassName = name; }
    const std::string& GetDescription() const { return Description; }
    void SetDescription(const std::string& text) { Description = text; }
    std::uint8_t GetKind() const { return Kind; }
    void SetKind(std::uint8_t kind) { Kind = kind; }
    TMosApplication* GetProject() const { return Project; }
    void SetProject(TMosApplication* project) { Project = project; }
    TSymbolTable* GetSymbols() const { return Symbols.get(); }
    TFlag& GetFlags() { return Flags; }
    const TFlag& GetFlags() const { return Flags; }
    const TMosUnitHeader& GetHeader() const { return Header; }
    bool HasCreationTime() const { return HasCreated; }
    TDateTime GetCreationTime() const { return CreationTime; }
    const std::array<std::uint8_t, UnitReservedSize>& GetReserved() const { return Reserved; }

    // Procedures.
    TMosProcedure* CreateProcedure(const std::string& name, const std::string& caption, bool final,
                                   bool constructor, std::uint8_t access, std::unique_ptr<TSymbol> result);
    TMosProcedure* CreateCaseProcedure(const std::string& name);
    TMosProcedure* AddProcedure(std::unique_ptr<TMosProcedure> procedure);
    bool RemoveProcedure(TMosProcedure* procedure);
    TMosProcedure* FindProcedure(std::int32_t id) const;
    void FindProceduresByName(TProcList* out, const std::string& name) const;
    TMosProcedure* FindProcedureBySignature(const std::string& name, const std::string& parameterTypes) const;
    const TProcList& GetProcedures() const { return Procedures; }
    std::int32_t GetLastProcedureId() const { return LastProcedureId; }
    void GenerateTokenStreams();
    void ReopenProcedurePages();

    // Symbols and types.
    // A project's constants member; one of another project (a class reused
    // from there) is dropped unless something uses it.
    void CreateConstantsSymbol(const std::string& name);
    void SetConstantsSymbol(const std::string& name);
    void DropOtherConstantsSymbols(const std::string& name);
    TSymbol* GetConstantsSymbol() const { return ConstantsSymbol; }
    TMosType GetClassType() const { return TMosType(tcClass, ClassName, false); }
    // Copies the parent class's methods as procedures and its public
    // members, through the class lookup; nothing when there is none.
    void InheritFromClass(TClassInfo* parent);

    // Imports as read, written back unchanged.
    const std::vector<std::string>& GetImports() const { return Imports; }
    std::vector<std::string>& GetImports() { return Imports; }

    // Pictures.
    void AddBitmap(const std::string& bmpImage);
    // Replaces the picture of that key (or adds it).
    void SetBitmap(int key, const std::string& bmpImage) { Pictures[key] = bmpImage; }
    const TBmpList& GetPictures() const { return Pictures; }

    // Java text of a Java-source unit (a code page's lines are not owned).
    void SetJavaSource(TStrings* lines);
    // A code page that showed the text goes: the unit keeps a copy of it.
    void KeepJavaSource(const TStrings& lines);
    TStrings* GetJavaLines() const { return JavaLines; }
    TMosUnitPeerBase* GetPeer() const { return Peer.get(); }
    void SetPeer(std::unique_ptr<TMosUnitPeerBase> peer);

    // Inline code.
    TInlineCodeStore* GetInlineCodeStore() const { return InlineStore.get(); }
    VDInlineCode* NewInlineCodePage(TMosProcedure* procedure);
    VDInlineCode* AddInlineCode(std::unique_ptr<VDInlineCode> code);
    VDInlineCode* FindInlineCode(std::int32_t id) const;
    const std::vector<std::unique_ptr<VDInlineCode>>& GetInlineCodes() const { return InlineCodes; }
    TStrings* GetInlineCodeLines(std::int32_t id) const;

    // Flags.
    bool IsMainUnit() const { return Flags.Test(ufMainUnit); }
    void SetMainUnit(bool main) { Flags.Assign(ufMainUnit, main); }
    bool IsModified() const { return Flags.Test(ufModified); }
    // A change also counts as a change of the project since its last build.
    void SetModified(bool modified);
    bool IsJavaSource() const { return Flags.Test(ufJavaSource); }

    // Listeners.
    void AddListener(TMosUnitListener* listener) { Listeners.Add(listener); }
    void RemoveListener(TMosUnitListener* listener) { Listeners.Remove(listener); }
    bool GetNotify() const { return NotifyOn; }
    void SetNotify(bool on);
    void Notify(int event, TMosProcedure* procedure);

    // The file. Saving writes a temporary file that replaces the old one.
    int SaveToFile(const std::string& path);
    // What SaveToFile writes, made on any thread once the token streams are
    // compiled (GenerateTokenStreams, not needed for Java source): the
    // file's bytes, what follows when they were written, and what when not.
    struct TFileImage {
        std::string Bytes;
        std::function<void()> OnWritten;
        std::function<void()> OnFailed;
    };
    TFileImage MakeFileImage(const std::string& path);
    int LoadFromFile(const std::string& path, TStringList* filesRead, float version);
    int WriteJavaSource(const std::string& path);
    void LoadJavaSource(const std::string& path);
    void WriteProcedureCalls(TStream* stream) const;
    void ReadProcedureCalls(TStream* stream);

private:
    struct TPendingRead;
    TMosUnit();
    int ReadFile(const std::string& path, TStringList* filesRead, float version, bool wasOn);
    void OnTableEvent(int event, TSymbol* symbol);
    void RegisterTableListener();
    TMosProcedure* Append(std::unique_ptr<TMosProcedure> procedure);
    void WriteHeader(TStream* stream) const;
    int ReadUnit(TStream* stream, const std::string& path, float version);
    void ReadBody(TStream* stream, bool convert);
    void ReadPictures(TStream* stream);
    void ResetContents();

    TMosUnitHeader Header;
    bool HasCreated = false;
    TDateTime CreationTime = 0;
    TMosApplication* Project = nullptr;
    std::string Name;
    std::string ClassName;
    std::string ParentClassName;
    std::string Description;
    std::uint8_t Kind = ukFlowchart;
    std::unique_ptr<TSymbolTable> Symbols;
    TSymbolTableListener TableListener;
    std::int32_t LastProcedureId = 0;
    std::vector<std::unique_ptr<TMosProcedure>> OwnedProcedures;
    TProcList Procedures;
    TProcMap ProcedureMap;
    std::vector<std::string> Imports;
    TBmpList Pictures;
    TFlag Flags;
    std::array<std::uint8_t, UnitReservedSize> Reserved{};
    std::unique_ptr<TMosUnitPeerBase> Peer;
    std::unique_ptr<TStringList> OwnedJavaLines;
    TStrings* JavaLines = nullptr;
    std::unique_ptr<TInlineCodeStore> InlineStore;
    std::vector<std::unique_ptr<VDInlineCode>> InlineCodes;
    TSymbol* ConstantsSymbol = nullptr;
    TListenerSet<TMosUnitListener> Listeners;
    bool NotifyOn = false;
    std::unique_ptr<TPendingRead> PendingRead;
};
