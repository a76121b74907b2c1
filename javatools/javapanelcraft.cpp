#include "javatools/javapanelcraft.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <vector>

#include "javatools/debuglog/debuglog.h"
#include "javatools/jniframe.h"
#include "javatools/vdjavavm.h"
#include "model/identifiers.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"
#include "model/projectseams.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/symbolutils.h"
#include "model/vdoptions.h"
#include "platform/rtl/exception.h"
#include "platform/win/fixedpath.h"
#include "platform/win/javawindows/javacomponentwindow.h"

namespace {

const char* const DesignerClassName = "vardaneBlackboxes/panelcraft/Panelcraft";
const char* const PropertiesSignature = "()[LvardaneBlackboxes/panelcraft/Panelcraft$JVDJavaType;";
const char* const EventsSignature = "()[LvardaneBlackboxes/panelcraft/Panelcraft$JVDEventType;";
const char* const ComponentEventsSignature =
    "(Ljava/lang/String;)[LvardaneBlackboxes/panelcraft/Panelcraft$JVDEventType;";
const std::uint8_t ParameterScope = 1;

// Shared by every designer: it numbers the property reads in the log.
int PropertyCallCounter = 0;

void Log(const std::string& text) { TheDebugLog().Log(text); }

std::string ExeFolder()
{
    std::string folder = ProgramDirectory();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string CurrentDirectory()
{
    std::vector<char> buffer(256);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Restores the table's notification state when the scope ends.
class TNotifyOff {
public:
    explicit TNotifyOff(TMosUnit* unit) : Table(unit ? unit->GetSymbols() : nullptr)
    {
        if (!Table)
            return;
        WasOn = Table->GetNotify();
        Table->SetNotify(false);
    }
    ~TNotifyOff()
    {
        if (Table)
            Table->SetNotify(WasOn);
    }
    TNotifyOff(const TNotifyOff&) = delete;
    TNotifyOff& operator=(const TNotifyOff&) = delete;

private:
    TSymbolTable* Table;
    bool WasOn = false;
};

} // namespace

CJavaPanelcraft::CJavaPanelcraft()
{
    try {
        BindMachine(true);
        FindDesignerClass(true);
        CreateDesigner();
    } catch (...) {
        ReleaseJava();
        throw;
    }
}

CJavaPanelcraft::CJavaPanelcraft(const std::string& formName, TMosUnit* unit, bool startForm) : CPanelcraft(unit)
{
    try {
        BindMachine(true);
        FindDesignerClass(true);
        CreateDesigner();
        StartForm(formName, startForm);
    } catch (...) {
        ReleaseJava();
        throw;
    }
}

void CJavaPanelcraft::StartForm(const std::string& formName, bool startForm)
{
    TJniLocalFrame frame(Env);
    const jmethodID errorString = Method("ErrorString", "()Ljava/lang/String;");
    if (!errorString)
        throw Exception("Unable to load vardaneBlackboxes.panelcraft.Panelcraft.ErrorString()");
    const auto error = static_cast<jstring>(Env->CallObjectMethod(Designer, errorString));
    TakeJavaError();
    const std::string errorText = JStringToText(Env, error);
    if (!errorText.empty())
        throw Exception(errorText);
    if (!startForm)
        return;
    const jmethodID newForm = Method("NewPanelcraft", "(Ljava/lang/String;)V");
    if (!newForm)
        throw Exception("Unable to load vardaneBlackboxes.panelcraft.Panelcraft.NewPanelcraft(String)");
    Env->CallVoidMethod(Designer, newForm, JText(formName));
    LogJavaError();
}

CJavaPanelcraft::CJavaPanelcraft(TMosUnit* unit, const std::string& formFile) : CPanelcraft(unit)
{
    // The default designer has made sure of the machine, class and library.
    try {
        BindMachine(false);
        FindDesignerClass(false);
        CreateDesigner();
    } catch (...) {
        ReleaseJava();
        throw;
    }
    TNotifyOff notifyOff(unit);
    TJniLocalFrame frame(Env);
    const jmethodID load = Method("LoadPanelcraft", "(Ljava/lang/String;)V");
    if (!load)
        return;
    Env->CallVoidMethod(Designer, load, JText(formFile));
    LogJavaError();
}

CJavaPanelcraft::~CJavaPanelcraft()
{
    if (!Env)
        return;
    if (Designer) {
        TJniLocalFrame frame(Env);
        const jmethodID destroy = Method("DestroyPanelcraft", "()V");
        if (destroy) {
            Env->CallVoidMethod(Designer, destroy);
            LogJavaError();
        }
    }
    ReleaseJava();
}

void CJavaPanelcraft::ReleaseJava()
{
    if (!Env)
        return;
    if (Designer)
        Env->DeleteGlobalRef(Designer);
    if (DesignerClass)
        Env->DeleteGlobalRef(DesignerClass);
    Designer = nullptr;
    DesignerClass = nullptr;
}

void CJavaPanelcraft::BindMachine(bool check)
{
    VDJavaVM* machine = GetJavaVM();
    VM = machine ? machine->GetVM() : nullptr;
    if (check && !VM)
        throw Exception("Unable to load JVM");
    Env = machine ? machine->GetEnv() : nullptr;
    if (!Env)
        throw Exception("Unable to load JVM ENV");
    Options = GetOptions();
}

void CJavaPanelcraft::FindDesignerClass(bool check)
{
    TJniLocalFrame frame(Env);
    const jclass found = Env->FindClass(DesignerClassName);
    TakeJavaError();
    if (!found)
        throw Exception("Unable to load vardaneBlackboxes.panelcraft.Panelcraft");
    DesignerClass = static_cast<jclass>(Env->NewGlobalRef(found));
    if (!check)
        return;
    const jmethodID loaded = StaticMethod("loadLibrarySuccess", "()Z");
    if (!loaded)
        throw Exception("Unable to load vardaneBlackboxes.panelcraft.loadLibrarySuccess()");
    const bool success = Env->CallStaticBooleanMethod(DesignerClass, loaded);
    if (TakeJavaError() || !success)
        throw Exception("Unable to load Panelcraft native library");
}

void CJavaPanelcraft::CreateDesigner()
{
    TJniLocalFrame frame(Env);
    const jmethodID init = Method("<init>", "(Ljava/lang/String;I)V");
    if (!init)
        throw Exception("Unable to load vardaneBlackboxes.panelcraft.Panelcraft.<init>()");
    const jint lookAndFeel = Options ? Options->LookAndFeel : 0;
    const jobject made = Env->NewObject(DesignerClass, init, JText(ExeFolder()), lookAndFeel);
    LogJavaError();
    if (!made)
        throw Exception("Unable to create vardaneBlackboxes.panelcraft.Panelcraft");
    Designer = Env->NewGlobalRef(made);
}

jmethodID CJavaPanelcraft::Method(const char* name, const char* signature)
{
    if (!DesignerClass)
        return nullptr;
    const jmethodID method = Env->GetMethodID(DesignerClass, name, signature);
    ClearJavaException(Env);
    return method;
}

jmethodID CJavaPanelcraft::StaticMethod(const char* name, const char* signature)
{
    if (!DesignerClass)
        return nullptr;
    const jmethodID method = Env->GetStaticMethodID(DesignerClass, name, signature);
    ClearJavaException(Env);
    return method;
}

bool CJavaPanelcraft::TakeJavaError(std::string* message)
{
    if (!Env->ExceptionCheck())
        return false;
    const jthrowable error = Env->ExceptionOccurred();
    Env->ExceptionClear();
    if (!message || !error)
        return true;
    const jclass errorClass = Env->GetObjectClass(error);
    const jmethodID toString = Env->GetMethodID(errorClass, "toString", "()Ljava/lang/String;");
    if (toString) {
        const auto text = static_cast<jstring>(Env->CallObjectMethod(error, toString));
        ClearJavaException(Env);
        *message = JStringToText(Env, text);
    }
    ClearJavaException(Env);
    return true;
}

void CJavaPanelcraft::LogJavaError()
{
    std::string message;
    if (TakeJavaError(&message))
        Log(message);
}

jstring CJavaPanelcraft::JText(const std::string& text) { return TextToJString(Env, text); }

std::string CJavaPanelcraft::Text(jstring string)
{
    std::string text = JStringToText(Env, string);
    Log("CJavaPanelcraft 33: " + text);
    return text;
}

void CJavaPanelcraft::CallVoid(bool logErrors, const char* name, const char* signature, ...)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method(name, signature);
    if (!method)
        return;
    va_list arguments;
    va_start(arguments, signature);
    Env->CallVoidMethodV(Designer, method, arguments);
    va_end(arguments);
    if (logErrors)
        LogJavaError();
    else
        TakeJavaError();
}

std::unique_ptr<TStringList> CJavaPanelcraft::StringArrayList(jobjectArray array, bool sorted)
{
    auto list = std::make_unique<TStringList>();
    list->SetSorted(sorted);
    if (!array)
        return list;
    const jsize count = Env->GetArrayLength(array);
    for (jsize i = 0; i < count; ++i) {
        const auto element = static_cast<jstring>(Env->GetObjectArrayElement(array, i));
        list->Add(Text(element));
        Env->DeleteLocalRef(element);
    }
    return list;
}

// ------------------------------------------------------------------ slots

std::string CJavaPanelcraft::GetFormName()
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("getFormName", "()Ljava/lang/String;");
    if (!method)
        return "0";
    const auto name = static_cast<jstring>(Env->CallObjectMethod(Designer, method));
    if (TakeJavaError() || !name)
        return "0";
    return Text(name);
}

void CJavaPanelcraft::RenameComponentEventHandlers(const std::string& oldName, const std::string& newName)
{
    TJniLocalFrame frame(Env);
    CallVoid(false, "renameComponentEventHandlers", "(Ljava/lang/String;Ljava/lang/String;)V", JText(oldName),
             JText(newName));
}

void CJavaPanelcraft::NewForm(const std::string& formName, bool withMainMenu, bool withStatusBar)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("NewPanelcraft", "(Ljava/lang/String;ZZ)V");
    if (!method)
        throw Exception("Unable to load vardaneBlackboxes.panelcraft.Panelcraft.NewPanelcraft(String)");
    TNotifyOff notifyOff(GetUnit());
    Env->CallVoidMethod(Designer, method, JText(formName), static_cast<jboolean>(withMainMenu),
                        static_cast<jboolean>(withStatusBar));
    LogJavaError();
}

void CJavaPanelcraft::SaveCurrentForm(const std::string& filePath, const std::string& formName)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("SaveCurrentForm", "(Ljava/lang/String;Ljava/lang/String;)V");
    if (!method)
        return;
    Env->CallVoidMethod(Designer, method, JText(filePath), JText(formName));
    std::string message;
    if (!TakeJavaError(&message))
        return;
    Log(message);
    throw EFCreateError("Cannot create file \"" + filePath + "\". " + message);
}

bool CJavaPanelcraft::GetFormFileBytes(const std::string& formName, std::string* bytes)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("FormFileBytes", "(Ljava/lang/String;)[B");
    if (!method)
        return false;
    const auto array = static_cast<jbyteArray>(Env->CallObjectMethod(Designer, method, JText(formName)));
    std::string message;
    if (TakeJavaError(&message)) {
        Log(message);
        return false;
    }
    if (!array)
        return false;
    bytes->resize(static_cast<std::size_t>(Env->GetArrayLength(array)));
    Env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes->size()), reinterpret_cast<jbyte*>(bytes->data()));
    return true;
}

void CJavaPanelcraft::SetFormActive(const std::string& formName)
{
    TJniLocalFrame frame(Env);
    CallVoid(true, "SetFormActive", "(Ljava/lang/String;)V", JText(formName));
}

void CJavaPanelcraft::ReshowPallete() { CallVoid(false, "ReshowPallete", "()V"); }

void CJavaPanelcraft::SetLookAndFeel(int lookAndFeel)
{
    CallVoid(true, "setLookAndFeel", "(I)V", static_cast<jint>(lookAndFeel));
}

void CJavaPanelcraft::SetByteValue(const std::string& property, std::uint8_t value)
{
    if (Busy)
        return;
    TJniLocalFrame frame(Env);
    CallVoid(false, "SetPropertyValue", "(Ljava/lang/String;B)V", JText(property), static_cast<jbyte>(value));
}

void CJavaPanelcraft::SetCharValue(const std::string& property, char value)
{
    if (Busy)
        return;
    TJniLocalFrame frame(Env);
    // Through unsigned char: a signed char would widen 233 to U+FFE9.
    const auto code = static_cast<jchar>(static_cast<unsigned char>(value));
    CallVoid(false, "SetPropertyValue", "(Ljava/lang/String;C)V", JText(property), code);
}

void CJavaPanelcraft::SetBoolValue(const std::string& property, bool value)
{
    if (Busy)
        return;
    TJniLocalFrame frame(Env);
    CallVoid(false, "SetPropertyValue", "(Ljava/lang/String;Z)V", JText(property), static_cast<jboolean>(value));
}

void CJavaPanelcraft::SetShortValue(const std::string& property, std::int16_t value)
{
    if (Busy)
        return;
    TJniLocalFrame frame(Env);
    CallVoid(false, "SetPropertyValue", "(Ljava/lang/String;S)V", JText(property), static_cast<jshort>(value));
}

void CJavaPanelcraft::SetIntValue(const std::string& property, std::int32_t value)
{
    if (Busy)
        return;
    TJniLocalFrame frame(Env);
    CallVoid(false, "SetPropertyValue", "(Ljava/lang/String;I)V", JText(property), static_cast<jint>(value));
}

void CJavaPanelcraft::SetLongValue(const std::string& property, std::int32_t value)
{
    if (Busy)
        return;
    TJniLocalFrame frame(Env);
    CallVoid(false, "SetPropertyValue", "(Ljava/lang/String;J)V", JText(property), static_cast<jlong>(value));
}

void CJavaPanelcraft::SetFloatValue(const std::string& property, float value)
{
    if (Busy)
        return;
    TJniLocalFrame frame(Env);
    // A float travels through the variable arguments as a double.
    CallVoid(false, "SetPropertyValue", "(Ljava/lang/String;F)V", JText(property), static_cast<double>(value));
}

void CJavaPanelcraft::SetDoubleValue(const std::string& property, double value)
{
    if (Busy)
        return;
    TJniLocalFrame frame(Env);
    CallVoid(false, "SetPropertyValue", "(Ljava/lang/String;D)V", JText(property), static_cast<jdouble>(value));
}

void CJavaPanelcraft::SetStringValue(const std::string& property, const std::string& value)
{
    if (Busy)
        return;
    TJniLocalFrame frame(Env);
    CallVoid(false, "SetPropertyValue", "(Ljava/lang/String;Ljava/lang/String;)V", JText(property), JText(value));
}

void CJavaPanelcraft::SetAsString(const std::string& property, const std::string& value)
{
    if (Busy)
        return;
    TJniLocalFrame frame(Env);
    CallVoid(false, "SetAsString", "(Ljava/lang/String;Ljava/lang/String;)V", JText(property), JText(value));
}

void CJavaPanelcraft::SetFormSize(std::int32_t width, std::int32_t height)
{
    if (Busy)
        return;
    CallVoid(true, "SetFormSize", "(II)V", static_cast<jint>(width), static_cast<jint>(height));
}

void CJavaPanelcraft::SetFormPosition(std::int32_t left, std::int32_t top)
{
    if (Busy)
        return;
    CallVoid(true, "SetFormPosition", "(II)V", static_cast<jint>(left), static_cast<jint>(top));
}

void CJavaPanelcraft::ShowFormAt(std::int32_t screenLeft, std::int32_t screenTop)
{
    CallVoid(true, "showFormAt", "(II)V", static_cast<jint>(screenLeft), static_cast<jint>(screenTop));
}

bool CJavaPanelcraft::FormWindowInside(std::array<std::int32_t, 4>& inside)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("formWindowInside", "()[I");
    if (!method)
        return false;
    const auto array = static_cast<jintArray>(Env->CallObjectMethod(Designer, method));
    if (TakeJavaError() || !array || Env->GetArrayLength(array) != static_cast<jsize>(inside.size()))
        return false;
    jint values[4] = {};
    Env->GetIntArrayRegion(array, 0, 4, values);
    std::copy(std::begin(values), std::end(values), inside.begin());
    return true;
}

unsigned long CJavaPanelcraft::FormWindowHandle()
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("formWindow", "()Ljavax/swing/JFrame;");
    if (!method)
        return 0;
    const jobject window = Env->CallObjectMethod(Designer, method);
    if (TakeJavaError() || !window)
        return 0;
    return JavaComponentWindow(Env, window);
}

bool CJavaPanelcraft::SupportsCustomEditor(const std::string& property)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("SupportsCustomEditor", "(Ljava/lang/String;)Z");
    if (!method)
        return false;
    const bool supports = Env->CallBooleanMethod(Designer, method, JText(property));
    return !TakeJavaError() && supports;
}

std::string CJavaPanelcraft::GetActiveForm()
{
    TJniLocalFrame frame(Env);
    const jmethodID method = StaticMethod("getActiveForm", "()Ljava/lang/String;");
    if (!method)
        return std::string();
    const auto name = static_cast<jstring>(Env->CallStaticObjectMethod(DesignerClass, method));
    if (TakeJavaError() || !name)
        return std::string();
    return Text(name);
}

void CJavaPanelcraft::SetProjectPath(const std::string& folder)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = StaticMethod("setProjectPath", "(Ljava/lang/String;)V");
    if (!method)
        return;
    Env->CallStaticVoidMethod(DesignerClass, method, JText(folder));
    LogJavaError();
}

std::string CJavaPanelcraft::GetSelectedName()
{
    TJniLocalFrame frame(Env);
    const jmethodID selectionMethod = Method("getCurrentSelection", "()Ljava/lang/Object;");
    if (!selectionMethod)
        return std::string();
    const jobject selection = Env->CallObjectMethod(Designer, selectionMethod);
    if (TakeJavaError() || !selection)
        return std::string();
    const jmethodID valueMethod = Method("getStringValue", "(Ljava/lang/Object;Ljava/lang/String;)Ljava/lang/String;");
    if (!valueMethod)
        return std::string();
    const auto name = static_cast<jstring>(Env->CallObjectMethod(Designer, valueMethod, selection, JText("name")));
    if (TakeJavaError())
        return std::string();
    return Text(name);
}

namespace {

jobject ObjectField(JNIEnv* env, jobject record, const char* name, const char* signature)
{
    const jclass recordClass = env->GetObjectClass(record);
    const jfieldID field = env->GetFieldID(recordClass, name, signature);
    if (!field) {
        ClearJavaException(env);
        throw Exception(std::string("No field ") + name);
    }
    return env->GetObjectField(record, field);
}

bool BooleanField(JNIEnv* env, jobject record, const char* name)
{
    const jclass recordClass = env->GetObjectClass(record);
    const jfieldID field = env->GetFieldID(recordClass, name, "Z");
    if (!field) {
        ClearJavaException(env);
        throw Exception(std::string("No field ") + name);
    }
    return env->GetBooleanField(record, field);
}

const char* const StringSignature = "Ljava/lang/String;";
const char* const StringArraySignature = "[Ljava/lang/String;";

} // namespace

void CJavaPanelcraft::GetProperties(TStringList* list)
{
    list->Clear();
    list->SetSorted(true);
    Busy = 1;
    Log("GetProperties " + std::to_string(PropertyCallCounter));
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("getProperties", PropertiesSignature);
    void* defaultRecord = nullptr;
    try {
        const auto properties = method ? static_cast<jobjectArray>(Env->CallObjectMethod(Designer, method)) : nullptr;
        std::string error;
        if (TakeJavaError(&error))
            throw Exception(error);
        const jsize count = properties ? Env->GetArrayLength(properties) : 0;
        if (properties)
            Log("CJavaPanelcraft 533: " + std::to_string(count) + " properties returned");
        for (jsize i = 0; i < count; ++i) {
            TJniLocalFrame elementFrame(Env);
            const jobject record = Env->GetObjectArrayElement(properties, i);
            if (!record)
                continue;
            const std::string name = Text(static_cast<jstring>(ObjectField(Env, record, "jtPropertyName", StringSignature)));
            const auto className = static_cast<jstring>(ObjectField(Env, record, "jtClassName", StringSignature));
            const auto value = static_cast<jstring>(ObjectField(Env, record, "jtCurrentValue", StringSignature));
            const bool isDefault = BooleanField(Env, record, "jtDefault");
            const auto values = static_cast<jobjectArray>(ObjectField(Env, record, "jtEnum", StringArraySignature));
            const bool showLayout = Options && Options->ShowLayoutManagerProperty;
            if (!showLayout && IsLayoutManager(className))
                continue;
            std::unique_ptr<TVDJavaType> type;
            try {
                type = TVDJavaType::FromJavaName(JStringToText(Env, className));
            } catch (const EJavaTypeNameError& e) {
                Log("Property " + name + " skipped: " + e.GetMessage());
                continue;
            }
            Log("Adding name: " + name + " to list..");
            type->CurrentValue = JStringToText(Env, value);
            if (values)
                type->EnumValues = StringArrayList(values, true);
            if (isDefault)
                defaultRecord = type.get();
            list->AddObject(name, type.release());
        }
    } catch (const Exception& e) {
        Log("Exception in getProperties: " + e.GetMessage());
    }
    if (defaultRecord)
        DefaultPropertyRow = list->IndexOfObject(defaultRecord);
    ++PropertyCallCounter;
    Log("GetProperties returning " + std::to_string(list->GetCount()) + " properties");
    Busy = 0;
}

bool CJavaPanelcraft::IsLayoutManager(jstring typeName)
{
    const jmethodID method = Method("isLayoutManager", "(Ljava/lang/String;)Z");
    if (!method)
        return false;
    const bool layout = Env->CallBooleanMethod(Designer, method, typeName);
    return !TakeJavaError() && layout;
}

void CJavaPanelcraft::GetEvents(TStringList* list)
{
    list->Clear();
    list->SetSorted(true);
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("getEvents", EventsSignature);
    if (!method)
        return;
    const auto events = static_cast<jobjectArray>(Env->CallObjectMethod(Designer, method));
    std::string error;
    if (TakeJavaError(&error)) {
        Log(error);
        return;
    }
    AddEvents(events, list);
}

void CJavaPanelcraft::GetEvents(const std::string& componentName, TStringList* list)
{
    list->Clear();
    list->SetSorted(true);
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("getEvents", ComponentEventsSignature);
    if (!method)
        return;
    const auto events = static_cast<jobjectArray>(Env->CallObjectMethod(Designer, method, JText(componentName)));
    std::string error;
    if (TakeJavaError(&error)) {
        Log(error);
        return;
    }
    AddEvents(events, list);
}

namespace {

void AddParameter(TSymbolTable* table, const std::string& name, const std::string& javaType)
{
    const auto type = TVDJavaType::FromJavaName(javaType);
    auto symbol = std::make_unique<TSymbol>(name, true, false, type->IsArray, ParameterScope, type->TypeName,
                                            type->TypeCode, name);
    table->AddSymbol(symbol);
}

} // namespace

void CJavaPanelcraft::AddEvents(jobjectArray events, TStringList* list)
{
    const jsize count = events ? Env->GetArrayLength(events) : 0;
    Log("CJavaPanelcraft 647: GetEvents (jobjectArray, TStringList*); Getting " + std::to_string(count) + " events");
    void* defaultRecord = nullptr;
    try {
        for (jsize i = 0; i < count; ++i) {
            TJniLocalFrame elementFrame(Env);
            const jobject record = Env->GetObjectArrayElement(events, i);
            if (!record)
                continue;
            const std::string name = Text(static_cast<jstring>(ObjectField(Env, record, "etEventName", StringSignature)));
            auto info = std::make_unique<TVDEventInfo>();
            info->Listener = Text(static_cast<jstring>(ObjectField(Env, record, "etListener", StringSignature)));
            info->Parameters = std::make_unique<TSymbolTable>();
            const bool isDefault = BooleanField(Env, record, "etDefault");
            const std::string result = Text(static_cast<jstring>(ObjectField(Env, record, "returnType", StringSignature)));
            if (!result.empty() && result != "void")
                AddParameter(info->Parameters.get(), "Result", result);
            const auto types = static_cast<jobjectArray>(ObjectField(Env, record, "paramTypes", StringArraySignature));
            const auto names = static_cast<jobjectArray>(ObjectField(Env, record, "params", StringArraySignature));
            const jsize typeCount = types ? Env->GetArrayLength(types) : 0;
            const jsize nameCount = names ? Env->GetArrayLength(names) : 0;
            for (jsize j = 0; j < typeCount && j < nameCount; ++j) {
                const auto type = static_cast<jstring>(Env->GetObjectArrayElement(types, j));
                const auto parameter = static_cast<jstring>(Env->GetObjectArrayElement(names, j));
                if (type && parameter)
                    AddParameter(info->Parameters.get(), Text(parameter), Text(type));
                Env->DeleteLocalRef(type);
                Env->DeleteLocalRef(parameter);
            }
            if (isDefault)
                defaultRecord = info.get();
            list->AddObject(name, info.release());
        }
    } catch (const Exception& e) {
        Log(e.GetMessage());
    }
    if (defaultRecord)
        DefaultEventRow = list->IndexOfObject(defaultRecord);
}

std::unique_ptr<TStringList> CJavaPanelcraft::GetCurrentTags(const std::string& property)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("getCurrentTags", "(Ljava/lang/String;)[Ljava/lang/String;");
    if (!method)
        return std::make_unique<TStringList>();
    const auto tags = static_cast<jobjectArray>(Env->CallObjectMethod(Designer, method, JText(property)));
    if (TakeJavaError())
        return std::make_unique<TStringList>();
    return StringArrayList(tags, false);
}

void CJavaPanelcraft::InvokeClassPropertyEditor(const std::string& property, const std::string& typeName,
                                                const std::string& currentValue)
{
    TJniLocalFrame frame(Env);
    CallVoid(false, "InvokePropertyEditor", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
             JText(property), JText(typeName), JText(currentValue));
}

std::unique_ptr<TStringList> CJavaPanelcraft::GetCurrentTabs()
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("GetCurrentTabs", "()[Ljava/lang/String;");
    if (!method)
        return std::make_unique<TStringList>();
    const auto tabs = static_cast<jobjectArray>(Env->CallObjectMethod(Designer, method));
    if (TakeJavaError())
        return std::make_unique<TStringList>();
    return StringArrayList(tabs, false);
}

void CJavaPanelcraft::AddComponentToPallete(const std::string& tab, const std::string& className,
                                            const std::string& iconFile)
{
    TJniLocalFrame frame(Env);
    CallVoid(true, "AddComponentToPallete", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
             JText(tab), JText(className), JText(iconFile));
}

void CJavaPanelcraft::UpdateAllSymbols() { CallVoid(false, "UpdateAllSymbols", "()V"); }

void CJavaPanelcraft::GetInitCode(const std::string& formName, TStringList* list)
{
    list->Clear();
    list->SetSorted(false);
    TJniLocalFrame frame(Env);
    CallVoid(false, "forceCurrentDirectory", "(Ljava/lang/String;)V", JText(CurrentDirectory()));
    const jmethodID method = Method("GetInitCodeForForm", "(Ljava/lang/String;)[Ljava/lang/String;");
    if (!method)
        return;
    const auto lines = static_cast<jobjectArray>(Env->CallObjectMethod(Designer, method, JText(formName)));
    if (TakeJavaError() || !lines)
        return;
    const jsize count = Env->GetArrayLength(lines);
    for (jsize i = 0; i < count; ++i) {
        const auto line = static_cast<jstring>(Env->GetObjectArrayElement(lines, i));
        list->Add(Text(line));
        Env->DeleteLocalRef(line);
    }
}

// ------------------------------------------------- component bookkeeping

TSymbol* CJavaPanelcraft::MappedComponent(const std::string& componentName) const
{
    const auto entry = Components.find(CaptionToIdentifier(componentName));
    return entry == Components.end() ? nullptr : entry->second;
}

TSymbol* CJavaPanelcraft::AddComponent(void* component, const std::string& componentName,
                                       const std::string& className)
{
    TSymbol* symbol = CPanelcraft::AddComponent(component, componentName, className);
    if (!symbol || !component)
        return symbol;
    Bind(CaptionToIdentifier(componentName), symbol);
    return symbol;
}

bool CJavaPanelcraft::Bind(const std::string& identifier, TSymbol* symbol)
{
    TSymbol*& entry = Components[identifier];
    if (entry == symbol)
        return false;
    // A replaced member gives up the uses it had through this entry.
    if (entry) {
        ReleaseHandlerUses(entry);
        RemoveDesignerSymbolReference(this, entry);
    }
    entry = symbol;
    AddDesignerSymbolReference(this, symbol);
    return true;
}

void CJavaPanelcraft::DeleteComponent(const std::string& componentName)
{
    const auto entry = Components.find(CaptionToIdentifier(componentName));
    if (entry == Components.end())
        return;
    ReleaseHandlerUses(entry->second);
    RemoveDesignerSymbolReference(this, entry->second);
    Components.erase(entry);
}

void CJavaPanelcraft::DeleteSelection()
{
    TJniLocalFrame frame(Env);
    CallVoid(true, "deleteSelection", "()V");
}

int CJavaPanelcraft::RenameSelection(const std::string& newName)
{
    if (Busy)
        return 1;
    if (newName.empty())
        return 0;
    try {
        return RenameSelectionTo(newName);
    } catch (const Exception&) {
        return 0;
    }
}

int CJavaPanelcraft::RenameSelectionTo(const std::string& newName)
{
    TJniLocalFrame frame(Env);
    const jmethodID selectionMethod = Method("getCurrentSelection", "()Ljava/lang/Object;");
    if (!selectionMethod)
        return 0;
    const jobject selection = Env->CallObjectMethod(Designer, selectionMethod);
    if (TakeJavaError() || !selection)
        return 0;
    const jclass formClass = Env->FindClass("vardaneBlackboxes/panelcraft/DesignForm");
    TakeJavaError();
    if (formClass && Env->IsInstanceOf(selection, formClass)) {
        const std::string oldName = GetFormName();
        // A form of a project is its unit: a name the unit cannot take
        // leaves the form as it was.
        const bool inProject = GetUnit() && GetUnit()->GetProject();
        if (!RenameForm(newName) && inProject)
            return FormNameRefused;
        SetStringValue("name", newName);
        MoveHandlerUses(CaptionToIdentifier(oldName), CaptionToIdentifier(newName));
        return 0;
    }
    const jmethodID valueMethod = Method("getStringValue", "(Ljava/lang/Object;Ljava/lang/String;)Ljava/lang/String;");
    if (!valueMethod)
        return 0;
    const auto name = static_cast<jstring>(Env->CallObjectMethod(Designer, valueMethod, selection, JText("name")));
    if (TakeJavaError())
        return 0;
    const std::string current = Text(name);
    if (current == newName)
        return 0;
    const std::string identifier = CaptionToIdentifier(newName);
    if (Components.count(identifier)) {
        PreviousName = current;
        return 255;
    }
    const auto entry = Components.find(CaptionToIdentifier(current));
    if (entry == Components.end())
        return 0;
    TSymbol* symbol = entry->second;
    // Through the table, so that lookups by name follow the rename.
    TSymbolTable* table = GetUnit() ? GetUnit()->GetSymbols() : nullptr;
    if (table && !table->RenameSymbol(symbol, identifier)) {
        PreviousName = current;
        return 255;
    }
    if (!table)
        symbol->SetName(identifier);
    symbol->SetCaption(newName);
    Components.erase(entry);
    Components[identifier] = symbol;
    MoveHandlerUses(CaptionToIdentifier(current), identifier);
    SetStringValue("name", newName);
    return 0;
}

void CJavaPanelcraft::RemoveComponent(void* component)
{
    if (!component)
        return;
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("getStringValue", "(Ljava/lang/Object;Ljava/lang/String;)Ljava/lang/String;");
    if (!method)
        return;
    const auto name = static_cast<jstring>(
        Env->CallObjectMethod(Designer, method, static_cast<jobject>(component), JText("name")));
    if (TakeJavaError())
        return;
    const auto entry = Components.find(CaptionToIdentifier(Text(name)));
    if (entry == Components.end())
        return;
    TSymbol* symbol = entry->second;
    Components.erase(entry);
    // The manager must not keep counting uses of a symbol that is freed.
    ReleaseHandlerUses(symbol);
    RemoveDesignerSymbolReference(this, symbol);
    if (GetUnit())
        GetUnit()->GetSymbols()->RemoveSymbol(symbol);
}

void CJavaPanelcraft::RenameComponent(void*, const std::string& componentName, const std::string& className)
{
    TSymbol* symbol = FindComponentSymbol(componentName, className);
    if (!symbol)
        return;
    // A component reported again keeps the uses it has.
    if (!Bind(CaptionToIdentifier(componentName), symbol))
        return;
    try {
        RecordHandlerUses(symbol);
    } catch (const Exception& e) {
        Log(e.GetMessage());
    }
}

void CJavaPanelcraft::RecordHandlerUses(TSymbol* component)
{
    if (!component)
        return;
    const std::string& name = component->GetCaption();
    TStringList events;
    GetEvents(name, &events);
    for (int i = 0; i < events.GetCount(); ++i) {
        auto* info = static_cast<TVDEventInfo*>(events.GetObject(i));
        const std::string signature = ParameterTypesText(info->Parameters->GetSymbolList());
        if (TMosProcedure* handler = GetSelectedEventHandler(name, events.Get(i), signature))
            HoldHandler(CaptionToIdentifier(name), events.Get(i), handler);
    }
    for (int i = 0; i < events.GetCount(); ++i)
        delete static_cast<TVDEventInfo*>(events.GetObject(i));
}

void CJavaPanelcraft::ReleaseHandlerUses(TSymbol* component)
{
    if (!component)
        return;
    const std::string identifier = CaptionToIdentifier(component->GetCaption());
    auto entry = HandlerUses.lower_bound({identifier, std::string()});
    while (entry != HandlerUses.end() && entry->first.first == identifier) {
        RemoveDesignerProcedureReference(this, entry->second);
        entry = HandlerUses.erase(entry);
    }
}

int CJavaPanelcraft::HandlerUseCount(const TMosProcedure* procedure) const
{
    int count = 0;
    for (const auto& [key, handler] : HandlerUses)
        count += handler == procedure ? 1 : 0;
    return count;
}

void CJavaPanelcraft::HoldHandler(const std::string& component, const std::string& eventName,
                                  TMosProcedure* procedure)
{
    DropHandler(component, eventName);
    AddDesignerProcedureReference(this, procedure);
    HandlerUses[{component, eventName}] = procedure;
}

void CJavaPanelcraft::DropHandler(const std::string& component, const std::string& eventName)
{
    const auto entry = HandlerUses.find({component, eventName});
    if (entry == HandlerUses.end())
        return;
    RemoveDesignerProcedureReference(this, entry->second);
    HandlerUses.erase(entry);
}

void CJavaPanelcraft::MoveHandlerUses(const std::string& oldComponent, const std::string& newComponent)
{
    if (oldComponent == newComponent)
        return;
    auto entry = HandlerUses.lower_bound({oldComponent, std::string()});
    while (entry != HandlerUses.end() && entry->first.first == oldComponent) {
        HandlerUses[{newComponent, entry->first.second}] = entry->second;
        entry = HandlerUses.erase(entry);
    }
}

TMosProcedure* CJavaPanelcraft::AttachEventHandler(const std::string& eventName, const std::string& handlerName,
                                                   const symbol_list& parameters, const std::string& caption)
{
    const std::string signature = ParameterTypesText(parameters);
    TMosProcedure* current = GetSelectedEventHandler(eventName, signature);
    TMosProcedure* named = handlerName.empty() ? nullptr : HandlerProcedure(handlerName, signature);
    // A procedure that returns a value cannot handle an event.
    if (named && named->GetResult())
        return nullptr;
    const std::string component = CaptionToIdentifier(GetSelectedName());
    if (current) {
        // Only a use this designer holds is withdrawn; another user's stays.
        DropHandler(component, eventName);
        if (!named && !handlerName.empty())
            named = current;
    } else if (!named && !handlerName.empty()) {
        named = CreateHandler(handlerName, caption, parameters);
    }
    if (named) {
        named->SetName(handlerName);
        named->SetCaption(caption);
        HoldHandler(component, eventName, named);
    } else {
        DropHandler(component, eventName);
    }
    TJniLocalFrame frame(Env);
    CallVoid(true, "attachEventHandler", "(Ljava/lang/String;Ljava/lang/String;)V", JText(eventName),
             JText(handlerName));
    return named;
}

TMosProcedure* CJavaPanelcraft::CreateHandler(const std::string& handlerName, const std::string& caption,
                                              const symbol_list& parameters)
{
    if (!GetUnit())
        return nullptr;
    TMosProcedure* handler = GetUnit()->CreateProcedure(handlerName, caption, false, false, acPrivate, nullptr);
    for (const auto& [id, parameter] : parameters) {
        auto copy = std::make_unique<TSymbol>(parameter->GetName(), true, false, parameter->IsArray(), ParameterScope,
                                              parameter->GetTypeName(), parameter->GetTypeCode(),
                                              parameter->GetCaption());
        handler->GetLocals()->AddSymbol(copy);
    }
    return handler;
}

TMosProcedure* CJavaPanelcraft::GetSelectedEventHandler(const std::string& eventName,
                                                        const std::string& parameterTypes)
{
    TJniLocalFrame frame(Env);
    const jmethodID method = Method("GetSelectedEventHandler", "(Ljava/lang/String;)Ljava/lang/String;");
    if (!method)
        return nullptr;
    const auto handler = static_cast<jstring>(Env->CallObjectMethod(Designer, method, JText(eventName)));
    if (TakeJavaError())
        return nullptr;
    return HandlerProcedure(Text(handler), parameterTypes);
}

TMosProcedure* CJavaPanelcraft::GetSelectedEventHandler(const std::string& componentName, const std::string& eventName,
                                                        const std::string& parameterTypes)
{
    TJniLocalFrame frame(Env);
    const jmethodID method =
        Method("GetSelectedEventHandler", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    if (!method)
        return nullptr;
    const auto handler =
        static_cast<jstring>(Env->CallObjectMethod(Designer, method, JText(componentName), JText(eventName)));
    if (TakeJavaError())
        return nullptr;
    return HandlerProcedure(Text(handler), parameterTypes);
}

TMosProcedure* CJavaPanelcraft::HandlerProcedure(const std::string& handlerName, const std::string& parameterTypes) const
{
    if (handlerName.empty() || !GetUnit())
        return nullptr;
    return GetUnit()->FindProcedureBySignature(handlerName, parameterTypes);
}

// -------------------------------------------------------------- factories

std::unique_ptr<CJavaPanelcraft> CreateJavaPanelcraft() { return std::make_unique<CJavaPanelcraft>(); }

std::unique_ptr<CJavaPanelcraft> NewJavaPanelcraft(const std::string& formName, TMosUnit* unit, bool startForm)
{
    return std::make_unique<CJavaPanelcraft>(formName, unit, startForm);
}

std::unique_ptr<CJavaPanelcraft> LoadJavaPanelcraft(const std::string& formFile, TMosUnit* unit)
{
    return std::make_unique<CJavaPanelcraft>(unit, formFile);
}

// ------------------------------------------------------ the project's seam

namespace {

class TJavaFormDesignerService : public TFormDesignerService {
public:
    CPanelcraft* LoadJavaPanelcraft(const std::string& formFile, TMosUnit* unit) override
    {
        return ::LoadJavaPanelcraft(formFile, unit).release();
    }
    void SaveCurrentForm(CPanelcraft* designer, const std::string& formFile, const std::string& formName) override
    {
        if (designer)
            designer->SaveCurrentForm(formFile, formName);
    }
    bool GetFormFileBytes(CPanelcraft* designer, const std::string& formName, std::string* bytes) override
    {
        return designer && designer->GetFormFileBytes(formName, bytes);
    }
    void UpdateAllSymbols(CPanelcraft* designer) override
    {
        if (designer)
            designer->UpdateAllSymbols();
    }
    void RenameComponent(CPanelcraft* designer, void* object, const std::string& componentName,
                         const std::string& className) override
    {
        if (designer)
            designer->RenameComponent(object, componentName, className);
    }
    bool GetInitCode(CPanelcraft* designer, const std::string& formName, TStringList* lines) override
    {
        if (!designer)
            return false;
        designer->GetInitCode(formName, lines);
        return true;
    }
};

TJavaFormDesignerService JavaFormDesignerService;

} // namespace

void InstallJavaFormDesignerService()
{
    SetFormDesignerService(&JavaFormDesignerService);
    SetPanelcraftFactory({[]() -> std::unique_ptr<CPanelcraft> { return CreateJavaPanelcraft(); },
                          [](const std::string& formName, TMosUnit* unit,
                             bool startForm) -> std::unique_ptr<CPanelcraft> {
                              return NewJavaPanelcraft(formName, unit, startForm);
                          }});
}

void RemoveJavaFormDesignerService()
{
    if (GetFormDesignerService() == &JavaFormDesignerService)
        SetFormDesignerService(nullptr);
    SetPanelcraftFactory({});
}
