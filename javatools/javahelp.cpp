#include "javatools/javahelp.h"

#include <jni.h>

#include <QRect>
#include <QWidget>

#include <vector>

#include "javatools/jniframe.h"
#include "javatools/vdjavavm.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbolutils.h"
#include "model/symboltable.h"
#include "platform/rtl/exception.h"
#include "platform/win/fixedpath.h"

namespace {

const char* const HelpFactoryClass = "vardane/tools/javadoc/HelpFactory";
const char* const HelpUtilClass = "vardane/tools/javadoc/HelpUtil";

// One help class as InitHelp found it. The class reference is global: it
// outlives the local frame of the call that found it.
struct THelpClass {
    JNIEnv* Env = nullptr;
    jclass Class = nullptr;

    void Set(JNIEnv* env, jclass found)
    {
        Forget();
        Env = env;
        Class = static_cast<jclass>(env->NewGlobalRef(found));
    }
    void Forget()
    {
        if (Env && Class)
            Env->DeleteGlobalRef(Class);
        Env = nullptr;
        Class = nullptr;
    }
};

THelpClass& Factory()
{
    static THelpClass factory;
    return factory;
}

THelpClass& Util()
{
    static THelpClass util;
    return util;
}

JNIEnv* MachineEnvOrRaise()
{
    JNIEnv* env = GetJavaVM()->GetEnv();
    if (!env)
        throw Exception("Unable to load JVM");
    return env;
}

// A class found again on every InitHelp; a missing one keeps nothing.
jclass FindHelpClass(JNIEnv* env, const char* name, const char* dottedName)
{
    jclass found = env->FindClass(name);
    if (!found) {
        ClearJavaException(env);
        throw Exception(std::string("Unable to load ") + dottedName);
    }
    return found;
}

struct THelpMethod {
    const char* Name;
    const char* Signature;
    const char* MissingText;
};

// The help window, made at its first page, opens over the IDE's window
// wherever that is then.
void TellWhereTheIdeIs()
{
    const QWidget* main = GetMainFormWidget();
    if (!main || !main->isVisible())
        return;
    const QRect place = main->frameGeometry();
    GetJavaVM()->SetProperty("Korvex.ide.bounds", std::to_string(place.x()) + "," + std::to_string(place.y()) + "," +
                                                      std::to_string(place.width()) + "," +
                                                      std::to_string(place.height()));
}

// Calls the static boolean method with the texts. A Java exception inside
// gives false; a text Java cannot take is not sent.
bool CallHelp(const THelpClass& help, const THelpMethod& method, const std::vector<std::string>& texts)
{
    if (!help.Env || !help.Class)
        throw Exception(method.MissingText);
    TellWhereTheIdeIs();
    JNIEnv* env = help.Env;
    TJniLocalFrame frame(env);
    jmethodID id = env->GetStaticMethodID(help.Class, method.Name, method.Signature);
    if (!id) {
        ClearJavaException(env);
        throw Exception(method.MissingText);
    }
    std::vector<jvalue> arguments;
    for (const std::string& text : texts) {
        jvalue argument{};
        argument.l = TextToJString(env, text);
        if (!argument.l) {
            ClearJavaException(env);
            return false;
        }
        arguments.push_back(argument);
    }
    const jboolean result = env->CallStaticBooleanMethodA(help.Class, id, arguments.data());
    if (ClearJavaException(env))
        return false;
    return result == JNI_TRUE;
}

template <typename Call>
bool FalseOnFailure(Call call)
{
    try {
        return call();
    } catch (const Exception&) {
        return false;
    }
}

std::string ExeFolderWithoutSeparator()
{
    std::string folder = InstallationDirectory();
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

} // namespace

void InitHelpFactory()
{
    JNIEnv* env = MachineEnvOrRaise();
    TJniLocalFrame frame(env);
    Factory().Set(env, FindHelpClass(env, HelpFactoryClass, "vardane.tools.javadoc.HelpFactory"));
}

void InitHelp()
{
    InitHelpFactory();
    JNIEnv* env = MachineEnvOrRaise();
    TJniLocalFrame frame(env);
    jclass util = FindHelpClass(env, HelpUtilClass, "vardane.tools.javadoc.HelpUtil");
    jmethodID init = env->GetStaticMethodID(util, "init", "(Ljava/lang/String;)V");
    if (!init) {
        ClearJavaException(env);
        throw Exception("Unable to load vardane.tools.javadoc.HelpUtil.init(String)");
    }
    if (jstring folder = TextToJString(env, ExeFolderWithoutSeparator()))
        env->CallStaticVoidMethod(util, init, folder);
    ClearJavaException(env);
    Util().Set(env, util);
}

bool DisplayHelp(const std::string& document)
{
    static const THelpMethod method{"displayHelp", "(Ljava/lang/String;)Z",
                                    "Unable to load vardane.tools.javadoc.HelpFactory.displayHelp(String)"};
    return CallHelp(Factory(), method, {document});
}

bool DisplayHelp(const std::string& document, const std::string& page)
{
    static const THelpMethod method{"displayHelp", "(Ljava/lang/String;Ljava/lang/String;)Z",
                                    "Unable to load vardane.tools.javadoc.HelpFactory.displayHelp(String, String)"};
    return CallHelp(Factory(), method, {document, page});
}

bool HelpPageExists(const std::string& document, const std::string& page)
{
    static const THelpMethod method{"hasHelp", "(Ljava/lang/String;Ljava/lang/String;)Z",
                                    "Unable to load vardane.tools.javadoc.HelpFactory.hasHelp(String, String)"};
    return CallHelp(Factory(), method, {document, page});
}

bool DisplayHelpOnClass(const std::string& className)
{
    static const THelpMethod method{"displayHelpOnClass", "(Ljava/lang/String;)Z",
                                    "Unable to load vardane.tools.javadoc.HelpUtil.displayHelpOnClass(String)"};
    return CallHelp(Util(), method, {className});
}

bool DisplayHelpOnConstructor(const std::string& className, const std::string& parameterList)
{
    static const THelpMethod method{
        "displayHelpOnConstructor", "(Ljava/lang/String;Ljava/lang/String;)Z",
        "Unable to load vardane.tools.javadoc.HelpUtil.displayHelpOnConstructor(String, String)"};
    return CallHelp(Util(), method, {className, parameterList});
}

bool DisplayHelpOnMember(const std::string& className, const std::string& member)
{
    static const THelpMethod method{"displayHelpOnMember", "(Ljava/lang/String;Ljava/lang/String;)Z",
                                    "Unable to load vardane.tools.javadoc.HelpUtil.displayHelpOnMember(String, String)"};
    return CallHelp(Util(), method, {className, member});
}

bool DisplayHelpOnMethod(const std::string& className, const std::string& method, const std::string& parameterList)
{
    static const THelpMethod javaMethod{
        "displayHelpOnMethod", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z",
        "Unable to load vardane.tools.javadoc.HelpUtil.displayHelpOnMethod(String, String, String)"};
    return CallHelp(Util(), javaMethod, {className, method, parameterList});
}

bool ShowApiContents()
{
    return FalseOnFailure([] { return DisplayHelp("Korvex_API", "TOC"); });
}

bool ShowApiIndex()
{
    return FalseOnFailure([] { return DisplayHelp("Korvex_API", "Index"); });
}

bool ShowHelpSearch()
{
    return FalseOnFailure([] { return DisplayHelp("Main", "Search"); });
}

bool ShowUserManual()
{
    return FalseOnFailure([] { return DisplayHelp("UserManual", "Search"); });
}

bool ShowJdkApiHelp()
{
    return FalseOnFailure([] { return DisplayHelp("jdk_API"); });
}

// The user pressed for help: no help is no error.
bool ShowHelpOnType(int typeCode, const std::string& className, bool /*isArray*/)
{
    return FalseOnFailure([&] { return DisplayHelpOnClass(HelpTypeClassName(typeCode, className)); });
}

bool ShowHelpOnMember(const std::string& memberName, int typeCode, const std::string& className, bool /*isArray*/)
{
    return FalseOnFailure(
        [&] { return DisplayHelpOnMember(HelpTypeClassName(typeCode, className), SanitizeIdentifier(memberName)); });
}

bool ShowHelpOnConstructor(const std::string& className, const TMethodInfo* method)
{
    if (!method)
        return false;
    return FalseOnFailure([&] {
        return DisplayHelpOnConstructor(HelpClassName(className), ParameterListText(method->GetParameters()));
    });
}

bool ShowHelpOnMethod(const TMethodInfo* method, int typeCode, const std::string& className, bool isArray)
{
    if (!method)
        return false;
    return ShowMethodHelp(method->GetName(), method->GetParameters(),
                          TMosType(static_cast<std::uint8_t>(typeCode), className, isArray));
}

bool ShowHelpOnProcedure(const TMosProcedure* procedure)
{
    if (!procedure || !procedure->GetUnit())
        return false;
    const auto parameters = procedure->GetLocals()->FilterByScope(scParameter);
    return ShowMethodHelp(procedure->GetName(), parameters.get(), procedure->GetUnit()->GetClassType());
}

bool ShowMethodHelp(const std::string& methodName, const TSymbolTable* parameters, const TMosType& type)
{
    return DisplayHelpOnMethod(HelpTypeClassName(type.TypeCode, type.ClassName), SanitizeIdentifier(methodName),
                               ParameterListText(parameters));
}

std::string ParameterListText(const TSymbolTable* symbols)
{
    std::string text = "(";
    if (symbols) {
        const char* separator = "";
        for (const auto& [id, symbol] : symbols->GetSymbolList()) {
            text += separator + JavaSourceTypeOfSymbol(symbol);
            separator = ",_";
        }
    }
    return text + ")";
}

std::string HelpTypeClassName(int typeCode, const std::string& className)
{
    return HelpClassName(JavaSourceTypeName(typeCode, className));
}

std::string HelpClassName(const std::string& className)
{
    TClassRegistry* registry = GetClassRegistry();
    const TClassInfo* info = registry ? registry->FindClass(className) : nullptr;
    // Only a class of the open project, registered from its unit in memory,
    // is documented by its super class: the installed classes (the JDK's,
    // the blackboxes) have pages of their own.
    if (info && info->GetUnit() && info->GetName() == info->GetClassName() && !info->GetParentClassName().empty())
        return info->GetParentClassName();
    return className;
}
