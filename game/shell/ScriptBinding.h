// ScriptBinding and ScriptProperty: a keyword bound to a typed member variable, parsed
// from script text and written back to it.
#pragma once

#include "game/shell/ScriptArray.h"

#include <string>
#include <string_view>
#include <type_traits>

class Anything;
class TextFileWriter;

// Type codes of a binding: the type of the variable it is bound to.
enum ScriptType : int {
    SCRIPT_CREATOR = 0,
    SCRIPT_FLOAT = 1,
    SCRIPT_INT = 2,
    SCRIPT_BOOL = 3,
    SCRIPT_STRING = 4,
    SCRIPT_OBJECT = 5,
    SCRIPT_OBJECT_LIST = 6,
    SCRIPT_VEC2 = 7,
    SCRIPT_VEC3 = 8,
    SCRIPT_VEC4 = 9,
    SCRIPT_FLOAT_LIST = 10,
    SCRIPT_INT_LIST = 11,
    SCRIPT_BOOL_LIST = 12,
    SCRIPT_STRING_LIST = 13,
    SCRIPT_VEC2_LIST = 14,
    SCRIPT_VEC3_LIST = 15,
    SCRIPT_VEC4_LIST = 16
};

// A function that answers a new script object (a class creator).
using ScriptCreator = Anything* (*)();

// The list an object-list property fills; the class that binds it owns the objects.
using ScriptObjectList = ScriptArray<Anything*>;

// A bound variable: its type code and where it lives (not owned).
class ScriptBinding {
public:
    ScriptBinding() = default;
    virtual ~ScriptBinding() = default;
    ScriptBinding(const ScriptBinding&) = default;
    ScriptBinding& operator=(const ScriptBinding&) = default;

    static ScriptBinding BindCreator(ScriptCreator pfnCreator);
    static ScriptBinding BindFloat(float* pfTarget);
    static ScriptBinding BindInt(int* piTarget);
    static ScriptBinding BindBool(bool* pbTarget);
    static ScriptBinding BindString(std::string* pkTarget);
    static ScriptBinding BindObject(Anything** ppkTarget);
    static ScriptBinding BindObjectList(ScriptObjectList* pkTarget);
    // Vectors: the target is N consecutive floats (a ScriptVector or any type laid out as
    // N floats, such as an engine vector or colour).
    static ScriptBinding BindVec2(float* pfTarget);
    static ScriptBinding BindVec3(float* pfTarget);
    static ScriptBinding BindVec4(float* pfTarget);
    template <class V>
    static ScriptBinding BindVec2(V* pkTarget) { return BindVec2(AsFloats<V, 2>(pkTarget)); }
    template <class V>
    static ScriptBinding BindVec3(V* pkTarget) { return BindVec3(AsFloats<V, 3>(pkTarget)); }
    template <class V>
    static ScriptBinding BindVec4(V* pkTarget) { return BindVec4(AsFloats<V, 4>(pkTarget)); }
    static ScriptBinding BindFloatList(ScriptArray<float>* pkTarget);
    static ScriptBinding BindIntList(ScriptArray<int>* pkTarget);
    static ScriptBinding BindBoolList(ScriptArray<bool>* pkTarget);
    static ScriptBinding BindStringList(ScriptArray<std::string>* pkTarget);
    static ScriptBinding BindVec2List(ScriptArray<ScriptVec2>* pkTarget);
    static ScriptBinding BindVec3List(ScriptArray<ScriptVec3>* pkTarget);
    static ScriptBinding BindVec4List(ScriptArray<ScriptVec4>* pkTarget);

    // Value text to the target; false on bad text (the target is then unchanged, except a
    // list, which keeps the elements appended before the bad one). Types 0, 5 and 6 are
    // not values and fail here.
    virtual bool ParseValue(std::string_view kText);
    // The value as written in a script file (with its line end); nothing for types 0, 5, 6.
    virtual void WriteValue(TextFileWriter& kWriter) const;
    // Each stores its argument only when the type code is float, int or bool, in that order.
    virtual bool SetFloat(float fValue);
    virtual bool SetInt(int iValue);
    virtual bool SetBool(bool bValue);
    // Writes the keyword before a value; nothing for a bare binding.
    virtual void WriteKeyword(TextFileWriter& kWriter) const;

    int GetType() const { return m_iType; }
    void* GetTarget() const { return m_pvTarget; }
    ScriptCreator GetCreator() const { return m_pfnCreator; }

    // The value as a variable reference stands in text: float "%f", int "%i", bool "1" or
    // "0", string unchanged. False for the other types.
    bool GetVariableText(std::string& kText) const;

    // The value text as written (without the line end); empty for types 0, 5, 6.
    std::string FormatValue() const;

protected:
    ScriptBinding(int iType, void* pvTarget) : m_iType(iType), m_pvTarget(pvTarget) {}

private:
    template <class V, int N>
    static float* AsFloats(V* pkTarget)
    {
        static_assert(sizeof(V) == N * sizeof(float) && std::is_standard_layout_v<V>,
                      "a vector binding needs a type made of its floats");
        return reinterpret_cast<float*>(pkTarget);
    }

    int m_iType = SCRIPT_CREATOR;
    void* m_pvTarget = nullptr;
    ScriptCreator m_pfnCreator = nullptr;
};

// A binding with its keyword and, for object-creating properties, the class name that the
// created objects must be a kind of.
class ScriptProperty : public ScriptBinding {
public:
    ScriptProperty(std::string_view kKeyword, const ScriptBinding& kBinding,
                   std::string_view kKind);
    ~ScriptProperty() override = default;

    // "%s " with the keyword, then the value; nothing for types 0, 5 and 6. A list of more
    // than 100 elements is written on several lines, each starting with the keyword.
    virtual void WriteLine(TextFileWriter& kWriter) const;
    void WriteKeyword(TextFileWriter& kWriter) const override;
    // The parse operation of every property: objects are created by class name through
    // the script manager and read from the file being loaded (a one-object property with a
    // kind, and every object list, take only objects of that kind); other types as
    // ParseValue.
    virtual bool CreateScriptObject(Anything* pkOwner, std::string_view kText);

    const std::string& GetKeyword() const { return m_kKeyword; }
    const std::string& GetKind() const { return m_kKind; }

    // Copies the value of another property of the same type code (scalars, vectors,
    // strings, lists); false and nothing changed otherwise and for types 0, 5 and 6.
    bool CopyValueFrom(const ScriptBinding& kOther);

private:
    std::string m_kKeyword;
    std::string m_kKind;
};

// Elements of a list written on one line at most.
constexpr int SCRIPT_LIST_LINE_ELEMENTS = 100;
