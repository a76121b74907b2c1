#include <QApplication>
#include <QFrame>
#include <QVariant>

#include <gtest/gtest.h>

#include "foundation/progresslist.h"
#include "platform/ui/progressbar.h"

namespace {

// A progress display of another kind, publishing other names.
class TGauge : public TProgressBar {
    Q_OBJECT
    Q_PROPERTY(int MaxValue READ maximum WRITE setMaximum)
    Q_PROPERTY(int MinValue READ minimum WRITE setMinimum)
    Q_PROPERTY(int Progress READ value WRITE setValue)
    Q_PROPERTY(double Fraction READ GetFraction WRITE SetFraction)
    Q_PROPERTY(QVariant Anything READ GetAnything WRITE SetAnything)
    Q_PROPERTY(QString Caption READ GetCaption WRITE SetCaption)
    Q_PROPERTY(bool Done READ GetDone WRITE SetDone)
    Q_PROPERTY(int ThisNameIsSixtyThreeCharactersLongAndTheLimitOfAPropertyNameXYZ READ value WRITE setValue)
    Q_PROPERTY(int ReadOnly READ value)

public:
    using TProgressBar::TProgressBar;
    double GetFraction() const { return Fraction; }
    void SetFraction(double v) { Fraction = v; }
    QVariant GetAnything() const { return Anything; }
    void SetAnything(const QVariant& v) { Anything = v; }
    QString GetCaption() const { return Caption; }
    void SetCaption(const QString& v) { Caption = v; }
    bool GetDone() const { return Done; }
    void SetDone(bool v) { Done = v; }

    double Fraction = 0;
    QVariant Anything;
    QString Caption;
    bool Done = false;
};

class TBigGauge : public TGauge {
    Q_OBJECT
public:
    using TGauge::TGauge;
};

class TProgressListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
        Gauge = std::make_unique<TGauge>(nullptr);
    }
    void TearDown() override
    {
        // Leave the registry as the program starts with it.
        UnRegisterProgressControl(&TGauge::staticMetaObject);
        TProgressBar bar(nullptr);
        if (!SupportsProgressControl(&bar))
            RegisterProgressControl(&TProgressBar::staticMetaObject, "Max", "Min", "Position");
        Gauge.reset();
        App.reset();
    }

    std::unique_ptr<QApplication> App;
    std::unique_ptr<TGauge> Gauge;

private:
    static inline int Argc = 1;
    static inline char Name[] = "test_foundation";
    static inline char* Argv[] = {Name, nullptr};
};

bool SetAll(QObject* control, int max, int min, int value)
{
    const bool a = SetProgressMax(control, max);
    const bool b = SetProgressMin(control, min);
    const bool c = SetProgressValue(control, value);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, c);
    return a && b && c;
}

} // namespace

TEST_F(TProgressListTest, AProgressBarTakesAllThreeAndAPanelNone)
{
    TProgressBar bar(nullptr);
    EXPECT_TRUE(SupportsProgressControl(&bar));
    EXPECT_TRUE(SetAll(&bar, 500, 10, 123));
    EXPECT_EQ(bar.GetMax(), 500);
    EXPECT_EQ(bar.GetMin(), 10);
    EXPECT_EQ(bar.GetPosition(), 123);
    // A derived class is served by its base's entry.
    EXPECT_TRUE(SetProgressValue(Gauge.get(), 42));
    EXPECT_EQ(Gauge->value(), 42);

    QFrame panel;
    EXPECT_FALSE(SupportsProgressControl(&panel));
    EXPECT_FALSE(SetAll(&panel, 1, 0, 1));
    EXPECT_FALSE(SupportsProgressControl(nullptr));
    EXPECT_FALSE(SetAll(nullptr, 1, 0, 1));
}

TEST_F(TProgressListTest, ADerivedRegistrationWinsForItsClassAndDescendants)
{
    RegisterProgressControl(&TGauge::staticMetaObject, "MaxValue", "MinValue", "Progress");
    TBigGauge big(nullptr);
    EXPECT_TRUE(SetAll(&big, 80, 5, 60));
    EXPECT_EQ(big.maximum(), 80);
    EXPECT_EQ(big.minimum(), 5);
    EXPECT_EQ(big.value(), 60);

    // The base keeps its own names.
    TProgressBar bar(nullptr);
    EXPECT_TRUE(SetProgressMax(&bar, 77));
    EXPECT_EQ(bar.GetMax(), 77);

    // A later registration of the base does not take the derived class back.
    RegisterProgressControl(&TProgressBar::staticMetaObject, "NoSuchMax", "NoSuchMin", "NoSuchPosition");
    EXPECT_FALSE(SetProgressMax(&bar, 1));
    EXPECT_FALSE(SetProgressMax(&big, 1)); // the latest that fits wins: the base's
    UnRegisterProgressControl(&TProgressBar::staticMetaObject);
}

TEST_F(TProgressListTest, UnregisteringABaseRemovesItsDescendants)
{
    RegisterProgressControl(&TGauge::staticMetaObject, "MaxValue", "MinValue", "Progress");
    UnRegisterProgressControl(&TProgressBar::staticMetaObject);
    TProgressBar bar(nullptr);
    TBigGauge big(nullptr);
    EXPECT_FALSE(SupportsProgressControl(&bar));
    EXPECT_FALSE(SupportsProgressControl(Gauge.get()));
    EXPECT_FALSE(SetProgressValue(&big, 3));

    // Unregistering a derived class leaves the base.
    RegisterProgressControl(&TProgressBar::staticMetaObject, "Max", "Min", "Position");
    UnRegisterProgressControl(&TGauge::staticMetaObject);
    EXPECT_TRUE(SupportsProgressControl(&bar));
}

TEST_F(TProgressListTest, PropertiesOfTheWrongKindOrMissingGiveFalse)
{
    struct TCase {
        const char* Property;
        bool Result;
    };
    const TCase cases[] = {
        {"Fraction", true}, {"Anything", true}, {"Caption", false}, {"Done", false},
        {"NotPublished", false}, {"ReadOnly", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Property);
        RegisterProgressControl(&TGauge::staticMetaObject, c.Property, c.Property, c.Property);
        EXPECT_EQ(SetProgressValue(Gauge.get(), 7), c.Result);
        UnRegisterProgressControl(&TGauge::staticMetaObject);
    }
    EXPECT_EQ(Gauge->Fraction, 7.0);
    EXPECT_EQ(Gauge->Anything.toInt(), 7);
    EXPECT_TRUE(Gauge->Caption.isEmpty());
    EXPECT_FALSE(Gauge->Done);
}

TEST_F(TProgressListTest, LongPropertyNamesAreCutTo63Characters)
{
    const std::string name = "ThisNameIsSixtyThreeCharactersLongAndTheLimitOfAPropertyNameXYZ";
    ASSERT_EQ(name.size(), 63u);
    RegisterProgressControl(&TGauge::staticMetaObject, name + "Extra", name + "Extra", name + "AndMore");
    EXPECT_TRUE(SetProgressValue(Gauge.get(), 9));
    EXPECT_EQ(Gauge->value(), 9);
}

#include "test_progresslist.moc"
