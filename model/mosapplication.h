#pragma once
// TMosApplication: the open project, made of units (one Java class each).
// It owns its units, its form cache and its current debugger; keeps the
// main and constants units, title, kind and applet size; registers every
// unit's class in the temporary class registry and passes every unit event
// on to its own listeners. Its file (".mpj", magic "MOSAPP") names the units,
// whose files stand beside it.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/flag.h"
#include "model/identifiers.h"
#include "model/javanamefinder.h"
#include "model/listenerset.h"
#include "model/mosunit.h"
#include "model/projectpresence.h"
#include "platform/rtl/exception.h"

class CPanelcraft;
class TMosApplication;
class TMosProcedure;
class TStream;
class TStringList;
class TStrings;
class TSymbolTable;
class TTreeNodes;
class TfrmBuildApp;
class TSaveStage;
class VDApplicationBuilder;
class VDCodeDebugBase;
class VDFormCacheBase;

// Project events.
enum : int { aeNotifyOff = 0, aeNotifyOn = 1, aeUnitAdded = 2, aeUnitRemoved = 3 };

// Application kinds.
enum : std::uint8_t { akWindowApplication = 0, akConsoleApplication = 1, akApplet = 2 };

// Project flag: bit 0 modified.
constexpr int apModified = 0;

constexpr int ProjectHeaderSize = 509;
constexpr int UsedFormWords = 8;

struct TMosApplicationListener {
    using TUnitCallback = std::function<void(void* owner, TMosApplication* project, int event, TMosProcedure* object)>;
    using TProjectCallback = std::function<void(void* owner, TMosApplication* project, int event, TMosUnit* unit)>;
    void* Owner = nullptr;
    TUnitCallback OnUnitEvent;
    TProjectCallback OnProjectEvent;
};

// A project file that cannot be read: names the file, says why.
class EProjectFileError : public Exception {
public:
    EProjectFileError(const std::string& fileName, const std::string& reason);
};

// Program string 7.
extern const char* const SResourceFileError;
extern const char* const SGenerationUnavailable;

// Whether the procedure becomes a Java method: no case branch, and a token
// stream longer than 2 bytes, or one not empty without flag bit 5, or flag
// bit 8 or 2.
bool ProcedureHasCode(const TMosProcedure* procedure);

// A member (procedure, control or variable) a command took away while Java
// or a chart might still name it: the build looks again before it compiles.
struct TRemovedMember {
    std::string UnitName;      // the unit it was a member of
    std::string ProcedureName; // a local's procedure (its name); empty for a member
    std::string JavaName;
    std::string Caption;          // as the user knew it
    std::int32_t ProcedureId = 0; // a procedure: charts call it by its id
    std::int32_t SymbolId = 0;    // a member deleted: charts name it by its id
    int Arguments = -1;           // a parameter removed: the calls of JavaName that still pass this many
};

class TMosApplication {
public:
    TMosApplication();
    ~TMosApplication();
    TMosApplication(const TMosApplication&) = delete;
    TMosApplication& operator=(const TMosApplication&) = delete;

    // Units. AddUnit takes the unit; RemoveUnit frees it, and its designer
    // before it (false: kept, the user cancelled, or it is not a unit of
    // this project).
    void AddUnit(std::unique_ptr<TMosUnit> unit);
    bool RemoveUnit(TMosUnit* unit);
    TMosUnit* FindUnit(const std::string& name) const;
    TMosUnit* FindUnitByJavaName(const std::string& javaName) const;
    bool ContainsUnit(const TMosUnit* unit) const;
    std::unique_ptr<TStringList> GetUnitNames() const;
    const std::vector<TMosUnit*>& GetUnits() const { return Units; }
    // Refused (false) when another unit of the project has that name or
    // class name, or no project could be saved under it (UnitNameProblem).
    bool RenameUnit(TMosUnit* unit, const std::string& newName);
    // Whether RenameUnit would take the name (asked before anyone is asked
    // about the unit's uses).
    bool MayRenameUnit(const TMosUnit* unit, const std::string& newName) const;
    void RenameClassReferences(const std::string& oldName, const std::string& newName);

    // Paths and names.
    std::string GetProjectFolder() const;
    std::string GetResourceFileName() const;

    // Window designer and debugger.
    VDCodeDebugBase* GetCodeDebug() const { return CodeDebug.get(); }
    void SetCodeDebug(std::unique_ptr<VDCodeDebugBase> debug);
    // Null when no form cache factory is installed.
    VDFormCacheBase* GetFormCache() const { return FormCache.get(); }
    CPanelcraft* GetCurrentDesigner() const { return CurrentDesigner; }
    // A form unit's designer read from its form file into the form cache;
    // null without designers or for another unit. Failures raise.
    CPanelcraft* LoadForm(TMosUnit* unit, const std::string& formFile);
    void UpdateSymbolNameTable(void* object, const std::string& componentName, const std::string& className);

    // Build support.
    // Whether what goes into the program changed since MarkBuilt: the
    // project's own edits are counted; the inline code and the designers'
    // form code are compared as text, since their editors tell nobody.
    void NoteChange() { ++Changes; }
    // An edit of the project's own data: counted for the build, and what
    // closing asks to save.
    void MarkModified()
    {
        Flags.Set(apModified);
        NoteChange();
    }
    // The edit flag alone, for a step that sets it while changing nothing
    // that is saved and puts it back afterwards.
    bool HasModifiedFlag() const { return Flags.Test(apModified); }
    void RestoreModifiedFlag(bool modified)
    {
        if (modified)
            Flags.Set(apModified);
        else
            Flags.Reset(apModified);
    }
    bool ChangedSinceBuild() const;
    void MarkBuilt();
    void ResolveClassAliases();
    void ResolveSymbolTableAliases(TSymbolTable* table);
    // False (and the reason on the log) when Java generation is not there or
    // a unit's Java could not be made whole; the other units are still made.
    bool GenerateJava(VDApplicationBuilder* builder, TfrmBuildApp* progress, TStrings* log);
    void FillTreeView(TTreeNodes* view) const;

    // Listeners.
    void AddListener(TMosApplicationListener* listener) { Listeners.Add(listener); }
    void RemoveListener(TMosApplicationListener* listener) { Listeners.Remove(listener); }
    bool HasListeners() const { return Listeners.Exists(); }
    bool GetNotify() const { return NotifyOn; }
    void SetNotify(bool on);
    void Notify(int event, TMosUnit* unit);

    // How the project's Java text is read for uses (see unitusers.h); set
    // by the window that shows the project, empty (nothing read) before.
    void SetJavaNameFinder(TJavaNameLines finder) { JavaNameFinder = std::move(finder); }
    const TJavaNameLines& GetJavaNameFinder() const { return JavaNameFinder; }
    // The name a unit removed from the project had, by its class's Java
    // name, for what still names it; empty when none had that name.
    std::string RemovedUnitName(const std::string& javaName) const;
    std::vector<std::string> RemovedUnitJavaNames() const;
    void NoteRemovedMember(TRemovedMember member) { RemovedMembers.push_back(std::move(member)); }
    const std::vector<TRemovedMember>& GetRemovedMembers() const { return RemovedMembers; }

    // Automatic form names: "VDForm " + title + " " + the first free number
    // 0-255 (taken); empty when all are used.
    std::string NextFormName();

    // The file.
    bool Save(const std::string& defaultFolder);
    bool SaveAs(const std::string& defaultFolder);
    // Writes the unit and form files, then replaces the project file whole.
    void WriteToFile();
    // The project as it is written as a whole into projectFile's folder by
    // the save's own code, as Save As would, but the project keeps its
    // file, its unsaved marks and everything it knows of its own files.
    void WriteCopy(const std::string& projectFile);
    // The project file as the window holds it: while Save As still asks
    // about its target, the file it had before.
    const std::string& GetHeldPath() const { return HeldPath ? *HeldPath : ProjectPath; }
    // What the window knows of the project's files (TProjectDiskState::ToText).
    std::string GetDiskStateText() const { return (HeldDisk ? *HeldDisk : Disk).ToText(); }
    // A copy of the project, loaded from elsewhere, becomes the project at
    // its own file (empty: one never saved) with its files known as
    // diskStateText says, and unsaved: a save writes the project's own
    // files, asking about those changed since.
    void TakeOverAs(const std::string& projectPath, const std::string& diskStateText);
    // A file that is not a project file, a damaged one, or one that names a
    // unit outside the project folder raises EProjectFileError; a damaged
    // unit file raises its own error.
    bool LoadFromFile(const std::string& path, TStringList* filesRead);
    // Raises the error LoadFromFile would raise when the file is not a
    // project file or its own record is damaged, or another Korvex is
    // saving it, before anything is closed for it. A file that a save cut
    // short may complete passes.
    static void CheckProjectFile(const std::string& path);
    // What the last load did to a save it found cut short, for the Messages
    // page; empty when nothing.
    const std::string& GetLoadNote() const { return LoadNote; }
    // The same for the last save, which first completes or undoes a save
    // of another Korvex that died; given once, empty when there was none.
    std::string TakeSaveNote() { return std::exchange(SaveNote, {}); }
    // Why a unit of that name cannot join the saved project: a file of its
    // name in the project folder belongs to another project file there, or
    // is there without being the project's (see IsOwnFile). Empty when it
    // may join (always for a project never saved). When the unit is read
    // from one of its files in the project folder (`from`), the files
    // beside it of its name are its own: the unit joins with them.
    std::string UnitFilesRefusal(const std::string& unitName, const std::string& from = {}) const;
    // A unit added from one of its files in the project folder: every file
    // of its name there (".kxc", ".kxm", ".ilc", ".java") that no other
    // project lists is the project's from now on.
    void AdoptUnitFile(const std::string& unitName, const std::string& from);
    // What the file is when this project's save writes it or another project
    // file of its folder lists it ("a file of the unit Helper of the open
    // project /p/Shop.mpj", "a file of the project /p/Other.mpj"); or empty.
    std::string SavedFileOwner(const std::string& path) const;
    // The units' files a save writes into the project folder; a form
    // unit's form file only with forms (a designer to write it).
    std::vector<std::string> UnitFiles(bool withForms) const;

    // New projects.
    TMosUnit* CreateMainUnit(const std::string& name, TMosProcedure*& runProcedure);
    TMosUnit* CreateApplet(const std::string& name, std::int32_t width, std::int32_t height);
    TMosUnit* CreateConstantsUnit(const std::string& mainClassName);
    TMosUnit* CreateUnit(const std::string& name, bool withConstructor);
    TMosUnit* CreateFormUnit(const std::string& name);
    TMosUnit* AddNewForm();

    // Fields.
    TMosUnit* GetMainUnit() const { return MainUnit; }
    TMosUnit* GetConstantsUnit() const { return ConstantsUnit; }
    TFlag& GetFlags() { return Flags; }
    // Also true when a form or an inline code differs from what was last
    // loaded or saved: their editors tell nobody of an edit.
    bool IsModified() const;
    const std::string& GetMainClassName() const { return MainClassName; }
    std::uint8_t GetKind() const { return Kind; }
    void SetKind(std::uint8_t kind) { Kind = kind; }
    const std::array<TFlag, UsedFormWords>& GetUsedForms() const { return UsedForms; }
    const std::string& GetProjectPath() const { return ProjectPath; }
    void SetProjectPath(const std::string& path) { ProjectPath = path; }
    const std::string& GetTitle() const { return Title; }
    void SetTitle(const std::string& title) { Title = title; }
    const std::string& GetExtraText() const { return ExtraText; }
    std::int32_t GetCodeTemplateKind() const { return CodeTemplateKind; }
    std::int32_t GetAppletWidth() const { return AppletWidth; }
    std::int32_t GetAppletHeight() const { return AppletHeight; }
    void SetAppletSize(std::int32_t width, std::int32_t height)
    {
        AppletWidth = width;
        AppletHeight = height;
        NoteChange();
    }

private:
    std::size_t EditorTextsDigest() const;
    void ForwardUnitEvent(int event, TMosProcedure* procedure);
    TMosUnit* Adopt(std::unique_ptr<TMosUnit> unit);
    void AddBuiltInSymbols(TMosUnit* unit);
    void AddUnitPicture(TMosUnit* unit);
    void RegisterTemporary(TMosUnit* unit);
    void DropStaleClass(const std::string& className, const TMosUnit* keep);
    void FreeUnit(TMosUnit* unit);
    void DropDesigner(TMosUnit* unit);
    std::string BuildFile();
    void ReadFile(TStream* stream, TStringList* filesRead);
    void SaveForm(TMosUnit* unit, TSaveStage& stage);
    void LoadForms(TStringList* filesRead);
    // The unit's file of that extension in the project folder; a name that
    // would lead elsewhere raises.
    std::string UnitFilePath(const std::string& unitName, const char* extension) const;
    // The files a save of the project writes: project file, resource file
    // and each unit's.
    std::vector<std::string> SavedFiles() const;
    // Why a save to the project path would replace what is not this
    // project's, and what the user can do; empty when it would not.
    // movedFrom: the project file it is saved away from (Save As).
    std::string SaveRefusal(const std::string& movedFrom = {}) const;
    // The units the project file on disk lists.
    std::set<std::string> UnitsListedOnDisk() const;
    // A file is the project's when this window loaded, saved or adopted it,
    // or the project file on disk (listed) lists its unit.
    bool IsOwnFile(const std::string& file, const std::set<std::string>& listed) const;
    bool IsUnitFileHere(const std::string& unitName, const std::string& from) const;
    static std::string OtherProjectRemedy(const std::string& owner);
    // The project's files that someone else changed or made since this
    // window loaded or saved them.
    std::vector<std::string> FilesToAskAbout() const;
    // Asks before a save replaces the files changed; Yes makes them the
    // project's as seen saw them. False: the user cancelled.
    bool MayReplaceChangedFiles(const std::vector<std::string>& changed, const TProjectDiskState& seen);
    // Save As onto a file that is there: asks once, naming the files of
    // the project there that the save replaces; Yes makes them this
    // project's.
    bool MayTakeOverProjectFile();
    // Asks what, listing the files, whether a save may replace them; Yes
    // makes them the project's as they are.
    bool MayReplace(const std::string& what, const std::vector<std::string>& files);
    // The same, Yes making them the project's as seen saw them.
    bool MayReplace(const std::string& what, const std::vector<std::string>& files, const TProjectDiskState& seen);
    // Asks (about what it looked at under the lock), refuses, then writes;
    // both made again once the lock is held.
    bool SaveChecked(const std::string& movedFrom);
    // Runs look while the lock is held as a save holds it.
    void LookLocked(const std::function<void()>& look);
    // Writes under the lock; underLock, asked once the lock is held and
    // before anything is staged, may stop the save (false).
    bool WriteLocked(const std::function<bool()>& underLock);
    // Every file of the save written into its folder, then moved into place.
    void WriteStaged(TSaveStage& stage);
    // The files as just loaded or saved, and the project held open there.
    void RememberDisk();

    TMosUnit* MainUnit = nullptr;
    TMosUnit* ConstantsUnit = nullptr;
    TFlag Flags;
    std::string MainClassName;
    std::uint8_t Kind = akWindowApplication;
    std::array<TFlag, UsedFormWords> UsedForms{};
    std::unique_ptr<VDCodeDebugBase> CodeDebug;
    std::string ProjectPath;
    std::string LoadNote;
    std::string SaveNote;
    std::vector<TMosUnit*> Units;
    std::vector<std::unique_ptr<TMosUnit>> OwnedUnits;
    CPanelcraft* CurrentDesigner = nullptr; // the form cache owns it
    std::unique_ptr<VDFormCacheBase> FormCache;
    TListenerSet<TMosApplicationListener> Listeners;
    bool NotifyOn = false;
    TMosUnitListener UnitListener;
    std::string Title;
    std::string ExtraText;
    std::int32_t CodeTemplateKind = 1;
    std::int32_t AppletWidth = 0;
    std::int32_t AppletHeight = 0;
    // Units are read side by side: their edits may count at once.
    std::atomic<std::uint64_t> Changes{0};
    std::uint64_t BuiltChanges = 0;
    bool Built = false;
    std::size_t BuiltTexts = 0;
    std::size_t StoredTexts = 0;
    TProjectDiskState Disk;
    // Set while Save As asks about its target.
    const std::string* HeldPath = nullptr;
    const TProjectDiskState* HeldDisk = nullptr;
    std::unique_ptr<TProjectPresence> Presence;
    std::string PresencePath;
    TJavaNameLines JavaNameFinder;
    std::map<std::string, std::string> RemovedUnitNames;
    std::vector<TRemovedMember> RemovedMembers;
};
