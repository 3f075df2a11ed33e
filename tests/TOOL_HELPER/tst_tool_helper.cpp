// A test whose tool is missing: skipped outside CI, failed under CI=true
// with the tool named (CTest reads the verdict from the output).
#include "drxtest.h"
#include "drxtool.h"

#include <QStandardPaths>

class TestToolHelper : public QObject
{
    Q_OBJECT
private slots:
    void missingTool()
    {
        if (QStandardPaths::findExecutable("drx-no-such-tool").isEmpty())
            DRX_MISSING_TOOL("drx-no-such-tool", "not on PATH");
        QFAIL("drx-no-such-tool was found");
    }
};
DRX_TEST(TestToolHelper)

#include "tst_tool_helper.moc"
