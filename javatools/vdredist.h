#pragma once
// VDRedist packs the built program of the open project into one JAR that
// runs with "java -jar": the class files of every unit (with their nested
// classes), the resource file at the archive's root and a manifest naming
// the main class and the support archives of the installation's "Redist"
// folder, which are delivered beside it. An applet's manifest names no main
// class: its page, beside the JAR, names the JAR as the applet's archive
// for a viewer to open.
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/component.h"

class TStringList;

class VDRedist : public TComponent {
public:
    // The open project (GetCurrentApp) for the target archive; makes the
    // manifest folder "C:\meta-inf" with its parents.
    VDRedist(TComponent* owner, const std::string& archivePath);
    // Deletes the manifest file; its folder stays.
    ~VDRedist() override;

    std::string ClassName() const override { return "VDRedist"; }

    // Writes the manifest, runs the jar tool and checks what it made; for an
    // applet then writes its page (GetPagePath). A
    // resource file missing from the project folder, or a unit class file
    // missing from the class output folder, raises an error naming it before
    // anything is written; an archive the tool did not make, or made without
    // one of them, raises and is removed.
    void Build();

    const std::string& GetArchivePath() const { return ArchivePath; }
    const std::string& GetManifestPath() const { return ManifestPath; }
    // An applet's page: the archive's path with ".html"; empty for a program.
    std::string GetPagePath() const;
    const TStringList& GetManifestLines() const { return *ManifestLines; }
    // The jar tool's words: "-cfm", the archive, the manifest, then "-C",
    // the project folder and the resource file's name, and "-C", the class
    // output folder and a name for every unit's class file and its nested
    // classes, in project order.
    const std::vector<std::string>& GetCommandWords() const { return CommandWords; }

private:
    void AddClassPathLine();
    void CheckProjectFiles() const;
    void CheckArchive() const;

    // What the archive must hold, and the folder it is taken from.
    struct TPackedFile {
        std::string Folder;
        std::string Name;
    };

    std::string ArchivePath;
    std::string ManifestPath;
    std::unique_ptr<TStringList> ManifestLines;
    std::vector<std::string> CommandWords;
    std::vector<TPackedFile> PackedFiles;
    std::string PageText;
};

// The names of the "jar" files (any letter case) of the installation's
// "Redist" folder, then of the user's own (UserRedistFolder), each name once,
// as "Class-Path:" writes them: relative URLs, a blank as
// "%20" and "%" as "%25".
std::string RedistClassPath();
