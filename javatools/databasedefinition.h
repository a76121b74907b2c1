#pragma once
// DatabaseDefinition: one vardane.cardFiles.DatabaseDefinition of the
// embedded machine, the table definition the table editor reads and
// writes as a ".def" file. Every call looks its method up again; a missing
// one raises Exception "Unable to load vardane.cardFiles.DatabaseDefinition.
// <method>(<parameter types>)". A Java exception inside the class gives the
// call's default result (nothing, 0, false, "" or no lines), except in Save
// and Load, where its message is raised.
#include <jni.h>

#include <string>
#include <vector>

class DatabaseDefinition {
public:
    // Raises "Unable to load JVM", "Unable to load vardane.cardFiles.
    // DatabaseDefinition", "... .<init>()" or "Unable to create ...".
    DatabaseDefinition();
    ~DatabaseDefinition();
    DatabaseDefinition(const DatabaseDefinition&) = delete;
    DatabaseDefinition& operator=(const DatabaseDefinition&) = delete;

    void Clear();
    void SetTableName(const std::string& name);
    std::string GetTableName();
    void AddColumn(const std::string& name, const std::string& type);
    void AddKey(const std::string& name, bool partial, bool unique);
    void AddKeyColumn(const std::string& keyName, const std::string& fieldName);
    // The empty text when the file was written (or read), else the reason.
    std::string Save(const std::string& fileName);
    std::string Load(const std::string& fileName);
    int GetColumnCount();
    std::string GetColumnName(int index);
    std::string GetColumnType(int index);
    // Append to the caller's lines.
    void GetKeyNames(std::vector<std::string>& lines);
    void GetKey(std::vector<std::string>& lines, const std::string& keyName);
    int GetRecordLength();
    void SetRecordLength(int length);
    int GetMaxRecordFileLength();
    void SetMaxRecordFileLength(int length);
    bool GetPartial(const std::string& keyName);
    bool GetUnique(const std::string& keyName);

private:
    // The method, or the raised "Unable to load" text naming it as shown.
    jmethodID Method(const char* name, const char* signature, const char* shownParameters);
    jstring JText(const std::string& text);
    std::string CallText(const char* name, const char* signature, const char* shown, jstring argument);
    std::string CallReport(const char* name, const std::string& fileName);
    void CallLines(std::vector<std::string>& lines, const char* name, const char* signature, const char* shown,
                   jstring argument);
    bool CallBoolean(const char* name, const std::string& keyName);
    int CallInt(const char* name);
    void CallSetInt(const char* name, int value);
    std::string CallColumnText(const char* name, int index);

    JNIEnv* Env = nullptr;
    jclass Class = nullptr;    // a global reference
    jobject Instance = nullptr; // a global reference
};
