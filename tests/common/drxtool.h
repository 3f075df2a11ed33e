#ifndef DRXTOOL_H
#define DRXTOOL_H

// Tests that need an outside tool (node, chromium, OpenColorIO's tools,
// edid-decode, ...): DRX_MISSING_TOOL(Tool, Why) in place of a skip. Outside
// CI the test is skipped; with CI=true it fails, naming the tool, so that a
// green CI run proves every such test ran.

#include <QByteArray>
#include <QtTest>

namespace DrxTest
{
// CI=true (or 1, yes) in the environment: missing tools fail the tests.
inline bool ToolsRequired()
{
    QByteArray const Value = qgetenv("CI").trimmed().toLower();
    return Value == "true" || Value == "1" || Value == "yes";
}

inline QByteArray MissingToolText(char const *Tool, char const *Why)
{
    QByteArray Text = QByteArray("missing tool ") + Tool + ": " + Why;
    if (ToolsRequired())
        Text += " (CI=true: a test whose tool is missing fails)";
    return Text;
}
} // namespace DrxTest

#define DRX_MISSING_TOOL(Tool, Why)                                            \
    do                                                                         \
    {                                                                          \
        QByteArray const DrxMissingText = DrxTest::MissingToolText(Tool, Why); \
        if (DrxTest::ToolsRequired())                                          \
            QFAIL(DrxMissingText.constData());                                 \
        QSKIP(DrxMissingText.constData());                                     \
    } while (false)

#endif
