#pragma once
// TStrings and TStringList of the class library: lines of 8-bit text, each
// with an untyped object pointer that the list does not own.
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TStream;

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings {
public:
    virtual ~TStrings() = default;

    virtual int GetCount() const = 0;
    virtual std::string Get(int index) const = 0;
    virtual void Put(int index, const std::string& s);
    virtual void* GetObject(int index) const = 0;
    virtual void PutObject(int index, void* object) = 0;
    virtual void Insert(int index, const std::string& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int IndexOf(const std::string& s) const; // case-insensitive, -1 when absent
    virtual int Add(const std::string& s);
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}

    int AddObject(const std::string& s, void* object);
    void InsertObject(int index, const std::string& s, void* object);
    void AddStrings(const TStrings& strings);
    void Assign(const TStrings& source);
    int IndexOfObject(const void* object) const;
    int IndexOfName(const std::string& name) const;
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    bool Equals(const TStrings& other) const;
    std::string operator[](int index) const { return Get(index); }

    // "Name=Value" lines.
    std::string GetName(int index) const;
    std::string GetValue(const std::string& name) const;
    void SetValue(const std::string& name, const std::string& value); // empty value deletes

    // Lines joined with CR LF; setting splits at CR LF, LF or CR.
    std::string GetText() const;
    void SetText(const std::string& text);
    std::string GetCommaText() const;
    void SetCommaText(const std::string& text);

    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    TStringList(const TStringList& other) { Assign(other); }
    TStringList& operator=(const TStringList& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }

    int GetCount() const override { return static_cast<int>(Items.size()); }
    std::string Get(int index) const override;
    void Put(int index, const std::string& s) override;
    void* GetObject(int index) const override;
    void PutObject(int index, void* object) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    int IndexOf(const std::string& s) const override;
    int Add(const std::string& s) override;
    void BeginUpdate() override { ++UpdateCount; }
    void EndUpdate() override;

    // Binary search in a sorted list: true when found, Index is where s is
    // or would be inserted.
    bool Find(const std::string& s, int& index) const;
    void Sort();
    void CustomSort(const std::function<int(TStringList&, int, int)>& compare);

    bool GetSorted() const { return Sorted; }
    void SetSorted(bool sorted);
    TDuplicates GetDuplicates() const { return Duplicates; }
    void SetDuplicates(TDuplicates d) { Duplicates = d; }
    bool GetCaseSensitive() const { return CaseSensitive; }
    void SetCaseSensitive(bool caseSensitive);

    std::function<void(TStringList*)> OnChange;
    std::function<void(TStringList*)> OnChanging;

private:
    int CompareStrings(const std::string& a, const std::string& b) const;
    void CheckIndex(int index) const;
    void InsertItem(int index, const std::string& s, void* object);
    void Changing();
    void Changed();

    std::vector<std::pair<std::string, void*>> Items;
    bool Sorted = false;
    bool CaseSensitive = false;
    TDuplicates Duplicates = dupIgnore;
    int UpdateCount = 0;
};
