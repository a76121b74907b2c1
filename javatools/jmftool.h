#pragma once
// Running the class-description tool vardane.tools.JMF in the embedded
// machine, and naming the class a class file holds.
#include <string>

// Constructs JMF (class path, class name, folder, false); true when it
// returned and "<folder>/<simple name>.jmf" exists. No machine, no tool
// class, no four-argument constructor or a Java exception: false.
bool RunJMF(const std::string& classPath, const std::string& className, const std::string& folder);

// The dotted name the class file records for its class
// ("work.shapes.Circle$Arc"); empty when the file is not a class file.
std::string RecordedClassName(const std::string& classFile);

// Why the file cannot be taken as a class for a blackbox or a component
// ("... is not a Java class file", "... does not exist", "no class file is
// named"), in a sentence naming it; empty when it records a class.
std::string ClassFileProblem(const std::string& classFile);

// The folder above the package folders of the package the class file
// records (its own folder for a class without a package); the file
// system's root when its folder does not end in them.
std::string ClassPackageRoot(const std::string& classFile);

// Describes the class file beside it with the machine's class path. With
// usePath the class is named from the folder above its package folders
// (the package the file records), which becomes the current directory;
// without, by its file name alone from its own folder.
bool RunClassDescriptionTool(const std::string& classFile, bool usePath);
