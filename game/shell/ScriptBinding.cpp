// Parsing and writing of bound script values.
#include "game/shell/ScriptBinding.h"

#include "game/shell/Anything.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/ScriptTokenizer.h"
#include "game/shell/TextFileWriter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

namespace {

using namespace ScriptText;

// A double narrowed to float without leaving the float range (beyond it: infinity).
float ToFloat(double dValue)
{
    if (std::isfinite(dValue) && std::fabs(dValue) > static_cast<double>(FLT_MAX))
        return dValue > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(dValue);
}

const ScriptProperty* FindVariable(std::string_view kName, int iType)
{
    const ScriptProperty* pkProperty = GetGlobalScriptManager()->FindProperty(kName);
    if (!pkProperty || pkProperty->GetType() != iType)
        return nullptr;
    return pkProperty;
}

// A float literal (first character one of "0123456789.-+") or a float variable's name.
bool ParseFloatComponent(std::string_view kText, float& fValue)
{
    if (StartsWithAny(kText, FLOAT_LEAD)) {
        fValue = ToFloat(Atof(kText));
        return true;
    }
    const ScriptProperty* pkVariable = FindVariable(kText, SCRIPT_FLOAT);
    if (!pkVariable)
        return false;
    fValue = *static_cast<const float*>(pkVariable->GetTarget());
    return true;
}

bool ParseIntComponent(std::string_view kText, int& iValue)
{
    if (StartsWithAny(kText, INT_LEAD)) {
        iValue = Atoi(kText);
        return true;
    }
    const ScriptProperty* pkVariable = FindVariable(kText, SCRIPT_INT);
    if (!pkVariable)
        return false;
    iValue = *static_cast<const int*>(pkVariable->GetTarget());
    return true;
}

// A quoted text (what lies between the quotes, inner quotes kept) or a string variable.
bool ParseStringComponent(std::string_view kText, std::string& kValue)
{
    kText = TrimBlanks(kText);
    if (!kText.empty() && kText.front() == '"') {
        if (kText.size() < 2 || kText.back() != '"')
            return false;
        kValue.assign(kText.substr(1, kText.size() - 2));
        return true;
    }
    const ScriptProperty* pkVariable = FindVariable(kText, SCRIPT_STRING);
    if (!pkVariable)
        return false;
    kValue = *static_cast<const std::string*>(pkVariable->GetTarget());
    return true;
}

bool ParseVector(std::string_view kText, int iCount, float* pfValues)
{
    std::string_view akComponents[4];
    if (!SplitVector(kText, iCount, akComponents))
        return false;
    for (int i = 0; i < iCount; ++i)
        if (!ParseFloatComponent(akComponents[i], pfValues[i]))
            return false;
    return true;
}

template <class T, class ParseElement>
bool ParseList(std::string_view kText, ScriptArray<T>& kList, ParseElement kParse)
{
    std::string_view kBody;
    if (!ListBody(kText, kBody))
        return false;
    for (std::string_view kElement : SplitListElements(kBody)) {
        T kValue{};
        if (!kParse(kElement, kValue))
            return false;
        kList.Add(kValue);
    }
    return true;
}

template <int N>
bool ParseVectorList(std::string_view kText, ScriptArray<ScriptVector<N>>& kList)
{
    std::string_view kBody;
    if (!ListBody(kText, kBody))
        return false;
    std::size_t uiPos = 0;
    std::string_view kElement;
    while (NextVectorElement(kBody, uiPos, kElement)) {
        ScriptVector<N> kValue;
        if (!ParseVector(kElement, N, kValue.m_af))
            return false;
        kList.Add(kValue);
    }
    return true;
}

std::string FormatVector(const float* pfValues, int iCount)
{
    std::string kText = "<";
    for (int i = 0; i < iCount; ++i) {
        if (i)
            kText += ',';
        kText += FormatFloat(pfValues[i]);
    }
    kText += '>';
    return kText;
}

std::string FormatString(const std::string& kValue)
{
    return "\"" + kValue + "\"";
}

// Writes a list in groups of at most SCRIPT_LIST_LINE_ELEMENTS; each group after the
// first starts again with the keyword.
template <class T, class Format>
void WriteList(const ScriptBinding& kBinding, TextFileWriter& kWriter, const ScriptArray<T>& kList,
               Format kFormat)
{
    if (kList.GetCount() == 0) {
        kWriter.Write("()\n");
        return;
    }
    for (int iFirst = 0; iFirst < kList.GetCount(); iFirst += SCRIPT_LIST_LINE_ELEMENTS) {
        if (iFirst > 0)
            kBinding.WriteKeyword(kWriter);
        std::string kLine = "(";
        int iEnd = std::min(kList.GetCount(), iFirst + SCRIPT_LIST_LINE_ELEMENTS);
        for (int i = iFirst; i < iEnd; ++i) {
            if (i > iFirst)
                kLine += ',';
            kLine += kFormat(kList[i]);
        }
        kLine += ")\n";
        kWriter.Write(kLine);
    }
}

template <class T>
ScriptArray<T>& ListAt(void* pvTarget)
{
    return *static_cast<ScriptArray<T>*>(pvTarget);
}

} // namespace

ScriptBinding ScriptBinding::BindCreator(ScriptCreator pfnCreator)
{
    ScriptBinding kBinding(SCRIPT_CREATOR, nullptr);
    kBinding.m_pfnCreator = pfnCreator;
    return kBinding;
}

ScriptBinding ScriptBinding::BindFloat(float* pfTarget) { return {SCRIPT_FLOAT, pfTarget}; }
ScriptBinding ScriptBinding::BindInt(int* piTarget) { return {SCRIPT_INT, piTarget}; }
ScriptBinding ScriptBinding::BindBool(bool* pbTarget) { return {SCRIPT_BOOL, pbTarget}; }
ScriptBinding ScriptBinding::BindString(std::string* pkTarget) { return {SCRIPT_STRING, pkTarget}; }
ScriptBinding ScriptBinding::BindObject(Anything** ppkTarget) { return {SCRIPT_OBJECT, ppkTarget}; }
ScriptBinding ScriptBinding::BindObjectList(ScriptObjectList* pkTarget)
{
    return {SCRIPT_OBJECT_LIST, pkTarget};
}
ScriptBinding ScriptBinding::BindVec2(float* pfTarget) { return {SCRIPT_VEC2, pfTarget}; }
ScriptBinding ScriptBinding::BindVec3(float* pfTarget) { return {SCRIPT_VEC3, pfTarget}; }
ScriptBinding ScriptBinding::BindVec4(float* pfTarget) { return {SCRIPT_VEC4, pfTarget}; }
ScriptBinding ScriptBinding::BindFloatList(ScriptArray<float>* pkTarget)
{
    return {SCRIPT_FLOAT_LIST, pkTarget};
}
ScriptBinding ScriptBinding::BindIntList(ScriptArray<int>* pkTarget)
{
    return {SCRIPT_INT_LIST, pkTarget};
}
ScriptBinding ScriptBinding::BindBoolList(ScriptArray<bool>* pkTarget)
{
    return {SCRIPT_BOOL_LIST, pkTarget};
}
ScriptBinding ScriptBinding::BindStringList(ScriptArray<std::string>* pkTarget)
{
    return {SCRIPT_STRING_LIST, pkTarget};
}
ScriptBinding ScriptBinding::BindVec2List(ScriptArray<ScriptVec2>* pkTarget)
{
    return {SCRIPT_VEC2_LIST, pkTarget};
}
ScriptBinding ScriptBinding::BindVec3List(ScriptArray<ScriptVec3>* pkTarget)
{
    return {SCRIPT_VEC3_LIST, pkTarget};
}
ScriptBinding ScriptBinding::BindVec4List(ScriptArray<ScriptVec4>* pkTarget)
{
    return {SCRIPT_VEC4_LIST, pkTarget};
}

bool ScriptBinding::ParseValue(std::string_view kText)
{
    if (!m_pvTarget)
        return false;
    switch (m_iType) {
    case SCRIPT_FLOAT: {
        float fValue = 0.0f;
        if (!ParseFloatComponent(kText, fValue))
            return false;
        *static_cast<float*>(m_pvTarget) = fValue;
        return true;
    }
    case SCRIPT_INT: {
        int iValue = 0;
        if (!ParseIntComponent(kText, iValue))
            return false;
        *static_cast<int*>(m_pvTarget) = iValue;
        return true;
    }
    case SCRIPT_BOOL:
        *static_cast<bool*>(m_pvTarget) = Atoi(kText) != 0;
        return true;
    case SCRIPT_STRING: {
        std::string kValue;
        if (!ParseStringComponent(kText, kValue))
            return false;
        *static_cast<std::string*>(m_pvTarget) = std::move(kValue);
        return true;
    }
    case SCRIPT_VEC2:
    case SCRIPT_VEC3:
    case SCRIPT_VEC4: {
        int iCount = m_iType - SCRIPT_VEC2 + 2;
        float afValues[4];
        if (!ParseVector(kText, iCount, afValues))
            return false;
        for (int i = 0; i < iCount; ++i)
            static_cast<float*>(m_pvTarget)[i] = afValues[i];
        return true;
    }
    case SCRIPT_FLOAT_LIST:
        return ParseList(kText, ListAt<float>(m_pvTarget), ParseFloatComponent);
    case SCRIPT_INT_LIST:
        return ParseList(kText, ListAt<int>(m_pvTarget), ParseIntComponent);
    case SCRIPT_BOOL_LIST:
        return ParseList(kText, ListAt<bool>(m_pvTarget), [](std::string_view kElement, bool& b) {
            b = Atoi(kElement) != 0;
            return true;
        });
    case SCRIPT_STRING_LIST:
        return ParseList(kText, ListAt<std::string>(m_pvTarget), ParseStringComponent);
    case SCRIPT_VEC2_LIST:
        return ParseVectorList<2>(kText, ListAt<ScriptVec2>(m_pvTarget));
    case SCRIPT_VEC3_LIST:
        return ParseVectorList<3>(kText, ListAt<ScriptVec3>(m_pvTarget));
    case SCRIPT_VEC4_LIST:
        return ParseVectorList<4>(kText, ListAt<ScriptVec4>(m_pvTarget));
    default:
        return false;
    }
}

std::string ScriptBinding::FormatValue() const
{
    if (!m_pvTarget)
        return std::string();
    switch (m_iType) {
    case SCRIPT_FLOAT:
        return FormatFloat(*static_cast<const float*>(m_pvTarget));
    case SCRIPT_INT:
        return FormatInt(*static_cast<const int*>(m_pvTarget));
    case SCRIPT_BOOL:
        return *static_cast<const bool*>(m_pvTarget) ? "1" : "0";
    case SCRIPT_STRING:
        return FormatString(*static_cast<const std::string*>(m_pvTarget));
    case SCRIPT_VEC2:
    case SCRIPT_VEC3:
    case SCRIPT_VEC4:
        return FormatVector(static_cast<const float*>(m_pvTarget), m_iType - SCRIPT_VEC2 + 2);
    default:
        return std::string();
    }
}

void ScriptBinding::WriteValue(TextFileWriter& kWriter) const
{
    if (!m_pvTarget)
        return;
    auto kVec = [](const auto& kValue) { return FormatVector(kValue.m_af, int(std::size(kValue.m_af))); };
    switch (m_iType) {
    case SCRIPT_CREATOR:
    case SCRIPT_OBJECT:
    case SCRIPT_OBJECT_LIST:
        return;
    case SCRIPT_FLOAT_LIST:
        return WriteList(*this, kWriter, ListAt<float>(m_pvTarget), FormatFloat);
    case SCRIPT_INT_LIST:
        return WriteList(*this, kWriter, ListAt<int>(m_pvTarget), FormatInt);
    case SCRIPT_BOOL_LIST:
        return WriteList(*this, kWriter, ListAt<bool>(m_pvTarget),
                         [](bool b) { return std::string(b ? "1" : "0"); });
    case SCRIPT_STRING_LIST:
        return WriteList(*this, kWriter, ListAt<std::string>(m_pvTarget), FormatString);
    case SCRIPT_VEC2_LIST:
        return WriteList(*this, kWriter, ListAt<ScriptVec2>(m_pvTarget), kVec);
    case SCRIPT_VEC3_LIST:
        return WriteList(*this, kWriter, ListAt<ScriptVec3>(m_pvTarget), kVec);
    case SCRIPT_VEC4_LIST:
        return WriteList(*this, kWriter, ListAt<ScriptVec4>(m_pvTarget), kVec);
    default:
        kWriter.Write(FormatValue() + "\n");
    }
}

bool ScriptBinding::SetFloat(float fValue)
{
    if (m_iType != SCRIPT_FLOAT || !m_pvTarget)
        return false;
    *static_cast<float*>(m_pvTarget) = fValue;
    return true;
}

bool ScriptBinding::SetInt(int iValue)
{
    if (m_iType != SCRIPT_INT || !m_pvTarget)
        return false;
    *static_cast<int*>(m_pvTarget) = iValue;
    return true;
}

bool ScriptBinding::SetBool(bool bValue)
{
    if (m_iType != SCRIPT_BOOL || !m_pvTarget)
        return false;
    *static_cast<bool*>(m_pvTarget) = bValue;
    return true;
}

void ScriptBinding::WriteKeyword(TextFileWriter&) const {}

bool ScriptBinding::GetVariableText(std::string& kText) const
{
    if (!m_pvTarget)
        return false;
    switch (m_iType) {
    case SCRIPT_FLOAT:
    case SCRIPT_INT:
    case SCRIPT_BOOL:
        kText = FormatValue();
        return true;
    case SCRIPT_STRING:
        kText = *static_cast<const std::string*>(m_pvTarget);
        return true;
    default:
        return false;
    }
}

ScriptProperty::ScriptProperty(std::string_view kKeyword, const ScriptBinding& kBinding,
                               std::string_view kKind)
    : ScriptBinding(kBinding), m_kKeyword(kKeyword), m_kKind(kKind)
{
}

void ScriptProperty::WriteKeyword(TextFileWriter& kWriter) const
{
    kWriter.Write(m_kKeyword + " ");
}

void ScriptProperty::WriteLine(TextFileWriter& kWriter) const
{
    int iType = GetType();
    if (iType == SCRIPT_CREATOR || iType == SCRIPT_OBJECT || iType == SCRIPT_OBJECT_LIST)
        return;
    WriteKeyword(kWriter);
    WriteValue(kWriter);
}

bool ScriptProperty::CreateScriptObject(Anything* pkOwner, std::string_view kText)
{
    int iType = GetType();
    if (iType == SCRIPT_CREATOR)
        return false;
    if (iType != SCRIPT_OBJECT && iType != SCRIPT_OBJECT_LIST)
        return ParseValue(kText);
    if (!GetTarget())
        return false;
    if (iType == SCRIPT_OBJECT && *static_cast<Anything**>(GetTarget()) != nullptr)
        return false;

    std::unique_ptr<Anything> pkObject = Anything::CreateAndLoad(kText);
    if (!pkObject)
        return false;
    if (iType == SCRIPT_OBJECT) {
        // A kind given to a one-object property is checked too: the owner relies on it.
        if (!GetKind().empty() && !pkObject->IsKindOf(GetKind()))
            return false;
        pkObject->SetParent(pkOwner);
        *static_cast<Anything**>(GetTarget()) = pkObject.release();
        return true;
    }
    // A created object of the wrong kind is deleted with the failed line.
    if (!pkObject->IsKindOf(GetKind()))
        return false;
    pkObject->SetParent(pkOwner);
    static_cast<ScriptObjectList*>(GetTarget())->Add(pkObject.release());
    return true;
}

bool ScriptProperty::CopyValueFrom(const ScriptBinding& kOther)
{
    int iType = GetType();
    if (kOther.GetType() != iType || !GetTarget() || !kOther.GetTarget() ||
        GetTarget() == kOther.GetTarget())
        return false;
    void* pvTo = GetTarget();
    const void* pvFrom = kOther.GetTarget();
    switch (iType) {
    case SCRIPT_FLOAT:
        *static_cast<float*>(pvTo) = *static_cast<const float*>(pvFrom);
        return true;
    case SCRIPT_INT:
        *static_cast<int*>(pvTo) = *static_cast<const int*>(pvFrom);
        return true;
    case SCRIPT_BOOL:
        *static_cast<bool*>(pvTo) = *static_cast<const bool*>(pvFrom);
        return true;
    case SCRIPT_STRING:
        *static_cast<std::string*>(pvTo) = *static_cast<const std::string*>(pvFrom);
        return true;
    case SCRIPT_VEC2:
    case SCRIPT_VEC3:
    case SCRIPT_VEC4:
        for (int i = 0; i < iType - SCRIPT_VEC2 + 2; ++i)
            static_cast<float*>(pvTo)[i] = static_cast<const float*>(pvFrom)[i];
        return true;
    case SCRIPT_FLOAT_LIST:
        ListAt<float>(pvTo).Assign(*static_cast<const ScriptArray<float>*>(pvFrom));
        return true;
    case SCRIPT_INT_LIST:
        ListAt<int>(pvTo).Assign(*static_cast<const ScriptArray<int>*>(pvFrom));
        return true;
    case SCRIPT_BOOL_LIST:
        ListAt<bool>(pvTo).Assign(*static_cast<const ScriptArray<bool>*>(pvFrom));
        return true;
    case SCRIPT_STRING_LIST:
        ListAt<std::string>(pvTo).Assign(*static_cast<const ScriptArray<std::string>*>(pvFrom));
        return true;
    case SCRIPT_VEC2_LIST:
        ListAt<ScriptVec2>(pvTo).Assign(*static_cast<const ScriptArray<ScriptVec2>*>(pvFrom));
        return true;
    case SCRIPT_VEC3_LIST:
        ListAt<ScriptVec3>(pvTo).Assign(*static_cast<const ScriptArray<ScriptVec3>*>(pvFrom));
        return true;
    case SCRIPT_VEC4_LIST:
        ListAt<ScriptVec4>(pvTo).Assign(*static_cast<const ScriptArray<ScriptVec4>*>(pvFrom));
        return true;
    default:
        return false;
    }
}
