#pragma once
// What the window designer's tests share: a stand-in main window that
// handles the designer's component messages as the main window does, global
// references, record lists and calls of the designer object's own methods.
#include <jni.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "ide/messages/korvexmessages.h"
#include "javatools/javapanelcraft.h"
#include "javatoolstest.h"
#include "model/identifiers.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/symboltable.h"
#include "platform/rtl/stringlist.h"

// A global reference, deleted with this object.
class TGlobalRef {
public:
    explicit TGlobalRef(jobject local) : Ref(local ? MachineEnv()->NewGlobalRef(local) : nullptr) {}
    ~TGlobalRef()
    {
        if (Ref)
            MachineEnv()->DeleteGlobalRef(Ref);
    }
    TGlobalRef(const TGlobalRef&) = delete;
    TGlobalRef& operator=(const TGlobalRef&) = delete;
    jobject Get() const { return Ref; }

private:
    jobject Ref;
};

// The records of a property or event list, freed with it.
template <class Record>
class TRecordList {
public:
    ~TRecordList()
    {
        for (int i = 0; i < List.GetCount(); ++i)
            delete static_cast<Record*>(List.GetObject(i));
    }
    const Record* Find(const std::string& name) const
    {
        const int index = List.IndexOf(name);
        return index < 0 ? nullptr : static_cast<const Record*>(List.GetObject(index));
    }
    TStringList List;
};
using TProperties = TRecordList<TVDJavaType>;
using TEvents = TRecordList<TVDEventInfo>;

// The window of class "TfrmMain" as the main window handles the designer's
// component messages: 4029 adds the member through the current designer
// (or answers whether the unit has the name), 4036 goes to the project,
// 4038 forgets the component.
class TStandInMain {
public:
    explicit TStandInMain(TMosApplication* project)
        : Project(project),
          Window("TfrmMain", "Korvex", [this](UINT msg, WPARAM w, LPARAM l) { return Handle(msg, w, l); })
    {
    }
    TMosApplication* Project; // the open project, or null
    CJavaPanelcraft* Designer = nullptr;
    std::vector<std::string> Refused; // messages of failed additions

private:
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        switch (msg) {
        case MsgNewControl:
            return NewControl(wParam, lParam);
        case MsgUpdateSymbolNameTable: {
            const auto* pair = reinterpret_cast<const TNamePair*>(lParam);
            if (Project)
                Project->UpdateSymbolNameTable(reinterpret_cast<void*>(wParam), pair->Name, pair->Type);
            return 0;
        }
        case MsgDeleteControl:
            if (Designer)
                Designer->DeleteComponent(reinterpret_cast<const char*>(lParam));
            return 0;
        default:
            return 0;
        }
    }
    LRESULT NewControl(WPARAM wParam, LPARAM lParam)
    {
        if (!Designer || !Designer->GetUnit())
            return 0;
        if (wParam == 0)
            return Designer->GetUnit()->GetSymbols()->Contains(CaptionToIdentifier(reinterpret_cast<const char*>(lParam)));
        const auto* pair = reinterpret_cast<const TNamePair*>(lParam);
        try {
            Designer->AddComponent(reinterpret_cast<void*>(wParam), pair->Name, pair->Type);
        } catch (const Exception& e) {
            Refused.push_back(e.GetMessage());
        }
        return 0;
    }

    TWindowRegistration Window;
};

// Calls of the designer object's own Java methods, as the user's actions.
inline jobject CallObject(CJavaPanelcraft& designer, const char* name, const char* signature, ...)
{
    JNIEnv* env = MachineEnv();
    const jclass cls = env->GetObjectClass(designer.GetDesignerObject());
    const jmethodID method = env->GetMethodID(cls, name, signature);
    env->DeleteLocalRef(cls);
    va_list arguments;
    va_start(arguments, signature);
    const jobject result = env->CallObjectMethodV(designer.GetDesignerObject(), method, arguments);
    va_end(arguments);
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
    return result;
}

