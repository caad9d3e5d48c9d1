// Script objects created by class name, nested blocks, kinds, actions and the manager.
#include "game/shell/ActionList.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/ScriptContainer.h"
#include "game/shell/tests/ScriptTestFiles.h"
#include "platform/win32/Win32Debug.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> g_kEvents;

class TestButton : public PersistControl {
public:
    TestButton() { AddProperty("size", ScriptBinding::BindInt(&m_iSize)); }
    const char* GetClassName() const override { return "TestButton"; }
    bool IsKindOf(std::string_view kName) const override
    {
        return kName == "TestButton" || PersistControl::IsKindOf(kName);
    }
    void OnLoaded() override { g_kEvents.push_back(std::string("loaded ") + GetName()); }
    int m_iSize = 0;
};

class TestAction : public Action {
public:
    const char* GetClassName() const override { return "TestAction"; }
    bool IsKindOf(std::string_view kName) const override
    {
        return kName == "TestAction" || Action::IsKindOf(kName);
    }
    void Execute() override { g_kEvents.push_back(std::string("run ") + GetName()); }
    void OnSceneLoaded() override { g_kEvents.push_back(std::string("scene ") + GetName()); }
};

// A container that also holds one object of its own.
class TestBox : public ScriptContainer {
public:
    TestBox()
    {
        AddPropertyOfKind("child", ScriptBinding::BindObject(&m_pkChild), "PersistControl");
        AddProperty("name", ScriptBinding::BindString(&m_kName));
    }
    ~TestBox() override { delete m_pkChild; }
    const char* GetName() const override { return m_kName.c_str(); }
    Anything* m_pkChild = nullptr;
    std::string m_kName;
};

class ScriptObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_kEvents.clear();
        m_kClasses.Add("TestButton", ScriptBinding::BindCreator([]() -> Anything* { return new TestButton; }));
        m_kClasses.Add("TestAction", ScriptBinding::BindCreator([]() -> Anything* { return new TestAction; }));
        m_kClasses.Add("TestBox", ScriptBinding::BindCreator([]() -> Anything* { return new TestBox; }));
        m_kClasses.Add("ActionList", ScriptBinding::BindCreator([]() -> Anything* { return new ActionList; }));
        m_kClasses.Add("Var.I", ScriptBinding::BindInt(&m_iVar));
    }

    int LoadIntoManager(const std::string& kText, bool bLenient = false)
    {
        std::string kPath = m_kFolder.Write("menu.txt", kText);
        return GetGlobalScriptManager()->LoadFile(kPath.c_str(), bLenient);
    }
    const ScriptObjectList& Loaded() { return GetGlobalScriptManager()->GetChildren(); }

    int m_iVar = 3;
    ManagerRegistrations m_kClasses;
    ScratchFolder m_kFolder;
};

TEST_F(ScriptObjectTest, NestedBlocksCreateObjectsAndNamesAreFoundDepthFirst)
{
    ASSERT_EQ(LoadIntoManager("new TestBox\n"
                              "{\n"
                              "  name \"outer\"\n"
                              "  new TestButton\n"
                              "  {\n"
                              "    name \"ok\"\n"
                              "    size 4\n"
                              "  }\n"
                              "  child TestButton\n"
                              "  {\n"
                              "    name \"own\"\n"
                              "  }\n"
                              "}\n"
                              "new TestButton\n"
                              "{\n"
                              "  name \"ok\"\n"
                              "  size 9\n"
                              "}\n"),
              0);
    ASSERT_EQ(Loaded().GetCount(), 2);
    auto* pkBox = dynamic_cast<TestBox*>(Loaded()[0]);
    ASSERT_NE(pkBox, nullptr);
    EXPECT_EQ(pkBox->GetParent(), GetGlobalScriptManager());
    ASSERT_EQ(pkBox->GetChildren().GetCount(), 1);
    EXPECT_EQ(pkBox->GetChildren()[0]->GetParent(), pkBox);
    ASSERT_NE(pkBox->m_pkChild, nullptr);
    EXPECT_STREQ(pkBox->m_pkChild->GetName(), "own");

    auto* pkFound = dynamic_cast<TestButton*>(GetGlobalScriptManager()->FindByName("ok"));
    ASSERT_NE(pkFound, nullptr);
    EXPECT_EQ(pkFound->m_iSize, 4);
    EXPECT_EQ(GetGlobalScriptManager()->FindByName("outer"), pkBox);
    EXPECT_EQ(GetGlobalScriptManager()->FindByName("absent"), nullptr);
    // Each object's hook runs once, after its own block (the container forwarding its hook
    // does not run its children's again).
    EXPECT_EQ(g_kEvents, (std::vector<std::string>{"loaded ok", "loaded own", "loaded ok"}));
    // A child attached by code gets its hook when its container's runs.
    g_kEvents.clear();
    auto* pkAdded = new TestButton;
    pkBox->AddChild(pkAdded);
    pkBox->OnLoaded();
    pkBox->OnLoaded();
    EXPECT_EQ(g_kEvents, (std::vector<std::string>{"loaded "}));
    // Taken out again, it is the caller's: the container no longer lists or deletes it.
    pkBox->RemoveChild(pkAdded);
    EXPECT_EQ(pkBox->GetChildren().GetCount(), 1);
    EXPECT_EQ(pkAdded->GetParent(), nullptr);
    delete pkAdded;

    GetGlobalScriptManager()->Clear();
    EXPECT_EQ(Loaded().GetCount(), 0);
}

TEST_F(ScriptObjectTest, CreationFailures)
{
    struct Case {
        const char* m_pcName;
        const char* m_pcText;
        int m_iStrict;
        int m_iObjects; // top-level objects after a strict load
    };
    const Case akCases[] = {
        {"variable instead of class", "new Var.I\n{\n}\n", -2, 0},
        {"unregistered class", "new Nothing\n{\n}\n", -2, 0},
        {"bad line inside the object", "new TestButton\n{\nsize x\n}\n", -2, 0},
        {"second object for one slot",
         "new TestBox\n{\nchild TestButton\n{\n}\nchild TestButton\n{\n}\n}\n", -2, 0},
        {"object of the wrong kind", "new TestBox\n{\nchild TestBox\n{\n}\n}\n", -2, 0},
        {"non-action in an action list",
         "new ActionList\n{\nlist TestAction\n{\n}\nlist TestButton\n{\n}\n}\n", -2, 0},
        {"list appends", "new TestButton\n{\n}\nnew TestButton\n{\n}\n", 0, 2},
        {"file ends inside a block", "new TestButton\n{\nsize 2\n", 0, 1},
    };
    for (const Case& kCase : akCases) {
        SCOPED_TRACE(kCase.m_pcName);
        EXPECT_EQ(LoadIntoManager(kCase.m_pcText), kCase.m_iStrict);
        EXPECT_EQ(Loaded().GetCount(), kCase.m_iObjects);
        GetGlobalScriptManager()->Clear();
    }
}

TEST_F(ScriptObjectTest, ActionListForwardsInOrder)
{
    ASSERT_EQ(LoadIntoManager("new ActionList\n{\n"
                              "  name \"all\"\n"
                              "  list TestAction\n  {\n    name \"first\"\n  }\n"
                              "  list TestAction\n  {\n    name \"second\"\n  }\n"
                              "}\n"),
              0);
    auto* pkList = dynamic_cast<ActionList*>(Loaded()[0]);
    ASSERT_NE(pkList, nullptr);
    EXPECT_TRUE(pkList->IsKindOf("Action"));
    EXPECT_TRUE(pkList->IsKindOf("PersistControl"));
    EXPECT_FALSE(pkList->IsKindOf("TestAction"));

    TestButton kOwner;
    pkList->SetTarget(&kOwner);
    pkList->Execute();
    pkList->OnSceneLoaded();
    EXPECT_EQ(g_kEvents, (std::vector<std::string>{"run first", "run second", "scene first",
                                                   "scene second"}));
    for (Anything* pkAction : pkList->GetActions())
        EXPECT_EQ(static_cast<Action*>(pkAction)->GetTarget(), &kOwner);
    EXPECT_EQ(pkList->GetTarget(), &kOwner);
}

TEST_F(ScriptObjectTest, NestedObjectsReadFromTheFileOfTheObjectBeingLoaded)
{
    // A file with nested objects loaded through an object other than the manager.
    TestBox kBox;
    std::string kPath = m_kFolder.Write("box.txt", "name \"mine\"\n"
                                                   "new TestButton\n{\n  name \"inner\"\n}\n"
                                                   "child TestButton\n{\n  size 5\n}\n");
    ASSERT_EQ(kBox.LoadFile(kPath.c_str(), false), 0);
    EXPECT_STREQ(kBox.GetName(), "mine");
    ASSERT_EQ(kBox.GetChildren().GetCount(), 1);
    EXPECT_STREQ(kBox.GetChildren()[0]->GetName(), "inner");
    ASSERT_NE(kBox.m_pkChild, nullptr);
    EXPECT_EQ(static_cast<TestButton*>(kBox.m_pkChild)->m_iSize, 5);
}

TEST_F(ScriptObjectTest, ManagerIdentityAndLifecycle)
{
    GlobalScriptManager* pkManager = GetGlobalScriptManager();
    EXPECT_EQ(pkManager, GetGlobalScriptManager());
    EXPECT_STREQ(pkManager->GetClassName(), "Global Script Manager");
    EXPECT_TRUE(pkManager->IsKindOf("Anything"));
    EXPECT_FALSE(pkManager->IsKindOf("PersistControl"));

    ASSERT_EQ(LoadIntoManager("new TestButton\n{\n}\n"), 0);
    IScriptLifecycle& kLifecycle = pkManager->GetLifecycle();
    kLifecycle.OnStartupBegin();
    kLifecycle.OnStartupEnd();
    EXPECT_EQ(Loaded().GetCount(), 1);
    kLifecycle.OnShutdown();
    EXPECT_EQ(Loaded().GetCount(), 0);
}

} // namespace

TEST_F(ScriptObjectTest, NestingIsCappedWithAMessageAndEarlierObjectsStay)
{
    // Containers nested n deep, after a line setting a variable.
    auto Nested = [](int n) {
        std::string kText = "Var.I 7\n";
        for (int i = 0; i < n; ++i)
            kText += "new TestBox\n{\n";
        for (int i = 0; i < n; ++i)
            kText += "}\n";
        return kText;
    };
    auto Depth = [](Anything* pkObject) {
        int iDepth = 0;
        for (auto* pkBox = dynamic_cast<ScriptContainer*>(pkObject); pkBox;) {
            ++iDepth;
            pkBox = pkBox->GetChildren().GetCount() ? dynamic_cast<ScriptContainer*>(pkBox->GetChildren()[0])
                                                    : nullptr;
        }
        return iDepth;
    };
    ASSERT_EQ(LoadIntoManager(Nested(Anything::MAX_NESTING_DEPTH)), 0);
    ASSERT_EQ(Loaded().GetCount(), 1);
    EXPECT_EQ(Depth(Loaded()[0]), Anything::MAX_NESTING_DEPTH);
    GetGlobalScriptManager()->Clear();

    std::string kOutput;
    KartDebugSink kPrevious = KartSetDebugOutputSink([&kOutput](const char* pcText) { kOutput += pcText; });
    for (bool bLenient : {false, true}) {
        SCOPED_TRACE(bLenient ? "lenient" : "strict");
        kOutput.clear();
        m_iVar = 3;
        ASSERT_EQ(LoadIntoManager("new TestButton\n{\nname \"kept\"\n}\n"), 0);
        // The 257th "new" is on line 1 + 2 * 256 + 1.
        EXPECT_EQ(LoadIntoManager(Nested(Anything::MAX_NESTING_DEPTH + 1), bLenient), -2);
        EXPECT_NE(kOutput.find("menu.txt(514)"), std::string::npos) << kOutput;
        EXPECT_NE(kOutput.find("nested deeper than 256"), std::string::npos) << kOutput;
        // What the manager held before the load stays; lines applied before the failure
        // stay applied.
        ASSERT_GE(Loaded().GetCount(), 1);
        EXPECT_STREQ(Loaded()[0]->GetName(), "kept");
        EXPECT_EQ(Loaded().GetCount(), 1);
        EXPECT_EQ(m_iVar, 7);
        GetGlobalScriptManager()->Clear();
    }
    KartSetDebugOutputSink(kPrevious);
}
