#include "javatools/databasedefinition.h"

#include "javatools/jniframe.h"
#include "javatools/vdjavavm.h"
#include "platform/rtl/exception.h"

namespace {

const char* const ClassPath = "vardane/cardFiles/DatabaseDefinition";
const std::string ClassName = "vardane.cardFiles.DatabaseDefinition";

// The pending exception's message (its description when it has none),
// cleared; empty when none was pending.
std::string TakeJavaMessage(JNIEnv* env)
{
    if (!env->ExceptionCheck())
        return "";
    const jthrowable error = env->ExceptionOccurred();
    env->ExceptionClear();
    const jclass throwable = env->FindClass("java/lang/Throwable");
    const jmethodID getMessage =
        throwable ? env->GetMethodID(throwable, "getMessage", "()Ljava/lang/String;") : nullptr;
    const jmethodID toString = throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
    ClearJavaException(env);
    if (!getMessage || !toString)
        return "Java exception";
    auto message = static_cast<jstring>(env->CallObjectMethod(error, getMessage));
    if (ClearJavaException(env) || !message)
        message = static_cast<jstring>(env->CallObjectMethod(error, toString));
    ClearJavaException(env);
    const std::string text = JStringToText(env, message);
    return text.empty() ? "Java exception" : text;
}

} // namespace

DatabaseDefinition::DatabaseDefinition()
{
    Env = GetJavaVM() ? GetJavaVM()->GetEnv() : nullptr;
    if (!Env)
        throw Exception("Unable to load JVM");
    TJniLocalFrame frame(Env);
    const jclass found = Env->FindClass(ClassPath);
    if (ClearJavaException(Env) || !found)
        throw Exception("Unable to load " + ClassName);
    const jmethodID constructor = Env->GetMethodID(found, "<init>", "()V");
    if (ClearJavaException(Env) || !constructor)
        throw Exception("Unable to load " + ClassName + ".<init>()");
    const jobject made = Env->NewObject(found, constructor);
    if (ClearJavaException(Env) || !made)
        throw Exception("Unable to create " + ClassName);
    Class = static_cast<jclass>(Env->NewGlobalRef(found));
    Instance = Env->NewGlobalRef(made);
}

DatabaseDefinition::~DatabaseDefinition()
{
    Env->DeleteGlobalRef(Instance);
    Env->DeleteGlobalRef(Class);
}

jmethodID DatabaseDefinition::Method(const char* name, const char* signature, const char* shownParameters)
{
    const jmethodID method = Env->GetMethodID(Class, name, signature);
    if (ClearJavaException(Env) || !method)
        throw Exception("Unable to load " + ClassName + "." + name + "(" + shownParameters + ")");
    return method;
}

jstring DatabaseDefinition::JText(const std::string& text) { return TextToJString(Env, text); }

void DatabaseDefinition::Clear()
{
    TJniLocalFrame frame(Env);
    Env->CallVoidMethod(Instance, Method("clear", "()V", ""));
    ClearJavaException(Env);
}

void DatabaseDefinition::SetTableName(const std::string& name)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("setTableName", "(Ljava/lang/String;)V", "String");
    Env->CallVoidMethod(Instance, method, JText(name));
    ClearJavaException(Env);
}

std::string DatabaseDefinition::CallText(const char* name, const char* signature, const char* shown,
                                         jstring argument)
{
    const jmethodID method = Method(name, signature, shown);
    auto result = static_cast<jstring>(argument ? Env->CallObjectMethod(Instance, method, argument)
                                                : Env->CallObjectMethod(Instance, method));
    if (ClearJavaException(Env))
        return "";
    return JStringToText(Env, result);
}

std::string DatabaseDefinition::GetTableName()
{
    TJniLocalFrame frame(Env);
    return CallText("getTableName", "()Ljava/lang/String;", "", nullptr);
}

void DatabaseDefinition::AddColumn(const std::string& name, const std::string& type)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("addColumn", "(Ljava/lang/String;Ljava/lang/String;)V", "String, String");
    Env->CallVoidMethod(Instance, method, JText(name), JText(type));
    ClearJavaException(Env);
}

void DatabaseDefinition::AddKey(const std::string& name, bool partial, bool unique)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("addKey", "(Ljava/lang/String;ZZ)V", "String, boolean, boolean");
    Env->CallVoidMethod(Instance, method, JText(name), partial ? JNI_TRUE : JNI_FALSE, unique ? JNI_TRUE : JNI_FALSE);
    ClearJavaException(Env);
}

void DatabaseDefinition::AddKeyColumn(const std::string& keyName, const std::string& fieldName)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("addKeyColumn", "(Ljava/lang/String;Ljava/lang/String;)V", "String, String");
    Env->CallVoidMethod(Instance, method, JText(keyName), JText(fieldName));
    ClearJavaException(Env);
}

// The class's answer, empty on success; a Java exception is raised with
// its message, so that a failure is never taken for success.
std::string DatabaseDefinition::CallReport(const char* name, const std::string& fileName)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method(name, "(Ljava/lang/String;)Ljava/lang/String;", "String");
    const auto result = static_cast<jstring>(Env->CallObjectMethod(Instance, method, JText(fileName)));
    const std::string thrown = TakeJavaMessage(Env);
    if (!thrown.empty())
        throw Exception(thrown);
    return JStringToText(Env, result);
}

std::string DatabaseDefinition::Save(const std::string& fileName) { return CallReport("save", fileName); }

std::string DatabaseDefinition::Load(const std::string& fileName) { return CallReport("load", fileName); }

int DatabaseDefinition::CallInt(const char* name)
{
    TJniLocalFrame frame(Env);
    const jint value = Env->CallIntMethod(Instance, Method(name, "()I", ""));
    return ClearJavaException(Env) ? 0 : value;
}

void DatabaseDefinition::CallSetInt(const char* name, int value)
{
    TJniLocalFrame frame(Env);
    Env->CallVoidMethod(Instance, Method(name, "(I)V", "int"), static_cast<jint>(value));
    ClearJavaException(Env);
}

std::string DatabaseDefinition::CallColumnText(const char* name, int index)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method(name, "(I)Ljava/lang/String;", "int");
    const auto result = static_cast<jstring>(Env->CallObjectMethod(Instance, method, static_cast<jint>(index)));
    return ClearJavaException(Env) ? "" : JStringToText(Env, result);
}

int DatabaseDefinition::GetColumnCount() { return CallInt("getColumnCount"); }

std::string DatabaseDefinition::GetColumnName(int index) { return CallColumnText("getColumnName", index); }

std::string DatabaseDefinition::GetColumnType(int index) { return CallColumnText("getColumnType", index); }

void DatabaseDefinition::CallLines(std::vector<std::string>& lines, const char* name, const char* signature,
                                   const char* shown, jstring argument)
{
    const jmethodID method = Method(name, signature, shown);
    const auto array = static_cast<jobjectArray>(argument ? Env->CallObjectMethod(Instance, method, argument)
                                                          : Env->CallObjectMethod(Instance, method));
    if (ClearJavaException(Env) || !array)
        return;
    const jsize count = Env->GetArrayLength(array);
    for (jsize i = 0; i < count; ++i) {
        const auto element = static_cast<jstring>(Env->GetObjectArrayElement(array, i));
        if (ClearJavaException(Env))
            return;
        lines.push_back(JStringToText(Env, element));
        Env->DeleteLocalRef(element);
    }
}

void DatabaseDefinition::GetKeyNames(std::vector<std::string>& lines)
{
    TJniLocalFrame frame(Env);
    CallLines(lines, "getKeyNames", "()[Ljava/lang/String;", "", nullptr);
}

void DatabaseDefinition::GetKey(std::vector<std::string>& lines, const std::string& keyName)
{
    TJniLocalFrame frame(Env);
    CallLines(lines, "getKey", "(Ljava/lang/String;)[Ljava/lang/String;", "String", JText(keyName));
}

int DatabaseDefinition::GetRecordLength() { return CallInt("getRecordLength"); }

void DatabaseDefinition::SetRecordLength(int length) { CallSetInt("setRecordLength", length); }

int DatabaseDefinition::GetMaxRecordFileLength() { return CallInt("getMaxRecordFileLength"); }

void DatabaseDefinition::SetMaxRecordFileLength(int length) { CallSetInt("setMaxRecordFileLength", length); }

bool DatabaseDefinition::CallBoolean(const char* name, const std::string& keyName)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method(name, "(Ljava/lang/String;)Z", "String");
    const jboolean answer = Env->CallBooleanMethod(Instance, method, JText(keyName));
    return !ClearJavaException(Env) && answer == 1;
}

bool DatabaseDefinition::GetPartial(const std::string& keyName) { return CallBoolean("getPartial", keyName); }

bool DatabaseDefinition::GetUnique(const std::string& keyName) { return CallBoolean("getUnique", keyName); }
