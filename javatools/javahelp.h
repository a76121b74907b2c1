#pragma once
// The IDE's help: two Java classes in the embedded machine
// (vardane.tools.javadoc.HelpFactory for the help documents, HelpUtil for
// the Java documentation of classes and their members), found once by
// InitHelp and called on the main thread. Until InitHelp has found a class,
// the wrappers of its methods raise their "Unable to load ..." text.
#include <string>

#include "model/symbol.h"

class TMethodInfo;
class TMosProcedure;
class TSymbolTable;

// Both raise Exception "Unable to load JVM" without a machine, and
// "Unable to load <class>" or "Unable to load ...HelpUtil.init(String)"
// when the classes are missing. InitHelp hands HelpUtil the installation
// folder as it is, without a trailing separator.
void InitHelpFactory();
void InitHelp();

// The Java methods; true when the Java method answered true. A missing
// method raises Exception "Unable to load <class>.<method>(<parameters>)".
bool DisplayHelp(const std::string& document);
bool DisplayHelp(const std::string& document, const std::string& page);
bool DisplayHelpOnClass(const std::string& className);
bool DisplayHelpOnConstructor(const std::string& className, const std::string& parameterList);
bool DisplayHelpOnMember(const std::string& className, const std::string& member);
bool DisplayHelpOnMethod(const std::string& className, const std::string& method, const std::string& parameterList);

// Whether the help classes hold the document's page (an empty page is the
// document's front page), without showing it. A missing method raises
// Exception "Unable to load ...HelpFactory.hasHelp(String, String)".
bool HelpPageExists(const std::string& document, const std::string& page);

// The Help menu's documents; true when the help window shows the page.
// Every failure gives false.
bool ShowApiContents();
bool ShowApiIndex();
bool ShowHelpSearch();
bool ShowUserManual();
bool ShowJdkApiHelp();

// F1 in the element dialogs; true when a page was found for it. Help on a
// type, member or constructor drops every failure; help on a method or
// procedure lets the wrapper's exception through to the dialog.
bool ShowHelpOnType(int typeCode, const std::string& className, bool isArray);
bool ShowHelpOnMember(const std::string& memberName, int typeCode, const std::string& className, bool isArray);
bool ShowHelpOnConstructor(const std::string& className, const TMethodInfo* method);
bool ShowHelpOnMethod(const TMethodInfo* method, int typeCode, const std::string& className, bool isArray);
bool ShowHelpOnProcedure(const TMosProcedure* procedure);
bool ShowMethodHelp(const std::string& methodName, const TSymbolTable* parameters, const TMosType& type);

// "(int,_java.lang.String)": the Java types of the symbols in table order,
// separated by ",_"; "()" for none.
std::string ParameterListText(const TSymbolTable* symbols);
// HelpClassName of the type's Java name (no "[]" for arrays; "???" for a
// type without one).
std::string HelpTypeClassName(int typeCode, const std::string& className);
// A class the project registered from a unit is documented by its super
// class; any other name is asked for as it is.
std::string HelpClassName(const std::string& className);
