#include <gtest/gtest.h>

#include <elf.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/rxlabel.h"
#include "controls/rxspinedit.h"
#include "controls/tooledit.h"
#include "model/aboutbox.h"
#include "model/buildapp.h"
#include "model/iconview.h"
#include "model/javadebug.h"
#include "model/loading.h"
#include "model/newapplet.h"
#include "model/newapplication.h"
#include "model/promptfrm.h"
#include "model/splash.h"
#include "model/startupfrm.h"
#include "platform/rtl/exception.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/radiogroup.h"
#include "platform/win/verinfo.h"

namespace {

class ProjectDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<TApplication>(Argc, Argv);
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/korvex-dialogs-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
        SetDialogAnswerer([this](TDialogRequest& r) {
            Boxes.push_back(r);
            return static_cast<int>(mrOk);
        });
    }
    void TearDown() override
    {
        SetDialogAnswerer({});
        SetModalAnswerer({});
        FreeSplash();
        App.reset();
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }

    std::string Path(const std::string& name) const { return Dir + "/" + name; }
    static void WriteText(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string FileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void PressKey(QWidget& w, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
    }

    std::unique_ptr<TApplication> App;
    std::string Dir;
    std::vector<TDialogRequest> Boxes;

private:
    static inline int Argc = 1;
    static inline char Name[] = "test_model";
    static inline char* Argv[] = {Name, nullptr};
};

// ------------------------------------------------------------------ splash

TEST_F(ProjectDialogsTest, SplashWaitsItsTimeWithTheStatusLineHidden)
{
    using namespace std::chrono;
    const auto start = steady_clock::now();
    ShowSplash(1);
    EXPECT_GE(duration_cast<milliseconds>(steady_clock::now() - start).count(), 1000);

    TfrmSplash* splash = SplashForm();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(602, 257));
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(splash->StatusLabel->isVisible());
    EXPECT_EQ(splash->StatusLabel->pos(), QPoint(216, 184));
    EXPECT_TRUE(splash->StatusLabel->GetTransparent());
    EXPECT_EQ(splash->StatusLabel->GetShadowSize(), 0);

    SetSplashStatus("Creating the class registry");
    EXPECT_TRUE(splash->StatusLabel->isVisible());
    EXPECT_EQ(splash->StatusLabel->GetCaption(), "Creating the class registry");

    FreeSplash();
    EXPECT_EQ(SplashForm(), nullptr);
    SetSplashStatus("after the splash"); // nothing to write to: no harm
    FreeSplash();
}

// A box or dialog of the start-up (an icon the icon list cannot give, a
// folder to choose) steps in front of the splash, which stays on top of
// everything: the splash makes way while it is shown and comes back after.
TEST_F(ProjectDialogsTest, NoBoxOrDialogOfTheStartSitsBehindTheSplash)
{
    ShowSplash(0);
    TfrmSplash* splash = SplashForm();
    ASSERT_NE(splash, nullptr);
    std::vector<bool> splashShown;
    SetDialogAnswerer([&](TDialogRequest&) {
        splashShown.push_back(splash->isVisible());
        return static_cast<int>(mrOk);
    });
    SetModalAnswerer([&](QWidget&) {
        splashShown.push_back(splash->isVisible());
        return static_cast<int>(mrOk);
    });
    const std::pair<const char*, std::function<void()>> shows[] = {
        {"error box", [] { ShowException(Exception("Invalid ImageList Index")); }},
        {"question", [] { ConfirmDialog("Save?"); }},
        {"input box", [] { InputBox("Name", "Application Name", ""); }},
        {"dialog", [] {
             QDialog dialog;
             ShowModal(dialog);
         }},
    };
    for (const auto& [name, show] : shows) {
        SCOPED_TRACE(name);
        splashShown.clear();
        show();
        EXPECT_EQ(splashShown, std::vector<bool>{false});
        EXPECT_TRUE(splash->isVisible());
    }

    // A real box, closed as soon as it is up.
    SetDialogAnswerer({});
    bool shownWithBox = true;
    QTimer::singleShot(0, [&] {
        shownWithBox = splash->isVisible();
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    ShowError("Invalid ImageList Index");
    EXPECT_FALSE(shownWithBox);
    EXPECT_TRUE(splash->isVisible());
    FreeSplash();
}

// ---------------------------------------------------------------- start-up

TEST_F(ProjectDialogsTest, StartupFormOffersTheFourBeginnings)
{
    TStartupFrm form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Vardane Korvex");
    ASSERT_EQ(form.StartupOptions->GetItemCount(), 4);
    EXPECT_EQ(form.StartupOptions->GetItem(3), "Load an Existing Project");
    EXPECT_EQ(form.StartupOptions->GetItemIndex(), 0);
    EXPECT_TRUE(form.ShowChk->isChecked());
    SetModalAnswerer([](QWidget& w) {
        auto& f = dynamic_cast<TStartupFrm&>(w);
        f.StartupOptions->Button(2)->click();
        f.ShowChk->click();
        f.OKBtn->click();
        return f.result();
    });
    EXPECT_EQ(ShowModal(form), mrOk);
    EXPECT_EQ(form.StartupOptions->GetItemIndex(), 2);
    EXPECT_FALSE(form.ShowChk->isChecked());
}

// --------------------------------------------------------- new application

TEST_F(ProjectDialogsTest, NewApplicationRefusesAnEmptyNameAndStaysOpen)
{
    TfrmNewApplication form(nullptr);
    form.show();
    form.BitBtn1->click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "You must enter a Project Name");
    EXPECT_EQ(Boxes[0].Type, mtError);
    EXPECT_EQ(Boxes[0].Buttons, static_cast<TMsgDlgButtons>(mbOK));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(TfrmNewApplication::MayClose());

    // Neither the title bar nor a programmatic close gets past the flag.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());

    form.edApplicationName->setText("Calculator");
    form.BitBtn1->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(Boxes.size(), 1u);
}

// A name of blanks alone makes no project: the dialog says so and stays,
// rather than closing with a name the main window then drops unsaid.
TEST_F(ProjectDialogsTest, NewApplicationRefusesANameOfBlanksAlone)
{
    for (const char* blanks : {" ", "   ", "\t", " \t "}) {
        SCOPED_TRACE(std::string("\"") + blanks + "\"");
        Boxes.clear();
        TfrmNewApplication form(nullptr);
        form.show();
        form.edApplicationName->setText(blanks);
        form.BitBtn1->click();
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, "You must enter a Project Name");
        EXPECT_TRUE(form.isVisible());
        form.edApplicationName->setText(std::string(" Calculator ").c_str());
        form.BitBtn1->click();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), mrOk);
    }
}

TEST_F(ProjectDialogsTest, NewApplicationCancelAndEscapeClose)
{
    for (const bool escape : {false, true}) {
        TfrmNewApplication form(nullptr);
        form.show();
        form.BitBtn1->click(); // empty name: the flag is cleared
        ASSERT_TRUE(form.isVisible());
        if (escape)
            PressKey(form, Qt::Key_Escape);
        else
            form.BitBtn2->click();
        EXPECT_FALSE(form.isVisible()) << escape;
        EXPECT_EQ(form.result(), mrCancel) << escape;
        EXPECT_TRUE(TfrmNewApplication::MayClose());
    }
}

TEST_F(ProjectDialogsTest, NewApplicationThroughTheModalRunner)
{
    TfrmNewApplication form(nullptr);
    SetModalAnswerer([](QWidget& w) {
        auto& f = dynamic_cast<TfrmNewApplication&>(w);
        f.BitBtn1->click();
        EXPECT_EQ(f.result(), 0); // refused
        f.edApplicationName->setText("Shop");
        f.BitBtn1->click();
        return f.result();
    });
    EXPECT_EQ(ShowModal(form), mrOk);
    EXPECT_EQ(form.edApplicationName->text(), "Shop");
}

TEST_F(ProjectDialogsTest, NewApplicationDefaults)
{
    TfrmNewApplication form(nullptr);
    EXPECT_EQ(form.windowTitle(), "New Application");
    EXPECT_EQ(form.cbPos->currentIndex(), 0);
    EXPECT_EQ(form.cbPos->count(), 6);
    EXPECT_EQ(form.cbPos->itemText(5), "User Defined");
    EXPECT_EQ(form.edWidth->GetAsInteger(), 380);
    EXPECT_EQ(form.edHeight->GetAsInteger(), 240);
    EXPECT_TRUE(form.cbMainMenu->isChecked());
    EXPECT_TRUE(form.cbStatusBar->isChecked());
    EXPECT_EQ(form.OpenDialog1.Title, "Select Application Icon");
    EXPECT_EQ(form.OpenDialog1.DefaultExt, "ico");
    EXPECT_TRUE(form.BitBtn1->isDefault());
}

TEST_F(ProjectDialogsTest, NewApplicationShowsTopAndLeftOnlyForUserDefined)
{
    TfrmNewApplication form(nullptr);
    form.show();
    const auto shown = [&form] {
        const bool all = form.edTop->isVisible() && form.edLeft->isVisible() && form.lblTop->isVisible() &&
                         form.lblLeft->isVisible() && form.edTop->isEnabled() && form.edLeft->isEnabled();
        const bool none = !form.edTop->isVisible() && !form.edLeft->isVisible() && !form.lblTop->isVisible() &&
                          !form.lblLeft->isVisible() && !form.edTop->isEnabled() && !form.edLeft->isEnabled();
        EXPECT_TRUE(all || none);
        return all;
    };
    EXPECT_FALSE(shown());
    for (const int index : {5, 1, 5, 0, 2, 3, 4, 5}) {
        form.cbPos->setCurrentIndex(index);
        EXPECT_EQ(shown(), index == 5) << index;
    }
}

TEST_F(ProjectDialogsTest, NewApplicationOverlaysFollowTheirCheckBoxes)
{
    TfrmNewApplication form(nullptr);
    form.show();
    EXPECT_TRUE(form.imgMainMenu->isVisible());
    EXPECT_TRUE(form.imgStatusBar->isVisible());
    form.cbMainMenu->click();
    EXPECT_FALSE(form.imgMainMenu->isVisible());
    EXPECT_TRUE(form.imgStatusBar->isVisible());
    form.cbStatusBar->click();
    EXPECT_FALSE(form.imgStatusBar->isVisible());
    form.cbMainMenu->click();
    EXPECT_TRUE(form.imgMainMenu->isVisible());
    EXPECT_EQ(form.imgMainMenu->parentWidget(), form.imgWindow);
}

TEST_F(ProjectDialogsTest, SizeEditsClampToTheirRange)
{
    TfrmNewApplication app(nullptr);
    TfrmNewApplet applet(nullptr);
    for (TRxSpinEdit* edit : {app.edWidth, app.edHeight, app.edTop, app.edLeft, applet.edWidth, applet.edHeight}) {
        edit->SetValue(12000);
        EXPECT_EQ(edit->GetAsInteger(), 9999) << edit->GetName();
        edit->SetValue(-3);
        EXPECT_EQ(edit->GetAsInteger(), 0) << edit->GetName();
    }
}

TEST_F(ProjectDialogsTest, NewAppletDefaultsAndButtons)
{
    TfrmNewApplet form(nullptr);
    EXPECT_EQ(form.windowTitle(), "New Applet");
    EXPECT_EQ(form.edWidth->GetAsInteger(), 320);
    EXPECT_EQ(form.edHeight->GetAsInteger(), 250);
    EXPECT_EQ(form.OkBtn->text(), "Ok");
    SetModalAnswerer([](QWidget& w) {
        auto& f = dynamic_cast<TfrmNewApplet&>(w);
        f.edAppletName->setText("Bouncer");
        f.OkBtn->click();
        return f.result();
    });
    EXPECT_EQ(ShowModal(form), mrOk);
    SetModalAnswerer([](QWidget& w) {
        auto& f = dynamic_cast<TfrmNewApplet&>(w);
        f.CancelBtn->click();
        return f.result();
    });
    EXPECT_EQ(ShowModal(form), mrCancel);
}

// ---------------------------------------------------------------- progress

TEST_F(ProjectDialogsTest, BuildFormCaptionsAndBarsAtZeroOnEveryShow)
{
    TfrmBuildApp form(nullptr, "Application");
    EXPECT_EQ(form.windowTitle(), "Building Application");
    EXPECT_EQ(form.GroupBox2->title(), "Compiling Application");
    for (int round = 0; round < 2; ++round) {
        for (QProgressBar* bar : {form.Tokenise, form.Source, form.Exec})
            bar->setValue(60);
        form.show();
        for (QProgressBar* bar : {form.Tokenise, form.Source, form.Exec}) {
            EXPECT_EQ(bar->value(), 0);
            EXPECT_EQ(bar->maximum(), 100);
        }
        form.hide();
    }
}

TEST_F(ProjectDialogsTest, EscapeLeavesTheProgressFormsShowing)
{
    TfrmBuildApp build(nullptr, "Application");
    TfrmLoading loading(nullptr, 3);
    for (QDialog* form : {static_cast<QDialog*>(&build), static_cast<QDialog*>(&loading)}) {
        form->show();
        PressKey(*form, Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible()) << form->objectName().toStdString();
    }
}

class LoadingTest : public ProjectDialogsTest {
protected:
    std::uint32_t Now = 1000;
    void Clock(TfrmLoading& form)
    {
        form.SetTickSource([this] { return Now; });
    }
};

TEST_F(LoadingTest, AdvancingAddsUpToTheTotal)
{
    TfrmLoading form(nullptr, 4);
    EXPECT_EQ(form.windowTitle(), "Loading....");
    form.ShowAfter(0);
    EXPECT_TRUE(form.isVisible());
    form.Advance(1);
    form.Advance(2);
    EXPECT_EQ(form.ProgressBar1->value(), 3);
    EXPECT_EQ(form.ProgressBar1->maximum(), 4);
    form.Advance(5);
    EXPECT_EQ(form.ProgressBar1->value(), 4);
}

TEST_F(LoadingTest, ADelayedShowComesOnlyWithAnAdvanceOrCheckWhenDue)
{
    TfrmLoading form(nullptr, 10);
    Clock(form);
    form.ShowAfter(500);
    EXPECT_EQ(form.GetShowTime(), 1500u);
    EXPECT_FALSE(form.isVisible());
    Now = 1499;
    form.Advance(1);
    form.CheckShowTime();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
    Now = 2000; // due, but nothing asks
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
    form.Advance(1);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.GetShowTime(), 0u);
    EXPECT_EQ(form.ProgressBar1->value(), 1); // the show started the bar at 0
}

TEST_F(LoadingTest, TheDueTimeIsReachedExactlyAtItsTick)
{
    TfrmLoading form(nullptr);
    Clock(form);
    form.ShowAfter(500);
    Now = 1500;
    form.CheckShowTime();
    EXPECT_TRUE(form.isVisible());
}

TEST_F(LoadingTest, ADueTimeBeyondTheWrapOfTheTickCountIsNotReachedEarly)
{
    TfrmLoading form(nullptr);
    Clock(form);
    Now = 0xFFFFFF00u;
    form.ShowAfter(0x200); // due at 0x100 after the wrap
    Now = 0xFFFFFFF0u;
    form.CheckShowTime();
    EXPECT_FALSE(form.isVisible());
    Now = 0x100;
    form.CheckShowTime();
    EXPECT_TRUE(form.isVisible());
}

TEST_F(LoadingTest, TheBusyCursorShowsWhileTheFormDoes)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        TfrmLoading form(nullptr, 2);
        form.ShowAfter(0);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        form.hide();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        form.show();
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    } // freed while shown
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// --------------------------------------------------------- compiler output

TEST_F(ProjectDialogsTest, CompilerOutputListsMessagesAndSourceAndSavesTheMemo)
{
    const std::string source = Path("Calc.java");
    WriteText(source, "public class Calc {\r\n\tint x;\r\n}\r\n");
    const std::string saved = Path("debug.txt");
    bool shown = false;
    SetModalAnswerer([&](QWidget& w) {
        if (auto* dialog = dynamic_cast<QFileDialog*>(&w)) {
            EXPECT_EQ(dialog->windowTitle(), "Save Debug Information");
            EXPECT_EQ(dialog->nameFilters(), QStringList({"Text Files (*.txt)", "All Files (*)"}));
            EXPECT_EQ(dialog->defaultSuffix(), "txt");
            dialog->selectFile(QString::fromStdString(saved));
            return static_cast<int>(mrOk);
        }
        auto& f = dynamic_cast<TfrmJavaDebug&>(w);
        shown = true;
        EXPECT_TRUE(f.memoOutput->isReadOnly());
        EXPECT_EQ(f.memoOutput->toPlainText(),
                  "<---- Javac ---->\nCalc.java:2: error: ';' expected\n1 error");
        EXPECT_EQ(f.PageControl1->tabText(0), "Javac Debug Output");
        EXPECT_EQ(f.PageControl1->tabText(1), "Source Code");
        EXPECT_EQ(f.SaveBtn->toolTip(), "Save this debug info too a file");
        EXPECT_EQ(f.Source->count(), 3);
        if (f.Source->count() == 3) {
            EXPECT_EQ(f.Source->item(1)->text(), "\tint x;");
        }
        f.SaveBtn->click();
        f.MailBtn->click();
        f.CloseBtn->click();
        return f.result();
    });
    TfrmJavaDebug form(nullptr, source, {"Calc.java:2: error: ';' expected", "1 error"});
    EXPECT_TRUE(shown);
    EXPECT_EQ(FileText(saved), "<---- Javac ---->\r\nCalc.java:2: error: ';' expected\r\n1 error\r\n");
    ASSERT_EQ(Boxes.size(), 1u); // the e-mail button's notice
    EXPECT_EQ(Boxes[0].Type, mtInformation);
    EXPECT_EQ(Boxes[0].Buttons, static_cast<TMsgDlgButtons>(mbOK));
}

// Ink pixels of a list row, and where the leftmost one stands.
struct TRowInk {
    int Pixels = 0;
    int Left = -1;
};

TRowInk RowInk(const QImage& image, const QRect& row)
{
    TRowInk ink;
    for (int x = row.left(); x <= row.right(); ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                ++ink.Pixels;
                if (ink.Left < 0)
                    ink.Left = x;
            }
    return ink;
}

// Each source line is drawn once: a row holds the ink of its text drawn
// once, and a TAB moves the text to the next stop of four characters.
TEST_F(ProjectDialogsTest, CompilerOutputDrawsEachSourceLineOnce)
{
    const std::string source = Path("Once.java");
    WriteText(source, "WWWW\r\n\tWW\r\nWW\r\n");
    std::vector<TRowInk> rows;
    int charWidth = 0;
    int once = 0;
    SetModalAnswerer([&](QWidget& w) {
        auto& f = dynamic_cast<TfrmJavaDebug&>(w);
        f.Source->setFont(QFont("DejaVu Sans Mono", 10));
        f.PageControl1->setCurrentWidget(f.Source);
        f.show();
        QApplication::processEvents();
        f.Source->setCurrentItem(nullptr);
        f.Source->clearSelection();
        const QImage image = f.Source->viewport()->grab().toImage();
        for (int i = 0; i < f.Source->count(); ++i)
            rows.push_back(RowInk(image, f.Source->visualItemRect(f.Source->item(i))));
        charWidth = QFontMetrics(f.Source->font()).averageCharWidth();
        // "WWWW" drawn once in the same font, black on white.
        QImage reference(image.size(), QImage::Format_RGB32);
        reference.fill(Qt::white);
        QPainter painter(&reference);
        painter.setFont(f.Source->font());
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, reference.width(), 40), Qt::AlignLeft | Qt::AlignVCenter, "WWWW");
        painter.end();
        once = RowInk(reference, QRect(0, 0, reference.width(), 40)).Pixels;
        return static_cast<int>(mrCancel);
    });
    TfrmJavaDebug form(nullptr, source, {"Once.java:1: error"});
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_GT(once, 0);
    EXPECT_NEAR(rows[0].Pixels, once, once / 5);
    EXPECT_NEAR(rows[2].Pixels, once / 2, once / 5);
    EXPECT_NEAR(rows[1].Pixels, rows[2].Pixels, once / 10);
    EXPECT_NEAR(rows[1].Left - rows[2].Left, 4 * charWidth, 2);
}

TEST_F(ProjectDialogsTest, CompilerOutputSaveCancelledWritesNothing)
{
    const std::string source = Path("A.java");
    WriteText(source, "class A {}\n");
    SetModalAnswerer([&](QWidget& w) {
        if (dynamic_cast<QFileDialog*>(&w))
            return static_cast<int>(mrCancel);
        auto& f = dynamic_cast<TfrmJavaDebug&>(w);
        f.SaveBtn->click();
        return static_cast<int>(mrCancel);
    });
    TfrmJavaDebug form(nullptr, source, {});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(ProjectDialogsTest, CompilerOutputWithAMissingSourceRaisesBeforeShowing)
{
    bool shown = false;
    SetModalAnswerer([&](QWidget&) {
        shown = true;
        return static_cast<int>(mrCancel);
    });
    EXPECT_THROW(TfrmJavaDebug(nullptr, Path("missing.java"), {"x"}), EFOpenError);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

// ----------------------------------------------------------------- about

// A 64-bit ELF file whose version section holds a record with FileVersion.
std::string ProgramWithVersion(const std::string& version)
{
    const std::vector<TVersionString> strings = {{"FileVersion", version.c_str()}};
    constexpr std::size_t max = 1024;
    VS_FIXEDFILEINFO fixed;
    const std::size_t size = VersionRecordSize(strings);
    const auto full = BuildVersionRecord<max>(fixed, 0x04E40409, strings);
    std::vector<std::uint8_t> payload(full.begin(), full.begin() + static_cast<long>(size));
    payload[8] = static_cast<std::uint8_t>(size);
    payload[9] = static_cast<std::uint8_t>(size >> 8);

    std::string names(1, '\0');
    names.append(".shstrtab");
    names.push_back('\0');
    names.append(VersionSectionName);
    names.push_back('\0');
    Elf64_Ehdr eh{};
    std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
    eh.e_ident[EI_CLASS] = ELFCLASS64;
    eh.e_ident[EI_DATA] = ELFDATA2LSB;
    eh.e_ident[EI_VERSION] = EV_CURRENT;
    eh.e_type = ET_EXEC;
    eh.e_machine = EM_X86_64;
    eh.e_version = EV_CURRENT;
    eh.e_ehsize = sizeof(Elf64_Ehdr);
    eh.e_shentsize = sizeof(Elf64_Shdr);
    eh.e_shnum = 3;
    eh.e_shstrndx = 1;
    const std::size_t namesAt = sizeof(Elf64_Ehdr) + payload.size();
    eh.e_shoff = (namesAt + names.size() + 7) / 8 * 8;
    Elf64_Shdr sh[3]{};
    sh[1].sh_name = 1;
    sh[1].sh_type = SHT_STRTAB;
    sh[1].sh_offset = namesAt;
    sh[1].sh_size = names.size();
    sh[2].sh_name = 11;
    sh[2].sh_type = SHT_PROGBITS;
    sh[2].sh_flags = SHF_ALLOC;
    sh[2].sh_offset = sizeof(Elf64_Ehdr);
    sh[2].sh_size = payload.size();
    std::string file(reinterpret_cast<const char*>(&eh), sizeof eh);
    file.append(payload.begin(), payload.end());
    file += names;
    file.resize(eh.e_shoff, '\0');
    file.append(reinterpret_cast<const char*>(sh), sizeof sh);
    return file;
}

TEST_F(ProjectDialogsTest, AboutBoxShowsTheVersionWithoutItsBuild)
{
    struct TCase {
        const char* FileVersion;
        const char* Shown;
    };
    for (const TCase c : {TCase{"2.0.0.200", "2.0.0"}, TCase{"5.07", "5"}, TCase{"7", ""}, TCase{"", ""}}) {
        const std::string program = Path("korvex");
        WriteText(program, ProgramWithVersion(c.FileVersion));
        TAboutBox box(nullptr, program);
        EXPECT_EQ(box.windowTitle(), "About");
        EXPECT_EQ(box.ProductName->text(), "Product Version:");
        EXPECT_EQ(box.VerNo->text().toStdString(), c.Shown) << c.FileVersion;
    }
}

TEST_F(ProjectDialogsTest, AboutBoxOfTheRunningProgram)
{
    TAboutBox box(nullptr);
    SetModalAnswerer([](QWidget& w) {
        auto& b = dynamic_cast<TAboutBox&>(w);
        EXPECT_TRUE(b.OKButton->isDefault());
        b.OKButton->click();
        return b.result();
    });
    EXPECT_EQ(ShowModal(box), mrOk);
}

// ---------------------------------------------------- forms nothing shows

TEST_F(ProjectDialogsTest, PromptAndIconViewFormsAreBuilt)
{
    TPromptFrm prompt(nullptr);
    EXPECT_EQ(prompt.windowTitle(), "File not found");
    EXPECT_TRUE(prompt.Message->wordWrap());
    EXPECT_TRUE(prompt.Filename->GetAcceptFiles());
    EXPECT_EQ(prompt.Filename->GetInitialDir(), "./");
    EXPECT_EQ(FileDialogFilters(prompt.Filename->GetFilter()),
              QStringList({"Mosker Class Files (*.jmh)", "Mosker Units (*.kxc)", "All files (*)"}));
    EXPECT_EQ(prompt.OKBtn->text(), "&OK");
    EXPECT_EQ(prompt.CancelBtn->text(), "&Cancel");
    TfrmIconView view(nullptr);
    EXPECT_EQ(view.windowTitle(), "IconView");
    EXPECT_EQ(view.CloseBtn->text(), "Close");
}

} // namespace
