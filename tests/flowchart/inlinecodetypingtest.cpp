// Java typed into an inline-code page in any script, through the page's
// own editor: by keys, by an input method and by a paste. The project is
// saved, generated, compiled with javac and run with java, which prints the
// text as typed; reopened, the page shows the same text and runs the same.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "editor/control/syntaxmemostrings.h"
#include "flowchart/chartservices.h"
#include "flowchart/inlinecodecache.h"
#include "flowchart/vdsyntaxmemo.h"
#include "language/applicationbuilder.h"
#include "model/buildapp.h"
#include "model/inlinecodestore.h"
#include "model/mosapplication.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application.h"
#include "tests/buildtree.h"
#include "tests/flowchart/helloprogram.h"
#include "tests/model/registrytest.h"

namespace {

enum TEntry { ByKeys, ByInputMethod, ByPaste };

const char* EntryName(TEntry entry)
{
    return entry == ByKeys ? "keys" : entry == ByInputMethod ? "input method" : "paste";
}

// One line of Java, typed, and what java prints for it (UTF-8 both).
struct TTypedLine {
    const char* Typed;
    const char* Printed;
};

const TTypedLine TypedLines[] = {
    {"System.out.println(\"\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1\");",
     "\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1"},
    {"System.out.println(\"\u4f60\u597d, \u0645\u0631\u062d\u0628\u0627\");", "\u4f60\u597d, \u0645\u0631\u062d\u0628\u0627"},
    {"System.out.println(\"5 \u20ac\");", "5 \u20ac"},
    {"System.out.println(\"a\U0001F600b\".length() + \" a\U0001F600b\");", "4 a\U0001F600b"},
    {"System.out.println(\"\\\\u0022 \\\\\u20ac\");", "\\u0022 \\\u20ac"},
    {"System.out.println(\\u0022as javac reads it\\u0022);", "as javac reads it"},
};

class InlineCodeTypingTest : public RegistryTest, protected TChartTestHelpers {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!qApp)
            App = std::make_unique<TApplication>(Argc, Argv);
        RegistryTest::SetUp();
        OpenRegistryWithIcons();
        InstallChartServices();
        InstallJavaGeneration();
        InstallInlineCodeCache();
        Folder = Path("project");
        std::filesystem::create_directories(Folder);
        Project = std::make_unique<TMosApplication>();
        Project->SetTitle("Hello");
        Project->SetKind(akConsoleApplication);
        TMosProcedure* run = nullptr;
        Project->CreateMainUnit("Hello", run);
        Project->SetProjectPath(Folder + "/Hello.mpj");
        ChartOf(run)->CreateStartAndEnd("");
        Run = run;
    }
    void TearDown() override
    {
        Project.reset();
        SetInlineCodeStoreFactory({});
        RemoveJavaGeneration();
        RemoveChartServices();
        RegistryTest::TearDown();
    }

    // A new inline-code page at the end of Run, its editor shown and
    // focused; its id.
    int NewShownPage()
    {
        TInlineCodeStore* store = Project->GetMainUnit()->GetInlineCodeStore();
        const int id = store->AddPage(TStringList());
        ChartOf(Run)->InsertInlineCode(std::to_string(id), id, EndOf(Run));
        VDSyntaxMemo* memo = store->GetMemo(id);
        memo->resize(600, 300);
        memo->show();
        QApplication::setActiveWindow(memo);
        memo->setFocus();
        return id;
    }
    static void Enter(VDSyntaxMemo* memo, TEntry entry, const QString& text)
    {
        switch (entry) {
        case ByPaste:
            QGuiApplication::clipboard()->setText(text + "\n");
            memo->PasteFromClipboard();
            return;
        case ByInputMethod: {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(memo, &commit);
            QTest::keyClick(memo, Qt::Key_Return);
            return;
        }
        case ByKeys:
            // One key per character, as a keyboard of its script sends it.
            for (qsizetype i = 0; i < text.size(); ++i) {
                const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
                const QString character = text.mid(i, pair ? 2 : 1);
                const char16_t unit = character[0].unicode();
                const auto key = unit <= 0xFF || pair ? Qt::Key_unknown : static_cast<Qt::Key>(QChar(unit).toUpper().unicode());
                QTest::sendKeyEvent(QTest::Click, memo, key, character, Qt::NoModifier);
                i += pair ? 1 : 0;
            }
            QTest::keyClick(memo, Qt::Key_Return);
            return;
        }
    }
    static std::vector<std::string> LinesOf(TStrings* lines)
    {
        std::vector<std::string> out;
        for (int i = 0; lines && i < lines->GetCount(); ++i)
            out.push_back(lines->Get(i));
        return out;
    }

    // The project generated, compiled and run: what java printed, or why not.
    std::string BuildAndRun()
    {
        const std::string output = Path("out" + std::to_string(++Builds)) + "/";
        std::filesystem::create_directories(output);
        TStringList log;
        GenerateAllTokenStreams(Project.get(), nullptr, &log);
        VDApplicationBuilder builder;
        builder.SetOutputFolder(output);
        if (!Project->GenerateJava(&builder, nullptr, &log))
            return "not generated: " + log.GetText();
        const std::string source = output + "Hello.java";
        const std::string jdk = TestInstallationPath() + "/JRE/bin/";
        const std::string path = output + ":" + TestInstallationPath() + "/classes/VardaneBlackboxes.jar";
        const auto [compiled, status] = RunCommand(jdk + "javac -nowarn -cp " + path + " -d " + output + " " + source);
        if (status != 0)
            return "not compiled: " + compiled + "\n" + RunCommand("cat -n " + source).first;
        return RunCommand(jdk + "java -Dfile.encoding=UTF-8 -Dsun.stdout.encoding=UTF-8 -cp " + path + " Hello").first;
    }

    std::unique_ptr<TApplication> App;
    std::unique_ptr<TMosApplication> Project;
    TMosProcedure* Run = nullptr;
    std::string Folder;
    int Builds = 0;

private:
    static inline int Argc = 1;
    static inline char Name[] = "inlinecodetypingtest";
    static inline char* Argv[] = {Name, nullptr};
};

} // namespace

TEST_F(InlineCodeTypingTest, JavaTypedInAnyScriptPrintsAsTypedAndComesBackWithTheProject)
{
    std::string printed;
    std::vector<std::pair<int, std::vector<std::string>>> pages;
    for (const TEntry entry : {ByKeys, ByInputMethod, ByPaste}) {
        SCOPED_TRACE(EntryName(entry));
        const int id = NewShownPage();
        VDSyntaxMemo* memo = Project->GetMainUnit()->GetInlineCodeStore()->GetMemo(id);
        for (const TTypedLine& line : TypedLines) {
            Enter(memo, entry, QString::fromUtf8(line.Typed));
            printed += std::string(line.Printed) + "\n";
        }
        const std::vector<std::string> held = LinesOf(&memo->Lines());
        ASSERT_EQ(held.size(), std::size(TypedLines));
        for (const std::string& text : held)
            for (const char c : text)
                EXPECT_TRUE(c >= 32 && c < 127) << text << ": the escapes are plain ASCII";
        pages.emplace_back(id, held);
    }
    // Every way of entering holds the same text.
    EXPECT_EQ(pages[1].second, pages[0].second);
    EXPECT_EQ(pages[2].second, pages[0].second);

    Project->WriteToFile();
    EXPECT_EQ(BuildAndRun(), printed);

    // Reopened: each page's editor shows the text as it was held, and the
    // program prints it as typed again.
    Project.reset();
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Hello.mpj", nullptr));
    for (const auto& [id, held] : pages) {
        VDSyntaxMemo* memo = Project->GetMainUnit()->GetInlineCodeStore()->GetMemo(id);
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(LinesOf(&memo->Lines()), held);
    }
    EXPECT_EQ(BuildAndRun(), printed);
}
