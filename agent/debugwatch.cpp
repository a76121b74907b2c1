// Watch evaluation: a stack machine over object references, primitive values
// boxed as they are pushed, answered with the top's toString().
#include <algorithm>
#include <cstring>

#include "agent/debugclient.h"

namespace {

// One character of a value's text: a line feed would end the reply's field
// and a zero the text; what Latin-1 lacks shows as '?'.
char Latin1Of(jchar unit)
{
    if (unit == '\n')
        return ' ';
    if (unit == 0 || unit > 0xFF)
        return '?';
    return static_cast<char>(static_cast<unsigned char>(unit));
}

struct TypeRow {
    char Code;
    const char* Wrapper;
    const char* Constructor;
};

// In the order the signature table is searched; index = type code.
constexpr TypeRow Types[] = {
    {'I', "java/lang/Integer", "(I)V"}, {'B', "java/lang/Byte", "(B)V"},   {'C', "java/lang/Character", "(C)V"},
    {'Z', "java/lang/Boolean", "(Z)V"}, {'D', "java/lang/Double", "(D)V"}, {'F', "java/lang/Float", "(F)V"},
    {'J', "java/lang/Long", "(J)V"},    {'S', "java/lang/Short", "(S)V"},
};
constexpr int ObjectType = 9;

// Frees what the debugger interface handed out when the scope ends.
class Allocated {
public:
    Allocated(JVMDI_Interface* jvmdi, void* memory) : Jvmdi(jvmdi), Memory(memory) {}
    ~Allocated()
    {
        if (Memory)
            Jvmdi->Deallocate(Memory);
    }
    Allocated(const Allocated&) = delete;
    Allocated& operator=(const Allocated&) = delete;

private:
    JVMDI_Interface* Jvmdi;
    void* Memory;
};

} // namespace

int TypeIndex(const char* signature)
{
    if (!signature || !signature[0] || signature[1])
        return ObjectType;
    for (int i = 0; i < static_cast<int>(std::size(Types)); ++i)
        if (Types[i].Code == signature[0])
            return i;
    return ObjectType;
}

void VDDebugClient::PushValue(jobject value)
{
    if (ValueTop >= StackSize - 1)
        ClearValues();
    values[static_cast<size_t>(++ValueTop)] = value ? CommandEnv->NewGlobalRef(value) : nullptr;
}

void VDDebugClient::PopValue()
{
    if (ValueTop < 0)
        return;
    jobject& top = values[static_cast<size_t>(ValueTop--)];
    if (top)
        CommandEnv->DeleteGlobalRef(top);
    top = nullptr;
}

jobject VDDebugClient::TopValue() const
{
    return ValueTop >= 0 ? values[static_cast<size_t>(ValueTop)] : nullptr;
}

void VDDebugClient::ClearValues()
{
    while (ValueTop >= 0)
        PopValue();
}

void VDDebugClient::PushBoxed(const char* wrapper, const char* signature, jvalue value)
{
    jclass cls = CommandEnv->FindClass(wrapper);
    jmethodID init = cls ? CommandEnv->GetMethodID(cls, "<init>", signature) : nullptr;
    jobject box = init ? CommandEnv->NewObjectA(cls, init, &value) : nullptr;
    if (box)
        PushValue(box);
}

void VDDebugClient::PushTyped(int typeIndex, jvalue value)
{
    if (typeIndex == ObjectType) {
        if (value.l)
            PushValue(value.l);
        return;
    }
    PushBoxed(Types[typeIndex].Wrapper, Types[typeIndex].Constructor, value);
}

void VDDebugClient::LocalValue(const char* name)
{
    if (!currentThread || !currentMethod)
        return;
    jint count = 0;
    JVMDI_local_variable_entry* table = nullptr;
    if (jvmdi->GetLocalVariableTable(currentClass, currentMethod, &count, &table) != JVMDI_ERROR_NONE)
        return;
    const Allocated release(jvmdi, table);
    for (jint i = 0; i < count; ++i) {
        if (std::strcmp(table[i].name, name) != 0)
            continue;
        const int type = TypeIndex(table[i].signature);
        const jint slot = table[i].slot;
        jvalue value{};
        jint word = 0;
        jvmdiError error = JVMDI_ERROR_NONE;
        switch (type) {
        case 4: error = jvmdi->GetLocalDouble(currentFrame, slot, &value.d); break;
        case 5: error = jvmdi->GetLocalFloat(currentFrame, slot, &value.f); break;
        case 6: error = jvmdi->GetLocalLong(currentFrame, slot, &value.j); break;
        case ObjectType: error = jvmdi->GetLocalObject(currentFrame, slot, &value.l); break;
        default: error = jvmdi->GetLocalInt(currentFrame, slot, &word); break;
        }
        if (error != JVMDI_ERROR_NONE)
            return;
        switch (type) {
        case 0: value.i = word; break;
        case 1: value.b = static_cast<jbyte>(word & 0xFF); break;
        case 2: value.c = static_cast<jchar>(word & 0xFFFF); break;
        case 3: value.z = static_cast<jboolean>(word & 0xFF); break;
        case 7: value.s = static_cast<jshort>(word & 0xFFFF); break;
        default: break;
        }
        PushTyped(type, value);
        return;
    }
}

jfieldID VDDebugClient::FindField(jclass clazz, const char* name, const char* signature)
{
    jint count = 0;
    jfieldID* fields = nullptr;
    if (jvmdi->GetClassFields(clazz, &count, &fields) != JVMDI_ERROR_NONE)
        return nullptr;
    const Allocated release(jvmdi, fields);
    for (jint i = count - 1; i >= 0; --i) {
        char* fieldName = nullptr;
        char* fieldSignature = nullptr;
        if (jvmdi->GetFieldName(clazz, fields[i], &fieldName, &fieldSignature) != JVMDI_ERROR_NONE)
            continue;
        const Allocated releaseName(jvmdi, fieldName);
        const Allocated releaseSignature(jvmdi, fieldSignature);
        if (std::strcmp(fieldName, name) == 0 && std::strcmp(fieldSignature, signature) == 0)
            return fields[i];
    }
    return nullptr;
}

void VDDebugClient::FieldValue(const char* name, const char* signature)
{
    if (!currentThread || !TopValue())
        return;
    jobject obj = CommandEnv->NewLocalRef(TopValue());
    PopValue();
    jclass cls = CommandEnv->GetObjectClass(obj);
    jfieldID field = cls ? FindField(cls, name, signature) : nullptr;
    if (!field)
        return;
    jint modifiers = 0;
    jvmdi->GetFieldModifiers(cls, field, &modifiers);
    const bool isStatic = (modifiers & JVMDI_ACC_STATIC) != 0;
    JNIEnv* env = CommandEnv;
    jvalue value{};
    const int type = TypeIndex(signature);
    switch (type) {
    case 0: value.i = isStatic ? env->GetStaticIntField(cls, field) : env->GetIntField(obj, field); break;
    case 1: value.b = isStatic ? env->GetStaticByteField(cls, field) : env->GetByteField(obj, field); break;
    case 2: value.c = isStatic ? env->GetStaticCharField(cls, field) : env->GetCharField(obj, field); break;
    case 3: value.z = isStatic ? env->GetStaticBooleanField(cls, field) : env->GetBooleanField(obj, field); break;
    case 4: value.d = isStatic ? env->GetStaticDoubleField(cls, field) : env->GetDoubleField(obj, field); break;
    case 5: value.f = isStatic ? env->GetStaticFloatField(cls, field) : env->GetFloatField(obj, field); break;
    case 6: value.j = isStatic ? env->GetStaticLongField(cls, field) : env->GetLongField(obj, field); break;
    case 7: value.s = isStatic ? env->GetStaticShortField(cls, field) : env->GetShortField(obj, field); break;
    default: value.l = isStatic ? env->GetStaticObjectField(cls, field) : env->GetObjectField(obj, field); break;
    }
    PushTyped(type, value);
}

int VDDebugClient::TopIntValue()
{
    jobject top = TopValue();
    if (!top)
        return 0;
    jclass integer = CommandEnv->FindClass("java/lang/Integer");
    jmethodID intValue = integer ? CommandEnv->GetMethodID(integer, "intValue", "()I") : nullptr;
    // Only an Integer may be read as one: anything else is no index at all.
    if (!intValue || !CommandEnv->IsInstanceOf(top, integer))
        return -1;
    return CommandEnv->CallIntMethod(top, intValue);
}

void VDDebugClient::IndexArrayValue()
{
    const int index = TopIntValue();
    PopValue();
    jobject arr = TopValue() ? CommandEnv->NewLocalRef(TopValue()) : nullptr;
    PopValue();
    if (!arr)
        return;
    char* signature = nullptr;
    if (jvmdi->GetClassSignature(CommandEnv->GetObjectClass(arr), &signature) != JVMDI_ERROR_NONE)
        return;
    const Allocated release(jvmdi, signature);
    if (signature[0] != '[')
        return;
    auto array = static_cast<jarray>(arr);
    if (index < 0 || index >= CommandEnv->GetArrayLength(array))
        return;
    JNIEnv* env = CommandEnv;
    const int type = TypeIndex(signature + 1);
    jvalue value{};
    switch (type) {
    case 0: env->GetIntArrayRegion(static_cast<jintArray>(array), index, 1, &value.i); break;
    case 1: env->GetByteArrayRegion(static_cast<jbyteArray>(array), index, 1, &value.b); break;
    case 2: env->GetCharArrayRegion(static_cast<jcharArray>(array), index, 1, &value.c); break;
    case 3: env->GetBooleanArrayRegion(static_cast<jbooleanArray>(array), index, 1, &value.z); break;
    case 4: env->GetDoubleArrayRegion(static_cast<jdoubleArray>(array), index, 1, &value.d); break;
    case 5: env->GetFloatArrayRegion(static_cast<jfloatArray>(array), index, 1, &value.f); break;
    case 6: env->GetLongArrayRegion(static_cast<jlongArray>(array), index, 1, &value.j); break;
    case 7: env->GetShortArrayRegion(static_cast<jshortArray>(array), index, 1, &value.s); break;
    default: value.l = env->GetObjectArrayElement(static_cast<jobjectArray>(array), index); break;
    }
    PushTyped(type, value);
}

bool VDDebugClient::ValueText(char (&text)[81])
{
    jobject obj = TopValue();
    if (!currentThread || !obj)
        return false;
    jclass cls = CommandEnv->GetObjectClass(obj);
    jmethodID toString = cls ? CommandEnv->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
    auto s = toString ? static_cast<jstring>(CommandEnv->CallObjectMethod(obj, toString)) : nullptr;
    if (CommandEnv->ExceptionCheck() || !s)
        return false;
    // The IDE shows the program's 8-bit text: the first 80 characters, one
    // Latin-1 byte each, so no cut falls inside a character.
    jchar units[80];
    const jsize count = std::min<jsize>(CommandEnv->GetStringLength(s), 80);
    CommandEnv->GetStringRegion(s, 0, count, units);
    if (CommandEnv->ExceptionCheck())
        return false;
    for (jsize n = 0; n < count; ++n)
        text[n] = Latin1Of(units[n]);
    text[count] = '\0';
    return true;
}

void VDDebugClient::OnBeginEval()
{
    Command command(*this);
    ClearValues();
}

void VDDebugClient::OnPushLocal(const char* name)
{
    Command command(*this);
    LocalValue(name);
}

void VDDebugClient::OnPushField(const char* name, const char* signature)
{
    Command command(*this);
    FieldValue(name, signature);
}

void VDDebugClient::OnPushInt(int value)
{
    Command command(*this);
    jvalue v{};
    v.i = value;
    PushBoxed("java/lang/Integer", "(I)V", v);
}

void VDDebugClient::OnIndexArray()
{
    Command command(*this);
    IndexArrayValue();
}

void VDDebugClient::OnGetValue()
{
    Command command(*this);
    char text[81];
    if (!ValueText(text))
        std::strcpy(text, "???");
    SendValue(text);
}
