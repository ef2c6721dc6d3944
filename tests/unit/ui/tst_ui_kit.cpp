// The theme's tables and the small services of the UI kit: the role colours of both themes, the
// application's text styles and the order of the scales, the shared sweep of the skeletons, the
// sideways wheel step, the row focus memory.
#include "ui/focus/HorizontalScrollView.h"
#include "ui/focus/TvRowFocusMemory.h"
#include "ui/status/SkeletonSweep.h"
#include "ui/theme/Theme.h"
#include "support/TestMain.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>

using namespace velto;

// Reads the theme's colours, text styles and scales by name and compares them with literal tables,
// then tries the sweep, the wheel step and the row memory through their public calls. Some tests
// need only static functions; others make a Theme or a SkeletonSweep of their own, so no state
// passes between them. The row memory is the exception, being one shared instance.
class TestUiKit : public QObject {
    Q_OBJECT
private slots:
    // The overrides of the seeded scheme and the themes' own element colours.
    void roleColours_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("dark");
        QTest::addColumn<QString>("light");
        // The colours are written as QColor::name gives them with HexArgb: alpha first, then red,
        // green and blue, in lower case.
        QTest::newRow("surface") << "surface" << "#ff151520" << "#ffffffff";
        QTest::newRow("onSurface") << "onSurface" << "#ffffffff" << "#ff1a1a2e";
        QTest::newRow("background") << "background" << "#ff0b0b10" << "#fff5f5fa";
        QTest::newRow("appBarBackground") << "appBarBackground" << "#ff0b0b10" << "#fff5f5fa";
        QTest::newRow("card") << "card" << "#ff1a1a28" << "#ffffffff";
        // Alpha 00 in the dark theme means no outline is seen at all; 14 in the light one is 20 of
        // 255, about 8 percent black.
        QTest::newRow("cardOutline") << "cardOutline" << "#00000000" << "#14000000";
        QTest::newRow("navigationIndicator") << "navigationIndicator" << "#26818cf8" << "#1f818cf8";
        QTest::newRow("navigationUnselected") << "navigationUnselected" << "#8affffff" << "#ff6b6b80";
        QTest::newRow("chipBackground") << "chipBackground" << "#14ffffff" << "#1a000000";
        QTest::newRow("divider") << "divider" << "#0fffffff" << "#14000000";
        QTest::newRow("shimmerBase") << "shimmerBase" << "#ff1a1a28" << "#ffe0e0e8";
        QTest::newRow("shimmerHighlight") << "shimmerHighlight" << "#ff252538" << "#fff0f0f5";
        QTest::newRow("accent") << "accent" << "#ff818cf8" << "#ff818cf8";
        QTest::newRow("success") << "success" << "#ff4caf50" << "#ff4caf50";
        QTest::newRow("danger") << "danger" << "#fff44336" << "#fff44336";
        QTest::newRow("muted") << "muted" << "#ff9e9e9e" << "#ff9e9e9e";
        QTest::newRow("playerAccent") << "playerAccent" << "#ff4f8cff" << "#ff4f8cff";
        QTest::newRow("subtitleBackdrop") << "subtitleBackdrop" << "#aa000000" << "#aa000000";
        QTest::newRow("guidePanel") << "guidePanel" << "#ff12141c" << "#ff12141c";
    }

    // A role written to the 16 bits of a channel is the colour Qt.rgba made of the same fractions.
    void sixteenBitRoles()
    {
        // QColor keeps 16 bits a channel. 0.08 of 65535 is 5243, while the 8-bit value 0x14 widens
        // to 5140, so a colour written as hex digits would not compare equal.
        QCOMPARE(Theme::roleColor(QStringLiteral("playerPanel"), true), QColor::fromRgbF(0.08f, 0.08f, 0.1f));
        QCOMPARE(Theme::roleColor(QStringLiteral("playerPanel"), false), QColor::fromRgbF(0.08f, 0.08f, 0.1f));
    }
    void roleColours()
    {
        QFETCH(QString, role);
        QFETCH(QString, dark);
        QFETCH(QString, light);
        // name rounds each channel to 8 bits, which is why the role written more finely has a test
        // of its own.
        QCOMPARE(Theme::roleColor(role, true).name(QColor::HexArgb), dark);
        QCOMPARE(Theme::roleColor(role, false).name(QColor::HexArgb), light);
    }

    // C++ users read the status marks from the same table.
    void statusMarksForCpp()
    {
        // These functions take no theme. That is enough because success and danger have the same
        // value in both, as their rows above show.
        QCOMPARE(Theme::successColor(), Theme::roleColor(QStringLiteral("success"), false));
        QCOMPARE(Theme::dangerColor(), Theme::roleColor(QStringLiteral("danger"), false));
    }

    // Every role the pages name exists in both themes, and switching lands on the other table.
    void bothThemesHaveEveryRole()
    {
        // Only validity is asked here, not the colour itself. QVERIFY2 prints the role's name when
        // one fails.
        for (const char* role : {"primary", "secondary", "tertiary", "error", "outline", "onSurfaceVariant",
                                 "surfaceContainerLowest", "surfaceContainerLow", "surfaceContainer",
                                 "surfaceContainerHigh", "surfaceContainerHighest"}) {
            QVERIFY2(Theme::roleColor(QLatin1String(role), true).isValid(), role);
            QVERIFY2(Theme::roleColor(QLatin1String(role), false).isValid(), role);
        }
        Theme theme;
        theme.setDark(false);
        // Tries again for up to a second, so the new colours need not be in place when setDark
        // returns. White is the light surface; the dark one is #151520, so the comparison cannot
        // pass before the switch.
        QTRY_COMPARE_WITH_TIMEOUT(theme.colors()->value(QStringLiteral("surface")).value<QColor>(), QColor(Qt::white), 1000);
        QCOMPARE(theme.colors()->value(QStringLiteral("accent")).value<QColor>(), theme.accent());
    }

    void alphaReplacesTheOpacity()
    {
        // The colour comes in with an alpha of 0x40. Replaced by 0.5 it becomes 127.5, rounded to
        // 128; multiplied it would have been 32.
        const QColor c = Theme::alpha(QColor(0x14, 0x80, 0xff, 0x40), 0.5);
        // rgb leaves the alpha out, so this line compares only the three colour channels.
        QCOMPARE(c.rgb(), QColor(0x14, 0x80, 0xff).rgb());
        QCOMPARE(c.alpha(), 128);
    }

    void textStylesAreInTheFontFamily()
    {
        Theme theme;
        const TextStyle* body = theme.type()->style(QStringLiteral("bodyLarge"));
        QVERIFY(body);
        // family gives the name that was asked for, not the font the system found, so this passes
        // where the font is not installed.
        QCOMPARE(body->font().family(), QStringLiteral("Plus Jakarta Sans"));
        QCOMPARE(body->lineHeight(), 24.0);
        QCOMPARE(theme.filledButton()->property("labelFont").value<QFont>().weight(), QFont::Bold);
        // An unknown name gives a null pointer, so a caller has to check before using the style.
        QVERIFY(!theme.type()->style(QStringLiteral("nothing")));
    }

    // The styles the pages use beside the Material scale, by role.
    void theApplicationsTextStyles_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<qreal>("letterSpacing");
        QTest::newRow("brandTitle") << "brandTitle" << 34.0 << 700 << 0.0;
        QTest::newRow("displayCode") << "displayCode" << 56.0 << 800 << 12.0;
        QTest::newRow("headlineCode") << "headlineCode" << 26.0 << 700 << 6.0;
        QTest::newRow("titleStatus") << "titleStatus" << 20.0 << 700 << 0.0;
        QTest::newRow("bodyLead") << "bodyLead" << 15.0 << 400 << 0.0;
        QTest::newRow("bodyNotice") << "bodyNotice" << 13.0 << 400 << 0.0;
        QTest::newRow("labelButton") << "labelButton" << 15.0 << 700 << 0.3;
        QTest::newRow("labelProgress") << "labelProgress" << 10.0 << 700 << 0.5;
        QTest::newRow("subtitleCue") << "subtitleCue" << 32.0 << 400 << 0.0;
        QTest::newRow("titleChannel") << "titleChannel" << 18.0 << 700 << 0.0;
        QTest::newRow("headlineChannelNumber") << "headlineChannelNumber" << 22.0 << 800 << 0.0;
        QTest::newRow("displayChannelNumber") << "displayChannelNumber" << 32.0 << 800 << 0.0;
    }
    void theApplicationsTextStyles()
    {
        QFETCH(QString, style);
        QFETCH(qreal, size);
        QFETCH(int, weight);
        QFETCH(qreal, letterSpacing);
        Theme theme;
        const TextStyle* s = theme.type()->style(style);
        QVERIFY(s);
        QCOMPARE(s->size(), size);
        QCOMPARE(s->weight(), weight);
        QCOMPARE(s->letterSpacing(), letterSpacing);
        // A font's pixel size is a whole number, while the style keeps its size as a real one.
        QCOMPARE(s->font().pixelSize(), qRound(size));
        QCOMPARE(s->font().weight(), QFont::Weight(weight));
    }

    // Every scale grows with its names, so a larger name never gives a smaller value.
    void theScalesAscend_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QStringList>("steps");
        // The order of the names is itself what is tested, so a new step belongs at its place by
        // size.
        QTest::newRow("spacing") << "spacing"
                                 << QStringList{"xxs", "xs", "sNudge", "s", "mNudge", "m", "lNudge", "l", "xl", "xxl", "xxxl",
                                                "section", "page"};
        QTest::newRow("radius") << "radius" << QStringList{"xs", "sNudge", "s", "m", "l", "xl", "xxl", "xxxl"};
        // Icons, controls, widths and outlines all live in the one "sizes" group. Each has its own
        // row because they ascend only among themselves.
        QTest::newRow("icons") << "sizes"
                               << QStringList{"iconSmall", "iconCompact", "iconDense", "iconMedium", "iconLarge",
                                              "iconDisplaySmall", "iconDisplayMedium", "iconDisplayLarge"};
        QTest::newRow("controls") << "sizes" << QStringList{"denseControl", "compactControl", "control", "button", "buttonLarge", "appBar"};
        QTest::newRow("widths") << "sizes" << QStringList{"formWidth", "panelWidth", "readingWidth", "widePanelWidth", "wideColumnWidth"};
        QTest::newRow("outlines") << "sizes" << QStringList{"outline", "focusOutline", "tvFocusOutline"};
    }
    void theScalesAscend()
    {
        QFETCH(QString, scale);
        QFETCH(QStringList, steps);
        Theme theme;
        // The group is looked up by its property name. A name that does not exist gives an invalid
        // value and so a null pointer, which stops the test at the next line.
        const auto* group = theme.property(scale.toLatin1().constData()).value<QObject*>();
        QVERIFY(group);
        // Starting from zero makes the first step prove that it is positive.
        qreal previous = 0;
        for (const QString& step : steps) {
            const QVariant value = group->property(step.toLatin1().constData());
            QVERIFY2(value.isValid(), qPrintable(step));
            // Strictly greater, so two names with the same value fail as well.
            QVERIFY2(value.toReal() > previous, qPrintable(step));
            previous = value.toReal();
        }
    }

    // The sweep runs while a placeholder shows, and not while paused.
    void theSweepRunsWhileUsed()
    {
        SkeletonSweep sweep;
        QVERIFY(!sweep.running());
        sweep.attach();
        // Users are counted: after two attaches, the one detach below leaves one user and the
        // sweep goes on.
        sweep.attach();
        QVERIFY(sweep.running());
        sweep.detach();
        QVERIFY(sweep.running());
        // A pause stops the sweep although one user is still attached, and lifting it starts the
        // sweep again without a new attach.
        sweep.setPaused(true);
        QVERIFY(!sweep.running());
        // Set while paused, when no running sweep can move the value before it is read back.
        sweep.setProgress(0.4);
        QCOMPARE(sweep.progress(), 0.4);
        sweep.setPaused(false);
        QVERIFY(sweep.running());
        sweep.detach();
        sweep.detach();  // never below zero
        QVERIFY(!sweep.running());
        // This is what proves the floor. Had the extra detach taken the count to -1, this attach
        // would only bring it to 0 and the sweep would stay still.
        sweep.attach();
        QVERIFY(sweep.running());
    }

    void theSidewaysWheelStep()
    {
        // The lines per notch are a system setting, so the expected step is worked out from it and
        // not written down. With three lines, a notch of 120 is a step of 60.
        const qreal notch = QGuiApplication::styleHints()->wheelScrollLines() * 20.0;
        QCOMPARE(HorizontalScrollView::wheelDelta({}, {0, -120}), notch);   // towards the user: right
        QCOMPARE(HorizontalScrollView::wheelDelta({}, {0, 120}), -notch);
        // The first argument is the pixel delta, the second the angle delta. The sideways angle
        // counts when there is no vertical one: -240 is two notches.
        QCOMPARE(HorizontalScrollView::wheelDelta({}, {-240, 0}), 2 * notch);  // no vertical delta
        // Pixels, when given, are used in place of the angle. They are not scaled by the lines,
        // only turned round in sign.
        QCOMPARE(HorizontalScrollView::wheelDelta({0, -100}, {0, -120}), 100.0);  // a trackpad's pixels
    }

    void theRowMemoryKeepsTheLastIndex()
    {
        // The instance outlives this test, so the key has to be one that nothing else in the
        // program remembers, or the first check would not find -1.
        auto& memory = TvRowFocusMemory::instance();
        QCOMPARE(memory.lastFocusedIndex(QStringLiteral("unitRow")), -1);
        memory.remember(QStringLiteral("unitRow"), 3);
        memory.remember(QStringLiteral("unitRow"), 5);
        // A row without a name is tried between the last write and the check; the index kept for
        // unitRow must not be touched by it.
        memory.remember(QString(), 2);
        QCOMPARE(memory.lastFocusedIndex(QStringLiteral("unitRow")), 5);
    }
};

VELTO_TEST_MAIN(TestUiKit)
#include "tst_ui_kit.moc"
